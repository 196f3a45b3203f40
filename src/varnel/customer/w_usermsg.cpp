/*
 * Shows one card's customer row read-only and hands the card on to the editor, point-use or
 * point-add window. onOpen reads the operator's rights and binds them to the three action buttons,
 * then loads the row for the card number passed as the window's string parameter. It closes the
 * window when the read fails or no row is found. A card whose status is not 0 is still shown, but
 * its actions are disabled. Each action checks its right when clicked, then closes this window and
 * opens the target with the card number.
 */
#include "varnel/customer/w_usermsg.h"

#include <QApplication>

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/varnel.h"
#include "varnel/card/card.h"
#include "varnel/app/customer_row.h"
#include "varnel/app/outcome.h"
#include "varnel/operators/check_prems.h"

// The factory lets the window be created by its name, the same way handOver opens the other
// windows.
static rt::RegisterWindow reg("w_usermsg", [] { return new w_usermsg; });

namespace {
const QColor kBlue(73, 155, 228);
const rt::Look kBox{"Arial", 9, 400, false, Qt::white, QColor()};
const rt::Look kLabel{"Arial", 12, 400, false, QColor(255, 255, 0), QColor()};
// The fields take the window's own blue as background, unlike the white edits of the editor
// window.
const rt::Look kField{"Arial", 12, 400, false, QColor(), kBlue};
const rt::Look kSmallField{"Arial", 10, 400, false, QColor(), kBlue};
const rt::Look kNote{"Arial", 10, 400, false, Qt::white, QColor()};
const rt::Look kButton{"Tahoma", 10, 400, false, QColor(), QColor()};
}  // namespace

