#include "varnel/issue/w_sellcard.h"

#include <QApplication>

#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/app/varnel.h"
#include "varnel/issue/card_lists.h"

static rt::RegisterWindow reg("w_sellcard", [] { return new w_sellcard; });

namespace {
const QColor kBlue(73, 155, 228);
const rt::Look kBox{"Arial", 9, 400, false, Qt::white, QColor()};
const rt::Look kLabel{"Arial", 12, 400, false, QColor(255, 255, 0), QColor()};
const rt::Look kSmallLabel{"Arial", 10, 400, false, QColor(255, 255, 0), QColor()};
const rt::Look kField{"Arial", 10, 400, false, QColor(), QColor()};
const rt::Look kCheck{"Arial", 9, 400, false, Qt::white, QColor()};
}  // namespace

w_sellcard::w_sellcard() : rt::Window("w_sellcard", rt::WindowKind::Response) {
  setWindowTitle(" ::: 积分卡发售 :::");
  setUnitsSize(2162, 1596);
  rt::setColours(this, QColor(), kBlue);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 输入信息栏 ", {40, 30, 2070, 1200}, kBox);
  r_1 = rt::create<QFrame>(this, "r_1", {20, 10, 2110, 1480});
  // row 1: card number and name
  st_1 = rt::create<rt::StaticText>(this, "st_1", "请输入卡号", {52, 110, 366, 72}, kLabel);
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {420, 100, 500, 88}, kField);
  st_2 = rt::create<rt::StaticText>(this, "st_2", "请输入姓名", {1000, 110, 330, 72}, kSmallLabel);
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", "无", {1340, 100, 700, 88}, kField);
  // row 2: sex, age, birthday, lunar flag
  st_5 = rt::create<rt::StaticText>(this, "st_5", "请输入性别", {52, 240, 366, 72}, kLabel);
  ddlb_3 = rt::create<rt::DropDownList>(this, "ddlb_3", {420, 230, 200, 300}, kField);
  st_6 = rt::create<rt::StaticText>(this, "st_6", "年龄", {660, 240, 150, 72}, kSmallLabel);
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {820, 230, 180, 88}, kField);
  st_16 = rt::create<rt::StaticText>(this, "st_16", "生日", {1020, 240, 150, 72}, kLabel);
  ddlb_4 = rt::create<rt::DropDownList>(this, "ddlb_4", {1170, 230, 210, 500}, kField);
  st_8 = rt::create<rt::StaticText>(this, "st_8", "月", {1385, 240, 75, 72}, kLabel);
  ddlb_5 = rt::create<rt::DropDownList>(this, "ddlb_5", {1460, 230, 210, 500}, kField);
  st_9 = rt::create<rt::StaticText>(this, "st_9", "日", {1675, 240, 75, 72}, kLabel);
  cbx_1 = rt::create<rt::CheckBox>(this, "cbx_1", "农历", {1760, 240, 250, 72}, kCheck);
  // row 3: document
  st_10 = rt::create<rt::StaticText>(this, "st_10", "证件类型", {52, 370, 366, 72}, kLabel);
  ddlb_7 = rt::create<rt::DropDownList>(this, "ddlb_7", {420, 360, 500, 500}, kField);
  st_12 = rt::create<rt::StaticText>(this, "st_12", "证件号码", {1000, 370, 330, 72}, kSmallLabel);
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {1340, 360, 700, 88}, kField);
  // row 4: plate
  st_3 = rt::create<rt::StaticText>(this, "st_3", "输入车牌号", {52, 500, 366, 72}, kLabel);
  ddlb_cphm = rt::create<rt::DropDownList>(this, "ddlb_cphm", {420, 490, 200, 500}, kField);
  sle_cphm = rt::create<rt::SingleLineEdit>(this, "sle_cphm", {640, 490, 500, 88}, kField);
  // row 5: card and customer types
  st_14 = rt::create<rt::StaticText>(this, "st_14", "加油卡类型", {52, 630, 366, 72}, kLabel);
  ddlb_klx = rt::create<rt::DropDownList>(this, "ddlb_klx", {420, 620, 400, 500}, kField);
  p_7 = rt::create<rt::PictureButton>(this, "p_7", "image\\setup.gif", {830, 620, 90, 88});
  st_17 = rt::create<rt::StaticText>(this, "st_17", "汽车类型", {1000, 630, 330, 72}, kLabel);
  ddlb_cllx = rt::create<rt::DropDownList>(this, "ddlb_cllx", {1340, 620, 600, 500}, kField);
  p_6 = rt::create<rt::PictureButton>(this, "p_6", "image\\setup.gif", {1950, 620, 90, 88});
  // row 6: region and mobile
  st_11 = rt::create<rt::StaticText>(this, "st_11", "所在地区", {52, 760, 366, 72}, kLabel);
  sle_dwdh = rt::create<rt::SingleLineEdit>(this, "sle_dwdh", {420, 750, 500, 88}, kField);
  st_13 = rt::create<rt::StaticText>(this, "st_13", "手机", {1000, 760, 330, 72}, kLabel);
  sle_shouji = rt::create<rt::SingleLineEdit>(this, "sle_shouji", {1340, 750, 700, 88}, kField);
  // row 7: address
  st_4 = rt::create<rt::StaticText>(this, "st_4", "请输入住址", {52, 890, 366, 72}, kLabel);
  ddlb_zz = rt::create<rt::DropDownList>(this, "ddlb_zz", {420, 880, 1420, 500}, kField);
  p_4 = rt::create<rt::PictureButton>(this, "p_4", "image\\clear.gif", {1850, 880, 90, 88});
  // row 8: salesperson, validity
  st_7 = rt::create<rt::StaticText>(this, "st_7", "营销员工", {52, 1020, 366, 72}, kLabel);
  ddlb_xyyg = rt::create<rt::DropDownList>(this, "ddlb_xyyg", {420, 1010, 500, 500}, kField);
  p_5 = rt::create<rt::PictureButton>(this, "p_5", "image\\setup.gif", {930, 1010, 90, 88});
  cbx_2 = rt::create<rt::CheckBox>(this, "cbx_2", "有效期", {1070, 1020, 295, 72}, kCheck);
  dp_1 = rt::create<QDateEdit>(this, "dp_1", {1370, 1010, 560, 88}, kField);
  // the two buttons below the group box
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {600, 1300, 400, 150});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {1150, 1300, 400, 150});

  gb_1->setFocusPolicy(Qt::NoFocus);
  r_1->setFrameShape(QFrame::Box);
  r_1->lower();
  for (const char* s : {"女", "男"}) ddlb_3->AddSorted(QString::fromUtf8(s));
  for (int m = 1; m <= 12; ++m) ddlb_4->AddItem(QString::number(m));
  for (int d = 1; d <= 31; ++d) ddlb_5->AddItem(QString::number(d));
  ddlb_4->SelectItem(0);
  ddlb_5->SelectItem(0);
  for (const char* s : {"身份证", "户口簿", "驾驶证", "学生证", "军官证", "警官证", "其他证"})
    ddlb_7->AddItem(QString::fromUtf8(s));
  ddlb_7->SelectItem(0);
  ddlb_cphm->setEditable(true);
  for (const char* s : {"豫", "陕", "晋", "京", "鄂", "冀", "鲁", "苏", "川", "蒙"})
    ddlb_cphm->AddItem(QString::fromUtf8(s));
  ddlb_cphm->setInsertPolicy(QComboBox::NoInsert);
  ddlb_cllx->setEditable(true);
  ddlb_cllx->setInsertPolicy(QComboBox::NoInsert);
  ddlb_zz->setEditable(true);
  ddlb_zz->setInsertPolicy(QComboBox::NoInsert);
  ddlb_zz->setFrame(false);
  dp_1->setCalendarPopup(true);
  dp_1->setDisplayFormat("yyyy-MM-dd");
  dp_1->setMinimumDate(QDate(1800, 1, 1));
  dp_1->setMaximumDate(QDate(2999, 12, 31));
  p_2->setFocusPicture("image\\lt_button1.gif");
  p_2->setSwapBack(true);
  p_1->setFocusPicture("image\\lt_exit1.gif");
  p_1->setSwapBack(true);

  // tab order; the others are reached by mouse or by the handlers' focus moves
  tabOrder({sle_1, sle_2, ddlb_3, sle_4, ddlb_4, ddlb_5, ddlb_7, sle_3, ddlb_cphm, sle_cphm, ddlb_klx, ddlb_cllx,
            sle_dwdh, sle_shouji, ddlb_zz, ddlb_xyyg, p_2});
  for (QWidget* w : std::initializer_list<QWidget*>{cbx_1, cbx_2, dp_1, p_1}) w->setFocusPolicy(Qt::ClickFocus);
  for (QWidget* w : std::initializer_list<QWidget*>{p_4, p_5, p_6, p_7}) w->setFocusPolicy(Qt::NoFocus);

  // keys: Enter (or the Right arrow) in a field moves on by the field's own test, before the
  // field sees the key; Enter in a list or the date picker moves on as Tab does; Enter on a
  // picture is its action, Left and Right go to the other picture
  using namespace rt::vk;
  onKeysFirst(sle_1, {Enter, Right}, [this] { return sle_1_enterdown(); });
  onKeysFirst(sle_2, {Enter, Right}, [this] { return sle_2_enterdown(); });
  onKeysFirst(sle_3, {Enter, Right}, [this] { return sle_3_enterdown(); });
  onKeysFirst(sle_shouji, {Enter, Right}, [this] { return sle_shouji_enterdown(); });
  for (QWidget* w : std::initializer_list<QWidget*>{sle_4, sle_cphm, sle_dwdh})
    onKeysFirst(w, {Enter, Right}, [this] { return tab_on_enter(); });
  enterMovesOn({ddlb_3, ddlb_4, ddlb_5, ddlb_7, ddlb_cphm, ddlb_klx, ddlb_cllx, ddlb_zz, ddlb_xyyg});
  onKeyAt(dp_1, Enter, [this] { focusNextChild(); });  // a Tab would go to its day, month and year parts
  onKeyAt(p_2, Enter, [this] { issue(true); });
  arrowsMove(p_2, {Left, Right}, p_1);
  onKeyAt(p_1, Enter, [this] { CloseWithReturn("insert_ok"); });
  arrowsMove(p_1, {Left, Right}, p_2);

  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_sellcard::sle_1_modified);
  connect(sle_2, &rt::SingleLineEdit::modified, this, &w_sellcard::sle_2_modified);
  connect(sle_2, &rt::SingleLineEdit::gotFocus, this, [this] { sle_2->selectAll(); });
  connect(sle_3, &rt::SingleLineEdit::modified, this, &w_sellcard::sle_3_modified);
  connect(sle_shouji, &rt::SingleLineEdit::modified, this, &w_sellcard::sle_shouji_modified);
  connect(ddlb_klx, &rt::DropDownList::selectionChanged, this, &w_sellcard::ddlb_klx_selectionchanged);
  connect(cbx_2, &QCheckBox::clicked, this, &w_sellcard::cbx_2_clicked);
  connect(p_4, &rt::PictureButton::clicked, this, &w_sellcard::p_4_clicked);
  connect(p_5, &rt::PictureButton::clicked, this, &w_sellcard::p_5_clicked);
  connect(p_6, &rt::PictureButton::clicked, this, &w_sellcard::p_6_clicked);
  connect(p_7, &rt::PictureButton::clicked, this, &w_sellcard::p_7_clicked);
  connect(p_2, &rt::PictureButton::clicked, this, &w_sellcard::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_sellcard::p_1_clicked);
}

