#include "varnel/app/business_day.h"

#include "rt/sql.h"

Outcome start_business_day(const rt::DateTime& when) {
  // the business date is stored in the normal date form: a text that is no date cannot be
  if (!when.isValid()) return Outcome::fail(QString("日期不正确!"));
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open() || t.Exec("UPDATE xtcs SET current_data = ?, jdbz = 'p'", {rt::dbText(when)}) != 0)
    return Outcome::fail(t);
  // the one settings row must take it
  if (t.SQLNRows == 0) return Outcome::fail(t, "系统参数表没有记录");
  // The journal keeps its current layout and indexes; only its numbering starts again, as it
  // did when the table was made anew.
  if (t.Exec("DELETE FROM lsz") != 0 || t.Exec("DELETE FROM sqlite_sequence WHERE lower(name) = 'lsz'") != 0 ||
      unit.commit() != 0)
    return Outcome::fail(t);
  return Outcome::post();
}
