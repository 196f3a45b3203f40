#include "varnel/customer/w_updusermsg.h"

#include <QApplication>
#include <QKeyEvent>

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/app/varnel.h"
#include "varnel/card/card.h"
#include "varnel/app/customer_row.h"
#include "varnel/customer/record.h"
#include "varnel/issue/card_lists.h"
#include "varnel/issue/check_sfzh.h"

static rt::RegisterWindow reg("w_updusermsg", [] { return new w_updusermsg; });

namespace {

const QColor kBlue(73, 155, 228);
const rt::Look kBox{"Arial", 9, 400, false, Qt::white, QColor()};
const rt::Look kLabel{"Arial", 12, 400, false, QColor(255, 255, 0), QColor()};
const rt::Look kEdit{"Arial", 10, 400, false, QColor(), Qt::white};
const rt::Look kShown{"Arial", 10, 400, false, QColor(), QColor(192, 192, 192)};
const rt::Look kList{"Arial", 10, 400, false, QColor(), QColor()};
const rt::Look kCheck{"Tahoma", 9, 400, false, Qt::white, kBlue};
}  // namespace

w_updusermsg::w_updusermsg() : rt::Window("w_updusermsg", rt::WindowKind::Response) {
  setWindowTitle("修改客户信息");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(2094, 1884);
  setFixedSize(size());
  rt::setColours(this, QColor(), kBlue);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 客户信息 ", {40, 20, 2000, 1560}, kBox);
  st_1 = rt::create<rt::StaticText>(this, "st_1", "卡号", {100, 100, 300, 80}, kLabel);
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {430, 90, 560, 90}, kShown);
  st_5 = rt::create<rt::StaticText>(this, "st_5", "累计积分", {1100, 100, 300, 80}, kLabel);
  sle_8 = rt::create<rt::SingleLineEdit>(this, "sle_8", {1420, 90, 560, 90}, kShown);
  st_2 = rt::create<rt::StaticText>(this, "st_2", "姓名", {100, 230, 300, 80}, kLabel);
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {430, 220, 560, 90}, kEdit);
  st_6 = rt::create<rt::StaticText>(this, "st_6", "总  积  分", {1100, 230, 300, 80}, kLabel);
  sle_9 = rt::create<rt::SingleLineEdit>(this, "sle_9", {1420, 220, 560, 90}, kShown);
  st_4 = rt::create<rt::StaticText>(this, "st_4", "性别", {100, 360, 300, 80}, kLabel);
  sle_3 = rt::create<rt::DropDownList>(this, "sle_3", {430, 350, 200, 90}, kList);
  st_12 = rt::create<rt::StaticText>(this, "st_12", "年龄", {660, 360, 150, 80}, kLabel);
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {820, 350, 170, 90}, kEdit);
  st_7 = rt::create<rt::StaticText>(this, "st_7", "上次日期", {1100, 360, 300, 80}, kLabel);
  sle_11 = rt::create<rt::SingleLineEdit>(this, "sle_11", {1420, 350, 560, 90}, kShown);
  st_3 = rt::create<rt::StaticText>(this, "st_3", "车牌号码", {100, 490, 300, 80}, kLabel);
  sle_cphm = rt::create<rt::SingleLineEdit>(this, "sle_cphm", {430, 480, 560, 90}, kEdit);
  st_8 = rt::create<rt::StaticText>(this, "st_8", "积分次数", {1100, 490, 300, 80}, kLabel);
  sle_7 = rt::create<rt::SingleLineEdit>(this, "sle_7", {1420, 480, 560, 90}, kShown);
  st_9 = rt::create<rt::StaticText>(this, "st_9", "证件类型", {100, 620, 300, 80}, kLabel);
  sle_zjlx = rt::create<rt::DropDownList>(this, "sle_zjlx", {430, 610, 560, 90}, kList);
  st_19 = rt::create<rt::StaticText>(this, "st_19", "证件号码", {1100, 620, 300, 80}, kLabel);
  sle_zjhm = rt::create<rt::SingleLineEdit>(this, "sle_zjhm", {1420, 610, 560, 90}, kEdit);
  st_13 = rt::create<rt::StaticText>(this, "st_13", "家庭住址", {100, 750, 300, 80}, kLabel);
  sle_5 = rt::create<rt::SingleLineEdit>(this, "sle_5", {430, 740, 1550, 90}, kEdit);
  st_11 = rt::create<rt::StaticText>(this, "st_11", "所在地区", {100, 880, 300, 80}, kLabel);
  sle_12 = rt::create<rt::SingleLineEdit>(this, "sle_12", {430, 870, 560, 90}, kEdit);
  st_14 = rt::create<rt::StaticText>(this, "st_14", " 手机", {1100, 880, 300, 80}, kLabel);
  sle_13 = rt::create<rt::SingleLineEdit>(this, "sle_13", {1420, 870, 560, 90}, kEdit);
  st_16 = rt::create<rt::StaticText>(this, "st_16", "出生日期", {100, 1010, 300, 80}, kLabel);
  sle_15 = rt::create<rt::DropDownList>(this, "sle_15", {430, 1000, 215, 90}, kList);
  st_17 = rt::create<rt::StaticText>(this, "st_17", "月", {650, 1010, 80, 80}, kLabel);
  sle_14 = rt::create<rt::DropDownList>(this, "sle_14", {735, 1000, 215, 90}, kList);
  st_18 = rt::create<rt::StaticText>(this, "st_18", "日", {955, 1010, 80, 80}, kLabel);
  cbx_1 = rt::create<rt::CheckBox>(this, "cbx_1", "农历生日", {1100, 1000, 400, 90}, kCheck);
  st_21 = rt::create<rt::StaticText>(this, "st_21", "开卡日期", {100, 1140, 300, 80}, kLabel);
  sle_16 = rt::create<rt::SingleLineEdit>(this, "sle_16", {430, 1130, 560, 90}, kShown);
  st_20 = rt::create<rt::StaticText>(this, "st_20", "卡有效期", {1100, 1140, 300, 80}, kLabel);
  sle_10 = rt::create<rt::SingleLineEdit>(this, "sle_10", {1420, 1130, 560, 90}, kEdit);
  st_15 = rt::create<rt::StaticText>(this, "st_15", "营 销 员 工", {60, 1270, 366, 80}, kLabel);
  ddlb_xyyg = rt::create<rt::DropDownList>(this, "ddlb_xyyg", {430, 1260, 560, 90}, kList);
  p_5 = rt::create<rt::PictureButton>(this, "p_5", "image\\setup.gif", {1010, 1260, 90, 90});
  st_22 = rt::create<rt::StaticText>(this, "st_22", "加油卡类型", {60, 1400, 366, 80}, kLabel);
  ddlb_klx = rt::create<rt::DropDownList>(this, "ddlb_klx", {430, 1390, 560, 90}, kList);
  p_7 = rt::create<rt::PictureButton>(this, "p_7", "image\\setup.gif", {1010, 1390, 90, 90});
  st_23 = rt::create<rt::StaticText>(this, "st_23", "汽车类型", {1100, 1400, 300, 80}, kLabel);
  ddlb_cllx = rt::create<rt::DropDownList>(this, "ddlb_cllx", {1420, 1390, 450, 90}, kList);
  p_6 = rt::create<rt::PictureButton>(this, "p_6", "image\\setup.gif", {1880, 1390, 90, 90});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {300, 1640, 300, 110});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {1500, 1640, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  // the shown fields are not typed into
  for (rt::SingleLineEdit* e : {sle_1, sle_8, sle_9, sle_11, sle_7, sle_16}) e->setReadOnly(true);
  for (const char* s : {"男", "女"}) sle_3->AddSorted(QString::fromUtf8(s));
  for (const char* s : {"身份证", "户口簿", "驾驶证", "学生证", "军官证", "警官证", "其他证"})
    sle_zjlx->AddItem(QString::fromUtf8(s));
  for (int m = 1; m <= 12; ++m) sle_15->AddItem(QString::number(m));
  for (int d = 1; d <= 31; ++d) sle_14->AddItem(QString::number(d));
  p_2->setFocusPicture("image\\lt_button1.gif");
  p_2->setSwapBack(true);
  p_1->setFocusPicture("image\\lt_exit1.gif");
  p_1->setSwapBack(true);
  for (rt::DropDownList* l : {sle_3, sle_zjlx, sle_15, sle_14, ddlb_xyyg, ddlb_klx, ddlb_cllx}) l->setCurrentIndex(-1);
  // outside the tab sequence
  for (QWidget* w :
       std::initializer_list<QWidget*>{sle_1, sle_8, sle_9, sle_4, sle_11, sle_7, sle_16, cbx_1, p_5, p_6, p_7})
    w->setFocusPolicy(Qt::ClickFocus);
  tabOrder({sle_2, sle_3, sle_cphm, sle_zjlx, sle_zjhm, sle_5, sle_12, sle_13, sle_15, sle_14, sle_10, ddlb_xyyg,
            ddlb_klx, ddlb_cllx, p_1, p_2});
  // keys: Enter in an edit or a list moves on while the switch is on, Esc closes; on the
  // exit picture Enter closes and Left or Down go to the save picture
  using namespace rt::vk;
  for (QWidget* c : findChildren<QWidget*>())
    if (qobject_cast<rt::SingleLineEdit*>(c) || qobject_cast<rt::DropDownList*>(c))
      onKeyAt(c, Enter, [this] {
        if (flag_cardno == 1) moveOn();
      });
  escCloses();
  enterClicks({p_1});
  onKeysAt(p_1, {Left, Down}, [this] { moveFocus(p_2); });

  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_updusermsg::sle_1_modified);
  connect(sle_zjhm, &rt::SingleLineEdit::modified, this, &w_updusermsg::sle_zjhm_modified);
  connect(ddlb_klx, &rt::DropDownList::selectionChanged, this, [this](int) { ddlb_klx_selectionchanged(); });
  connect(p_1, &rt::PictureButton::clicked, this, &w_updusermsg::p_1_clicked);
  connect(p_2, &rt::PictureButton::clicked, this, &w_updusermsg::p_2_clicked);
  connect(p_5, &rt::PictureButton::clicked, this, [] { rt::Open("w_setyuangong"); });
  connect(p_6, &rt::PictureButton::clicked, this, [] { rt::Open("w_setcarclass"); });
  connect(p_7, &rt::PictureButton::clicked, this, [] { rt::Open("w_setcardclass"); });
}

