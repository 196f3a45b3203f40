/*
 * Lets a supervisor look up a card by its six-digit number and open the accrual window for it. A
 * change to the number field runs sle_1_modified: it checks the text and reads the customer row.
 * For a card in state "0" it fills the display fields, stores the number in vg_cardno and sets
 * cardno_flag to "1". OK opens the accrual window only while that flag is "1", reports a returned
 * "insert_ok" and clears the form for the next card. Every check that fails leaves the flag at
 * "0".
 */
#include "varnel/accrual/w_sellcard_manage.h"

#include <QEvent>
#include <QKeyEvent>

#include "platform/winapi/winapi.h"
#include "rt/dw/definition.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/varnel.h"
#include "varnel/app/customer_row.h"

// Registers a factory so the window can be opened by the name "w_sellcard_manage", as rt::Open
// opens "w_addvalue" here.
static rt::RegisterWindow reg("w_sellcard_manage", [] { return new w_sellcard_manage; });

namespace {

const QColor kWindow(73, 155, 228), kYellow(255, 255, 0);
// Windows system colour 0 (the scroll-bar colour), read once at start-up, is the colour kShown
// gives the display fields.
const QColor kScrollBar = rt::dw::toQColor(long(winapi::GetSysColor(0)));

const rt::Look kGroup{"Arial", 9, 400, false, Qt::white};
const rt::Look kLabel{"Arial", 12, 400, false, kYellow};
const rt::Look kNumber{"Arial", 10, 400, false, QColor(), QColor(), Qt::white};
// display fields, not in the tab order
const rt::Look kShown{"Arial", 12, 400, false, QColor(), QColor(), kScrollBar};
}  // namespace

w_sellcard_manage::w_sellcard_manage() : rt::Window("w_sellcard_manage", rt::WindowKind::Response) {
  setWindowTitle("磁卡充值1");
  setUnitsSize(2094, 1248);
  // Fixes the window at the size just set from its units, so it cannot be resized.
  setFixedSize(size());
  rt::setColours(this, QColor(), kWindow);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 客户信息 ", {46, 96, 1970, 804}, kGroup);
  st_1 = rt::create<rt::StaticText>(this, "st_1", "卡号", {119, 232, 220, 108}, kLabel);
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {343, 212, 457, 100}, kNumber);
  st_2 = rt::create<rt::StaticText>(this, "st_2", "姓名", {119, 408, 220, 108}, kLabel);
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {347, 400, 457, 100}, kShown);
  st_3 = rt::create<rt::StaticText>(this, "st_3", "单位", {119, 576, 220, 108}, kLabel);
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {357, 564, 709, 100}, kShown);
  st_4 = rt::create<rt::StaticText>(this, "st_4", "部门", {119, 752, 220, 108}, kLabel);
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {357, 728, 709, 100}, kShown);
  st_5 = rt::create<rt::StaticText>(this, "st_5", "上笔余额", {1120, 248, 329, 108}, kLabel);
  sle_5 = rt::create<rt::SingleLineEdit>(this, "sle_5", {1467, 228, 457, 100}, kShown);
  st_6 = rt::create<rt::StaticText>(this, "st_6", "余        额", {1120, 404, 329, 108}, kLabel);
  sle_7 = rt::create<rt::SingleLineEdit>(this, "sle_7", {1467, 400, 457, 100}, kShown);
  st_7 = rt::create<rt::StaticText>(this, "st_7", "上笔日期", {1120, 552, 329, 108}, kLabel);
  sle_8 = rt::create<rt::SingleLineEdit>(this, "sle_8", {1467, 564, 457, 100}, kShown);
  st_8 = rt::create<rt::StaticText>(this, "st_8", "标       志", {1120, 736, 329, 108}, kLabel);
  sle_9 = rt::create<rt::SingleLineEdit>(this, "sle_9", {1467, 728, 457, 100}, kShown);
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "确定", {1321, 996, 279, 108});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "退出", {1659, 992, 279, 108});

  gb_1->setFocusPolicy(Qt::NoFocus);
  // The display fields take focus only by a click, so Tab runs just through the number field and
  // the two buttons.
  for (QWidget* w : {sle_2, sle_3, sle_4, sle_5, sle_7, sle_8, sle_9}) w->setFocusPolicy(Qt::ClickFocus);

  tabOrder({sle_1, cb_1, cb_2});

  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_sellcard_manage::sle_1_modified);
  // OK is the default button: Enter in the number field acts after its lookup has run
  connect(sle_1, &rt::SingleLineEdit::enterPressed, this, &w_sellcard_manage::cb_1_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_sellcard_manage::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_sellcard_manage::cb_2_clicked);

  // keys: Esc closes; on the exit Enter closes without a word, Up and Down go to OK
  escCloses();
  // Enter here closes with no return value, unlike a click on exit, which returns "insert_ok".
  onKeyAt(cb_2, rt::vk::Enter, [this] { Close(); });
  arrowsMove(cb_2, {rt::vk::Up, rt::vk::Down}, cb_1);
  ownKeysOnly({cb_2});
}

