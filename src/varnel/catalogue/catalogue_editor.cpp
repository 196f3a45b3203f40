#include "varnel/catalogue/catalogue_editor.h"

#include <sqlite3.h>

#include <QApplication>
#include <QTimer>
#include <map>
#include <optional>

#include "platform/winapi/winapi.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/catalogue/catalogue_rules.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/operators/check_prems.h"

namespace {
const rt::Look kButton{"Tahoma", 9};
const rt::Look kTitle{"Tahoma", 9, 400, false, QColor(255, 255, 0)};
}  // namespace

catalogue_editor::catalogue_editor(const Member& m) : rt::Window(m.name, rt::WindowKind::Response), m_(m) {
  setWindowTitle(m_.title);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  const Member::Places& at = m_.at;
  setUnitsSize(at.size.width(), at.size.height());
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  // created in this order: picture, delete, exit, add, save, grid, frame
  const auto [addX, deleteX, saveX, exitX] = at.buttonX;
  const int y = at.buttonY, w = at.button.width(), h = at.button.height();
  if (m_.exportPicture)
    p_7 = rt::create<rt::PictureButton>(this, "p_7", "image\\toExcel1.gif", {at.picture.x(), at.picture.y(), 453, 108});
  cb_4 = rt::create<rt::CommandButton>(this, "cb_4", m_.deleteText, {deleteX, y, w, h}, kButton);
  cb_3 = rt::create<rt::CommandButton>(this, "cb_3", m_.exitText, {exitX, y, w, h}, kButton);
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", m_.addText, {addX, y, w, h}, kButton);
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", m_.saveText, {saveX, y, w, h}, kButton);
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", at.dw);
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", m_.groupTitle, at.gb, m_.groupTitle.isEmpty() ? rt::Look() : kTitle);

  if (p_7) {
    p_7->setFocusPicture("image\\toExcel1_1.gif");
    p_7->setSwapBack(true);               // a mouse click only; no Enter action
    p_7->setFocusPolicy(Qt::ClickFocus);  // not in the tab order
  }
  dw_1->setDataObject(m_.dataObject);
  if (QAbstractItemView* v = dw_1->itemView()) v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  gb_1->setFocusPolicy(Qt::NoFocus);
  gb_1->lower();  // behind the grid and the buttons

  // tab order: grid 10, save 20, add and delete 30, exit 40
  tabOrder({dw_1, cb_1, cb_2, cb_4, cb_3});

  if (p_7) connect(p_7, &rt::PictureButton::clicked, this, &catalogue_editor::p_7_clicked);
  connect(cb_2, &QPushButton::clicked, this, [this] { cb_2_clicked(); });
  connect(cb_4, &QPushButton::clicked, this, &catalogue_editor::cb_4_clicked);
  connect(cb_1, &QPushButton::clicked, this, &catalogue_editor::cb_1_clicked);
  connect(cb_3, &QPushButton::clicked, this, &catalogue_editor::cb_3_clicked);
  dw_1->setItemChangedHandler([this](long row, const QString& column, const QString& data) {
    // a press on 保存 took the focus from the cell: read before any box takes the release
    const bool pressOnSave = QApplication::focusWidget() == cb_1 && (QApplication::mouseButtons() & Qt::LeftButton);
    // the member's own checks first, then the column's length
    int rc = dw_1_itemchanged(row, column, data);
    if (rc == rt::dw::AcceptValue) rc = refuseTooLong(column, data);
    // The value is refused and the focus let go: the box took the press's release, so the save
    // goes on here unless the click still comes.
    if (rc == rt::dw::RejectMoveOn && pressOnSave) {
      saveAfterRefusal_ = true;
      QTimer::singleShot(0, this, [this] {
        if (!saveAfterRefusal_) return;
        cb_1->setDown(false);
        cb_1_clicked();
      });
    }
    return rc;
  });
}

