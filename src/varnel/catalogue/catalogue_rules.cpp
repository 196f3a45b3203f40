/*
 * Three writes on the shared sqlca transaction, each inside an rt::Unit opened first. The chained
 * conditions stop at the first step that reports failure, so commit is reached only when every
 * earlier step succeeded. Any failure returns Outcome::fail(t).
 */
#include "varnel/catalogue/catalogue_rules.h"

#include "rt/dw/datawindow.h"
#include "rt/sql.h"

namespace catalogue {

Outcome delete_rows(const QString& table, const rt::Value& key) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  // A delete that matches no row counts as failure and skips the commit.
  if (!unit.open() || t.Exec("DELETE FROM " + table + " WHERE id = ?", {key}) != 0 || t.SQLNRows == 0 ||
      unit.commit() != 0)
    return Outcome::fail(t);
  return Outcome::post();
}

Outcome clear_list(const QString& deleteSql, const QString& insertSql) {
  rt::Transaction& t = rt::sqlca();
  // inside work held open by another window only its own statements are taken back
  rt::Unit unit(t);
  if (!unit.open() || t.Exec(deleteSql) != 0 || t.Exec(insertSql) != 0 || unit.commit() != 0) return Outcome::fail(t);
  return Outcome::post();
}

Outcome save_rows(rt::dw::DataWindow& dw) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (unit.open() && dw.Update(true, false) > 0 && unit.commit() == 0) {
    dw.ResetUpdate();
    return Outcome::post();
  }
  Outcome o = Outcome::fail(t);
  o.why = int(t.SQLDBCode);
  return o;
}

}  // namespace catalogue
