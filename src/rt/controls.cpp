#include "rt/controls.h"

#include <QApplication>
#include <QFontInfo>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QValidator>
#include <algorithm>
#include <cmath>

#include "rt/paths.h"

namespace rt {

// ---- SingleLineEdit ----
SingleLineEdit::SingleLineEdit(QWidget* parent, const QString& name) : QLineEdit(parent) {
  setObjectName(name);
  connect(this, &QLineEdit::textEdited, this, [this] { changed_ = true; });
}
void SingleLineEdit::SetText(const QString& t) {
  setText(t);
  changed_ = false;
}
void SingleLineEdit::SelectAll() { selectAll(); }

namespace {
// Keeps what the user types or pastes within the limit: of the inserted text, the first
// characters that fit are kept (a key typed at the limit adds nothing). Shortening is always
// allowed, and a script's text is kept whole.
class LimitValidator : public QValidator {
 public:
  LimitValidator(SingleLineEdit* edit, int limit)
      : QValidator(edit), edit_(edit), limit_(limit), accepted_(edit->text().size()) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { accepted_ = t.size(); });
  }
  State validate(QString& input, int& pos) const override {
    const qsizetype room = std::max<qsizetype>(limit_, accepted_);
    if (input.size() <= room) return Acceptable;
    if (!edit_->userEditing()) return Invalid;
    // the inserted text ends at the cursor: its tail goes
    const qsizetype over = input.size() - room;
    if (pos < over) return Invalid;
    input.remove(pos - over, over);
    pos -= int(over);
    return Acceptable;
  }

 private:
  SingleLineEdit* edit_;
  int limit_;
  qsizetype accepted_;  // length of the text as it stands
};
}  // namespace

void SingleLineEdit::setLimit(int n) {
  if (n > 0) setValidator(new LimitValidator(this, n));
  else setValidator(nullptr);
}
void SingleLineEdit::fireModified() {
  if (!changed_) return;
  changed_ = false;
  emit modified();
}
void SingleLineEdit::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    fireModified();
    emit enterPressed();
    e->accept();
    return;
  }
  ++userEditing_;
  QLineEdit::keyPressEvent(e);
  --userEditing_;
}
void SingleLineEdit::inputMethodEvent(QInputMethodEvent* e) {
  ++userEditing_;
  QLineEdit::inputMethodEvent(e);
  --userEditing_;
}
void SingleLineEdit::contextMenuEvent(QContextMenuEvent* e) {
  ++userEditing_;  // the menu's paste
  QLineEdit::contextMenuEvent(e);
  --userEditing_;
}
void SingleLineEdit::dropEvent(QDropEvent* e) {
  ++userEditing_;
  QLineEdit::dropEvent(e);
  --userEditing_;
}
void SingleLineEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  fireModified();
}
void SingleLineEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  emit gotFocus();
}

// ---- DropDownList ----
DropDownList::DropDownList(QWidget* parent, const QString& name) : QComboBox(parent) {
  setObjectName(name);
  showFocusFrame(this);
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) { emit selectionChanged(i + 1); });
}
int DropDownList::AddItem(const QString& text) {
  addItem(text);
  return count();
}
int DropDownList::AddSorted(const QString& text, Qt::CaseSensitivity cs, const QVariant& data) {
  int i = 0;
  while (i < count() && itemText(i).compare(text, cs) <= 0) ++i;
  QSignalBlocker b(this);
  const int keep = currentIndex();
  insertItem(i, text, data);
  setCurrentIndex(keep < 0 ? -1 : (keep >= i ? keep + 1 : keep));
  return i + 1;
}
int DropDownList::SelectItem(const QString& text, int startIndex) {
  for (int i = std::max(0, startIndex); i < count(); ++i) {
    if (itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
      QSignalBlocker b(this);
      setCurrentIndex(i);
      return i + 1;
    }
  }
  return 0;
}
int DropDownList::SelectItem(int index) {
  QSignalBlocker b(this);
  if (index <= 0 || index > count()) {
    setCurrentIndex(-1);
    return 0;
  }
  setCurrentIndex(index - 1);
  return index;
}
QString DropDownList::Text(int index) const { return index >= 1 && index <= count() ? itemText(index - 1) : QString(); }
void DropDownList::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    emit enterPressed();
    e->accept();
    return;
  }
  QComboBox::keyPressEvent(e);
}

// ---- PictureButton ----
QPixmap loadPicture(const QString& name) {
  if (name.isEmpty()) return QPixmap();
  QPixmap p(nativePath(name));
  return p;
}