w_usermsg::w_usermsg() : rt::Window("w_usermsg", rt::WindowKind::Response) {
  setWindowTitle("客户详细资料");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(2094, 1900);
  // This must follow setUnitsSize, because size() is read here to pin the window at the size set
  // in units.
  setFixedSize(size());
  rt::setColours(this, QColor(), kBlue);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 客户信息 ", {40, 20, 2000, 1560}, kBox);
  st_1 = rt::create<rt::StaticText>(this, "st_1", "卡号", {100, 100, 300, 80}, kLabel);
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {430, 90, 560, 90}, kField);
  st_5 = rt::create<rt::StaticText>(this, "st_5", "累计积分", {1100, 100, 300, 80}, kLabel);
  sle_8 = rt::create<rt::SingleLineEdit>(this, "sle_8", {1420, 90, 560, 90}, kField);
  st_2 = rt::create<rt::StaticText>(this, "st_2", "姓名", {100, 230, 300, 80}, kLabel);
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {430, 220, 560, 90}, kField);
  st_6 = rt::create<rt::StaticText>(this, "st_6", "总  积  分", {1100, 230, 300, 80}, kLabel);
  sle_9 = rt::create<rt::SingleLineEdit>(this, "sle_9", {1420, 220, 560, 90}, kField);
  st_4 = rt::create<rt::StaticText>(this, "st_4", "性别", {100, 360, 300, 80}, kLabel);
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {430, 350, 200, 90}, kField);
  st_12 = rt::create<rt::StaticText>(this, "st_12", "年龄", {660, 360, 150, 80}, kLabel);
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {820, 350, 170, 90}, kField);
  st_7 = rt::create<rt::StaticText>(this, "st_7", "上次日期", {1100, 360, 300, 80}, kLabel);
  sle_11 = rt::create<rt::SingleLineEdit>(this, "sle_11", {1420, 350, 560, 90}, kField);
  st_3 = rt::create<rt::StaticText>(this, "st_3", "车牌号码", {100, 490, 300, 80}, kLabel);
  sle_6 = rt::create<rt::SingleLineEdit>(this, "sle_6", {430, 480, 560, 90}, kField);
  st_8 = rt::create<rt::StaticText>(this, "st_8", "积分次数", {1100, 490, 300, 80}, kLabel);
  sle_7 = rt::create<rt::SingleLineEdit>(this, "sle_7", {1420, 480, 560, 90}, kField);
  st_9 = rt::create<rt::StaticText>(this, "st_9", "证件类型", {100, 620, 300, 80}, kLabel);
  sle_zjlx = rt::create<rt::SingleLineEdit>(this, "sle_zjlx", {430, 610, 560, 90}, kField);
  st_19 = rt::create<rt::StaticText>(this, "st_19", "证件号码", {1100, 620, 300, 80}, kLabel);
  sle_zjhm = rt::create<rt::SingleLineEdit>(this, "sle_zjhm", {1420, 610, 560, 90}, kField);
  st_13 = rt::create<rt::StaticText>(this, "st_13", "家庭住址", {100, 750, 300, 80}, kLabel);
  sle_5 = rt::create<rt::SingleLineEdit>(this, "sle_5", {430, 740, 1550, 90}, kField);
  st_11 = rt::create<rt::StaticText>(this, "st_11", "所在地区", {100, 880, 300, 80}, kLabel);
  sle_12 = rt::create<rt::SingleLineEdit>(this, "sle_12", {430, 870, 560, 90}, kField);
  st_14 = rt::create<rt::StaticText>(this, "st_14", " 手机", {1100, 880, 300, 80}, kLabel);
  sle_13 = rt::create<rt::SingleLineEdit>(this, "sle_13", {1420, 870, 560, 90}, kField);
  st_16 = rt::create<rt::StaticText>(this, "st_16", "出生日期", {100, 1010, 300, 80}, kLabel);
  sle_15 = rt::create<rt::SingleLineEdit>(this, "sle_15", {430, 1000, 150, 90}, kField);
  st_17 = rt::create<rt::StaticText>(this, "st_17", "月", {590, 1010, 80, 80}, kLabel);
  sle_14 = rt::create<rt::SingleLineEdit>(this, "sle_14", {680, 1000, 150, 90}, kField);
  st_18 = rt::create<rt::StaticText>(this, "st_18", "日", {840, 1010, 80, 80}, kLabel);
  // The note is hidden at construction. showRow reveals it only for a lunar birthday, and nothing
  // hides it again.
  st_srlx = rt::create<rt::StaticText>(this, "st_srlx", "（农历生日）", {930, 1010, 400, 80}, kNote);
  st_22 = rt::create<rt::StaticText>(this, "st_22", "卡有效期", {1100, 1010, 300, 80}, kLabel);
  sle_10 = rt::create<rt::SingleLineEdit>(this, "sle_10", {1420, 1000, 560, 90}, kSmallField);
  st_21 = rt::create<rt::StaticText>(this, "st_21", "开卡日期", {100, 1140, 300, 80}, kLabel);
  sle_16 = rt::create<rt::SingleLineEdit>(this, "sle_16", {430, 1130, 560, 90}, kField);
  // Both birthday pictures are hidden again in onOpen and are shown by showRow only on the
  // customer's birthday.
  p_4 = rt::create<rt::PictureButton>(this, "p_4", "image\\lcake.gif", {1100, 1140, 200, 180});
  p_6 = rt::create<rt::PictureButton>(this, "p_6", "image\\flashbr.gif", {1360, 1140, 200, 180});
  st_15 = rt::create<rt::StaticText>(this, "st_15", "营销柜员", {100, 1270, 300, 80}, kLabel);
  sle_yxgy = rt::create<rt::SingleLineEdit>(this, "sle_yxgy", {430, 1260, 560, 90}, kField);
  st_20 = rt::create<rt::StaticText>(this, "st_20", "卡类型", {100, 1400, 300, 80}, kLabel);
  sle_jyklx = rt::create<rt::SingleLineEdit>(this, "sle_jyklx", {430, 1390, 560, 90}, kField);
  st_23 = rt::create<rt::StaticText>(this, "st_23", "汽车类型", {1100, 1400, 300, 80}, kLabel);
  sle_khlx = rt::create<rt::SingleLineEdit>(this, "sle_khlx", {1420, 1390, 560, 90}, kField);
  cb_3 = rt::create<rt::CommandButton>(this, "cb_3", "修改信息", {150, 1650, 380, 110}, kButton);
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "使用积分", {600, 1650, 380, 110}, kButton);
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "添加积分", {1050, 1650, 380, 110}, kButton);
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {1600, 1650, 300, 110});

  // every field shows, none is typed into
  for (rt::SingleLineEdit* e : findChildren<rt::SingleLineEdit*>()) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
  }
  gb_1->setFocusPolicy(Qt::NoFocus);
  st_srlx->setVisible(false);
  // No handler is connected to these pictures. They take no focus and show the plain arrow cursor.
  for (rt::PictureButton* p : {p_4, p_6}) {
    p->setFocusPolicy(Qt::NoFocus);
    p->setCursor(Qt::ArrowCursor);
    p->setScaledContents(false);
  }
  p_1->setFocusPicture("image\\lt_exit1.gif");
  p_1->setSwapBack(true);

  // the tab sequence: 10, 20, 30, 40, 40, 50, 50, 50, 60, 60
  for (QWidget* w : std::initializer_list<QWidget*>{sle_zjhm, sle_zjlx, sle_10, sle_yxgy, sle_jyklx, sle_khlx})
    w->setFocusPolicy(Qt::StrongFocus);
  // Only the six fields given StrongFocus above can be reached by Tab. The other edits keep the
  // ClickFocus set by the loop.
  tabOrder({sle_zjhm, sle_zjlx, sle_10, sle_yxgy, sle_jyklx, sle_khlx, cb_1, p_1, cb_3, cb_2});
  // keys: Enter in an edit moves on as Tab does, Esc closes
  for (auto* e : findChildren<rt::SingleLineEdit*>()) enterMovesOn({e});
  escCloses();

  connect(p_1, &rt::PictureButton::clicked, this, &w_usermsg::p_1_clicked);
  connect(cb_3, &QPushButton::clicked, this, &w_usermsg::cb_3_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_usermsg::cb_2_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_usermsg::cb_1_clicked);
}