// ---- list fills ----

bool w_sellcard::read_types() {
  if (owed_ == Owed::CardTypes && !fill_klx()) return false;
  if (owed_ == Owed::CarTypes && !fill_cllx()) return false;
  return true;
}

bool w_sellcard::fill_klx() {
  // the customer types shown belong to the type chosen: unread with it
  ddlb_klx->clear();
  ddlb_cllx->clear();
  const std::optional<QStringList> types = issue::cardClasses(klxFilter_);
  if (!types) return false;
  for (const QString& t : *types) ddlb_klx->AddSorted(t);
  ddlb_klx->update();
  ddlb_klx->SelectItem(klxPick_);
  owed_ = Owed::CarTypes;
  return true;
}

bool w_sellcard::fill_cllx() {
  ddlb_cllx->clear();
  const std::optional<QStringList> types = issue::carClasses(rt::Trim(ddlb_klx->text()));
  if (!types) return false;
  for (const QString& t : *types) ddlb_cllx->AddSorted(t);
  ddlb_cllx->update();
  ddlb_cllx->SelectItem(1);
  owed_ = Owed::None;
  return true;
}

bool w_sellcard::fill_xyyg() {
  const std::optional<std::vector<issue::Salesperson>> people = issue::salespeople();
  if (!people) return false;
  ddlb_xyyg->clear();
  for (const issue::Salesperson& p : *people) ddlb_xyyg->AddSorted(p.item);
  ddlb_xyyg->update();
  return true;
}