w_updusermsg::~w_updusermsg() {
  // never leave an unanswered unit of work behind
  end_write(false);
}

// ---- open and load ----

void w_updusermsg::onOpen() {
  // typed text stops at the length of the column it goes to; a length that cannot be read is
  // told once and the window does not open
  if (!limit_to_columns("sell_user", {{sle_2, "name"},
                                      {sle_cphm, "cphm"},
                                      {sle_zjhm, "zjhm"},
                                      {sle_5, "zz"},
                                      {sle_12, "gddh"},
                                      {sle_13, "shouji"}})) {
    Close();
    return;
  }
  flag_cardno = 1;
  const QString parm = rt::message().StringParm;
  setWindowTitle(parm == "rwrite" ? "磁卡重新写磁" : "卡信息修改");
  if (parm == "rwrite" || parm == "updcard") g_stringparm = parm;
  if (!parm.isNull() && rt::Len(parm) == 6 && parm != "rwrite") {
    if (load(parm, false)) Timer(0.5);
    return;
  }
  sle_1->setReadOnly(false);
  sle_1->setFocusPolicy(Qt::StrongFocus);
  rt::setColours(sle_1, QColor(), Qt::white);
  moveFocus(sle_1);
  Timer(0.5);
}

void w_updusermsg::sle_1_modified() {
  loaded_.clear();
  sle_1->SetText(chg_cardno(sle_1->text()));
  const QString id = sle_1->text();
  auto refuse = [this](const QString& text) {
    rt::MessageBox("错误!", text, rt::Icon::StopSign);
    moveFocus(sle_1);
    sle_1->setSelection(0, 10);
  };
  if (rt::Len(id) != 6) return refuse("卡号必须为六位!");
  if (!rt::IsNumber(id)) return refuse("卡号必须为数字!");
  load(id, true);
}

