// The DataWindow control: a table view over the buffer for grid and tabular styles,
// painted positioned objects for freeform.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "rt/dw/print.h"
#include "rt/dw/render.h"
#include "rt/controls.h"
#include "rt/dw/view.h"
#include "rt/ui.h"
#include "rt/window.h"

namespace rt::dw {

// ---------------------------------------------------------------------------
// Model
// ---------------------------------------------------------------------------
DataWindowModel::DataWindowModel(DataWindow* dw, QObject* parent) : QAbstractTableModel(parent), dw_(dw) { rebuild(); }

void DataWindowModel::rebuild() {
  beginResetModel();
  rows_ = int(dw_->RowCount());
  objects_.clear();
  if (const Definition* d = dw_->definition()) {
    std::vector<const ObjectDef*> shown;
    for (const ObjectDef& o : d->objects)
      if (o.band == "detail" && (o.type == ObjType::Column || o.type == ObjType::Compute)) shown.push_back(&o);
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ObjectDef* a, const ObjectDef* b) { return a->getInt("x") < b->getInt("x"); });
    for (auto* o : shown) objects_.push_back(o->name);
  }
  endResetModel();
}

void DataWindowModel::rowsReset() {
  beginResetModel();
  rows_ = int(dw_->RowCount());
  endResetModel();
}

void DataWindowModel::rowChanged(long row) {
  if (row < 1 || row > rows_ || row > dw_->RowCount() || objects_.empty()) return;
  emit dataChanged(index(int(row - 1), 0), index(int(row - 1), int(objects_.size()) - 1));
}

const ObjectDef* DataWindowModel::objectAt(int section) const {
  if (section < 0 || section >= int(objects_.size()) || !dw_->definition()) return nullptr;
  return dw_->definition()->findObject(objects_[size_t(section)]);
}

int DataWindowModel::sectionOf(const QString& name) const {
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

// The count seen by the view changes only with a reset (not while redraw is off).
int DataWindowModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : rows_; }
int DataWindowModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(objects_.size()); }

