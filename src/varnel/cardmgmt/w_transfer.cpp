/*
 * Runs the lost-card replacement dialog, registered as "w_transfer". Typing the lost number reads
 * that customer's row into v_user through read_lost and records it in lost_; typing the new number
 * checks that sell_user has no row with it. OK reads a failed lost card again, asks cardmgmt to
 * check the replacement, asks the operator to confirm, and has replaceCard do the move. It may
 * then open w_writecard and take the stripe result from vg_w_flag. The globals g_hkbz, g_name,
 * g_message and vg_w_flag are shared with other windows.
 */
#include "varnel/cardmgmt/w_transfer.h"

#include <QKeyEvent>

#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/varnel.h"
#include "varnel/card/card.h"
#include "varnel/cardmgmt/replace_card.h"

static rt::RegisterWindow reg("w_transfer", [] { return new w_transfer; });

w_transfer::w_transfer() : rt::Window("w_transfer", rt::WindowKind::Response) {
  setWindowTitle("积分卡转卡");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(2000, 900);
  setFixedSize(size());
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {40, 20, 1900, 620});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "请输入挂失卡号", {100, 100, 450, 80});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {560, 90, 500, 90});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "积分余额", {1150, 100, 700, 80});
  st_name = rt::create<rt::StaticText>(this, "st_name", {100, 250, 900, 80});
  st_cphm = rt::create<rt::StaticText>(this, "st_cphm", {1150, 250, 700, 80});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "请输入换卡卡号", {100, 420, 450, 80});
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {560, 410, 500, 90});
  st_4 = rt::create<rt::StaticText>(this, "st_4", "积分余额", {1150, 420, 700, 80});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "确定", {900, 700, 400, 120});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "退出", {1400, 700, 400, 120});

  gb_1->setFocusPolicy(Qt::NoFocus);
  tabOrder({sle_1, sle_2, cb_1, cb_2});
  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_transfer::sle_1_modified);
  connect(sle_2, &rt::SingleLineEdit::modified, this, &w_transfer::sle_2_modified);
  connect(cb_1, &QPushButton::clicked, this, &w_transfer::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_transfer::cb_2_clicked);
  onKeyAt(cb_1, rt::vk::Enter, [this] { cb_1_clicked(); });  // Enter on OK is its click
}

void w_transfer::onOpen() {
  st_name->setText("");
  st_cphm->setText("");
  sle_1->setFocus();
}

// lost_ is cleared first, so only a successful read names a loaded card. On None or Failed it
// returns before the labels change, so they still show the previous card.
rt::Found w_transfer::read_lost(QString id) {
  rt::Transaction& t = rt::sqlca();
  const rt::Found f = customer::selectRow(id, v_user);
  lost_.clear();
  if (f == rt::Found::Failed) {
    // told; the card is read again when OK is pressed
    show_read_failure(t);
    lost_.unread = id;
  }
  if (f != rt::Found::Row) return f;
  lost_.loaded = id;
  st_3->setText("积分余额:" + v_user.ye.toDecimal().toString());
  st_name->setText("姓名：" + rt::Trim(v_user.name.toString()));
  st_cphm->setText("车牌号码：" + rt::Trim(v_user.cphm.toString()));
  return f;
}

// chg_cardno normalizes the typed number before the read. None empties the field. Failed leaves
// the text and focus, since the failure was already shown and OK reads it again. Only a found row
// moves on to the new number.
void w_transfer::sle_1_modified() {
  sle_1->SetText(chg_cardno(sle_1->text()));
  const rt::Found f = read_lost(sle_1->text());
  if (f == rt::Found::None) {
    rt::MessageBox("提示", "卡号不存在!");
    sle_1->SetText("");
  }
  if (f == rt::Found::Row) sle_2->setFocus();
}

void w_transfer::sle_2_modified() {
  sle_2->SetText(chg_cardno(sle_2->text()));
  // The new number must be unused: 100 (no row) sends focus to OK and 0 (row found) clears the
  // field. Any other code is reported by sql_error() and changes neither.
  const long rc = rt::sqlca().SelectInto("SELECT sell_user.name , sell_user.cphm FROM sell_user WHERE sell_user.id =?",
                                         {sle_2->text()}, {v_user_name1, v_user_cphm1});
  sql_error();
  if (rc == 100) {
    cb_1->setFocus();
  } else if (rc == 0) {
    rt::MessageBox("提示", "卡号已经存在!");
    sle_2->SetText("");
  }
}

void w_transfer::cb_1_clicked() {
  // a lost card whose read failed is read now; a read that fails again decides nothing
  if (lost_.readAgain(sle_1->text()) && read_lost(lost_.unread) == rt::Found::Failed) return;
  // Carries the typed lost number, the number whose values v_user holds, the new number, the time
  // and the operator g_name.
  const cardmgmt::Replacement r{sle_1->text(), lost_.loaded, sle_2->text(), rt::Now(), g_name};
  // refusals and failures come back after the rule's unit of work has ended
  auto refused = [&](const Outcome& o) {
    if (o.posted()) return false;
    show_outcome(o);
    if (o.refused(cardmgmt::LostGone)) lost_.loaded.clear();
    if (o.refused(cardmgmt::LostUnknown) || o.refused(cardmgmt::LostGone)) sle_1->setFocus();
    if (o.refused(cardmgmt::NumberTaken)) sle_2->SetText("");
    if (o.refused(cardmgmt::NotSixDigits) || o.refused(cardmgmt::NotDigits) || o.refused(cardmgmt::NumberTaken))
      sle_2->setFocus();
    return true;
  };
  if (refused(cardmgmt::checkReplacement(r))) return;
  // Anything but the first button (OK) cancels before any change is made.
  if (rt::MessageBox("提示", "请再次确认挂失换卡?", rt::Icon::Question, rt::Buttons::OKCancel, 1) != 1) return;
  bool read = false;
  // replaceCard sets read when it read v_user again. The balance label is then refreshed even if
  // the outcome is a refusal.
  const Outcome done = cardmgmt::replaceCard(r, v_user, read);
  if (read) st_3->setText("积分余额:" + v_user.ye.toDecimal().toString());
  if (refused(done)) return;
  // When g_hkbz is not "0" no stripe is offered. The window reports success, sets g_message and
  // closes.
  if (g_hkbz != "0") {
    rt::MessageBox("提示!", "磁卡换卡成功!");
    g_message = "sell_ok";
    Close();
    return;
  }
  if (rt::MessageBox("提示！", "是否写卡信息？", rt::Icon::Question, rt::Buttons::YesNo, 1) == 1) {
    // the write's result is this window's: taken here, so no other window acts on it
    vg_w_flag = 0;
    rt::OpenWithParm("w_writecard", r.fresh);
    const int written = vg_w_flag;
    vg_w_flag = 0;
    // the replacement is committed either way; only the stripe may still be missing
    if (written == 1) rt::MessageBox("提示!", "磁卡换卡成功!");
    else rt::MessageBox("错误!", "换卡已完成，但磁条没有写入，请重写磁卡!", rt::Icon::StopSign);
  } else {
    rt::MessageBox("提示!", "磁卡换卡成功!");
  }
  // The dialog stays open for another replacement; g_message still reports that one was made.
  sle_1->setFocus();
  g_message = "sell_ok";
}

void w_transfer::cb_2_clicked() { Close(); }