rt::Date w_sellcard::default_valid() const {
  const int years = rt::Integer(rt::ProfileString(ini_file, "SHOW", "Valid_Year", ""));
  const int months = rt::Integer(rt::ProfileString(ini_file, "SHOW", "Valid_Month", ""));
  return rt::RelativeDate(rt::Today(), (long long)years * 365 + (long long)months * 30);
}

// ---- window events ----

void w_sellcard::onOpen() {
  // typed text stops at the length of the column it goes to; a length that cannot be read is
  // told once and the window does not open
  if (!limit_to_columns("sell_user", {{sle_1, "id"},
                                      {sle_2, "name"},
                                      {sle_3, "zjhm"},
                                      {sle_cphm, "cphm"},
                                      {sle_dwdh, "gddh"},
                                      {sle_shouji, "shouji"},
                                      {ddlb_zz, "zz"},
                                      {ddlb_cllx, "khlx"}})) {
    Close();
    return;
  }
  ddlb_3->SelectItem("男");
  ddlb_cphm->SelectItem("豫");
  // the lists the issue stores from, read as the lengths are: a read that fails is told once
  // and the window does not open
  klxFilter_.clear();
  klxPick_ = "汽油卡";
  owed_ = Owed::CardTypes;
  if (!read_types() || !fill_xyyg()) {
    Close();
    return;
  }
  const bool valid = rt::ProfileString(ini_file, "SHOW", "Valid", "") == "1";
  cbx_2->setChecked(valid);
  dp_1->setEnabled(valid);
  g_valid = 0;
  dp_1->setDate(default_valid());
  Timer(0.5);
}