QVariant DataWindowModel::data(const QModelIndex& i, int role) const {
  const ObjectDef* o = objectAt(i.column());
  long row = i.row() + 1;
  if (!o || row > dw_->RowCount()) return QVariant();
  switch (role) {
    case Qt::DisplayRole: {
      if (!objectVisible(*dw_, *o, row)) return QString();
      if (o->type == ObjType::Column && o->edit == EditStyle::CheckBox) return o->get("checkbox.text");
      return objectText(*dw_, *o, row);
    }
    case Qt::EditRole: {
      int c = dw_->definition()->columnIndex(o->column);
      // a refused edit shows its typed text again
      if (dw_->editPending() && row == dw_->GetRow() && c + 1 == dw_->GetColumn()) return dw_->GetText();
      return c < 0 ? QVariant() : QVariant(dw_->GetItemString(row, c + 1));
    }
    case Qt::CheckStateRole: {
      if (o->type != ObjType::Column || o->edit != EditStyle::CheckBox) return QVariant();
      int c = dw_->definition()->columnIndex(o->column);
      return dw_->GetItemString(row, c + 1) == o->get("checkbox.on") ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::ForegroundRole: {
      bool ok = false;
      long c = propAt(*dw_, *o, "color", row).toLong(&ok);
      return ok ? QVariant(toQColor(c)) : QVariant();
    }
    case Qt::BackgroundRole: {
      if (dw_->IsSelected(row)) return QColor(0, 0, 128);
      bool ok = false;
      long c = propAt(*dw_, *o, "background.color", row).toLong(&ok);
      if (!ok || c == kTransparent || propAt(*dw_, *o, "background.mode", row) == "1") return QVariant();
      return toQColor(c);
    }
    case Qt::TextAlignmentRole: {
      int a = propAt(*dw_, *o, "alignment", row).toInt();
      return int((a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::FontRole:
      if (o->get("font.face").isEmpty() && o->expr("font.weight").isEmpty()) return QVariant();
      return objectFont(*o, *dw_, row, 96);
    default:
      return QVariant();
  }
}

QVariant DataWindowModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  const ObjectDef* obj = objectAt(section);
  if (!obj) return QVariant();
  const Definition* d = dw_->definition();
  const ObjectDef* t = d->findObject(obj->name + "_t");
  // a title not named after its column: the header text that starts where the column does,
  // else the one standing over it
  const int x = obj->getInt("x");
  auto isTitle = [](const ObjectDef& h) {
    return h.type == ObjType::Text && h.band.compare("header", Qt::CaseInsensitive) == 0;
  };
  for (const ObjectDef& h : d->objects)
    if (!t && isTitle(h) && h.getInt("x") == x) t = &h;
  for (const ObjectDef& h : d->objects)
    if (!t && isTitle(h) && x >= h.getInt("x") && x < h.getInt("x") + h.getInt("width")) t = &h;
  if (role == Qt::DisplayRole) return t ? t->get("text") : QString();  // never the internal name
  // the title's own font, when the list gives it one
  if (role == Qt::FontRole && t && !t->get("font.face").isEmpty()) return objectFont(*t, *dw_, 0, 96);
  return QVariant();
}

Qt::ItemFlags DataWindowModel::flags(const QModelIndex& i) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const ObjectDef* o = objectAt(i.column());
  if (o && o->type == ObjType::Column && o->getInt("tabsequence") > 0) {
    f |= o->edit == EditStyle::CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  }
  return f;
}

bool DataWindowModel::setData(const QModelIndex& i, const QVariant& v, int role) {
  const ObjectDef* o = objectAt(i.column());
  if (!o || o->type != ObjType::Column || !(flags(i) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
  int c = dw_->definition()->columnIndex(o->column);
  if (c < 0) return false;
  QString text;
  if (role == Qt::CheckStateRole) {
    text = v.toInt() == Qt::Checked ? o->get("checkbox.on") : o->get("checkbox.off");
  } else if (role == Qt::EditRole) {
    text = v.toString();
  } else {
    return false;
  }
  if (dw_->userEdit(i.row() + 1, c + 1, text) == 1) return true;
  if (dw_->editPending()) emit editRefused(i);
  return false;
}

// ---------------------------------------------------------------------------
// Editors by edit style
// ---------------------------------------------------------------------------
namespace {
class Delegate : public QStyledItemDelegate {
 public:
  // What becomes of an event of the cell editor: the delegate's own handling, the editor's
  // alone, or none.
  enum class Route { Default, EditorOnly, Eaten };
  using EditorHook = std::function<Route(QWidget* editor, QEvent* e)>;

  Delegate(DataWindowModel* m, DataWindow* dw, QObject* parent) : QStyledItemDelegate(parent), m_(m), dw_(dw) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& i) const override {
    QWidget* w = makeEditor(parent, opt, i);
    editor_ = w;
    editIndex_ = i;
    return w;
  }
  void destroyEditor(QWidget* editor, const QModelIndex& i) const override {
    if (editor == editor_) editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, i);
  }
  // The cell editor open now (null for none) and its cell.
  QWidget* openEditor() const { return committing_ ? nullptr : editor_.data(); }
  QModelIndex openIndex() const { return editIndex_; }
  // The view decides first on the editor's keys and focus: the delegate's filter is the only
  // one the editor has, so nothing commits or closes behind the view's back.
  void setEditorHook(EditorHook h) { hook_ = std::move(h); }
  // The text an editor holds, as the column stores it.
  static QString editorText(QWidget* editor) {
    if (auto* cb = qobject_cast<QComboBox*>(editor)) return cb->currentData().toString();
    if (auto* le = qobject_cast<QLineEdit*>(editor)) return le->text();
    return QString();
  }
  // The current cell of a grid with the focus has a frame 2 px wide that stands out from the
  // cell's ground, where a style would give a pale tint.
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& i) const override {
    QStyleOptionViewItem plain(opt);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(p, plain, i);
    if (!(opt.state & QStyle::State_HasFocus)) return;
    const QVariant ground = i.data(Qt::BackgroundRole);
    QColor g = opt.palette.color(QPalette::Base);
    if (ground.userType() == QMetaType::QColor) g = ground.value<QColor>();
    else if (ground.userType() == QMetaType::QBrush) g = ground.value<QBrush>().color();
    const QColor c = contrastingColour(g);
    const QRect r = opt.rect;
    p->fillRect(QRect(r.left(), r.top(), r.width(), 2), c);
    p->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), c);
    p->fillRect(QRect(r.left(), r.top(), 2, r.height()), c);
    p->fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), c);
  }

 private:
  QWidget* makeEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& i) const {
    const ObjectDef* o = m_->objectAt(i.column());
    if (!o) return nullptr;
    if (o->edit == EditStyle::DropDownList || o->edit == EditStyle::RadioButtons ||
        (o->edit == EditStyle::Edit && o->hasCodeTable())) {
      auto* cb = new QComboBox(parent);
      for (auto& e : o->codes) cb->addItem(e.display, e.data);
      return cb;
    }
    if (o->edit == EditStyle::DropDownDW) {
      auto* cb = new QComboBox(parent);
      if (DataWindow* child = dw_->GetChild(o->column)) {
        QString disp = o->get("dddw.displaycolumn"), data = o->get("dddw.datacolumn");
        for (long r = 1; r <= child->RowCount(); ++r)
          cb->addItem(child->GetItemString(r, disp), child->GetItemString(r, data));
      }
      return cb;
    }
    QWidget* w = QStyledItemDelegate::createEditor(parent, opt, i);
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
      int limit = o->getInt("edit.limit");
      if (limit > 0) le->setMaxLength(limit);
    }
    return w;
  }

 public:
  void setEditorData(QWidget* editor, const QModelIndex& i) const override {
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
      cb->setCurrentIndex(cb->findData(i.data(Qt::EditRole).toString()));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, i);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& i) const override {
    // text taken by an accept while the editor was open is not accepted again
    if (isTaken(editor, *dw_)) return;
    committing_ = true;
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
      model->setData(i, cb->currentData().toString(), Qt::EditRole);
    } else {
      QStyledItemDelegate::setModelData(editor, model, i);
    }
    committing_ = false;
  }
  // Marks the editor's text as taken by an accept; whether it still holds that text.
  static void markTaken(QWidget* editor) { editor->setProperty("dwTaken", editorText(editor)); }
  static bool isTaken(QWidget* editor, const DataWindow& dw) {
    QVariant t = editor->property("dwTaken");
    return t.isValid() && !dw.editPending() && t.toString() == editorText(editor);
  }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    auto* editor = qobject_cast<QWidget*>(obj);
    switch (editor && hook_ ? hook_(editor, e) : Route::Default) {
      case Route::Eaten:
        return true;
      case Route::EditorOnly:
        return false;
      case Route::Default:
        break;
    }
    return QStyledItemDelegate::eventFilter(obj, e);
  }

 private:
  DataWindowModel* m_;
  DataWindow* dw_;
  EditorHook hook_;
  mutable QPointer<QWidget> editor_;
  mutable QPersistentModelIndex editIndex_;
  mutable bool committing_ = false;
};
}  // namespace

