/*
 * Edits one operator in a mode chosen by the string parameter read on open. "oper_add" checks a
 * new code and inserts it; "oper_upd" loads an existing operator when its code is entered and
 * writes the changes back. The level list drives the seven rights boxes: each selection change
 * resets them to the level's preset, and the administrator and query clerk levels lock them.
 * Rights are held as a seven-character string of '1' and '0', where position k stands for box k.
 * OK checks the fields, builds the rights string from the level and the boxes, and passes it to
 * the add or update routine.
 */
#include "varnel/operators/w_prems.h"

#include <optional>

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/operators/get_levname.h"
#include "varnel/operators/new_operator.h"
#include "varnel/operators/operator_level.h"
#include "varnel/operators/operator_rules.h"

static rt::RegisterWindow reg("w_prems", [] { return new w_prems; });

namespace {
const QString kAdd = "oper_add";
const QString kUpd = "oper_upd";
}  // namespace

w_prems::w_prems() : rt::Window("w_prems", rt::WindowKind::Response) {
  setWindowTitle("操作员设置");
  setUnitsSize(2000, 1560);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", "操作员信息", {50, 30, 1900, 300});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "操作员代码", {75, 150, 310, 72});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {390, 136, 300, 88});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "姓名", {740, 150, 150, 72});
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {890, 136, 400, 88});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "级别", {1340, 150, 150, 72});
  ddlb_1 = rt::create<rt::DropDownList>(this, "ddlb_1", {1490, 136, 400, 88});
  gb_2 = rt::create<rt::GroupBox>(this, "gb_2", "权限设置 ", {50, 370, 1900, 480});
  cbx_1 = rt::create<rt::CheckBox>(this, "cbx_1", "添加积分", {150, 480, 550, 80});
  cbx_2 = rt::create<rt::CheckBox>(this, "cbx_2", "使用积分", {750, 480, 550, 80});
  cbx_3 = rt::create<rt::CheckBox>(this, "cbx_3", "积分卡发放", {1350, 480, 550, 80});
  cbx_4 = rt::create<rt::CheckBox>(this, "cbx_4", "修改卡信息", {150, 600, 550, 80});
  cbx_5 = rt::create<rt::CheckBox>(this, "cbx_5", "客户信息导出", {750, 600, 550, 80});
  cbx_6 = rt::create<rt::CheckBox>(this, "cbx_6", "交易数据导出", {1350, 600, 550, 80});
  cbx_7 = rt::create<rt::CheckBox>(this, "cbx_7", "磁卡重写磁", {150, 720, 550, 80});
  gb_3 = rt::create<rt::GroupBox>(this, "gb_3", "操作员密码", {50, 890, 1900, 260});
  st_4 = rt::create<rt::StaticText>(this, "st_4", "首次输入密码", {70, 1000, 366, 72});
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {440, 986, 450, 88});
  st_5 = rt::create<rt::StaticText>(this, "st_5", "确认输入密码", {970, 1000, 366, 72});
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {1340, 986, 450, 88});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "确定", {500, 1250, 350, 110});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "退出", {1150, 1250, 350, 110});

  // Each of these names goes through operator_level::code_of_name; a name it returns null for
  // leaves the boxes untouched and is refused by OK.
  for (const char* n : {"管理员", "主管", "操作员", "查询员"}) ddlb_1->AddItem(QString::fromUtf8(n));
  ddlb_1->SelectItem(0);
  for (int k = 1; k <= 7; ++k) box(k)->setFocusPolicy(Qt::ClickFocus);  // not tab stops
  sle_3->setPassword(true);
  sle_4->setPassword(true);
  for (auto* g : {gb_1, gb_2, gb_3}) g->setFocusPolicy(Qt::NoFocus);

  tabOrder({sle_1, sle_2, ddlb_1, sle_3, sle_4, cb_1, cb_2});

  connect(ddlb_1, &rt::DropDownList::selectionChanged, this, &w_prems::ddlb_1_selectionchanged);
  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_prems::sle_1_modified);
  connect(cb_1, &QPushButton::clicked, this, &w_prems::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_prems::cb_2_clicked);
}

void w_prems::onOpen() {
  // With any other parameter the title stays "操作员设置", and neither the code entry nor OK acts.
  mode_ = rt::message().StringParm;
  if (mode_ == kAdd) setWindowTitle("增加操作员");
  else if (mode_ == kUpd) setWindowTitle("修改操作员信息");
  sle_1->setFocus();
}

rt::CheckBox* w_prems::box(int k) const {
  rt::CheckBox* const boxes[] = {cbx_1, cbx_2, cbx_3, cbx_4, cbx_5, cbx_6, cbx_7};
  // k is one-based, so box(1) is cbx_1 and box(7) is cbx_7, the same numbering as the
  // rights-string positions.
  return boxes[k - 1];
}

