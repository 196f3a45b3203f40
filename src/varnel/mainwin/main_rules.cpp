#include "varnel/mainwin/main_rules.h"

#include <optional>

#include "rt/sql.h"
#include "varnel/app/globals.h"
#include "varnel/mainwin/functions.h"

namespace mainwin {

Outcome stamp_business_date(const rt::Date& today) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open() || t.Exec("UPDATE xtcs SET current_data = ?", {rt::dbText(today)}) != 0 || unit.commit() != 0)
    return Outcome::fail(t);
  return Outcome::post();
}

Outcome rebuild_birthday_table() {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open()) return Outcome::fail(t);
  const bool present = !rt::tableColumns(t, "shengri_tmp").isEmpty();
  if (t.SQLCode != 0 || (present && t.ExecuteImmediate("drop table shengri_tmp;") != 0) ||
      t.ExecuteImmediate(
          " create table shengri_tmp ( id char(6),name char(10), xb char(2), gddh char(20),shouji char(50), "
          "shengri datetime, scye currency,ye currency, srlx char(4), syts int );") != 0 ||
      t.ExecuteImmediate(" create UNIQUE index idx_shengri on shengri_tmp ( id );") != 0 || unit.commit() != 0)
    return Outcome::fail(t);
  return Outcome::post();
}

namespace {
// The statistics period of the period list's item: its first day and the day after its last
// (invalid: no date); "全部时间段" starts on the journal's first day. False (SQLCode set) when
// that read failed.
bool statistics_period(const QString& period, rt::Date& dt_start, rt::Date& dt_end) {
  const rt::Date today = rt::Today();
  dt_start = rt::Date();
  dt_end = rt::RelativeDate(today, 1);
  if (period == lsz_period::year || period == lsz_period::week || period == lsz_period::month ||
      period == lsz_period::today) {
    dt_start = rt::DateOf(period_start(period, today));
  } else if (period == lsz_period::custom) {
    // a range never confirmed reads as no date: the period then takes no row
    dt_start = rt::DateOf(g_start_date);
    rt::Date last = rt::DateOf(g_end_date);
    dt_end = last.isValid() ? rt::RelativeDate(last, 1) : rt::Date();
  } else {
    rt::Value first;
    if (rt::sqlca().SelectInto("SELECT MIN(rq) FROM lsz", {}, {first}) < 0) return false;
    if (!first.isNull()) dt_start = rt::DateOf(rt::Left(first.toString(), 10));
  }
  return true;
}

rt::Decimal zero(const std::optional<rt::Decimal>& d) { return d ? *d : rt::Decimal(); }

// The whole journal's points postings and uses (reversals taken off) and the points cleared.
struct AllTime {
  long long postings = 0, uses = 0;
  rt::Decimal cleared;
};
bool all_time_figures(AllTime& all) {
  rt::Transaction& t = rt::sqlca();
  long long a2 = 0, a4 = 0, a1 = 0, a3 = 0;
  std::optional<rt::Decimal> all57;
  if (t.SelectInto("SELECT COUNT(*) FROM lsz WHERE tsncode = 2", {}, {a2}) != 0 ||
      t.SelectInto("SELECT COUNT(*) FROM lsz WHERE tsncode = 4", {}, {a4}) != 0 ||
      t.SelectInto("SELECT COUNT(*) FROM lsz WHERE tsncode = 1", {}, {a1}) != 0 ||
      t.SelectInto("SELECT COUNT(*) FROM lsz WHERE tsncode = 3", {}, {a3}) != 0 ||
      t.SelectInto("SELECT SUM(fse) FROM lsz WHERE tsncode = 5 OR tsncode = 7", {}, {all57}) != 0)
    return false;
  all = {a2 - a4, a1 - a3, zero(all57)};
  return true;
}

// The period's figures from one pass over its rows (by the date index): `args` are the bounds
// and, for `one` operator, the operator. A reversal (code 4) holds its fuel amount signed, as
// the posting writes it, so the period's fuel amount is the plain sum over codes 2 and 4; the
// discount is stored as typed and the reversals' is taken off.
struct PeriodFigures {
  rt::Decimal jffse, petrolfse, yhje, jfsye, closingPoints;
  long long jffsbs = 0, jfsybs = 0, opened = 0, closed = 0;  // postings, uses, cards opened and closed
};
bool period_figures(const rt::Args& args, bool one, PeriodFigures& f) {
  std::optional<rt::Decimal> fse24, pet24, yh2, yh4, fse13, fse57;
  std::optional<long long> c2, c4, c1, c3, c6, c5;
  if (rt::sqlca().SelectInto(
          "SELECT SUM(CASE WHEN tsncode IN (2, 4) THEN fse END), SUM(CASE WHEN tsncode IN (2, 4) THEN petrolfse END), "
          "SUM(CASE WHEN tsncode = 2 THEN yhje END), SUM(CASE WHEN tsncode = 4 THEN yhje END), "
          "SUM(CASE WHEN tsncode IN (1, 3) THEN fse END), SUM(CASE WHEN tsncode IN (5, 7) THEN fse END), "
          "SUM(tsncode = 2), SUM(tsncode = 4), SUM(tsncode = 1), SUM(tsncode = 3), SUM(tsncode = 6), "
          "SUM(tsncode = 5) FROM lsz WHERE rq >= ? AND rq < ?" +
              QString(one ? " AND beiyong1 = ?" : ""),
          args, {fse24, pet24, yh2, yh4, fse13, fse57, c2, c4, c1, c3, c6, c5}) != 0)
    return false;
  f.jffse = zero(fse24);
  f.petrolfse = zero(pet24);
  f.yhje = zero(yh2) - zero(yh4);
  f.jfsye = zero(fse13);
  f.closingPoints = zero(fse57);
  f.jffsbs = c2.value_or(0) - c4.value_or(0);
  f.jfsybs = c1.value_or(0) - c3.value_or(0);
  f.opened = c6.value_or(0);
  f.closed = c5.value_or(0);
  return true;
}
}  // namespace