// ---------------------------------------------------------------------------
// The summary and footer bands below a grid (totals)
// ---------------------------------------------------------------------------
namespace {
class BandStrip : public QWidget {
 public:
  BandStrip(DataWindow* dw, QWidget* parent) : QWidget(parent), dw_(dw) {}
  int bandsHeight() const {
    const Definition* d = dw_->definition();
    if (!d) return 0;
    Scale s;
    return int((std::max(0, d->bandHeight("summary")) + std::max(0, d->bandHeight("footer"))) * s.sy);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Definition* d = dw_->definition();
    if (!d) return;
    QPainter p(this);
    Scale s;
    long last = dw_->RowCount();
    double sh = std::max(0, d->bandHeight("summary")) * s.sy;
    if (sh > 0) drawBand(p, *dw_, "summary", last, QPointF(0, 0), s, 96);
    if (d->bandHeight("footer") > 0) drawBand(p, *dw_, "footer", last, QPointF(0, sh), s, 96);
  }

 private:
  DataWindow* dw_;
};

// An editor's focus that went to a box, a popup or another window comes back to it when that
// closes or the operator returns: its edit goes on, neither accepted nor refused meanwhile.
bool focusLeftTheWindow(const QWidget* editor, const QFocusEvent* e) {
  const Qt::FocusReason reason = e->reason();
  const QWidget* to = QApplication::focusWidget();
  return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || !to ||
         to->window() != editor->window();
}
}  // namespace

