/*
 * Runs the points redemption window. Opening checks the operator's right and fills the goods list
 * from jfdhsp. It then looks up the card handed over by the opener, or held in vg_cardno in swipe
 * mode; otherwise it waits for a number typed into sle_1. A card that is found, unexpired and in
 * state "0" fills the customer fields, while a refused card disables the points, goods and confirm
 * controls. Choosing a good or typing a quantity sets sle_10 to price times quantity. Confirming
 * reprices, runs check_redemption, asks once more, runs redeem_points, prints when ticked and
 * closes with "insert_ok".
 */
#include "varnel/redeem/w_usepoint.h"

#include <QEvent>
#include <QRegularExpression>
#include <optional>

#include "platform/winapi/winapi.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/accrual/accrual.h"
#include "varnel/app/globals.h"
#include "varnel/app/varnel.h"
#include "varnel/card/card.h"
#include "varnel/app/customer_row.h"
#include "varnel/app/outcome.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/operators/check_prems.h"
#include "varnel/redeem/redemption.h"

static rt::RegisterWindow reg("w_usepoint", [] { return new w_usepoint; });

namespace {
// Ordered by points, so the first row fetched is the cheapest good, and loadGoods takes its points
// as the starting price.
const QString kGoodsCursor = QStringLiteral("SELECT jfdhsp , points FROM jfdhsp order by points");

const QColor kWindowColour(73, 155, 228), kYellow(255, 255, 0);

const rt::Look kGroup{"Arial", 9, 400, false, Qt::white, kWindowColour};
const rt::Look kLabel{"Arial", 12, 400, false, kYellow, kWindowColour};
const rt::Look kNote{"Arial", 10, 400, false, Qt::white, kWindowColour};
const rt::Look kField{"Arial", 12};
const rt::Look kFieldSmall{"Arial", 10};
const rt::Look kPoints{"Arial", 12, 700, false, QColor(0, 0, 255)};
const rt::Look kList10{"Arial", 10};
const rt::Look kList9{"Arial", 9};
const rt::Look kTick{"Tahoma", 9, 400, false, Qt::white};  // its box keeps its own colour
const rt::Look kButton{"Tahoma", 9};

// An invalid date shows as empty text.
QString dateText(const rt::DateTime& d) { return d.isValid() ? rt::String(d, "yyyy-mm-dd") : QString(); }
// A card with no date, or with the no-date marker, never expires. DaysAfter(today, valid) <= 0
// means the valid day is today or earlier. Example: valid tomorrow gives 1 (not expired); valid
// today gives 0 (expired).
bool expired(const rt::DateTime& valid) {
  return valid.isValid() && !rt::isNoDate(valid.date()) && rt::DaysAfter(rt::Today(), valid.date()) <= 0;
}
// The quantity typed: a whole number; any other text, the empty one included, counts as 0.
rt::Decimal quantityOf(const QString& text) {
  // At most 9 digits keeps the value well inside toLongLong's range. Example: " -3 " gives -3,
  // while "12a", "" and a 10-digit number give 0.
  static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d{1,9}\\s*$"));
  return rt::Decimal(whole.match(text).hasMatch() ? text.trimmed().toLongLong() : 0);
}
}  // namespace