namespace {
// `items` into the sorted list `l`, none chosen.
void fill(rt::DropDownList* l, const QStringList& items) {
  l->clear();
  for (const QString& i : items) l->AddSorted(i);
  l->SelectItem(0);
}
}  // namespace

bool w_updusermsg::load(const QString& v_userid, bool typed) {
  customer::Row row;
  if (!readCard(v_userid, row)) return false;
  // The lists the save stores from are read before anything of the card is shown: a read that
  // fails is told once and the card is not loaded (the number can be given again).
  auto unread = [this] {
    moveFocus(sle_1);
    return false;
  };
  const std::optional<QStringList> cardClasses = issue::cardClasses();
  if (!cardClasses) return unread();
  // the card's type as the list holds it ("" when the list has none)
  const QString jyklx = rt::Trim(row.jyklx.toString());
  QString cardClass;
  for (const QString& c : *cardClasses) {
    if (c.compare(jyklx, Qt::CaseInsensitive) != 0) continue;
    cardClass = c;
    break;
  }
  const std::optional<QStringList> carClasses = issue::carClasses(cardClass);
  if (!carClasses) return unread();
  const std::optional<std::vector<issue::Salesperson>> people = issue::salespeople();
  if (!people) return unread();

  showRow(v_userid, row);
  fill(ddlb_klx, *cardClasses);
  ddlb_klx->SelectItem(cardClass);
  fill(ddlb_cllx, *carClasses);
  ddlb_cllx->SelectItem(rt::Trim(row.khlx.toString()));
  carClassesOwed_ = false;
  // the employees, the card's own (by its code) chosen
  QStringList staff;
  QString own;
  for (const issue::Salesperson& p : *people) {
    staff << p.item;
    if (p.id == rt::Trim(row.yxyg.toString())) own = p.item;
  }
  fill(ddlb_xyyg, staff);
  ddlb_xyyg->SelectItem(own);
  // the address pick list remembers the card's address
  if (typed && !row.zz.isNull() && !customer::rememberAddress(row.zz.toString())) sql_error();
  loaded_ = v_userid;
  return true;
}