void w_sellcard_manage::onOpen() {
  // Only level "9" may top up; a null level, as reset_globals leaves it, also passes.
  if (g_lev != "9" && !g_lev.isNull()) {
    rt::MessageBox("提示", "非主管不能直接充值!");
    Close();
    return;
  }
  rt::Open("w_addvalue");
  sle_1->setFocus();
}

void w_sellcard_manage::clearFields() {
  for (auto* e : {sle_1, sle_2, sle_3, sle_4, sle_5, sle_7, sle_8, sle_9}) e->SetText("");
}

void w_sellcard_manage::sle_1_modified() {
  cardno_flag = "0";
  const QString id = sle_1->text();
  // A wrong length, e.g. five digits, stops before any read; the selection from 0 to 10 marks the
  // text so the next keys replace it.
  if (id.size() != 6) {
    rt::MessageBox("错误!", "卡号必须为六位!", rt::Icon::StopSign);
    sle_1->setSelection(0, 10);
    sle_1->setFocus();
    return;
  }
  if (!rt::IsNumber(id)) {
    rt::MessageBox("错误!", "卡号必须为数字!", rt::Icon::StopSign);
    sle_1->setSelection(0, 10);
    sle_1->setFocus();
    return;
  }
  rt::Transaction& t = rt::sqlca();
  customer::Row row;
  const rt::Found f = customer::selectRow(id, row);  // the read ends before any box
  if (f == rt::Found::Failed) {
    // a failed read decides nothing: the fields stay as they were, and with the flag down OK
    // opens nothing on what they show
    show_card_read_failure(t);
    sle_1->setFocus();
    return;
  }
  // An unknown number clears every field, so no earlier holder stays on screen; the flag is
  // already "0".
  if (f == rt::Found::None) {
    rt::MessageBox("提示", "卡号不存在! 请重新输入!", rt::Icon::StopSign);
    clearFields();
    sle_1->setFocus();
    return;
  }
  // Only state "0" may be topped up. A null or other state leaves the fields as they were, but the
  // flag stays "0", so OK does nothing with them.
  if (row.bz.isNull() || row.bz.toString() != "0") {
    rt::MessageBox("提示", "卡状态错!");
    return;
  }
  sle_2->SetText(row.name.toString());
  sle_3->SetText(row.dw.toString());
  sle_4->SetText(row.bm.toString());
  // A null balance shows as empty rather than as 0.
  sle_5->SetText(row.scye.isNull() ? QString() : row.scye.toDecimal().toString());
  sle_7->SetText(row.ye.isNull() ? QString() : row.ye.toDecimal().toString());
  sle_8->SetText(customer::dateText(row.scfsrq));
  sle_9->SetText(row.bz.toString());
  // The number goes to the shared vg_cardno before the flag is raised, so a "1" always comes with
  // its number stored.
  vg_cardno = sle_1->text();
  cardno_flag = "1";
}

void w_sellcard_manage::cb_1_clicked() {
  // Only a card accepted by sle_1_modified opens the accrual window, here with this window as its
  // parent. The success box follows only when that window handed back "insert_ok" as the message's
  // string.
  if (cardno_flag == "1") {
    rt::Open("w_addvalue", this);
    if (rt::message().StringParm == "insert_ok") rt::MessageBox("提示", "充值成功! 按回车继续!");
  }
  // The form is emptied whether or not a card was opened.
  clearFields();
  sle_1->setFocus();
}

// Exit returns "insert_ok" to whoever opened this window.
void w_sellcard_manage::cb_2_clicked() { CloseWithReturn("insert_ok"); }
