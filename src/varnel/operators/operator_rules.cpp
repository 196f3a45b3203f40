/*
 * Each write opens an rt::Unit on the shared sqlca transaction, runs its statements and commits
 * only when all of them succeeded; any error returns Outcome::fail built from the transaction.
 * Single-row updates go through change_one, which also fails when no row matched. start_session
 * and add_operator read and write in the same unit, so the check and the change see the same data.
 */
#include "varnel/operators/operator_rules.h"

#include "rt/sql.h"
#include "varnel/operators/operator_level.h"

namespace operators {
namespace {
// One statement that must change a row, committed.
Outcome change_one(const QString& sql, const rt::Args& args) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open() || t.Exec(sql, args) != 0) return Outcome::fail(t);
  // SQLNRows 0 means the WHERE on the id matched nothing, so the function returns before any
  // commit.
  if (t.SQLNRows == 0) return Outcome::fail(t, "操作员不存在");
  if (unit.commit() != 0) return Outcome::fail(t);
  return Outcome::post();
}
}  // namespace

Outcome start_session(const QString& oprid, rt::DateTime& businessDate) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open()) return Outcome::fail(t);
  std::optional<QString> prems;
  const long rc = t.SelectInto("SELECT prems FROM oper WHERE id = ?", {oprid}, {prems});
  if (rc < 0) return Outcome::fail(t);
  // rc 0 means the row was found, and a null prems gets the defaults. Each UPDATE has its level in
  // the WHERE, so only the one matching the row's lev changes it; a row with lev 8 gets 1010000.
  if (rc == 0 && !prems) {
    for (const QString& lev : {operator_level::administrator, operator_level::query_clerk, operator_level::supervisor,
                               operator_level::operator_}) {
      if (t.Exec("UPDATE oper SET prems = ? WHERE id = ? AND lev = ?",
                 {operator_level::default_prems(lev), oprid, lev}) != 0)
        return Outcome::fail(t);
    }
  }
  // The date is read into a copy, so a failed read or commit leaves the caller's businessDate
  // unchanged.
  rt::DateTime date = businessDate;
  if (t.SelectInto("SELECT current_data FROM xtcs", {}, {date}) < 0 || unit.commit() != 0) return Outcome::fail(t);
  businessDate = date;
  return Outcome::post();
}

Outcome add_operator(const QString& code, const QString& name, const QString& passwd, const QString& lev,
                     const std::optional<QString>& prems) {
  rt::Transaction& t = rt::sqlca();
  long long n = 0;
  // the check and the insert are one unit of work
  rt::Unit unit(t);
  if (!unit.open() || t.SelectInto("SELECT count(*) FROM oper WHERE id = ?", {code}, {n}) != 0) return Outcome::fail(t);
  if (n > 0) return Outcome::refuse(Exists, "提示：", "操作员" + code + "已存在，重新增加!");
  if (t.Exec("INSERT INTO oper (id, name, passwd, kkdate, lev, flag, prems) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {code, name, passwd, rt::Today(), lev, operator_state::active, rt::Value(prems)}) != 0 ||
      unit.commit() != 0)
    return Outcome::fail(t);
  return Outcome::post();
}

Outcome update_operator(const QString& code, const QString& name, const QString& passwd, const QString& lev,
                        const QString& prems) {
  return change_one("UPDATE oper SET name = ?, passwd = ?, lev = ?, prems = ? WHERE id = ?",
                    {name, passwd, lev, prems, code});
}

Outcome retire_operator(const QString& code) {
  return change_one("UPDATE oper SET flag = ? WHERE id = ?", {operator_state::retired, code});
}

Outcome change_password(const QString& id, const QString& passwd) {
  return change_one("UPDATE oper SET passwd = ? WHERE id = ?", {passwd, id});
}

}  // namespace operators
