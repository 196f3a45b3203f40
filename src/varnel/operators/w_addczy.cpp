/*
 * Builds the add-operator form and checks each field as it is left: the code must have four
 * characters and be new, and the level must be one of the four codes. The OK picture checks the
 * trimmed values again and calls add_operator with no rights string, closing only when the row was
 * added. Focus that the window itself puts back on a field is marked by quietFocus_, so the level
 * hint box appears only when the operator arrives at the level field.
 */
#include "varnel/operators/w_addczy.h"

#include <QFocusEvent>

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/operators/new_operator.h"
#include "varnel/operators/operator_level.h"

static rt::RegisterWindow reg("w_addczy", [] { return new w_addczy; });

w_addczy::w_addczy() : rt::Window("w_addczy", rt::WindowKind::Main) {
  setWindowTitle(" :::增加操作员::: ");
  setUnitsSize(1500, 1200);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {60, 40, 1370, 850});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "操作员编号", {200, 140, 400, 72});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {650, 126, 600, 88});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "操作员姓名", {200, 290, 400, 72});
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {650, 276, 600, 88});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "操作员级别", {200, 440, 400, 72});
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {650, 426, 600, 88});
  st_4 = rt::create<rt::StaticText>(this, "st_4", "请输入密码", {200, 590, 400, 72});
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {650, 576, 600, 88});
  st_5 = rt::create<rt::StaticText>(this, "st_5", "再次输入密码", {200, 740, 400, 72});
  sle_5 = rt::create<rt::SingleLineEdit>(this, "sle_5", {650, 726, 600, 88});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {350, 950, 300, 110});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {850, 950, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  sle_4->setPassword(true);
  sle_5->setPassword(true);
  p_2->setFocusPolicy(Qt::ClickFocus);
  p_1->setFocusPolicy(Qt::ClickFocus);

  tabOrder({sle_1, sle_2, sle_3, sle_4, sle_5});

  // The filter receives sle_3's focus-in events, which is where the level hint is shown.
  sle_3->installEventFilter(this);
  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_addczy::sle_1_modified);
  connect(sle_3, &rt::SingleLineEdit::modified, this, &w_addczy::sle_3_modified);
  connect(p_2, &rt::PictureButton::clicked, this, &w_addczy::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_addczy::p_1_clicked);
}

void w_addczy::onOpen() { sle_1->setFocus(); }

bool w_addczy::eventFilter(QObject* o, QEvent* e) {
  if (o == sle_3 && e->type() == QEvent::FocusIn) {
    // The hint is for an operator arriving at the field, not for the focus that
    // comes back when one of this window's boxes closes.
    auto reason = static_cast<QFocusEvent*>(e)->reason();
    if (!quietFocus_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) sle_3_getfocus();
  }
  return rt::Window::eventFilter(o, e);
}

void w_addczy::refocus(rt::SingleLineEdit* e, bool select) {
  // The flag is set only around the setFocus call, so a FocusIn that call raises shows no hint;
  // the selection follows after the flag is cleared.
  quietFocus_ = true;
  e->setFocus();
  quietFocus_ = false;
  if (select) e->SelectAll();
}

void w_addczy::sle_1_modified() {
  // A refused code keeps the focus on the code field with its text selected; an accepted one moves
  // the focus to the name with its text selected.
  if (!check_new_operator_code(sle_1->text())) return refocus(sle_1, true);
  sle_2->setFocus();
  sle_2->SelectAll();
}

void w_addczy::sle_3_getfocus() {
  rt::MessageBox("提示：", QString("请选择 \r") + "0.高级操作员(无使用积分功能；有添加积分、有积分卡发放功能) \r" +
                               "1.查询(只有查询功能)\r" +
                               "8.一般操作员(无使用积分、无添加积分功能；有积分卡发放功能)\r" + "9.主管(系统所有功能)");
}

bool w_addczy::checkLevel(bool exact) {
  const QString lev = rt::Trim(sle_3->text());
  // With exact false, the test is on the number rt::Integer gives; with exact true, only the
  // strings default_prems knows pass.
  int o_lev1 = rt::Integer(lev);
  bool known = o_lev1 == 0 || o_lev1 == 9 || o_lev1 == 1 || o_lev1 == 8;
  // what is written must be one of the four codes themselves
  if (exact) known = !operator_level::default_prems(lev).isNull();
  if (known) return true;
  rt::MessageBox("提示：", QString("请选择 \r") + "0.高级操作员(有添加积分功能) \r" + "1.查询(只有查询功能)\r" +
                               "8.一般操作员(无添加积分功能)\r" + "9.主管(系统所有功能)，重新输入!");
  // A refused level is cleared and the focus is put back quietly, so the hint box does not follow
  // the refusal box.
  sle_3->SetText("");
  refocus(sle_3, false);
  return false;
}

void w_addczy::sle_3_modified() { checkLevel(false); }

void w_addczy::p_2_clicked() {
  auto refuse = [](const char* text) { rt::MessageBox("错误！", QString::fromUtf8(text), rt::Icon::StopSign); };
  if (rt::Trim(sle_1->text()).isEmpty()) return refuse("请填写操作员代码！");
  if (rt::Trim(sle_2->text()).isEmpty()) return refuse("请填写操作员姓名！");
  if (rt::Trim(sle_3->text()).isEmpty()) return refuse("请填写操作员级别！");
  // The passwords are compared trimmed, the same form that is written, so surrounding spaces cause
  // no mismatch.
  if (rt::Trim(sle_4->text()) != rt::Trim(sle_5->text())) return refuse("两次密码不一致，请重新填写！");
  const QString o_operno = rt::Trim(sle_1->text());
  const QString o_opername = rt::Trim(sle_2->text());
  const QString o_passwd = rt::Trim(sle_4->text());
  const QString o_lev = rt::Trim(sle_3->text());

  // The field checks again, on the values that are written.
  if (!check_operator_code(o_operno)) return refocus(sle_1, true);
  if (!checkLevel(true)) return;
  // No rights string is passed, so prems is written as NULL and start_session writes the level's
  // defaults at the operator's first login.
  switch (add_operator(o_operno, o_opername, o_passwd, o_lev, std::nullopt)) {
    case operator_added::added:
      Close();
      break;
    // A code taken since the field check keeps the window open with the focus on the code.
    case operator_added::exists:
      refocus(sle_1, false);
      break;
    // The failure has shown its box already; the form stays filled for another try.
    case operator_added::failed:
      break;
  }
}

void w_addczy::p_1_clicked() { Close(); }