// ---- the focus frame of buttons, pictures, drop-down lists and grids ----
namespace {
// Relative luminance of a colour and the contrast ratio of two (1 to 21).
double luminance(QRgb c) {
  auto lin = [](int v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr int kFrame = 2;   // the focus frame's width in pixels
constexpr int kAround = 3;  // how far around the control its ground is looked at

// Black or white, whichever stands out more from what lies along the frame: the ground
// around the control and the control's own face inside the frame (drawn without the frame).
QColor frameColour(QWidget* w) {
  QWidget* top = w->window();
  const QRect at(w->mapTo(top, QPoint(0, 0)), w->size());
  const QRect area = at.adjusted(-kAround, -kAround, kAround, kAround) & top->rect();
  const QImage img = top->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
  const QRect inner = at.adjusted(kFrame + 1, kFrame + 1, -kFrame - 1, -kFrame - 1);
  const QRect frame = at.adjusted(kFrame, kFrame, -kFrame, -kFrame);
  const double scale = img.width() > 0 ? double(img.width()) / area.width() : 1.0;
  double worst[2] = {21, 21};
  const QRgb candidates[2] = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QPoint p(x, y);
      const bool ground = !at.contains(p);
      const bool face = frame.contains(p) && !inner.contains(p);
      if (!ground && !face) continue;
      const QPoint q = QPointF((x - area.left()) * scale, (y - area.top()) * scale).toPoint();
      if (!img.valid(q)) continue;
      for (int c = 0; c < 2; ++c) worst[c] = std::min(worst[c], contrast(candidates[c], img.pixel(q)));
    }
  }
  return QColor(worst[0] >= worst[1] ? candidates[0] : candidates[1]);
}

// Drawn over the control and its parts (a grid's cells, a list's edit), along its edge only,
// while the focus is in the control; mouse clicks pass through to the control.
class FocusFrame : public QWidget {
 public:
  FocusFrame(QWidget* control, std::function<bool()> when)
      : QWidget(control), control_(control), when_(std::move(when)) {
    setObjectName(QStringLiteral("focusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control->installEventFilter(this);
    for (QObject* part : control->children())
      if (part != this) part->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { follow(); });
  }

 protected:
  // The frame stays above the control's parts (a grid's scroll bars), also those made, shown or
  // raised later.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == control_) {
      if (e->type() == QEvent::ChildAdded) static_cast<QChildEvent*>(e)->child()->installEventFilter(this);
      if (isHidden()) return false;
      if (e->type() == QEvent::Resize) place();
      else if (e->type() == QEvent::ChildAdded) raise();
    } else if (o != this && !isHidden() && (e->type() == QEvent::Show || e->type() == QEvent::ZOrderChange)) {
      raise();
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), colour_);  // the mask leaves the edge
  }

 private:
  bool holdsFocus() const {
    QWidget* f = QApplication::focusWidget();
    return f && (f == control_ || control_->isAncestorOf(f)) && (!when_ || when_());
  }
  void place() {
    setGeometry(control_->rect());
    setMask(QRegion(rect()) - QRegion(rect().adjusted(kFrame, kFrame, -kFrame, -kFrame)));
  }
  void follow() {
    static QPointer<FocusFrame> shown;  // the frame last shown, gone before another looks at its ground
    const bool in = holdsFocus();
    if (in == !isHidden()) return;
    if (!in) {
      hide();
      return;
    }
    if (shown && shown != this && !shown->holdsFocus()) shown->hide();
    colour_ = frameColour(control_);
    place();
    raise();
    show();
    shown = this;
  }
  QWidget* control_;
  std::function<bool()> when_;
  QColor colour_ = Qt::black;
};
}  // namespace

void showFocusFrame(QWidget* control, std::function<bool()> when) { new FocusFrame(control, std::move(when)); }

