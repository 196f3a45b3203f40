/*
 * Lets the logged-in operator change the own password: the old password must equal g_passwd and
 * the new one must be typed twice alike. Each field is checked as it is left, and all are checked
 * again on OK, which writes through operators::change_password for g_oprid. On success, OK also
 * sets g_passwd so later checks use the new value. The window closes after OK whether the write
 * succeeded or not.
 */
#include "varnel/operators/w_chgpwd.h"

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/operators/operator_rules.h"

static rt::RegisterWindow reg("w_chgpwd", [] { return new w_chgpwd; });

w_chgpwd::w_chgpwd() : rt::Window("w_chgpwd", rt::WindowKind::Response) {
  setWindowTitle(" :::修改操作员密码::: ");
  setUnitsSize(1400, 900);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {60, 40, 1270, 560});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "请输入原密码", {180, 150, 400, 72});
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {620, 136, 550, 88});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "请输入新密码", {180, 290, 400, 72});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {620, 276, 550, 88});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "再次输入密码", {180, 430, 400, 72});
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {620, 416, 550, 88});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {300, 680, 300, 110});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {800, 680, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  for (rt::SingleLineEdit* e : {sle_3, sle_1, sle_2}) e->setPassword(true);
  p_2->setFocusPolicy(Qt::ClickFocus);
  p_1->setFocusPolicy(Qt::ClickFocus);

  tabOrder({sle_3, sle_1, sle_2});

  connect(sle_3, &rt::SingleLineEdit::modified, this, &w_chgpwd::sle_3_modified);
  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_chgpwd::sle_1_modified);
  connect(sle_2, &rt::SingleLineEdit::modified, this, &w_chgpwd::sle_2_modified);
  connect(p_2, &rt::PictureButton::clicked, this, &w_chgpwd::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_chgpwd::p_1_clicked);
  sle_3->setFocus();
}

bool w_chgpwd::checkOld() {
  // The old password is compared untrimmed against the one kept in memory since the login, not
  // against the database.
  if (sle_3->text() == g_passwd) return true;
  rt::MessageBox("错误!", "原密码错误!", rt::Icon::StopSign);
  sle_3->setFocus();
  sle_3->SelectAll();
  return false;
}

bool w_chgpwd::checkRepeat() {
  // The two new entries are compared as typed; only the written value is trimmed.
  if (sle_2->text() == sle_1->text()) return true;
  rt::MessageBox("错误!", "两次密码输入不一致!", rt::Icon::StopSign);
  sle_2->setFocus();
  sle_2->SelectAll();
  return false;
}

void w_chgpwd::sle_3_modified() {
  if (checkOld()) sle_1->setFocus();
}

void w_chgpwd::sle_1_modified() { sle_2->setFocus(); }

void w_chgpwd::sle_2_modified() {
  if (checkRepeat()) {
    // the OK picture takes the focus only here, not by Tab
    p_2->setFocus(Qt::OtherFocusReason);
  }
}

void w_chgpwd::p_2_clicked() {
  // the field checks again: nothing is written past a refused entry
  if (!checkOld() || !checkRepeat()) return;
  // The new password is trimmed before writing, so g_passwd takes the same value the row holds: "
  // ab " is written and kept as "ab".
  const QString newPasswd = rt::Trim(sle_1->text());
  const Outcome o = operators::change_password(g_oprid, newPasswd);
  if (o.posted()) {
    g_passwd = newPasswd;
    rt::MessageBox("提示：", "修改操作员密码 成功!");
  } else {
    show_failure(o, rt::Notice{"提示：", "修改操作员密码失败!", rt::Icon::Information});
  }
  Close();
}

void w_chgpwd::p_1_clicked() { Close(); }
