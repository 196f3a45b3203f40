#include "varnel/query/card_figures.h"

#include <unordered_map>

#include "rt/sql.h"
#include "rt/values.h"

namespace query {
namespace {
QString ymd(const QDate& d) { return d.toString("yyyy-MM-dd"); }

// One card's figures of the period. Card numbers compare as the journal's column does (ASCII
// letters without case).
struct Figures {
  long long count = 0, reversals = 0;  // accruals and their reversals
  rt::Decimal points;                  // their points, summed exactly
  QString lastRq;                      // the card's last row of the period (of any code)
  long long lastLsh = 0;
  rt::Value ye;
};
using FigureMap = std::unordered_map<QString, Figures>;

QString cardKey(QString id) {
  for (QChar& ch : id)
    if (ch.unicode() < 0x80) ch = ch.toLower();
  return id;
}

// One pass over the period's journal rows (by the date index) gathers every card's figures.
bool gather_figures(rt::Transaction& t, const QString& from, const QString& before, FigureMap& figures) {
  rt::Cursor rows(t,
                  "SELECT user_id, tsncode = 2 OR tsncode = 4, tsncode = 4, fse, rq, lsh, ye FROM lsz "
                  "WHERE rq >= ? AND rq < ?");
  if (rows.Open({from, before}) != 0) return false;
  QString user, rq;
  long long accrual = 0, reversal = 0, lsh = 0;
  rt::Value fse, ye;
  while (rows.Fetch({user, accrual, reversal, fse, rq, lsh, ye}) == 0) {
    Figures& f = figures[cardKey(user)];
    if (accrual) {
      if (reversal) ++f.reversals;
      else ++f.count;
      f.points = f.points + fse.toDecimal();
    }
    if (f.lastRq.isNull() || rq > f.lastRq || (rq == f.lastRq && lsh > f.lastLsh)) {
      f.lastRq = rq.isNull() ? QString("") : rq;
      f.lastLsh = lsh;
      f.ye = ye;
    }
  }
  if (t.SQLCode != 100) return false;
  rows.Close();
  return true;
}

// One row per customer, in the file's order: the customer's own values copied as stored. The
// statements end before a failure rolls back.
bool write_card_rows(rt::Transaction& t, const FigureMap& figures) {
  rt::Cursor users(t, "SELECT id, name, gddh, shouji, khrq, bz FROM sell_user");
  rt::Statement insert(t,
                       "INSERT INTO tjcardmsg_tmp (user_id, user_name, user_gddh, user_shouji, user_jfcs, "
                       "user_ljjf, user_jfye, user_khrq, user_bz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  bool ok = users.Open() == 0;
  const Figures none;
  QString card, name;
  rt::Value gddh, shouji, khrq, bz;
  rt::Args row(9);
  while (ok && users.Fetch({card, name, gddh, shouji, khrq, bz}) == 0) {
    auto it = figures.find(cardKey(card));
    const Figures& f = it == figures.end() ? none : it->second;
    // a card without a name or with a long mobile number still gets its row
    row[0] = card;
    row[1] = name.isNull() ? QString("") : name;
    row[2] = gddh;
    row[3] = shouji.isNull() ? rt::Value() : rt::Value(rt::Left(shouji.toString(), 20));
    row[4] = f.count - f.reversals;
    row[5] = f.points;
    row[6] = f.ye.isNull() ? rt::Decimal() : f.ye.toDecimal();
    row[7] = khrq;
    row[8] = bz;
    ok = insert.Exec(row) == 0;
  }
  return ok && t.SQLCode == 100;
}
}  // namespace

Outcome card_figures(const QDate& start, const QDate& end) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open()) return Outcome::fail(t);
  t.ExecuteImmediate("DROP TABLE tjcardmsg_tmp;");
  t.ExecuteImmediate(
      "CREATE TABLE tjcardmsg_tmp (user_id varchar(6) NOT NULL,user_name varchar(10) NOT NULL,"
      "user_gddh varchar(20),user_shouji varchar(20),user_jfcs  long,user_ljjf currency,"
      "user_jfye currency,user_khrq datetime,user_bz byte) ; ");
  if (t.SQLCode != 0) {
    Outcome o = Outcome::fail(t);
    o.why = TableNotMade;
    return o;
  }
  if (t.ExecuteImmediate(" create UNIQUE index idx_tjcardmsg on tjcardmsg_tmp ( user_id );") != 0)
    return Outcome::fail(t);
  FigureMap figures;
  // rows from the start date up to, not including, the day after the end date
  if (!gather_figures(t, ymd(start), ymd(rt::RelativeDate(end, 1)), figures)) return Outcome::fail(t);
  if (!write_card_rows(t, figures)) return Outcome::fail(t);
  if (unit.commit() != 0) return Outcome::fail(t);
  return Outcome::post();
}

}  // namespace query