// ---- disabled text ----
namespace {
// How far a disabled text stands out from its ground: readable, yet well short of the ink of
// an enabled text on most grounds.
constexpr double kDisabledContrast = 3.5;

double encoded(double l) { return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055; }

// A grey that stands out by kDisabledContrast from every ground given (the first is the one
// the text is drawn on): darker than the ground when the enabled ink is darker and that
// reaches it, lighter otherwise.
QColor disabledInk(const QColor& ink, std::initializer_list<QColor> grounds) {
  double darkest = 1, lightest = 0;  // luminance of the grey on either side
  for (const QColor& g : grounds) {
    const double l = luminance(g.rgb());
    darkest = std::min(darkest, (l + 0.05) / kDisabledContrast - 0.05);
    lightest = std::max(lightest, kDisabledContrast * (l + 0.05) - 0.05);
  }
  const bool darkFits = darkest >= 0, lightFits = lightest <= 1;
  const bool inkDarker = luminance(ink.rgb()) <= luminance(grounds.begin()->rgb());
  if (darkFits && (inkDarker || !lightFits)) {
    const int v = int(std::floor(encoded(darkest) * 255));
    return QColor(v, v, v);
  }
  if (lightFits) {
    const int v = std::min(255, int(std::ceil(encoded(lightest) * 255)));
    return QColor(v, v, v);
  }
  return contrastingColour(*grounds.begin());
}

// Gives a control's disabled texts a grey of their own ground: on a label, a check box or a
// window the window text on its ground (its own, or the one around it), in an edit or a list
// the text on its fill, on a button the button text on its face. Enabled colours stay.
void fitDisabledInk(QWidget* w) {
  const QPalette p = w->palette();
  auto at = [&p](QPalette::ColorGroup g, QPalette::ColorRole r) { return p.color(g, r); };
  using P = QPalette;
  const QColor window =
      disabledInk(at(P::Active, P::WindowText), {at(P::Disabled, P::Window), at(P::Active, P::Window)});
  const QColor text = disabledInk(at(P::Active, P::Text), {at(P::Disabled, P::Base)});
  const QColor button = disabledInk(at(P::Active, P::ButtonText), {at(P::Disabled, P::Button)});
  if (at(P::Disabled, P::WindowText) == window && at(P::Disabled, P::Text) == text &&
      at(P::Disabled, P::ButtonText) == button)
    return;
  QPalette q = p;
  q.setColor(P::Disabled, P::WindowText, window);
  q.setColor(P::Disabled, P::Text, text);
  q.setColor(P::Disabled, P::ButtonText, button);
  w->setPalette(q);  // comes back here once, already fitting
}

class DisabledInk : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if ((e->type() == QEvent::Polish || e->type() == QEvent::PaletteChange) && o->isWidgetType())
      fitDisabledInk(static_cast<QWidget*>(o));
    return false;
  }
};
}  // namespace

void keepDisabledTextReadable() {
  static QPointer<DisabledInk> installed;
  if (installed || !qApp) return;
  installed = new DisabledInk(qApp);
  qApp->installEventFilter(installed);
}

QColor contrastingColour(const QColor& ground) {
  const QRgb g = ground.rgb();
  return contrast(qRgb(0, 0, 0), g) >= contrast(qRgb(255, 255, 255), g) ? QColor(Qt::black) : QColor(Qt::white);
}

PictureButton::PictureButton(QWidget* parent, const QString& name) : QLabel(parent) {
  setObjectName(name);
  setFocusPolicy(Qt::StrongFocus);
  setScaledContents(true);
  setCursor(Qt::PointingHandCursor);
  showFocusFrame(this);
}
void PictureButton::setPictureName(const QString& name) {
  picture_ = name;
  if (normalPicture_.isEmpty()) normalPicture_ = name;
  QPixmap p = loadPicture(name);
  if (p.isNull()) {
    setText(QString());
    setFrameShape(QFrame::Box);
  } else {
    setPixmap(p);
  }
}
void PictureButton::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (rect().contains(e->position().toPoint())) click();
}
void PictureButton::focusInEvent(QFocusEvent* e) {
  QLabel::focusInEvent(e);
  if (!focusPicture_.isEmpty()) {
    QString keep = normalPicture_;
    setPictureName(focusPicture_);
    normalPicture_ = keep;
  }
  emit gotFocus();
}
void PictureButton::focusOutEvent(QFocusEvent* e) {
  QLabel::focusOutEvent(e);
  if (swapBack_ && !normalPicture_.isEmpty()) setPictureName(normalPicture_);
  update();
}

StaticText::StaticText(QWidget* parent, const QString& name, const QString& text) : QLabel(text, parent) {
  setObjectName(name);
}
CommandButton::CommandButton(QWidget* parent, const QString& name, const QString& text) : QPushButton(text, parent) {
  setObjectName(name);
  setAutoDefault(false);
  showFocusFrame(this);
}
CheckBox::CheckBox(QWidget* parent, const QString& name, const QString& text) : QCheckBox(text, parent) {
  setObjectName(name);
}
RadioButton::RadioButton(QWidget* parent, const QString& name, const QString& text) : QRadioButton(text, parent) {
  setObjectName(name);
}
GroupBox::GroupBox(QWidget* parent, const QString& name, const QString& text) : QGroupBox(text, parent) {
  setObjectName(name);
}