// ---------------------------------------------------------------------------
// The view widget
// ---------------------------------------------------------------------------
class DataWindowView : public QWidget {
 public:
  DataWindowView(DataWindowControl* c) : QWidget(c), ctl_(c) {
    setObjectName("view");
    setFocusPolicy(Qt::ClickFocus);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    table_ = new QTableView(this);
    table_->setObjectName("grid");
    showFocusFrame(table_);
    showFocusFrame(this, [this] { return freeform_; });  // a grid shows it on its own
    model_ = new DataWindowModel(c, table_);
    table_->setModel(model_);
    delegate_ = new Delegate(model_, c, table_);
    delegate_->setEditorHook([this](QWidget* ed, QEvent* e) { return cellEditorEvent(ed, e); });
    table_->setItemDelegate(delegate_);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(22);
    table_->verticalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->setWordWrap(false);
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
    table_->viewport()->setMouseTracking(true);
    head_ = new QWidget(this);
    head_->setObjectName("headerButtons");
    lay->addWidget(head_);
    lay->addWidget(table_);
    QObject::connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeButtons(); });
    strip_ = new BandStrip(c, this);
    strip_->setObjectName("bands");
    lay->addWidget(strip_);
    QObject::connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
      const ObjectDef* o = model_->objectAt(i.column());
      ctl_->click(i.row() + 1, o ? o->name : QString());
    });
    QObject::connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
      const ObjectDef* o = model_->objectAt(i.column());
      ctl_->doubleClick(i.row() + 1, o ? o->name : QString());
    });
    QObject::connect(model_, &DataWindowModel::editRefused, this, [this](const QModelIndex& i) {
      QPersistentModelIndex p(i);
      QTimer::singleShot(0, table_, [this, p] {
        if (p.isValid() && ctl_->editPending()) table_->edit(p);
      });
    });
    // a width set other than from the definition (the user dragged a column's edge)
    QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
      if (!sizing_) widthsChanged_ = true;
    });
    QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) {
      const ObjectDef* o = model_->objectAt(s);
      ctl_->click(0, o ? o->name + "_t" : QString());
    });
    QObject::connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex& cur, const QModelIndex&) {
                       if (syncing_ || !cur.isValid()) return;
                       const ObjectDef* o = model_->objectAt(cur.column());
                       const bool column = o && o->type == ObjType::Column;
                       following_ = true;  // the list takes the grid's cell: nothing to move back
                       const bool moved =
                           (!column || ctl_->SetColumn(o->column) == 1) && ctl_->SetRow(cur.row() + 1) == 1;
                       following_ = false;
                       // refused, or a handler of the list put it elsewhere: the grid shows the list's cell
                       if (!moved || ctl_->GetRow() != cur.row() + 1 ||
                           (column && ctl_->GetColumnName().compare(o->column, Qt::CaseInsensitive) != 0))
                         syncCurrent();
                     });
    rebuild();
  }
  // the editor's events no longer reach a view being taken down
  ~DataWindowView() override { delegate_->setEditorHook(nullptr); }

  void rebuild() {
    endEditor();
    const Definition* d = ctl_->definition();
    freeform_ = d && (d->style == Style::Freeform || d->style == Style::Label);
    table_->setVisible(!freeform_);
    // keys sent to the list go to its grid's current cell; a freeform list takes them itself
    setFocusProxy(freeform_ ? nullptr : table_);
    int bands = static_cast<BandStrip*>(strip_)->bandsHeight();
    strip_->setFixedHeight(std::max(0, bands));
    strip_->setVisible(!freeform_ && bands > 0);
    leaveCellEditor();
    model_->rebuild();
    makeButtons();
    // Tab moves between the cells of a list that takes input; in a read-only list it leaves
    // the list and follows the window's tab order
    bool editable = false;
    if (d)
      for (const ObjectDef& o : d->objects)
        editable = editable || (o.band == "detail" && o.type == ObjType::Column && o.getInt("tabsequence") > 0);
    table_->setTabKeyNavigation(editable);
    if (d) {
      Scale s;
      sizing_ = true;
      for (int i = 0; i < model_->columnCount(); ++i) {
        const ObjectDef* o = model_->objectAt(i);
        table_->setColumnWidth(i, std::max(20, int(o->getInt("width") * s.sx)));
        table_->setColumnHidden(i, o->get("visible", "1") == "0" && o->expr("visible").isEmpty());
      }
      sizing_ = false;
      widthsChanged_ = false;
      int h = int(ctl_->rowHeight(0) * s.sy);
      if (h > 4) table_->verticalHeader()->setDefaultSectionSize(h);
    }
    update();
  }
  // The definition set again unchanged: its columns, buttons and bands stand; the rows start
  // afresh and widths the user dragged go back to the definition's.
  void reset() {
    endEditor();
    dirty_ = false;
    leaveCellEditor();
    model_->rowsReset();
    if (widthsChanged_ && ctl_->definition()) {
      Scale s;
      sizing_ = true;
      for (int i = 0; i < model_->columnCount(); ++i)
        table_->setColumnWidth(i, std::max(20, int(model_->objectAt(i)->getInt("width") * s.sx)));
      sizing_ = false;
      widthsChanged_ = false;
    }
    placeButtons();
    strip_->update();
    update();
  }
  void rowsReset() {
    if (!ctl_->redraw()) {
      dirty_ = true;
      return;
    }
    dirty_ = false;
    if (!committing_) endEditor();
    leaveCellEditor();
    model_->rowsReset();
    syncCurrent();
    strip_->update();
    update();
  }
  void rowChanged(long row) {
    // a value the code sets into the field being edited shows in its editor, unless the
    // operator has typed there: the editor's text is what an accept takes
    if (ffEditor_ && !committing_ && row == ffRow_ && Delegate::editorText(ffEditor_) == ffShown_) {
      const QString now = ctl_->GetItemString(ffRow_, ffCol_);
      if (now != ffShown_) {
        if (auto* cb = qobject_cast<QComboBox*>(ffEditor_)) cb->setCurrentIndex(cb->findData(now));
        else if (auto* le = qobject_cast<QLineEdit*>(ffEditor_)) le->setText(now);
        ffShown_ = Delegate::editorText(ffEditor_);
      }
    }
    if (!ctl_->redraw()) {
      dirty_ = true;
      return;
    }
    model_->rowChanged(row);
    strip_->update();
    update();
  }
  void layoutChanged() {
    emit model_->headerDataChanged(Qt::Horizontal, 0, std::max(0, model_->columnCount() - 1));
    if (model_->rowCount() > 0)
      emit model_->dataChanged(model_->index(0, 0), model_->index(model_->rowCount() - 1, model_->columnCount() - 1));
    strip_->update();
    update();
  }
  // The grid's current cell is the list's current row and column.
  void syncCurrent() {
    long r = ctl_->GetRow();
    if (following_ || r < 1 || model_->columnCount() == 0) return;
    syncing_ = true;
    int col = std::max(0, model_->sectionOf(ctl_->GetColumnName()));
    table_->selectionModel()->setCurrentIndex(model_->index(int(r - 1), col), QItemSelectionModel::NoUpdate);
    syncing_ = false;
    update();
  }
  void scrollTo(long row) {
    if (!freeform_ && row >= 1 && model_->columnCount() > 0)
      table_->scrollTo(model_->index(int(row - 1), 0), QAbstractItemView::PositionAtTop);
    update();
  }
  QTableView* table() const { return table_; }
  DataWindowModel* model() const { return model_; }

  // ---- buttons of a grid's header band: real buttons in a strip above the column
  // titles, at their place in the band, scrolling across with the grid ----
  void makeButtons() {
    for (QPushButton* b : buttons_) delete b;
    buttons_.clear();
    const Definition* d = ctl_->definition();
    double h = 0;
    Scale s;
    if (d && !freeform_) {
      for (const ObjectDef& o : d->objects) {
        if (o.type != ObjType::Button || o.band.compare("header", Qt::CaseInsensitive) != 0) continue;
        auto* b = new QPushButton(o.get("text"), head_);
        b->setObjectName(o.name);
        b->setFocusPolicy(Qt::NoFocus);
        const QString name = o.name;
        QObject::connect(b, &QPushButton::clicked, this, [this, name] { ctl_->click(0, name); });
        buttons_.push_back(b);
        h = std::max(h, (o.getInt("y") + o.getInt("height")) * s.sy + 2);
      }
    }
    head_->setFixedHeight(int(h));
    head_->setVisible(!buttons_.empty());
    placeButtons();
  }
  void placeButtons() {
    const Definition* d = ctl_->definition();
    if (!d) return;
    Scale s;
    const int dx = table_->horizontalScrollBar()->value();
    for (QPushButton* b : buttons_) {
      const ObjectDef* o = d->findObject(b->objectName());
      if (!o) continue;
      b->setVisible(objectVisible(*ctl_, *o, 0));
      b->setGeometry(QRectF(o->getInt("x") * s.sx - dx, o->getInt("y") * s.sy, o->getInt("width") * s.sx,
                            o->getInt("height") * s.sy)
                         .toRect());
    }
  }

  // ---- freeform editing: one editor at a time, over the field being edited ----
  double rowTop(long row) const {
    const Definition* d = ctl_->definition();
    Scale s;
    double y = d->bandHeight("header") * s.sy;
    if (d->rowsPerPage == 1) return y;
    for (long r = std::max(1L, ctl_->firstVisibleRow()); r < row; ++r) y += ctl_->rowHeight(r) * s.sy;
    return y;
  }
  void beginEdit(long row, const QString& objectName) {
    endEditor();
    const Definition* d = ctl_->definition();
    const ObjectDef* o = d ? d->findObject(objectName) : nullptr;
    if (!o || o->type != ObjType::Column || o->getInt("tabsequence") <= 0) return;
    int c = d->columnIndex(o->column);
    if (c < 0 || ctl_->SetRow(row) != 1 || ctl_->SetColumn(c + 1) != 1) return;
    if (o->edit == EditStyle::CheckBox) {
      QString on = o->get("checkbox.on"), off = o->get("checkbox.off");
      ctl_->userEdit(row, c + 1, ctl_->GetItemString(row, c + 1) == on ? off : on);
      update();
      return;
    }
    QString current = ctl_->editPending() ? ctl_->GetText() : ctl_->GetItemString(row, c + 1);
    QWidget* ed = nullptr;
    if (o->hasCodeTable() || o->edit == EditStyle::DropDownList || o->edit == EditStyle::DropDownDW) {
      auto* cb = new QComboBox(this);
      if (o->edit == EditStyle::DropDownDW) {
        if (DataWindow* child = ctl_->GetChild(o->column)) {
          QString disp = o->get("dddw.displaycolumn"), data = o->get("dddw.datacolumn");
          for (long r = 1; r <= child->RowCount(); ++r)
            cb->addItem(child->GetItemString(r, disp), child->GetItemString(r, data));
        }
      } else {
        for (auto& e : o->codes) cb->addItem(e.display, e.data);
      }
      cb->setCurrentIndex(cb->findData(current));
      ed = cb;
    } else {
      auto* le = new QLineEdit(this);
      int limit = o->getInt("edit.limit");
      if (limit > 0) le->setMaxLength(limit);
      le->setText(current);
      ed = le;
    }
    Scale s;
    ed->setObjectName(o->column);
    ed->setGeometry(QRectF(o->getInt("x") * s.sx, rowTop(row) + o->getInt("y") * s.sy, o->getInt("width") * s.sx,
                           o->getInt("height") * s.sy)
                        .toRect());
    ed->installEventFilter(this);
    ed->show();
    ed->setFocus();
    ffShown_ = Delegate::editorText(ed);
    ffEditor_ = ed;
    ffObject_ = o->name;
    ffRow_ = row;
    ffCol_ = c + 1;
  }
  // Accepts the editor's text; false when it was refused (the editor stays).
  bool commitEdit() {
    if (!ffEditor_ || committing_) return true;
    if (Delegate::isTaken(ffEditor_, *ctl_)) {
      endEditor();
      return true;
    }
    committing_ = true;
    long rc = ctl_->userEdit(ffRow_, ffCol_, Delegate::editorText(ffEditor_));
    committing_ = false;
    if (rc != 1) {
      if (ffEditor_) ffEditor_->setFocus();
      return false;
    }
    endEditor();
    return true;
  }
  void endEditor() {
    if (!ffEditor_) return;
    QWidget* ed = ffEditor_;
    ffEditor_ = nullptr;
    ed->removeEventFilter(this);
    // the focus it had stays in the form, or hiding it would pass it to the window's next control
    if (QWidget* f = QApplication::focusWidget(); f && (f == ed || ed->isAncestorOf(f))) {
      quiet_ = true;
      setFocus(Qt::OtherFocusReason);
      quiet_ = false;
    }
    ed->hide();
    ed->deleteLater();
    update();
  }
  // The editable fields of a form by tab order.
  std::vector<const ObjectDef*> fieldOrder() const {
    std::vector<const ObjectDef*> order;
    for (const ObjectDef& o : ctl_->definition()->objects)
      if (o.band == "detail" && o.type == ObjType::Column && o.getInt("tabsequence") > 0) order.push_back(&o);
    std::stable_sort(order.begin(), order.end(), [](const ObjectDef* a, const ObjectDef* b) {
      return a->getInt("tabsequence") < b->getInt("tabsequence");
    });
    return order;
  }
  // Moves to the next (or previous) editable field by tab order; past the last (or before the
  // first) the focus goes on to the window's next (or previous) control, and back into the form
  // when there is none.
  void editNext(long row, const QString& from, bool back) {
    const std::vector<const ObjectDef*> order = fieldOrder();
    if (order.empty()) return;
    size_t at = 0;
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i]->name == from) at = i;
    if (back ? at == 0 : at + 1 == order.size()) {
      focusNextPrevChild(!back);
      if (QApplication::focusWidget() != this || ffEditor_) return;
    }
    size_t next = back ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
    beginEdit(row, order[next]->name);
  }
  QWidget* freeformEditor() const { return ffEditor_; }

  // A paste into a chosen cell that is not being edited: the cell's editor opens with the
  // pasted text in place of the value, as far as the column's limit lets it.
  bool pasteIntoCurrentCell() {
    const QModelIndex i = table_->currentIndex();
    if (!i.isValid() || !(model_->flags(i) & Qt::ItemIsEditable)) return false;
    if (!delegate_->openEditor()) table_->edit(i);
    auto* editor = qobject_cast<QLineEdit*>(delegate_->openEditor());
    if (!editor) return false;
    editor->selectAll();
    editor->paste();
    return true;
  }

  // An accept takes the text of the editor still open on the current item when it was
  // changed: a click on a picture or button that takes no focus leaves the editor open.
  void takeEditorText() {
    QWidget* ed = nullptr;
    long row = 0;
    int col = 0;
    if (ffEditor_ && !committing_) {
      ed = ffEditor_;
      row = ffRow_;
      col = ffCol_;
    } else if (delegate_ && (ed = delegate_->openEditor())) {
      QModelIndex i = delegate_->openIndex();
      const ObjectDef* o = i.isValid() ? model_->objectAt(i.column()) : nullptr;
      row = i.row() + 1;
      col = o ? ctl_->definition()->columnIndex(o->column) + 1 : 0;
    }
    if (!ed || row != ctl_->GetRow() || col != ctl_->GetColumn() || Delegate::isTaken(ed, *ctl_)) return;
    const QString text = Delegate::editorText(ed);
    if (!ctl_->editPending() && text == ctl_->GetItemString(row, col)) return;
    ctl_->SetText(text);
    Delegate::markTaken(ed);
  }

  // ---- grid editing: a refused value shows its box once and keeps the cell's editor, whether
  // the edit ends by Enter, Tab, a click elsewhere or the focus going ----
  using Route = Delegate::Route;
  Route cellEditorEvent(QWidget* ed, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (cellBusy_) return Route::Eaten;
        // the typed text becomes the pending edit, then the enter path
        QPointer<QWidget> editor(ed);
        cellBusy_ = true;
        ctl_->SetText(Delegate::editorText(ed));
        ctl_->pressEnter();
        cellBusy_ = false;
        // the enter path may have moved on, which closed the editor already
        if (!ctl_->editPending() && editor && delegate_->openEditor() == editor)
          emit delegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
        return Route::Eaten;
      }
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return acceptCell(ed) ? Route::Default : Route::Eaten;
      return Route::Default;
    }
    if (e->type() != QEvent::FocusOut) return Route::Default;
    // focus moves while the cell's text is being accepted (a box, the enter path) end nothing
    if (cellBusy_) return Route::EditorOnly;
    QWidget* to = QApplication::focusWidget();
    if (to && (to == ed || ed->isAncestorOf(to))) return Route::Default;
    if (focusLeftTheWindow(ed, static_cast<QFocusEvent*>(e))) return Route::EditorOnly;
    if (acceptCell(ed)) return Route::Default;
    QTimer::singleShot(0, ed, [ed] { ed->setFocus(Qt::OtherFocusReason); });
    return Route::EditorOnly;
  }
  // Accepts the text of the open cell editor into its cell; false when it was refused.
  bool acceptCell(QWidget* ed) {
    if (Delegate::isTaken(ed, *ctl_)) return true;
    const QModelIndex i = delegate_->openIndex();
    const ObjectDef* o = i.isValid() ? model_->objectAt(i.column()) : nullptr;
    const int col = o ? ctl_->definition()->columnIndex(o->column) + 1 : 0;
    if (col < 1) return true;
    QPointer<QWidget> editor(ed);
    cellBusy_ = true;
    const long rc = ctl_->userEdit(i.row() + 1, col, Delegate::editorText(ed));
    cellBusy_ = false;
    if (rc != 1) return false;
    if (editor) Delegate::markTaken(editor);
    return true;
  }
  // The rows are shown afresh, which drops the cell editor: the focus it had goes to the grid
  // first, or it stays on the hidden editor and the operator's keys go nowhere.
  void leaveCellEditor() {
    QWidget* f = QApplication::focusWidget();
    if (!f || !table_->viewport()->isAncestorOf(f)) return;
    const bool busy = cellBusy_;
    cellBusy_ = true;  // the editor's text is not accepted by this
    table_->setFocus(Qt::OtherFocusReason);
    cellBusy_ = busy;
  }
  // A cell editor is open on a value its list refused.
  bool cellRefused() const { return delegate_ && delegate_->openEditor() && ctl_->editPending(); }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (ffEditor_ && obj == ffEditor_) {
      if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
          ctl_->SetText(Delegate::editorText(ffEditor_));
          const QString at = ffObject_;
          const long row = ffRow_;
          ctl_->pressEnter();
          if (!ctl_->editPending() && ffEditor_) {
            // taken: the field shows what it holds now and keeps the focus
            endEditor();
            if (QApplication::focusWidget() == this) beginEdit(row, at);
          }
          return true;
        }
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
          QString from = ffObject_;
          long row = ffRow_;
          if (commitEdit()) editNext(row, from, k->key() == Qt::Key_Backtab);
          return true;
        }
      } else if (e->type() == QEvent::FocusOut && !committing_) {
        // a drop-down's own list takes the focus while it is open: the edit goes on, as it does
        // while a box or another window has the focus (a refused value's box among them)
        auto* list = qobject_cast<QComboBox*>(ffEditor_);
        const bool dropped = list && list->view()->isVisible();
        if (!dropped && !focusLeftTheWindow(ffEditor_, static_cast<QFocusEvent*>(e))) commitEdit();
      }
      return false;
    }
    if (obj == table_->viewport() && cellRefused() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
         e->type() == QEvent::MouseButtonDblClick)) {
      return true;  // a click elsewhere does not leave a refused cell
    }
    if (obj == table_ && e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        ctl_->pressEnter();
        return true;
      }
      if (k->matches(QKeySequence::Paste) && pasteIntoCurrentCell()) return true;
    }
    if (obj == table_->viewport() && e->type() == QEvent::MouseMove) {
      QPoint pt = static_cast<QMouseEvent*>(e)->position().toPoint();
      QModelIndex i = table_->indexAt(pt);
      const ObjectDef* o = i.isValid() ? model_->objectAt(i.column()) : nullptr;
      emit ctl_->mouseMove(i.isValid() ? i.row() + 1 : 0, o ? o->name : QString());
    }
    return QWidget::eventFilter(obj, e);
  }
  void paintEvent(QPaintEvent*) override {
    if (!freeform_ || !ctl_->definition()) return;
    QPainter p(this);
    const Definition* d = ctl_->definition();
    p.fillRect(rect(), toQColor(d->color));
    Scale s;
    double y = 0;
    long top = d->rowsPerPage == 1 ? std::max(1L, ctl_->GetRow()) : std::max(1L, ctl_->firstVisibleRow());
    long page = ctl_->page(), count = ctl_->pageCount();
    double hh = d->bandHeight("header") * s.sy;
    if (hh > 0) drawBand(p, *ctl_, "header", top, QPointF(0, 0), s, 96, page, count);
    y = hh;
    for (long r = top; r <= ctl_->RowCount() && y < height(); ++r) {
      drawBand(p, *ctl_, "detail", r, QPointF(0, y), s, 96, page, count);
      y += ctl_->rowHeight(r) * s.sy;
      if (d->rowsPerPage == 1) break;
    }
  }
  // A form that gets the focus by a key or from the code opens its field: the first by Tab, the
  // last by Shift+Tab, else the current one. A click opens the field it lands on.
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    const Qt::FocusReason why = e->reason();
    if (!freeform_ || quiet_ || ffEditor_ || why == Qt::MouseFocusReason || why == Qt::PopupFocusReason) return;
    if (!ctl_->definition() || ctl_->RowCount() < 1) return;
    const std::vector<const ObjectDef*> order = fieldOrder();
    if (order.empty()) return;
    const ObjectDef* field = why == Qt::BacktabFocusReason ? order.back() : order.front();
    if (why != Qt::TabFocusReason && why != Qt::BacktabFocusReason) {
      const QString current = ctl_->GetColumnName();
      for (const ObjectDef* o : order)
        if (o->column.compare(current, Qt::CaseInsensitive) == 0) field = o;
    }
    beginEdit(std::max(1L, ctl_->GetRow()), field->name);
  }
  void wheelEvent(QWheelEvent* e) override {
    if (!freeform_ || ctl_->RowCount() == 0 || !commitEdit()) return;
    long top = ctl_->definition()->rowsPerPage == 1 ? ctl_->GetRow() : ctl_->firstVisibleRow();
    ctl_->ScrollToRow(top + (e->angleDelta().y() < 0 ? 1 : -1));
    update();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!freeform_ || !ctl_->definition()) return;
    if (!commitEdit()) return;  // a refused value keeps its field
    const Definition* d = ctl_->definition();
    Scale s;
    QPointF pt = e->position();
    double hh = d->bandHeight("header") * s.sy;
    if (pt.y() < hh) {
      const ObjectDef* o = objectAt(*ctl_, "header", pt, s, 0);
      ctl_->click(0, o ? o->name : QString());
      return;
    }
    long top = d->rowsPerPage == 1 ? std::max(1L, ctl_->GetRow()) : std::max(1L, ctl_->firstVisibleRow());
    double y = hh;
    for (long r = top; r <= ctl_->RowCount(); ++r) {
      double h = ctl_->rowHeight(r) * s.sy;
      if (pt.y() < y + h) {
        const ObjectDef* o = objectAt(*ctl_, "detail", QPointF(pt.x(), pt.y() - y), s, r);
        ctl_->click(r, o ? o->name : QString());
        if (o && o->type == ObjType::Column) beginEdit(r, o->name);
        return;
      }
      y += h;
      if (d->rowsPerPage == 1) break;
    }
    ctl_->click(0, QString());
  }

 private:
  DataWindowControl* ctl_;
  QTableView* table_;
  DataWindowModel* model_;
  Delegate* delegate_ = nullptr;
  QWidget* strip_ = nullptr;  // summary and footer under a grid
  QWidget* head_ = nullptr;   // header-band buttons above a grid
  std::vector<QPushButton*> buttons_;
  bool freeform_ = false;
  bool sizing_ = false;         // widths being set from the definition
  bool widthsChanged_ = false;  // a width differs from the definition's since
  bool dirty_ = false;
  QWidget* ffEditor_ = nullptr;
  QString ffShown_;  // what the editor was given to show
  QString ffObject_;
  long ffRow_ = 0;
  int ffCol_ = 0;
  bool committing_ = false;
  bool quiet_ = false;     // the focus comes back to the form from its own editor
  bool cellBusy_ = false;  // a cell editor's text is being accepted
  bool syncing_ = false;
  bool following_ = false;  // the list is taking the grid's current cell
};

