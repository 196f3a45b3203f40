/*
 * Gives the same code checks the operator windows use, with the existence count read in a read
 * scope of its own.
 */
#include "varnel/operators/operator_code.h"

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"

bool check_operator_code(const QString& code) {
  if (rt::Len(code) == 4) return true;
  rt::MessageBox("错误!", "操作员号码必须为4位!", rt::Icon::StopSign);
  return false;
}

bool check_new_operator_code(const QString& code) {
  if (!check_operator_code(code)) return false;
  long long n = 0;
  long rc = 0;
  {
    // the read ends before the box waits for the operator
    rt::ReadScope read(rt::sqlca());
    rc = rt::sqlca().SelectInto("SELECT count(*) FROM oper WHERE id = ?", {code}, {n});
  }
  // Only a read that returned 0 with a positive count refuses the code; for example, n = 1 means
  // the code is taken.
  if (rc == 0 && n > 0) {
    rt::MessageBox("提示：", "操作员已存在，重新增加");
    return false;
  }
  return true;
}
