/*
 * Totals the fse of unsettled journal rows for a group of codes and names the business-day state
 * letters. journal_total reads a count and then, only when rows exist, a sum, both inside one read
 * unit, and calls sql_error after that unit ends. The lack of rows and a failed statement both
 * give -1, while a null sum is passed through.
 */
#include "varnel/stats/stats.h"

#include <optional>

#include "rt/sql.h"
#include "varnel/app/varnel.h"

namespace {
std::optional<rt::Decimal> journal_total(const QString& condition) {
  rt::Transaction& t = rt::sqlca();
  std::optional<long long> lsz_ljrc;
  std::optional<rt::Decimal> lsz_ljje;
  long rc = 0;
  {
    // the count and the sum agree with each other; the unit ends before any box
    rt::ReadUnit read(t);
    rc = t.SelectInto("SELECT count(*) FROM lsz WHERE " + condition, {}, {lsz_ljrc});
    if (rc == 0 && lsz_ljrc && *lsz_ljrc > 0)
      rc = t.SelectInto("SELECT SUM( fse ) FROM lsz WHERE " + condition, {}, {lsz_ljje});
  }
  sql_error();
  // A count of zero or a failed read gives -1, so the caller cannot tell an empty group from an
  // error.
  if (rc != 0 || !lsz_ljrc || *lsz_ljrc <= 0) return rt::Decimal(-1);
  return lsz_ljje;
}
}  // namespace

std::optional<rt::Decimal> lsz_ljje() { return journal_total("bz = 0 AND ( tsncode = 1 OR tsncode = 3 )"); }

std::optional<rt::Decimal> get_czje() { return journal_total("bz = 0 AND ( tsncode = 2 OR tsncode = 4 )"); }

QString get_jdbz(const QString& in_jdbz) {
  if (in_jdbz == "0") return "准备中...";
  if (in_jdbz == "p") return "营业中...";
  if (in_jdbz == "o") return "工作结束";
  if (in_jdbz == "j") return "结账中...";
  if (in_jdbz == "f") return "备份中...";
  return "状态错！";
}