// ---------------------------------------------------------------------------
// The control
// ---------------------------------------------------------------------------
DataWindowControl::DataWindowControl(QWidget* parent, const QString& name) : QWidget(parent) {
  setObjectName(name);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  view_ = new DataWindowView(this);
  lay->addWidget(view_);
  setFocusProxy(view_);
  // the control is the edge: a refused edit is shown to the operator
  setErrorSink([](const Notice& e) { Show(e); });
}

DataWindowControl::~DataWindowControl() {
  // the view reads the buffer: it goes while the buffer is still there
  delete view_;
  view_ = nullptr;
}

void DataWindowControl::notifyDefinitionChanged() {
  if (view_) view_->rebuild();
}
void DataWindowControl::notifyDefinitionReset() {
  if (view_) view_->reset();
}
void DataWindowControl::notifyRowsReset() {
  if (view_) view_->rowsReset();
}
void DataWindowControl::notifyRowChanged(long row) {
  if (view_) view_->rowChanged(row);
}
void DataWindowControl::notifyRowFocusChanged(long row) {
  if (view_) view_->syncCurrent();
  emit rowFocusChanged(row);
}
void DataWindowControl::notifyColumnFocusChanged(int) {
  if (view_) view_->syncCurrent();
}
void DataWindowControl::notifyItemChanged(long row, const QString& column) { emit itemChanged(row, column); }
void DataWindowControl::notifyScroll(long row) {
  if (view_) view_->scrollTo(row);
}
void DataWindowControl::notifyLayoutChanged() {
  if (view_) view_->layoutChanged();
}
void DataWindowControl::takeEditorText() {
  if (view_) view_->takeEditorText();
}

