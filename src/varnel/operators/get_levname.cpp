/*
 * Maps each of the four level codes to its name by exact string comparison, and any other code to
 * 未知.
 */
#include "varnel/operators/get_levname.h"

QString get_levname(const QString& in_lev) {
  if (in_lev == "9") return "管理员";
  if (in_lev == "0") return "主管";
  if (in_lev == "8") return "操作员";
  if (in_lev == "1") return "查询员";
  return "未知";
}