// The order matters: the rights are bound to the buttons before the row is read, so a
// disabled-state change for a card not in use comes after them and wins.
void w_usermsg::onOpen() {
  // the rights read once; when it fails (told once) no button is taken as refused: each click
  // asks again
  const OperatorRights rights = read_prems();
  // right4_ governs the edit button, right1_ the add-points button and right2_ the use-points
  // button.
  right4_.open(rights, cb_3);
  right1_.open(rights, cb_2);
  right2_.open(rights, cb_1);
  p_4->setVisible(false);
  p_6->setVisible(false);
  // The card number to show arrives as the window's string parameter.
  const QString v_userid = rt::message().StringParm;

  rt::Transaction& t = rt::sqlca();
  customer::Row row;
  const rt::Found f = customer::selectRow(v_userid, row);
  if (f == rt::Found::Failed) {
    // the busy text once: the rights read has just told it when it failed too
    if (rights.read || !t.busy()) show_card_read_failure(t);
    // A failed read closes the window without showing any field.
    Close();
    return;
  }
  if (f == rt::Found::None) {
    rt::MessageBox("提示", "卡号不存在!");
    Close();
    return;
  }
  // A null status passes as in use. For example, a status of "1" shows "该卡已" followed by
  // get_cardbz("1") and "!", and edit, point use and point add are all disabled.
  if (!row.bz.isNull() && row.bz.toString() != "0") {
    rt::MessageBox("提示", "该卡已" + get_cardbz(row.bz.toString()) + "!");
    for (rt::CommandButton* b : {cb_1, cb_2, cb_3}) b->setEnabled(false);
  }
  // sle_1 is set from the parameter rather than from the row, because handOver later passes on its
  // text.
  sle_1->SetText(v_userid);
  showRow(row);
  vg_cardno = "";
  p_1->setFocus(Qt::OtherFocusReason);
}

// Numbers and dates go through the customer helpers, so a null column shows as empty text. Text
// columns are copied with toString.
void w_usermsg::showRow(const customer::Row& row) {
  sle_2->SetText(row.name.toString());
  sle_3->SetText(row.xb.toString());
  sle_4->SetText(customer::numberText(row.nl));
  sle_5->SetText(row.zz.toString());
  sle_6->SetText(row.cphm.toString());
  sle_7->SetText(customer::numberText(row.jfcs));
  sle_8->SetText(customer::numberText(row.scye));
  sle_9->SetText(customer::numberText(row.ye));
  sle_11->SetText(customer::dateText(row.scfsrq));
  sle_12->SetText(row.gddh.toString());
  sle_13->SetText(row.shouji.toString());
  sle_16->SetText(customer::dateText(row.khrq));
  sle_zjhm->SetText(row.zjhm.toString());
  sle_zjlx->SetText(row.zjlx.toString());
  sle_jyklx->SetText(row.jyklx.toString());
  sle_khlx->SetText(row.khlx.toString());
  sle_10->SetText(customer::validText(row.valid));
  if (row.srlx.toString() == "农历") st_srlx->setVisible(true);
  // An invalid result (null, unparsable, year 1900 or no date) leaves the month and day fields
  // empty and never shows the pictures.
  const rt::Date birth = customer::birthDate(row.shengri);
  if (birth.isValid()) {
    sle_15->SetText(QString::number(birth.month()));
    sle_14->SetText(QString::number(birth.day()));
    // the birthday pictures on the customer's birthday
    const rt::Date today = rt::Today();
    // Only month and day are compared, so a birthday of 1985-03-07 shows the pictures on any 7
    // March.
    if (birth.month() == today.month() && birth.day() == today.day()) {
      p_4->setVisible(true);
      p_6->setVisible(true);
    }
  }
  sle_yxgy->SetText(row.yxyg.toString());
}

void w_usermsg::p_1_clicked() { Close(); }

// ---- the ways on ----

void w_usermsg::handOver(const QString& target) {
  // The number is read before Close, and the target receives it as its string parameter.
  // w_updusermsg loads the card directly when that parameter has six characters and is not
  // "rwrite".
  const QString id = sle_1->text();
  Close();
  rt::OpenWithParm(target, id);
}

void w_usermsg::cb_3_clicked() {
  // The edit right is checked at click time, as onOpen arranged. Only a granted click leaves this
  // window.
  if (right4_.click()) handOver("w_updusermsg");
}
void w_usermsg::cb_2_clicked() {
  // The notice passed here is the text for an operator without the add-points right.
  if (right1_.click(rt::Notice{"提示！", "该用户没有添加积分的权限！"})) handOver("w_addvalue");
}
void w_usermsg::cb_1_clicked() {
  // The same pattern as the add-points button, with its own notice for the use-points right.
  if (right2_.click(rt::Notice{"提示！", "该用户没有使用积分卡的权限！"})) handOver("w_usepoint");
}
