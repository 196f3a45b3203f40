/*
 * Takes an operator code and retires that operator through operators::retire_operator. The same
 * check, checkCode, runs when the code entry is modified and again on OK with the trimmed text, so
 * a code edited after the first check is still checked before it is written. A successful
 * retirement is announced and closes the window; a failure is shown and leaves the window open.
 */
#include "varnel/operators/w_retireczy.h"

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/outcome.h"
#include "varnel/operators/new_operator.h"
#include "varnel/operators/operator_level.h"
#include "varnel/operators/operator_rules.h"

static rt::RegisterWindow reg("w_retireczy", [] { return new w_retireczy; });

w_retireczy::w_retireczy() : rt::Window("w_retireczy", rt::WindowKind::Response) {
  setWindowTitle(" :::停用操作员::: ");
  setUnitsSize(1300, 620);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {60, 40, 1170, 330});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "请输入停用操作代码", {150, 170, 600, 72});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {760, 156, 380, 88});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {300, 420, 300, 110});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {700, 420, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  p_2->setFocusPolicy(Qt::ClickFocus);
  p_1->setFocusPolicy(Qt::ClickFocus);

  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_retireczy::sle_1_modified);
  connect(p_2, &rt::PictureButton::clicked, this, &w_retireczy::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_retireczy::p_1_clicked);
}

void w_retireczy::onOpen() { sle_1->setFocus(); }

bool w_retireczy::checkCode(const QString& code) {
  // A code that fails check_operator_code skips the lookup, but the focus and selection still
  // return to the entry.
  if (check_operator_code(code)) {
    QString name;
    // a failed read has been told and decides nothing: the code is taken neither way
    const rt::Found f = look_up("SELECT name FROM oper WHERE id = ?", {code}, {name});
    if (f == rt::Found::Row) return true;
    if (f == rt::Found::None) rt::MessageBox("提示：", "操作员不存在!");
  }
  sle_1->setFocus();
  sle_1->SelectAll();
  return false;
}

void w_retireczy::sle_1_modified() { checkCode(sle_1->text()); }

void w_retireczy::p_2_clicked() {
  // Focus returns to the entry first, so it is also there after a failed retirement, a case that
  // checkCode does not cover.
  sle_1->setFocus();
  const QString code = rt::Trim(sle_1->text());
  // the code that is written must pass the code check
  if (!checkCode(code)) return;
  const Outcome o = operators::retire_operator(code);
  if (!o.posted()) return show_failure(o, rt::Notice{"提示：", "停用操作员 " + code + "失败!", rt::Icon::Information});
  rt::MessageBox("提示：", "停用操作员 " + code + "成功!");
  Close();
}

void w_retireczy::p_1_clicked() { Close(); }
