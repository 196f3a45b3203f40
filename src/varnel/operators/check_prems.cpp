#include "varnel/operators/check_prems.h"

#include <optional>

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/operators/operator_level.h"

int check_prems(int in_point) {
  QString lev = "";
  std::optional<QString> prems = QString("");
  // read afresh at every call: a change by the editor applies at once
  rt::sqlca().SelectInto("SELECT lev, prems FROM oper WHERE id = ?", {g_oprid}, {lev, prems});
  if (!prems) {
    rt::MessageBox("错误！", "操作员权限设置错误！请管理员重新设置该操作员权限！", rt::Icon::StopSign);
    return -1;
  }
  if (lev == operator_level::administrator) return 1;
  if (lev == operator_level::query_clerk) return 0;
  if (in_point < 1) return 0;
  QString c = rt::Mid(rt::Trim(*prems), in_point, 1);
  if (c.size() == 1 && c[0] >= QChar('0') && c[0] <= QChar('9')) return c[0].unicode() - '0';
  return 0;
}
