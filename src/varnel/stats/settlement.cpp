#include "varnel/stats/settlement.h"

#include <optional>

#include "rt/sql.h"
#include "varnel/app/globals.h"

namespace stats {
namespace {

// Books one group of journal lines (codes in `condition`) onto two accounts; an UPDATE of an
// account must find it. A group without rows books nothing.
struct Entry {
  const char* sql;
  const char* kmh;
};

bool book(rt::Transaction& t, const QString& condition, const Entry& first, const Entry& second) {
  std::optional<long long> count;
  std::optional<rt::Decimal> sum;
  if (t.SelectInto("SELECT count(*) , sum( fse ) FROM lsz WHERE bz = 0 AND ( " + condition + " )", {}, {count, sum}) !=
      0)
    return false;
  if (count.value_or(0) <= 0) return true;
  const rt::Decimal s = sum.value_or(rt::Decimal(0));
  for (const Entry& e : {first, second}) {
    const QString kmh = QString::fromUtf8(e.kmh);
    if (t.Exec(QString::fromUtf8(e.sql), {s, s, s, kmh}) != 0) return false;
    if (t.SQLNRows == 0) {
      t.setError("结算科目不存在：" + kmh);
      return false;
    }
  }
  return true;
}

bool settleIn(rt::Transaction& t, const rt::DateTime& day, const std::function<void(int)>& progress) {
  // read inside the unit that holds the database; the state is read again at its end
  t.SelectInto("SELECT jdbz FROM xtcs", {}, {g_srtx});
  if (t.Exec("DELETE FROM sell_js") != 0) return false;
  progress(10);
  if (t.Exec("INSERT INTO sell_js SELECT * FROM sell_kmye") != 0) return false;
  rt::Value prev;
  if (t.SelectInto("SELECT rq FROM sell_js WHERE kmh = '200'", {}, {prev}) != 0) return false;
  if (t.Exec("UPDATE sell_js SET bqfse = 0.00 , scye = ye , rq = ?", {day}) != 0) return false;
  progress(40);
  // use group: codes 1 and 3
  if (!book(t, "tsncode = 1 OR tsncode = 3",
            {"UPDATE sell_js SET yfse = yfse + ? , bqfse = ? , ye = ye + ? WHERE kmh = ?", "101"},
            {"UPDATE sell_js SET yfse = yfse - ? , bqfse = - ? , ye = ye - ? WHERE kmh = ?", "102"}))
    return false;
  progress(70);
  // add group: codes 2 and 4
  if (!book(t, "tsncode = 2 OR tsncode = 4",
            {"UPDATE sell_js SET yfse = yfse + ? , bqfse = bqfse + ? , ye = ye + ? WHERE kmh = ?", "102"},
            {"UPDATE sell_js SET yfse = yfse + ? , bqfse = ? , ye = ye + ? WHERE kmh = ?", "200"}))
    return false;
  progress(80);
  // closing group: code 5
  if (!book(t, "tsncode = 5",
            {"UPDATE sell_js SET yfse = yfse - ? , bqfse = bqfse - ? , ye = ye - ? WHERE kmh = ?", "102"},
            {"UPDATE sell_js SET yfse = yfse - ? , bqfse = bqfse - ? , ye = ye - ? WHERE kmh = ?", "200"}))
    return false;
  progress(100);
  if (t.Exec("UPDATE xtcs SET jdbz = 'o'") != 0) return false;
  if (t.SQLNRows == 0) {
    t.setError("系统参数表没有记录");
    return false;
  }
  return t.SelectInto("SELECT jdbz FROM xtcs", {}, {g_srtx}) == 0;
}

}  // namespace

Outcome settle(const rt::DateTime& day, const std::function<void(int)>& progress) {
  rt::Transaction& t = rt::sqlca();
  Outcome failed;
  {
    rt::Unit unit(t);
    // the state and the accounts become permanent together before success is shown
    if (unit.open() && settleIn(t, day, progress) && unit.commit() == 0) return Outcome::post();
    failed = Outcome::fail(t);
  }
  // a failed run undoes the whole of it; the state in memory follows the table again (a read
  // that fails leaves it as it was: the run's failure is told by the caller)
  t.SelectInto("SELECT jdbz FROM xtcs", {}, {g_srtx});
  return failed;
}

Outcome post_day(const std::function<void(int)>& progress) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open() || t.Exec("UPDATE xtcs SET jbbz = 'j'") != 0) return Outcome::fail(t);
  progress(30);
  const long emptied = t.Exec("DELETE FROM sell_kmye");
  progress(60);
  if (emptied != 0) return Outcome::fail(t);
  const long carried = t.Exec("INSERT INTO sell_kmye SELECT * FROM sell_js");
  progress(80);
  if (carried != 0 || t.Exec("INSERT INTO sell_kmmxz SELECT * FROM sell_kmye") != 0 ||
      t.Exec("UPDATE xtcs SET jdbz = 'f'") != 0)
    return Outcome::fail(t);
  // the state read back is the check of the history and the state
  QString state;
  if (t.SelectInto("SELECT jdbz FROM xtcs", {}, {state}) != 0 || state != "f") return Outcome::fail(t);
  if (t.Exec("INSERT INTO his_lsz SELECT lsh , rq , tsncode , user_id , user_name , fse , ye , bz , jfsp , "
             "dgy , jfdhsp , beiyong1 , beiyong2 , beiyong3 FROM lsz") != 0 ||
      unit.commit() != 0)
    return Outcome::fail(t);
  g_srtx = state;
  return Outcome::post();
}

}  // namespace stats
