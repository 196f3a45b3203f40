#include "varnel/stats/salesperson_stats.h"

#include <map>
#include <utility>
#include <vector>

#include "rt/sql.h"
#include "rt/values.h"

namespace stats {
namespace {

// The dates of a checked period: from the start day up to the day after the end day.
struct Bounds {
  bool whole = true;
  rt::Date start, endBound;
};

Outcome check_period(const SalesPeriod& p, Bounds& b) {
  b.whole = p.whole;
  if (p.whole) return Outcome::post();
  const char* format = "输入日期错误!请输入 yyyy-mm-dd 格式!";
  if (!rt::IsDate(p.start)) return Outcome::refuse(BadStart, "错误!", format, rt::Icon::StopSign);
  if (!rt::IsDate(p.end)) return Outcome::refuse(BadEnd, "错误!", format, rt::Icon::StopSign);
  b.start = rt::DateOf(p.start);
  const rt::Date end = rt::DateOf(p.end);
  if (rt::DaysAfter(b.start, end) < 0)
    return Outcome::refuse(BadEnd, "错误!", "输入日期错误!终止日期应该 >= 起始日期!", rt::Icon::StopSign);
  b.endBound = rt::RelativeDate(end, 1);
  return Outcome::post();
}

// One statistic: found when the journal holds a row of the code for the name. A reversal row
// stores its points negative, as the accrual and redemption windows write it: its size is taken
// off, so a reversal nets out once whatever its stored sign.
struct Stat {
  const char* column;
  const char* what;
  const char* whatSecond;
  int first, second;  // second 0: none
  bool count;
};
const Stat kStats[] = {{"khs", "COUNT ( tsncode )", "", 6, 0, true},
                       {"ffjfcs", "COUNT ( tsncode )", "COUNT ( tsncode )", 2, 4, true},
                       {"ffjfe", "SUM ( fse )", "SUM ( ABS ( fse ) )", 2, 4, false},
                       {"syjfcs", "COUNT ( tsncode )", "COUNT ( tsncode )", 1, 3, true},
                       {"syjfe", "SUM ( fse )", "SUM ( ABS ( fse ) )", 1, 3, false}};

// Names compare as the journal's column does: ASCII letters without case.
QString nameKey(QString n) {
  for (QChar& ch : n)
    if (ch.unicode() < 0x80) ch = ch.toLower();
  return n;
}

// Every aggregate of every name and code, read in one grouped pass.
class Figures {
 public:
  Figures() {
    for (const Stat& s : kStats)
      for (const char* w : {s.what, s.whatSecond})
        if (*w && !whats_.contains(w)) whats_ << w;
  }

  bool read(rt::Transaction& t, const Bounds& b) {
    const QString sql = "SELECT rtrim ( dgy ), tsncode, " + whats_.join(", ") +
                        " FROM lsz WHERE tsncode IN ( 1, 2, 3, 4, 6 )" +
                        (b.whole ? QString() : QString(" AND ( rq >= ? ) AND ( rq < ? )")) +
                        " GROUP BY rtrim ( dgy ) COLLATE NOCASE, tsncode";
    rt::Cursor cur(t, sql);
    if (cur.Open(b.whole ? rt::Args{} : rt::Args{b.start, b.endBound}) != 0) return false;
    QString name;
    long long code = 0;
    std::vector<rt::Value> values(size_t(whats_.size()));
    rt::Intos into{name, code};
    for (rt::Value& v : values) into.emplace_back(v);
    long rc;
    while ((rc = cur.Fetch(into)) == 0) figures_[{nameKey(name), code}] = values;
    return rc == 100;
  }

  // The aggregate `what` of the name's rows of the code; false when it has none.
  bool find(const QString& what, const QString& name, int code, rt::Value& out) const {
    auto it = figures_.find({nameKey(name), code});
    if (it == figures_.end()) return false;
    out = it->second[size_t(whats_.indexOf(what))];
    return true;
  }

 private:
  QStringList whats_;
  std::map<std::pair<QString, long long>, std::vector<rt::Value>> figures_;
};

bool salesperson_names(rt::Transaction& t, std::vector<QString>& names) {
  // A salesperson's number is written with and without trailing blanks: it names one
  // salesperson either way.
  rt::Cursor cur(t,
                 "SELECT rtrim ( dgy ) FROM lsz WHERE ( rtrim ( dgy ) <> '' and rtrim ( dgy ) <> '无' ) "
                 "group by rtrim ( dgy ) COLLATE NOCASE");
  if (cur.Open() != 0) return false;
  QString n;
  long rc;
  while ((rc = cur.Fetch({n})) == 0) names.push_back(n);
  if (rc != 100) return false;
  cur.Close();
  return true;
}

// The row of one salesperson: each statistic the journal holds for the name, net of reversals.
bool write_salesperson(rt::Transaction& t, const Figures& f, const QString& name) {
  if (t.Exec("INSERT INTO dgtj ( dgy ) values ( ? )", {name}) != 0) return false;
  for (const Stat& s : kStats) {
    rt::Value value, second;
    if (!f.find(s.what, name, s.first, value)) continue;
    if (s.second && f.find(s.whatSecond, name, s.second, second)) {
      if (value.isNull() || second.isNull()) value = rt::Value();
      else if (s.count) value = value.toLong() - second.toLong();
      else value = value.toDecimal() - second.toDecimal();
    }
    if (t.Exec(QString("UPDATE dgtj SET %1 = ? WHERE dgy = ?").arg(s.column), {value, name}) != 0) return false;
    if (t.SQLNRows == 0) {
      t.setError("导购员统计记录不存在：" + name);
      return false;
    }
  }
  return true;
}

bool tally(rt::Transaction& t, const Bounds& b) {
  if (t.Exec("DELETE FROM dgtj WHERE 1 =1") != 0) return false;
  // the names first, then the writes
  std::vector<QString> names;
  if (!salesperson_names(t, names)) return false;
  Figures figures;
  if (!names.empty() && !figures.read(t, b)) return false;
  for (const QString& name : names)
    if (!write_salesperson(t, figures, name)) return false;
  return true;
}

}  // namespace

Outcome tally_salespeople(const SalesPeriod& period) {
  Bounds b;
  Outcome checked = check_period(period, b);
  if (!checked.posted()) return checked;
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (unit.open() && tally(t, b) && unit.commit() == 0) return Outcome::post();
  return Outcome::fail(t);
}

}  // namespace stats