bool w_updusermsg::readCard(const QString& v_userid, customer::Row& row) {
  rt::Transaction& t = rt::sqlca();
  const rt::Found f = customer::selectRow(v_userid, row);
  if (f == rt::Found::Failed) {
    // another station holds the database: said once, and the card is not taken (nothing is
    // loaded, as for a card not found; the number can be given again); any other failure
    // closes the window
    if (show_card_read_failure(t)) moveFocus(sle_1);
    else Close();
    return false;
  }
  if (f == rt::Found::None) {
    rt::MessageBox("提示", "卡号不存在!");
    moveFocus(sle_1);
    return false;
  }
  if (row.bz.isNull() || row.bz.toString() != "0") {
    rt::MessageBox("提示", "卡状态错!");
    moveFocus(p_1);
    return false;
  }
  return true;
}

void w_updusermsg::showRow(const QString& v_userid, const customer::Row& row) {
  sle_1->SetText(v_userid);
  sle_2->SetText(row.name.toString());
  sle_3->SelectItem(0);
  sle_3->SelectItem(row.xb.toString());
  sle_4->SetText(customer::numberText(row.nl));
  sle_5->SetText(row.zz.toString());
  sle_cphm->SetText(row.cphm.toString());
  sle_7->SetText(customer::numberText(row.jfcs));
  sle_8->SetText(customer::numberText(row.scye));
  sle_9->SetText(customer::numberText(row.ye));
  sle_11->SetText(customer::dateText(row.scfsrq));
  sle_12->SetText(row.gddh.toString());
  sle_13->SetText(row.shouji.toString());
  sle_16->SetText(customer::dateText(row.khrq));
  sle_zjhm->SetText(row.zjhm.toString());
  sle_zjlx->SelectItem(0);
  sle_zjlx->SelectItem(row.zjlx.toString());
  sle_10->SetText(customer::validText(row.valid));
  // set for every card, so that a save never writes the previous card's birthday
  cbx_1->setChecked(row.srlx.toString() == "农历");
  sle_15->SelectItem(0);
  sle_14->SelectItem(0);
  const rt::Date birth = customer::birthDate(row.shengri);
  if (birth.isValid()) {
    sle_15->SelectItem(QString::number(birth.month()));
    sle_14->SelectItem(QString::number(birth.day()));
  }
}

bool w_updusermsg::readCarClasses() {
  ddlb_cllx->clear();
  carClassesOwed_ = true;
  const std::optional<QStringList> items = issue::carClasses(rt::Trim(ddlb_klx->text()));
  if (!items) return false;
  fill(ddlb_cllx, *items);
  carClassesOwed_ = false;
  return true;
}

void w_updusermsg::ddlb_klx_selectionchanged() {
  sql_error();
  if (readCarClasses()) ddlb_cllx->SelectItem(1);
}

// ---- keys and focus ----

void w_updusermsg::moveFocus(QWidget* w) { placeFocus(w); }

void w_updusermsg::p_1_clicked() { Close(); }

// ---- the ID-number check ----