w_usepoint::w_usepoint() : rt::Window("w_usepoint", rt::WindowKind::Response) {
  setWindowTitle("VIP客户使用、兑换积分");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setUnitsSize(2094, 1860);
  // The size set in units is frozen, so the window cannot be resized.
  setFixedSize(size());
  rt::setColours(this, Qt::black, kWindowColour);

  // creation order
  sle_num = rt::create<rt::SingleLineEdit>(this, "sle_num", {1691, 1308, 242, 92}, kField);
  st_13 = rt::create<rt::StaticText>(this, "st_13", "兑换数量", {1353, 1316, 302, 100}, kLabel);
  sle_yxyg = rt::create<rt::SingleLineEdit>(this, "sle_yxyg", {517, 1048, 571, 100}, kField);
  sle_17 = rt::create<rt::SingleLineEdit>(this, "sle_17", {1527, 1044, 407, 100}, kFieldSmall);
  st_24 = rt::create<rt::StaticText>(this, "st_24", "(卡有效期)", {1166, 1060, 352, 92}, kNote);
  // under the customer heading: in its designed place it covered the expiry and its label
  st_srlx = rt::create<rt::StaticText>(this, "st_srlx", "（农历生日）", {357, 62, 420, 60}, kNote);
  sle_khlx = rt::create<rt::SingleLineEdit>(this, "sle_khlx", {1472, 640, 462, 100}, kField);
  st_23 = rt::create<rt::StaticText>(this, "st_23", "客户类型", {1125, 648, 306, 100}, kLabel);
  sle_jyklx = rt::create<rt::SingleLineEdit>(this, "sle_jyklx", {521, 640, 571, 100}, kField);
  st_22 = rt::create<rt::StaticText>(this, "st_22", "加油卡类型", {128, 652, 379, 108}, kLabel);
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {1746, 1040, 160, 68});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "重打小票", {1646, 1628, 343, 88}, kButton);
  cbx_1 = rt::create<rt::CheckBox>(this, "cbx_1", "打印交易结果", {110, 1620, 535, 96}, kTick);
  sle_khrq = rt::create<rt::SingleLineEdit>(this, "sle_khrq", {512, 908, 571, 100}, kField);
  st_21 = rt::create<rt::StaticText>(this, "st_21", "开卡日期", {123, 924, 306, 108}, kLabel);
  p_6 = rt::create<rt::PictureButton>(this, "p_6", "image\\flashbr.gif", {1330, 888, 686, 136});
  p_4 = rt::create<rt::PictureButton>(this, "p_4", "image\\lcake.gif", {1179, 884, 155, 136});
  p_3 = rt::create<rt::PictureButton>(this, "p_3", "image\\setup.gif", {1207, 1312, 96, 80});
  p_5 = rt::create<rt::PictureButton>(this, "p_5", "image\\clear.gif", {1106, 1860, 96, 80});
  st_20 = rt::create<rt::StaticText>(this, "st_20", "兑 换 商 品", {110, 1312, 375, 100}, kLabel);
  ddlb_1 = rt::create<rt::DropDownList>(this, "ddlb_1", {512, 1304, 681, 100}, kList10);
  st_14 = rt::create<rt::StaticText>(this, "st_14", " 手机", {1120, 784, 197, 100}, kLabel);
  st_15 = rt::create<rt::StaticText>(this, "st_15", "营销员工", {123, 1048, 306, 108}, kLabel);
  sle_13 = rt::create<rt::SingleLineEdit>(this, "sle_13", {1326, 772, 599, 100}, kField);
  sle_12 = rt::create<rt::SingleLineEdit>(this, "sle_12", {512, 772, 571, 100}, kField);
  st_11 = rt::create<rt::StaticText>(this, "st_11", "所在地区", {123, 784, 306, 108}, kLabel);
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {882, 384, 174, 100}, kField);
  st_12 = rt::create<rt::StaticText>(this, "st_12", "年龄", {667, 392, 165, 108}, kLabel);
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {357, 384, 174, 100}, kField);
  st_4 = rt::create<rt::StaticText>(this, "st_4", "性别", {123, 392, 165, 108}, kLabel);
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {699, 1624, 297, 92});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {1120, 1624, 297, 92});
  sle_10 = rt::create<rt::SingleLineEdit>(this, "sle_10", {507, 1424, 677, 100}, kPoints);
  sle_7 = rt::create<rt::SingleLineEdit>(this, "sle_7", {1472, 512, 457, 100}, kField);
  sle_11 = rt::create<rt::SingleLineEdit>(this, "sle_11", {1472, 384, 457, 100}, kField);
  sle_9 = rt::create<rt::SingleLineEdit>(this, "sle_9", {1472, 256, 457, 100}, kField);
  sle_8 = rt::create<rt::SingleLineEdit>(this, "sle_8", {1472, 128, 457, 100}, kField);
  sle_cphm = rt::create<rt::SingleLineEdit>(this, "sle_cphm", {526, 512, 571, 100}, kField);
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {357, 256, 457, 100}, kField);
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {357, 128, 457, 100}, kField);
  st_9 = rt::create<rt::StaticText>(this, "st_9", "使用积分额", {114, 1436, 389, 100}, kLabel);
  st_8 = rt::create<rt::StaticText>(this, "st_8", "积分次数", {1125, 520, 329, 108}, kLabel);
  st_7 = rt::create<rt::StaticText>(this, "st_7", "上次日期", {1125, 392, 329, 108}, kLabel);
  st_6 = rt::create<rt::StaticText>(this, "st_6", "总  积  分", {1125, 260, 329, 108}, kLabel);
  st_5 = rt::create<rt::StaticText>(this, "st_5", "累计积分", {1125, 148, 329, 108}, kLabel);
  st_3 = rt::create<rt::StaticText>(this, "st_3", "车牌号码", {123, 524, 306, 108}, kLabel);
  st_2 = rt::create<rt::StaticText>(this, "st_2", "姓名", {123, 264, 220, 108}, kLabel);
  st_1 = rt::create<rt::StaticText>(this, "st_1", "卡号", {123, 132, 220, 108}, kLabel);
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 客户信息 ", {50, 20, 1979, 1176}, kGroup);
  gb_2 = rt::create<rt::GroupBox>(this, "gb_2", " 数据录入 ", {46, 1216, 1984, 340}, kGroup);
  ddlb_2 = rt::create<rt::DropDownList>(this, "ddlb_2", {9, 1860, 759, 100}, kList9);
  st_19 = rt::create<rt::StaticText>(this, "st_19", "导购员", {795, 1860, 233, 100}, kLabel);

  // the fields and pictures are reached by the mouse; Tab goes to the entries and the buttons
  for (QWidget* w : std::initializer_list<QWidget*>{
           sle_yxyg, sle_17, sle_khlx, sle_jyklx, cb_1,  cbx_1,  sle_khrq, p_6,   p_4,      p_3,   p_5,  sle_13,
           sle_12,   sle_4,  sle_3,    sle_10,    sle_7, sle_11, sle_9,    sle_8, sle_cphm, sle_2, sle_1})
    w->setFocusPolicy(Qt::ClickFocus);
  // Only these three take focus by Tab besides the two lists.
  for (QWidget* w : std::initializer_list<QWidget*>{sle_num, p_2, p_1}) w->setFocusPolicy(Qt::StrongFocus);
  // The points field is read-only: only the goods choice, the quantity and the repricing in redeem
  // write it.
  for (rt::SingleLineEdit* e : {sle_17, sle_khlx, sle_jyklx, sle_10}) e->setReadOnly(true);
  st_srlx->setVisible(false);
  dw_1->setDataObject("d_print1");
  dw_1->setVisible(false);
  p_5->setVisible(false);
  p_2->setFocusPicture("image\\lt_button1.gif");
  p_2->setSwapBack(true);
  p_1->setFocusPicture("image\\lt_exit1.gif");
  p_1->setSwapBack(true);
  for (rt::GroupBox* g : {gb_1, gb_2}) {
    g->lower();
    g->setFocusPolicy(Qt::NoFocus);
  }
  ddlb_2->setEditable(true);
  ddlb_2->setInsertPolicy(QComboBox::InsertAlphabetically);
  ddlb_2->setVisible(false);
  st_19->setVisible(false);

  // ddlb_2 is in the Tab order but hidden; Qt passes over hidden widgets.
  tabOrder({ddlb_1, sle_num, ddlb_2, p_2, p_1, dw_1});

  // keys: Enter in an edit or a list moves on as Tab does, Esc closes; Enter on a picture is
  // its action (on the exit and tools pictures their click), Left and Down go to the other
  // picture; a key released in the quantity recalculates the points
  using namespace rt::vk;
  // Every single-line edit and drop-down list created above gets Enter-as-Tab, found by type
  // rather than listed.
  for (QWidget* c : findChildren<QWidget*>())
    if (qobject_cast<rt::SingleLineEdit*>(c) || qobject_cast<rt::DropDownList*>(c)) enterMovesOn({c});
  escCloses();
  enterClicks({p_1, p_3});
  arrowsMove(p_1, {Left, Down}, p_2);
  // Enter on the confirm picture calls redeem(true) directly, not its click. That changes the
  // wording of the confirmation and leaves focus in place after a zero-points refusal.
  onKeyAt(p_2, Enter, [this] { redeem(true); });
  arrowsMove(p_2, {Left, Down}, p_1);
  onKeyRelease(sle_num, [this] { sle_num_input_num(); });

  connect(p_1, &rt::PictureButton::clicked, this, &w_usepoint::p_1_clicked);
  connect(p_2, &rt::PictureButton::clicked, this, &w_usepoint::p_2_clicked);
  // Each change of the card number normalises it and runs a new lookup, marked as typed.
  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_usepoint::sle_1_modified);
  connect(ddlb_1, &rt::DropDownList::selectionChanged, this, [this](int) { ddlb_1_modified(); });
  connect(sle_num, &rt::SingleLineEdit::gotFocus, this, &w_usepoint::sle_num_getfocus);
  connect(cbx_1, &QCheckBox::clicked, this, [this](bool) { cbx_1_clicked(); });
  connect(p_3, &rt::PictureButton::clicked, this, &w_usepoint::p_3_clicked);
  connect(ddlb_2, &rt::DropDownList::selectionChanged, this, [this](int) { ddlb_2_modified(); });
  // editingFinished also fires when focus leaves an unchanged field. The modified flag limits the
  // guide update to edited text, and clearing it stops the next finish from repeating the update.
  connect(ddlb_2->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (ddlb_2->lineEdit()->isModified()) {
      ddlb_2->lineEdit()->setModified(false);
      ddlb_2_modified();
    }
  });
  connect(p_5, &rt::PictureButton::clicked, this, &w_usepoint::p_5_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_usepoint::cb_1_clicked);
}