// ---- key state ----
namespace {
QSet<int>& pressed() {
  static QSet<int> s;
  return s;
}

class KeyTracker : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (!k->isAutoRepeat() || e->type() == QEvent::KeyPress) {
        int vk = virtualKey(k->key());
        if (vk) setKeyDown(vk, e->type() == QEvent::KeyPress);
      }
    } else if (e->type() == QEvent::ApplicationDeactivate) {
      pressed().clear();
    }
    return QObject::eventFilter(o, e);
  }
};
}  // namespace

bool KeyDown(int vk) { return pressed().contains(vk); }
void setKeyDown(int vk, bool down) {
  if (down) pressed().insert(vk);
  else pressed().remove(vk);
}
void clearKeyState() { pressed().clear(); }

void installKeyTracker() {
  static KeyTracker* t = nullptr;
  if (!t && qApp) {
    t = new KeyTracker;
    qApp->installEventFilter(t);
  }
}

int virtualKey(int k) {
  switch (k) {
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Delete:
      return 46;
    default:
      break;
  }
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return 112 + (k - Qt::Key_F1);
  return 0;
}

void postTab() {
  QMetaObject::invokeMethod(
      qApp,
      [] {
        QWidget* f = QApplication::focusWidget();
        if (!f) return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(f, &press);
        // the release goes where the focus is now, as a typed Tab's would
        QWidget* now = QApplication::focusWidget();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(now ? now : f, &release);
      },
      Qt::QueuedConnection);
}

}  // namespace rt

namespace rt {

const QStringList& cjkFallbacks() {
  static const QStringList faces{"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei"};
  return faces;
}

QFont font(const QString& face, int points, int weight, bool underline, bool italic) {
  // A face the desktop only knows by another name ("Arial" drawn as its stand-in) keeps that
  // stand-in ahead of the CJK faces, so Latin text looks as with the face alone.
  static QHash<QString, QStringList> families;
  auto known = families.find(face);
  if (known == families.end()) {
    QStringList list{face};
    const QString drawnAs = QFontInfo(QFont(face)).family();
    if (!drawnAs.isEmpty() && !list.contains(drawnAs)) list << drawnAs;
    for (const QString& cjk : cjkFallbacks())
      if (!list.contains(cjk)) list << cjk;
    known = families.insert(face, list);
  }
  QFont f(face);
  f.setFamilies(*known);
  if (points > 0) f.setPointSize(points);
  f.setWeight(QFont::Weight(weight));
  f.setUnderline(underline);
  f.setItalic(italic);
  return f;
}

void setFont(QWidget* w, const QString& face, int points, int weight, bool underline, bool italic) {
  w->setFont(font(face, points, weight, underline, italic));
}

namespace {
// A window, a group or a bare frame hands its text colour down to its children.
bool holdsControls(const QWidget* w) {
  return w->isWindow() || qobject_cast<const QGroupBox*>(w) || (w->metaObject() == &QWidget::staticMetaObject) ||
         (w->metaObject() == &QFrame::staticMetaObject);
}
}  // namespace

void setColours(QWidget* w, const QColor& text, const QColor& background) {
  if (!text.isValid() && !background.isValid()) return;
  QPalette p = w->palette();
  const bool container = holdsControls(w);
  if (text.isValid()) {
    p.setColor(QPalette::WindowText, text);
    if (!container) {
      p.setColor(QPalette::Text, text);
      p.setColor(QPalette::ButtonText, text);
    }
  }
  if (background.isValid()) {
    p.setColor(QPalette::Window, background);
    if (!container) {
      p.setColor(QPalette::Base, background);
      p.setColor(QPalette::Button, background);
    }
    p.setColor(w->backgroundRole(), background);
    w->setAutoFillBackground(true);
  }
  w->setPalette(p);
}

void setFill(QWidget* w, const QColor& fill) {
  if (!fill.isValid()) return;
  QPalette p = w->palette();
  p.setColor(QPalette::Base, fill);
  w->setPalette(p);
}

Hourglass::Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
Hourglass::~Hourglass() { QApplication::restoreOverrideCursor(); }

void apply(QWidget* w, const Look& look) {
  if (!look.face.isEmpty()) {
    setFont(w, look.face, look.points, look.weight, look.underline);
  } else if (look.points > 0 || look.weight != 400 || look.underline) {
    QFont f = w->font();
    if (look.points > 0) f.setPointSize(look.points);
    f.setWeight(QFont::Weight(look.weight));
    f.setUnderline(look.underline);
    w->setFont(f);
  }
  setColours(w, look.text, look.background);
  setFill(w, look.fill);
}

void setWeight(QWidget* w, int weight) {
  QFont f = w->font();
  f.setWeight(QFont::Weight(weight));
  w->setFont(f);
}

}  // namespace rt