void w_sellcard::onTimer() {
  // Timers keep firing while a box of this tick is up: one tick at a time.
  if (inTick_) return;
  inTick_ = true;
  // only the result of a write this window asked for: another window's stays its own
  if (writeAsked_ && vg_w_flag != 0) {
    writeAsked_ = false;
    const int flag = vg_w_flag;
    // the outcome decides the held issue, unless the issue event has already
    // done so
    if (hold_.held()) settled_ = settle(flag == 1);
    const Settled outcome = settled_;
    settled_ = Settled::None;
    if (flag == 1 && outcome != Settled::Failed) {
      vg_w_flag = 0;
      rt::MessageBox("写卡信息", "磁卡发售成功!");
      sle_1->SetText("");
      sle_2->SetText("");
      inTick_ = false;
      CloseWithReturn("reflash");
      return;
    }
    vg_w_flag = 0;
    rt::MessageBox("错误!", "磁卡发售失败!", rt::Icon::StopSign);
  }
  if (g_valid == 1) {
    dp_1->setDate(default_valid());
    g_valid = 0;
  }
  if (rt::message().StringParm == "SET_OK") {
    // taken at once: a read that fails is told once, the list staying as last read
    rt::message().StringParm = "";
    fill_xyyg();
  }
  inTick_ = false;
}

void w_sellcard::onClose() {
  // A window closed while its issue waits for the stripe keeps nothing of it.
  if (hold_.held()) settle(false);
  g_message = "sell_ok";
}