void DataWindowControl::click(long row, const QString& objectName) {
  if (row > 0 && row <= RowCount()) SetRow(row);
  const ObjectDef* o = definition() ? definition()->findObject(objectName) : nullptr;
  if (o && o->type == ObjType::Column) SetColumn(o->column);
  emit clicked(row, objectName);
  if (o && o->type == ObjType::Button) {
    emit buttonClicked(row, objectName);
    buttonAction(o->get("action"));
  }
}

void DataWindowControl::doubleClick(long row, const QString& objectName) { emit doubleClicked(row, objectName); }

void DataWindowControl::pressEnter() {
  emit enterKey();
  int handled = enterHandler_ ? enterHandler_() : 0;
  if (handled != 0) return;
  if (AcceptText() != 1) return;
  if (GetRow() >= 1 && GetRow() < RowCount()) SetRow(GetRow() + 1);
}

long DataWindowControl::buttonAction(const QString& action) {
  QString a = action.toLower().remove(' ');
  if (a == "pagenext" || a == "nextpage") {
    long r = ScrollNextPage();
    if (view_) view_->update();
    return r;
  }
  if (a == "pageprior" || a == "priorpage" || a == "previouspage") {
    long r = ScrollPriorPage();
    if (view_) view_->update();
    return r;
  }
  if (a == "print" || a == "preview") {
    // the preview is the printout as a file, shown by the desktop's viewer
    QString pdf;
    if (a == "preview") {
      QTemporaryFile f(QDir::temp().filePath(DataObject() + "-XXXXXX.pdf"));
      f.setAutoRemove(false);
      if (f.open()) pdf = f.fileName();
    }
    long rc = a == "print" ? Print(*this) : pdf.isEmpty() ? -1 : Print(*this, pdf);
    if (rc == 1 && a == "preview" && ui().openDocument(pdf) < 0) {
      QFile::remove(pdf);  // nothing on this desktop shows the printout
      MessageBox("打印预览", "打印预览失败：没有可以显示预览的程序。", Icon::StopSign);
      return -1;
    }
    if (rc != 1) {
      MessageBox(a == "print" ? "打印" : "打印预览", "打印失败：没有可用的打印机或文件无法写入。", Icon::StopSign);
      return -1;
    }
    return 1;
  }
  return 0;
}

QAbstractItemView* DataWindowControl::itemView() const { return view_ ? view_->table() : nullptr; }
DataWindowModel* DataWindowControl::model() const { return view_ ? view_->model() : nullptr; }

}  // namespace rt::dw