void w_updusermsg::sle_zjhm_modified() {
  flag_cardno = 0;
  if (rt::Trim(sle_zjlx->text()) != "身份证") {
    flag_cardno = 1;
    return;
  }
  const QString r = check_sfzh(sle_zjhm->text());
  if (r == "1") {
    flag_cardno = 1;
    return;
  }
  rt::MessageBox(" 提示！", r);
  moveFocus(sle_zjhm);
  sle_zjhm->setSelection(0, sle_zjhm->text().length());
}

// ---- the save and the stripe rewrite ----

void w_updusermsg::p_2_clicked() {
  const QString id = sle_1->text();
  if (rt::Len(id) != 6) return;
  // only the card the form was loaded with
  if (id != loaded_) return;
  if (g_stringparm == "rwrite") return start_rewrite(id);
  // customer types whose read failed give nothing to store: this press reads them again and
  // the operator, seeing what they hold, presses again to save
  if (carClassesOwed_) {
    if (readCarClasses()) {
      ddlb_cllx->SelectItem(1);
      moveFocus(ddlb_cllx);
    }
    return;
  }

  if (sle_4->text().isEmpty()) sle_4->SetText("0");
  const Outcome o = customer::saveRecord(record());
  if (o.kind == Outcome::Refused) {
    show_outcome(o);
    if (o.refused(customer::AgeNotWhole)) moveFocus(sle_4);
    if (o.refused(customer::BadBirthday)) moveFocus(sle_15);
    return;
  }
  if (o.posted()) {
    rt::MessageBox("提示!", "客户信息修改成功!");
  } else if (o.busy || o.gone) {
    // one box: why, and that nothing was saved
    show_failure(o.with_stored("客户资料没有保存。"));
  } else {
    // the database's reason first, then the window's own failure box
    show_failure(o);
    show_failure(o, rt::Notice{"错误!", "客户信息修改失败!", rt::Icon::StopSign});
  }
  moveFocus(p_1);
  g_message = "updusermsg_ok";
  Close();
}

customer::Record w_updusermsg::record() const {
  customer::Record r;
  r.id = sle_1->text();
  r.name = sle_2->text();
  r.sex = sle_3->text();
  r.age = sle_4->text();
  r.address = sle_5->text();
  r.plate = sle_cphm->text();
  r.area = sle_12->text();
  r.mobile = sle_13->text();
  r.idType = sle_zjlx->text();
  r.idNumber = sle_zjhm->text();
  r.month = sle_15->text();
  r.day = sle_14->text();
  r.lunar = cbx_1->isChecked();
  r.validity = sle_10->text();
  r.salesperson = ddlb_xyyg->text();
  r.cardClass = ddlb_klx->text();
  r.carClass = ddlb_cllx->text();
  r.today = rt::Today();
  return r;
}

void w_updusermsg::start_rewrite(const QString& id) {
  rt::Transaction& t = rt::sqlca();
  // this window's own unit of work, decided by its timer when the result arrives
  if (!hold_.begin()) {
    sql_error();
    return;
  }
  // the card must still be there and in use when its stripe is written
  rt::Value bz;
  const long rc = t.SelectInto("SELECT bz FROM sell_user WHERE id = ?", {id}, {bz});
  if (rc != 0 || bz.isNull() || bz.toString() != "0") {
    end_write(false);
    sql_error();
    if (rc == 100) rt::MessageBox("提示", "卡号不存在!");
    else if (rc == 0) rt::MessageBox("提示", "卡状态错!");
    return;
  }
  rt::OpenWithParm("w_writecard", id);
}

// ---- the stripe-write result ----

bool w_updusermsg::end_write(bool written) { return hold_.end(written) == rt::HeldUnit::End::Kept; }

void w_updusermsg::onTimer() {
  // only the result of the write this window holds its work for
  if (vg_w_flag == 0 || !hold_.held()) return;
  // cleared first, so that a tick during the box finds nothing
  const int flag = vg_w_flag;
  vg_w_flag = 0;
  if (flag == 1 && end_write(true)) {
    rt::MessageBox("写卡信息", "磁卡重写磁成功!");
    for (rt::SingleLineEdit* e : {sle_1, sle_2, sle_4}) e->SetText("");
    sle_3->SelectItem(0);
    loaded_.clear();
    moveFocus(p_1);
  } else {
    end_write(false);
    rt::MessageBox("错误!", "磁卡重写磁失败!", rt::Icon::StopSign);
  }
}

void w_updusermsg::onClose() {
  // a result that arrived after the last tick is reported by this window
  if (hold_.held() && vg_w_flag != 0) onTimer();
  end_write(false);
}