// ---------------------------------------------------------------------------------------
// Opening and card lookup

bool w_usepoint::loadGoods(bool reload) {
  rt::Transaction& t = rt::sqlca();
  rt::Cursor jfdhsp_cur(t, kGoodsCursor);
  QStringList names;
  std::optional<rt::Decimal> first;
  long rc = jfdhsp_cur.Open();
  // Fetching stops at the first non-zero code, whether that is the end of rows or an error; only
  // rows read before it are kept.
  while (rc == 0) {
    QString name;
    rt::Decimal points;
    rc = jfdhsp_cur.Fetch({name, points});
    if (rc != 0) break;
    names << name;
    if (!first) first = points;
  }
  LaterFailures failures;  // shown once the read has ended
  failures.note();
  jfdhsp_cur.Close();
  // the list is replaced only by what was read
  if (failures.show()) return false;
  ddlb_1->clear();
  for (const QString& name : names) ddlb_1->AddItem(name);
  // An empty goods table leaves vs_points as it was, and item 1 is then selected in an empty list.
  if (first) vs_points = *first;
  ddlb_1->SelectItem(1);
  // the opening shows the price with two places, the reload as it stands
  sle_10->SetText(reload ? rt::String(vs_points) : rt::String(vs_points, "0.00"));
  return true;
}