void w_prems::setBoxes(const QString& prems, bool enabled) {
  for (int k = 1; k <= 7; ++k) {
    // Position k is read one-based, and any character other than '1' leaves the box clear; for
    // example "1010000" ticks boxes 1 and 3 only.
    box(k)->setChecked(rt::Mid(prems, k, 1) == "1");
    box(k)->setEnabled(enabled);
  }
}

QString w_prems::boxesString() const {
  QString s;
  // This is the inverse of setBoxes: with only cbx_1 and cbx_7 ticked it gives "1000001".
  for (int k = 1; k <= 7; ++k) s += box(k)->isChecked() ? '1' : '0';
  return s;
}

void w_prems::ddlb_1_selectionchanged(int) {
  // every choice resets the boxes to the level's preset
  QString lev = operator_level::code_of_name(ddlb_1->text());
  if (lev.isNull()) return;
  // The rights of these two levels are fixed, so their boxes show the preset but are disabled.
  bool locked = lev == operator_level::administrator || lev == operator_level::query_clerk;
  setBoxes(operator_level::default_prems(lev), !locked);
}

void w_prems::refuseCode() {
  sle_1->setFocus();
  sle_1->SelectAll();
}

void w_prems::sle_1_modified() {
  QString code = sle_1->text();
  if (mode_ == kAdd) {
    if (!check_new_operator_code(code)) return refuseCode();
    sle_2->setFocus();
    sle_2->SelectAll();
  } else if (mode_ == kUpd) {
    QString id, name, passwd, lev;
    std::optional<QString> prems;
    // a failed read has been told: nothing is loaded and the code stays open for another try
    const rt::Found f =
        look_up("SELECT id, name, passwd, lev, prems FROM oper WHERE id = ?", {code}, {id, name, passwd, lev, prems});
    if (f != rt::Found::Row) {
      if (f == rt::Found::None) rt::MessageBox("提示：", "操作员不存在，重新输入");
      return refuseCode();
    }
    // The code is frozen once it is loaded, so OK updates the operator that was read.
    sle_1->setEnabled(false);
    sle_2->SetText(name);
    // a level outside the four shows no choice; OK then refuses it
    ddlb_1->SelectItem(0);
    ddlb_1->SelectItem(get_levname(lev));
    // The stored password fills both entries, so an unchanged password passes OK's match check.
    sle_3->SetText(passwd);
    sle_4->SetText(passwd);
    // Stored rights of these two levels are ignored, and the boxes show the fixed strings that OK
    // writes for them.
    if (lev == operator_level::administrator) setBoxes("1111111", false);
    else if (lev == operator_level::query_clerk) setBoxes("0000000", false);
    else setBoxes(prems.value_or(QString()), true);
    sle_2->setFocus();
    sle_2->SelectAll();
  }
}

void w_prems::cb_1_clicked() {
  const QString code = rt::Trim(sle_1->text());
  const QString name = rt::Trim(sle_2->text());
  const QString passwd = rt::Trim(sle_3->text());
  const QString levText = rt::Trim(ddlb_1->text());
  auto refuse = [](const char* text) { rt::MessageBox("错误！", QString::fromUtf8(text), rt::Icon::StopSign); };
  if (code.isEmpty()) return refuse("请填写操作员代码！");
  if (name.isEmpty()) return refuse("请填写操作员姓名！");
  if (passwd.isEmpty()) return refuse("请设置操作员密码！");
  if (levText.isEmpty()) return refuse("请填写操作员级别！");
  // The confirmation is trimmed too, so spaces around either entry do not count as a mismatch.
  if (passwd != rt::Trim(sle_4->text())) return refuse("两次密码不一致，请重新填写！");
  const QString lev = operator_level::code_of_name(levText);
  if (lev.isNull()) {
    rt::MessageBox("错误！", "操作员级别不存在！【" + levText + "】", rt::Icon::StopSign);
    return;
  }
  QString prems;
  // For these two levels the boxes are ignored; an administrator is written as "1111111" whatever
  // is ticked.
  if (lev == operator_level::administrator) prems = "1111111";
  else if (lev == operator_level::query_clerk) prems = "0000000";
  else prems = boxesString();

  if (mode_ == kAdd) {
    // The code entry's checks again, on the code that is written.
    if (!check_operator_code(code)) return refuseCode();
    // On exists the focus goes back to the code for correction; on failed the window stays open
    // with everything as typed.
    switch (add_operator(code, name, passwd, lev, prems)) {
      case operator_added::added:
        Close();
        break;
      case operator_added::exists:
        sle_1->setFocus();
        break;
      case operator_added::failed:
        break;
    }
  } else if (mode_ == kUpd) {
    // an update that finds no operator (no load, or a failed one) is a failure
    const Outcome o = operators::update_operator(code, name, passwd, lev, prems);
    if (o.posted()) rt::MessageBox("提示：", "已成功修改操作员信息【" + name + "】");
    else show_failure(o, rt::Notice{"提示：", "修改操作员信息不成功！", rt::Icon::Question});
    // The window closes after either message, so a failed update has to be started again from the
    // hub.
    Close();
  }
}

void w_prems::cb_2_clicked() { Close(); }