Outcome write_period_statistics(const QString& period, const QString& oper) {
  rt::Transaction& t = rt::sqlca();
  // the figures are read in the unit that writes their row: they agree with each other
  rt::Unit unit(t);
  if (!unit.open() || t.ExecuteImmediate("delete from tongji_tmp;") != 0) return Outcome::fail(t);

  rt::Date dt_start, dt_end;
  if (!statistics_period(period, dt_start, dt_end)) return Outcome::fail(t);
  // Rows from 00:00:00 of the first day up to, not including, 00:00:00 of dt_end.
  auto bound = [](const rt::Date& d) { return d.isValid() ? rt::Value(rt::String(d, "yyyy-mm-dd")) : rt::Value(); };
  const bool one = oper != lsz_period::all_operators;
  rt::Args args{bound(dt_start), bound(dt_end)};
  if (one) args.push_back(oper);
  PeriodFigures p;
  if (!period_figures(args, one, p)) return Outcome::fail(t);

  long long cards = 0, closed = 0;
  std::optional<rt::Decimal> scye, ye;
  if (t.SelectInto("SELECT COUNT(*), SUM(scye), SUM(ye) FROM sell_user WHERE bz <> 3", {}, {cards, scye, ye}) != 0 ||
      t.SelectInto("SELECT COUNT(*) FROM sell_user WHERE bz = 3", {}, {closed}) != 0)
    return Outcome::fail(t);
  AllTime all;
  if (!all_time_figures(all)) return Outcome::fail(t);

  const rt::Date dt_end_db = dt_end.isValid() ? rt::RelativeDate(dt_end, -1) : rt::Date();
  if (t.Exec("INSERT INTO tongji_tmp (jffse_all, jfye_all, jffse, petrolfse, jfsye, jffsbs_all, jfsybs_all, jffsbs, "
             "jfsybs, jfkhs_all, jfxhe_all, jfkhs, jfxhs, xhqcjf_all, xhqcjf, start_date, end_date, yhje, czy) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {zero(scye), zero(ye), p.jffse, p.petrolfse, p.jfsye, all.postings, all.uses, p.jffsbs, p.jfsybs, cards,
              closed, p.opened, p.closed, all.cleared, p.closingPoints, bound(dt_start), bound(dt_end_db), p.yhje,
              oper}) != 0 ||
      unit.commit() != 0)
    return Outcome::fail(t);
  return Outcome::post();
}

}  // namespace mainwin
