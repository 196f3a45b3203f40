/*
 * Keeps one table of the four levels; default_prems walks it by code and code_of_name walks it by
 * displayed name.
 */
#include "varnel/operators/operator_level.h"

namespace operator_level {

namespace {
struct Level {
  const char* code;
  const char* name;
  const char* prems;
};
// in the order the login writes the defaults
const Level levels[] = {
    {"9", "管理员", "1111111"},
    {"1", "查询员", "0000000"},
    {"0", "主管", "1111000"},
    {"8", "操作员", "1010000"},
};
}  // namespace

QString default_prems(const QString& lev) {
  for (const Level& l : levels)
    if (lev == QLatin1String(l.code)) return QString::fromUtf8(l.prems);
  return QString();
}

QString code_of_name(const QString& name) {
  for (const Level& l : levels)
    if (name == QString::fromUtf8(l.name)) return QString::fromLatin1(l.code);
  return QString();
}

}  // namespace operator_level