void catalogue_editor::readRows() {
  rt::Transaction& t = rt::sqlca();
  dw_1->SetTransObject(t);
  readOk_ = dw_1->Retrieve() >= 0;
  if (!readOk_) {
    show_failure(Outcome::fail(t),
                 rt::Notice{"数据库出错", "数据读取失败，不能保存。\r\n原因为：" + t.SQLErrText, rt::Icon::StopSign});
    return;
  }
  // the drop-down lists are read with the rows: a list that stayed empty would show numbers
  // for names and offer nothing to choose
  for (const rt::dw::ColumnDef& c : dw_1->definition()->columns) {
    long rows = 0;
    if (!dw_1->RetrieveChild(c.name, &rows) || rows >= 0) continue;
    show_read_failure(t);
    return;
  }
}

void catalogue_editor::onOpen() {
  if (m_.adminOnly && !g_lev.isNull() && g_lev != "9") {
    cb_1->setEnabled(false);
    cb_4->setEnabled(false);
    cb_2->setEnabled(false);
  }
  beforeFirstRead();
  readRows();
  Timer(0.5);
}

void catalogue_editor::onTimer() {
  if (rt::message().StringParm == "DEL_END") {
    readRows();
    rt::message().StringParm = "";
  }
}

long catalogue_editor::appendRow(const rt::Value& id) {
  long row = dw_1->InsertRow(0);
  dw_1->SetItem(row, "id", id);
  dw_1->SetColumn("id");  // the keys typed next go into the proposed number
  dw_1->SetRow(row);
  dw_1->setFocus();
  dw_1->ScrollToRow(row);
  return row;
}

void catalogue_editor::cb_2_clicked() {
  long n = dw_1->RowCount() + 1;
  appendRow(rt::Value(n));
}

void catalogue_editor::cb_4_clicked() { rt::Open(m_.deleteDialog, this); }

void catalogue_editor::cb_1_clicked() {
  saveAfterRefusal_ = false;
  // a grid that could not be read would write its emptiness over the table
  if (!readOk_) {
    rt::MessageBox("提示信息", "数据没有读出，不能保存!", rt::Icon::StopSign);
    return;
  }
  // a typed value the grid refuses has been reported already; nothing is written
  if (dw_1->AcceptText() != 1) return;
  const Outcome o = catalogue::save_rows(*dw_1);
  if (o.posted()) {
    rt::MessageBox("提示信息", "提交成功!");
    if (!m_.closeOnSave) return;
    if (m_.saveWord) CloseWithReturn(*m_.saveWord);
    else Close();
    return;
  }
  const bool repeated = o.why == SQLITE_CONSTRAINT_UNIQUE;
  long refused = 0;
  const QString reason = repeated ? repeatedNumberReason(refused) : o.error;
  show_failure(o, rt::Notice{"数据库出错", "错误号=" + QString::number(o.why) + "原因为：" + reason});
  if (!repeated) return;
  // the keys typed next go into the refused number, or where they change nothing
  if (!refused) refused = rowWithTakenNumber();
  if (refused > 0) {
    dw_1->SetColumn("id");
    dw_1->SetRow(refused);
    dw_1->ScrollToRow(refused);
    dw_1->setFocus();
  } else {
    cb_1->setFocus();
  }
}

QString catalogue_editor::repeatedNumberReason(long& later) {
  // the grid holds the table's rows: the number is found twice among them, and the later
  // row is the one to take another number
  std::map<QString, long> first;
  for (long r = 1; r <= dw_1->RowCount(); ++r) {
    const QString id = rt::Trim(dw_1->GetItemString(r, "id"));
    if (id.isEmpty()) continue;
    auto [it, fresh] = first.emplace(id.toLower(), r);
    if (fresh) continue;
    later = r;
    return "第" + QString::number(r) + "条记录的ID号" + id + "与第" + QString::number(it->second) +
           "条记录的ID号重复，请输入另一个ID号";
  }
  return "ID号已被其他记录使用，请输入另一个ID号";
}