void w_usepoint::onOpen() {
  // A card handed over by the opener for this opening (a plain Open hands over nothing);
  // the goods editor's reply "SET_OK" has six characters too but is no card number.
  const QString parm = rt::message().StringParm == "SET_OK" ? QString() : rt::message().StringParm;
  // PRINT_FLAG "1" ticks the print box and shows the reprint button; any other value, or none,
  // leaves them unticked and hidden.
  const bool flag = rt::ProfileString(ini_file, "PRINT", "PRINT_FLAG", "") == "1";
  cbx_1->setChecked(flag);
  cb_1->setVisible(flag);

  // Without the right, the window closes before the goods table is read.
  if (!prems_granted(2, {"提示！", "该用户没有使用积分卡的权限！"})) {
    Close();
    return;
  }
  // a read that fails ends the opening: told once, no further read waits for the database
  if (!loadGoods(false)) {
    Close();
    return;
  }

  // The quantity starts at 1, so the first points shown equal the price of one good.
  sle_num->SetText("1");
  // A handed-over six-character number replaces whatever vg_cardno held.
  if (parm.size() == 6) vg_cardno = parm;
  p_4->setVisible(false);
  p_6->setVisible(false);

  if (g_hkbz == "0" || parm.size() == 6) {
    // This card value is refused outright, before any database read.
    if (vg_cardno == "FFFFFF") {
      rt::MessageBox("错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign);
      Close();
      return;
    }
    // Every other result has either closed the window or, for an expired card, left it open with
    // entry disabled. In those cases the timer is not started and vg_cardno keeps the number.
    if (lookup(false) != Lookup::Shown) return;
    sle_10->setFocus();
    // Emptied only after a shown card, so the next opening does not reuse it.
    vg_cardno = "";
  } else {
    rt::setFill(sle_1, Qt::white);  // the number is typed here
    sle_1->setFocus();
  }
  // Starts the timer whose onTimer waits for the goods editor's "SET_OK".
  Timer(0.5);
}

void w_usepoint::setEntryEnabled(bool on) {
  sle_10->setEnabled(on);
  ddlb_1->setEnabled(on);
  p_2->setEnabled(on);
}

w_usepoint::Lookup w_usepoint::lookup(bool typed) {
  customer::Row r;
  const rt::Found f = customer::selectRow(vg_cardno, r);  // the read ends before any box
  if (f == rt::Found::Failed) {
    // another station holds the database: a typed number can be tried again once it is done
    if (show_card_read_failure(rt::sqlca()) && typed) {
      setEntryEnabled(false);
      sle_1->setFocus();
      sle_1->selectAll();
      return Lookup::ReadFailed;
    }
    Close();
    return Lookup::ReadFailed;
  }
  if (f == rt::Found::None) {
    rt::MessageBox("提示", "卡号不存在!");
    refuseCard(typed, sle_1);
    return Lookup::NotFound;
  }
  // Expiry is checked before the state. The window stays open with entry disabled, and the
  // customer fields keep what they showed before.
  if (expired(r.valid.toDateTime())) {
    rt::MessageBox("错误!", "该VIP卡已过期!", rt::Icon::StopSign);
    setEntryEnabled(false);
    return Lookup::Expired;
  }
  // Entry is enabled before the state check so a good card re-enables it; refuseCard disables it
  // again on a bad state.
  setEntryEnabled(true);
  // A null state counts as not normal, just as in the payment window's lookup.
  if (r.bz.isNull() || r.bz.toString() != "0") {
    rt::MessageBox("提示", "卡状态错!");
    refuseCard(typed, p_1);
    return Lookup::BadState;
  }
  showCustomer(r);
  return Lookup::Shown;
}

void w_usepoint::refuseCard(bool typed, QWidget* focus) {
  if (!typed) {
    Close();
    return;
  }
  // the customer still shown is not the card typed: no redemption on it
  setEntryEnabled(false);
  focus->setFocus();
}

void w_usepoint::showCustomer(const customer::Row& r) {
  // Null values show as empty text rather than 0.
  auto whole = [](const rt::Value& v) { return v.isNull() ? QString() : QString::number(v.toLong()); };
  auto amount = [](const rt::Value& v) { return v.isNull() ? QString() : rt::String(v.toDecimal()); };
  const rt::DateTime valid = r.valid.toDateTime();
  // A card without an expiry date shows an empty expiry field.
  const bool noExpiry = !valid.isValid() || rt::isNoDate(valid.date());
  sle_1->SetText(vg_cardno);
  sle_2->SetText(r.name.toString());
  sle_3->SetText(r.xb.toString());
  sle_4->SetText(whole(r.nl));
  sle_cphm->SetText(r.cphm.toString());
  sle_7->SetText(whole(r.jfcs));
  sle_8->SetText(amount(r.scye));
  sle_9->SetText(amount(r.ye));
  sle_11->SetText(dateText(r.scfsrq.toDateTime()));
  sle_12->SetText(r.gddh.toString());
  sle_13->SetText(r.shouji.toString());
  sle_jyklx->SetText(r.jyklx.toString());
  sle_khlx->SetText(r.khlx.toString());
  sle_17->SetText(noExpiry ? QString() : dateText(valid));
  if (r.srlx.toString() == "农历") st_srlx->setVisible(true);
  sle_yxyg->SetText(r.yxyg.toString());
  sle_khrq->SetText(dateText(r.khrq.toDateTime()));
}

// ---------------------------------------------------------------------------------------
// Entry fields

void w_usepoint::sle_1_modified() {
  p_4->setVisible(false);
  p_6->setVisible(false);
  // The text as changed by chg_cardno is written back into sle_1 and is the number looked up.
  sle_1->SetText(chg_cardno(sle_1->text()));
  vg_cardno = sle_1->text();
  lookup(true);
}

void w_usepoint::ddlb_1_modified() {
  rt::Transaction& t = rt::sqlca();
  rt::Decimal price;
  // Found::Row means a price was read, Found::None means the good has no row, and Found::Failed
  // means the read failed.
  const rt::Found f = t.Lookup("select points from jfdhsp where jfdhsp = ?", {ddlb_1->text()}, {price});
  if (f == rt::Found::Failed) {
    // a price that could not be read: told; the price and points shown stay
    show_failure(Outcome::fail(t));
    return;
  }
  vs_points = price;
  if (f == rt::Found::Row) {
    // Example: a price of 20 with quantity "3" shows 60.
    sle_10->SetText(rt::String(price * quantityOf(sle_num->text())));
  } else {
    rt::MessageBox("错误", "积分商品设置错误！", rt::Icon::StopSign);
  }
}

// Runs on each key release, so partial text counts. Example: "2x" is not a whole number and shows
// 0 points.
void w_usepoint::sle_num_input_num() { sle_10->SetText(rt::String(vs_points * quantityOf(sle_num->text()))); }

void w_usepoint::sle_num_getfocus() { sle_num->setSelection(0, sle_num->text().size()); }

void w_usepoint::cbx_1_clicked() { print_switch_clicked(cbx_1, cb_1, nullptr); }

void w_usepoint::p_3_clicked() { rt::Open("w_setjfdhsp"); }

// The guide's name, chosen or typed, goes to choose_guide, and its outcome is shown whether it
// succeeded or not.
void w_usepoint::ddlb_2_modified() { show_outcome(redeem::choose_guide(ddlb_2->currentText())); }

// After clear_dgy the list holds a single entry, which is selected.
void w_usepoint::p_5_clicked() {
  rt::callFunction("clear_dgy");
  ddlb_2->clear();
  ddlb_2->AddItem("无");
  ddlb_2->SelectItem("无", 0);
}

void w_usepoint::cb_1_clicked() { rt::Open("w_reprint1"); }

// ---------------------------------------------------------------------------------------
// Pictures and timer

void w_usepoint::p_1_clicked() { Close(); }

void w_usepoint::p_2_clicked() { redeem(false); }

void w_usepoint::onTimer() {
  // The goods are reloaded only after the goods editor replies "SET_OK". Emptying StringParm
  // afterwards makes the reload happen once per reply.
  if (rt::message().StringParm != "SET_OK") return;
  loadGoods(true);
  rt::message().StringParm = "";
}

// ---------------------------------------------------------------------------------------
// The redemption

void w_usepoint::redeem(bool byEnter) {
  // A lookup that closed the window while a key or click was pending must not redeem.
  if (isClosing()) return;
  const rt::DateTime now = rt::Now();
  // Text that is not an amount stops here, before any read or write.
  if (!rt::IsAmount(sle_10->text())) {
    rt::MessageBox("错误", "输入必须是数字!", rt::Icon::StopSign);
    if (!byEnter) sle_10->setFocus();
    return;
  }
  // the points are those of the goods and the quantity shown now (goods that cannot be
  // read are refused by the stock check)
  const auto priced = redeem::goods_points(ddlb_1->text(), quantityOf(sle_num->text()));
  if (priced) {
    vs_points = priced->price;
    // Example: a price of 20 and quantity 3 give 60; a field still showing 50 is rewritten to 60
    // before the check.
    if (!(rt::Dec(sle_10->text()) == priced->points)) sle_10->SetText(rt::String(priced->points));
  } else if (rt::sqlca().SQLCode < 0) {
    show_failure(Outcome::fail(rt::sqlca()));  // no redemption on points that could not be read
    return;
  }
  // The shown balance is taken from sle_9, the total-points field, and the operator name from
  // g_name.
  redeem::Redemption r{sle_1->text(), sle_10->text(),   sle_9->text(), ddlb_1->text(),
                       sle_2->text(), sle_cphm->text(), g_name,        now};
  const Outcome checked = redeem::check_redemption(r);
  if (checked.failed()) {
    show_failure(checked);
    return;
  }
  // After a zero-points refusal, focus returns to the points only for a click. After an
  // over-balance refusal, the points field always gets focus with its first 10 characters
  // selected.
  if (checked.kind == Outcome::Refused) {
    show_outcome(checked);
    if (checked.refused(redeem::ZeroPoints) && !byEnter) sle_10->setFocus();
    if (checked.refused(redeem::OverBalance)) {
      sle_10->setFocus();
      sle_10->setSelection(0, 10);
    }
    return;
  }

  const QString verb = byEnter ? "兑换" : "使用";
  // Button 1 (OK) is the default; any other answer ends the redemption with nothing written.
  if (rt::MessageBox("提示", "请再次确认" + verb + "积分额:[" + sle_10->text() + "]分?", rt::Icon::Question,
                     rt::Buttons::OKCancel, 1) != 1)
    return;

  const Outcome done = redeem::redeem_points(r);
  if (done.kind == Outcome::Failed) {
    show_failure(done, rt::Notice{"错误", "使用积分失败!", rt::Icon::StopSign});
    return;
  }
  // A card that expired meanwhile disables entry, as lookup does; a good that sold out meanwhile
  // leaves entry open.
  if (done.kind == Outcome::Refused) {
    show_outcome(done);
    if (done.refused(redeem::Expired)) setEntryEnabled(false);
    return;
  }
  // the receipt of the row this redemption wrote
  if (cbx_1->isChecked()) print_receipt(*dw_1, ReceiptKind::Redemption, done.row, true, ReceiptOf::Posting);
  // The working directory is set back to current_dir after any printing and before the window
  // closes with "insert_ok".
  winapi::SetCurrentDirectoryA(current_dir);
  CloseWithReturn("insert_ok");
}
