/*
 * Checks a typed operator code and adds an operator through operators::add_operator, turning its
 * Outcome into a message box and an operator_added value for the window.
 */
#include "varnel/operators/new_operator.h"

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/operators/operator_level.h"
#include "varnel/operators/operator_rules.h"

bool check_operator_code(const QString& code) {
  if (rt::Len(code) == 4) return true;
  rt::MessageBox("错误!", "操作员号码必须为4位!", rt::Icon::StopSign);
  return false;
}

bool check_new_operator_code(const QString& code) {
  // The length check comes first, so a wrong code shows one box and reads no row.
  if (!check_operator_code(code)) return false;
  long long n = 0;
  // a failed read has been told and lets no code through
  const rt::Found f = look_up("SELECT count(*) FROM oper WHERE id = ?", {code}, {n});
  if (f == rt::Found::Failed) return false;
  if (n > 0) {
    rt::MessageBox("提示：", "操作员已存在，重新增加");
    return false;
  }
  return true;
}

operator_added add_operator(const QString& code, const QString& name, const QString& passwd, const QString& lev,
                            const std::optional<QString>& prems) {
  // The insert checks the code again inside its own unit, so a row added after
  // check_new_operator_code comes back as exists rather than as a failure.
  const Outcome o = operators::add_operator(code, name, passwd, lev, prems);
  if (o.posted()) {
    rt::MessageBox("提示：", "已成功添加操作员" + name);
    return operator_added::added;
  }
  if (o.refused(operators::Exists)) {
    show_outcome(o);
    return operator_added::exists;
  }
  show_failure(o, rt::Notice{"提示：", "增加操作员不成功，重新增加", rt::Icon::Question});
  return operator_added::failed;
}