long catalogue_editor::rowWithTakenNumber() {
  const rt::dw::Definition* d = dw_1->definition();
  const int idCol = d ? d->columnIndex("id") + 1 : 0;
  if (idCol < 1 || d->updateTable.isEmpty()) return 0;
  rt::Transaction& t = rt::sqlca();
  for (long r = 1; r <= dw_1->RowCount(); ++r) {
    // only a new or renumbered row asks the table for a number it did not hold before
    const rt::dw::ItemStatus row = dw_1->GetItemStatus(r, 0);
    const bool added = row == rt::dw::ItemStatus::New || row == rt::dw::ItemStatus::NewModified;
    const rt::Value id = dw_1->GetItem(r, idCol);
    if (id.isNull()) continue;
    if (!added && (dw_1->GetItemStatus(r, idCol) != rt::dw::ItemStatus::DataModified ||
                   dw_1->GetItemString(r, idCol, rt::dw::Buffer::Primary, true) == dw_1->GetItemString(r, idCol)))
      continue;
    rt::Value held;
    switch (t.Lookup("SELECT id FROM " + d->updateTable + " WHERE id = ? LIMIT 1", {id}, {held})) {
      case rt::Found::Row:
        return r;
      case rt::Found::None:
        continue;
      case rt::Found::Failed:
        show_read_failure(t);  // no row is chosen on a failed read
        return 0;
    }
  }
  return 0;
}

void catalogue_editor::cb_3_clicked() {
  if (m_.exitWord) CloseWithReturn(*m_.exitWord);
  else Close();
}

void catalogue_editor::p_7_clicked() {
  if (!prems_granted(5, {"提示！", "该柜员没有导出客户信息的权限！", rt::Icon::StopSign})) return;
  rt::callFunction(rt::fn::f_dw2excel, dw_1);
  winapi::SetCurrentDirectoryA(current_dir);
  p_7->setPictureName("image\\toExcel1.gif");
}

int catalogue_editor::refuseDuplicate(long row, const QString& column, const std::function<bool(long k)>& same) {
  const long rows = dw_1->RowCount();
  for (long k = 1; k <= rows; ++k) {
    // the edited row holds its previous value; a retyped equal value is no change
    if (k == row) continue;
    if (same(k)) {
      rt::MessageBox("错误信息", "当前ID号与第" + QString::number(k) + "条记录的ID号重复", rt::Icon::StopSign);
      dw_1->SetColumn(column);
      return rt::dw::RejectMoveOn;
    }
  }
  return rt::dw::AcceptValue;
}

int catalogue_editor::refuseTooLong(const QString& column, const QString& data) {
  const rt::dw::Definition* d = dw_1->definition();
  if (!d || d->updateTable.isEmpty()) return rt::dw::AcceptValue;
  // the cell holds what its column of the table holds
  QString dbColumn = column;
  for (const rt::dw::ColumnDef& c : d->columns)
    if (c.name.compare(column, Qt::CaseInsensitive) == 0 && !c.dbName.isEmpty()) dbColumn = c.dbName.section('.', -1);
  // a length that could not be read is told; the typed text stays in the cell, checked again
  // when the cell is left again
  const std::optional<int> n = column_length(d->updateTable, dbColumn);
  if (!n) {
    show_read_failure(rt::sqlca());
    return rt::dw::RejectKeepFocus;
  }
  if (*n <= 0 || rt::Len(data) <= *n) return rt::dw::AcceptValue;
  rt::MessageBox("错误信息", "输入的内容不能超过" + QString::number(*n) + "个字", rt::Icon::StopSign);
  return rt::dw::RejectKeepFocus;
}

int catalogue_editor::dw_1_itemchanged(long row, const QString& column, const QString& data) {
  if (column.compare("id", Qt::CaseInsensitive) != 0) return rt::dw::AcceptValue;
  // a row without a number could never be named for deletion
  if (rt::Trim(data).isEmpty()) {
    rt::MessageBox("错误信息", "ID号不能为空", rt::Icon::StopSign);
    return rt::dw::RejectKeepFocus;
  }
  // the typed number, read whole (no 16-bit wrap); no number, nothing to compare
  std::optional<rt::Decimal> typed = rt::Decimal::parse(rt::Trim(data));
  if (!typed) return rt::dw::AcceptValue;
  return refuseDuplicate(row, column, [&](long k) {
    std::optional<rt::Decimal> stored = dw_1->GetItemDecimal(k, "id");
    return stored && *stored == *typed;
  });
}
