// Amounts in the database are exact: what SQL computes is stored as the 4-place decimal it
// stands for, sums are exact, and comparisons in SQL agree with the decimals.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <sqlite3.h>

#include "rt/amounts.h"
#include "rt/sql.h"
#include "support/start_folder.h"

using rt::Decimal;

namespace {
Decimal D(const char* s) { return *Decimal::parse(s); }

class Amounts : public testsupport::StartFolder {
 protected:
  rt::Transaction& t = rt::sqlca();
  // these tests write straight through sqlca, no window, in one unit undone at the end
  std::optional<rt::Unit> work;
  void SetUp() override {
    StartFolder::SetUp();
    work.emplace(t);
    ASSERT_TRUE(work->open()) << t.SQLErrText.toStdString();
  }
  void TearDown() override {
    work.reset();
    StartFolder::TearDown();
  }
  void card(const QString& id) {
    ASSERT_EQ(t.Exec("INSERT INTO sell_user (id, name, scye, ye, jfcs, bz) VALUES (?, '张三', 0, 0, 0, 0)", {id}), 0)
        << t.SQLErrText.toStdString();
  }
  // The raw stored value with all the digits of its binary form.
  QString raw(const QString& query, const rt::Args& args = {}) {
    QString v;
    EXPECT_EQ(t.SelectInto("SELECT printf('%!.17g', (" + query + "))", args, {v}), 0) << t.SQLErrText.toStdString();
    return v;
  }
  bool truth(const QString& query, const rt::Args& args = {}) {
    long long v = -1;
    EXPECT_EQ(t.SelectInto(query, args, {v}), 0) << t.SQLErrText.toStdString();
    return v == 1;
  }
};
}  // namespace

TEST_F(Amounts, SqlArithmeticLeavesNoResidue) {
  card("000001");
  // 0.1 + 0.2 in binary is 0.30000000000000004; stored, it is the 0.3 a decimal reads back
  for (const char* a : {"0.1", "0.2"})
    ASSERT_EQ(t.Exec("UPDATE sell_user SET scye = scye + ?, ye = ye + ? WHERE id = '000001'", {D(a), D(a)}), 0);
  EXPECT_EQ(raw("SELECT ye FROM sell_user"), raw("SELECT 0.3"));
  EXPECT_TRUE(truth("SELECT ye = 0.3 AND scye = ? FROM sell_user", {D("0.3")}));
  ASSERT_EQ(t.Exec("UPDATE sell_user SET ye = ye - ? WHERE id = '000001'", {D("0.3")}), 0);
  EXPECT_TRUE(truth("SELECT typeof(ye) = 'integer' AND ye = 0 FROM sell_user"));
  EXPECT_FALSE(truth("SELECT count(*) FROM sell_user WHERE ye > 0.00 OR ye < 0.00"));
  // values written in SQL of the statement itself, in INSERT and UPDATE alike
  ASSERT_EQ(t.Exec("INSERT INTO lsz (rq, user_id, user_name, fse, ye, petrolfse) "
                   "VALUES ('2026-12-12 10:00:00', '000001', 'x', 0.1 * 3, 1.0 / 3, 2.675 + 0.00001)"),
            0);
  EXPECT_TRUE(truth("SELECT fse = 0.3 AND ye = 0.3333 AND petrolfse = 2.675 FROM lsz"));
  // more places than a column keeps are rounded, from C++ as from SQL
  ASSERT_EQ(t.Exec("UPDATE lsz SET fse = ?, ye = -1.00006, petrolliters = 7", {D("1.23456")}), 0);
  EXPECT_TRUE(truth("SELECT fse = 1.2346 AND ye = -1.0001 AND typeof(petrolliters) = 'integer' FROM lsz"));
  // texts in a numeric column and integers are left as they are
  ASSERT_EQ(t.Exec("UPDATE lsz SET fse = 'n/a', ye = 9007199254740993"), 0);
  EXPECT_TRUE(truth("SELECT fse = 'n/a' AND ye = 9007199254740993 FROM lsz"));
  // the counted rows are the statement's own
  ASSERT_EQ(t.Exec("UPDATE sell_user SET ye = ye + 0.1 WHERE id = '000001'"), 0);
  EXPECT_EQ(t.SQLNRows, 1);
}

TEST_F(Amounts, SumsAreExact) {
  card("000001");
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(
        t.Exec("INSERT INTO lsz (rq, user_id, user_name, fse) VALUES ('2026-12-12', '000001', 'x', ?)", {D("0.1")}), 0);
  EXPECT_TRUE(truth("SELECT sum(fse) = 1 AND total(fse) = 1.0 FROM lsz"));
  EXPECT_TRUE(
      truth("SELECT sum(fse) OVER (ORDER BY lsh ROWS BETWEEN 2 PRECEDING AND CURRENT ROW) = 0.3 "
            "FROM lsz ORDER BY lsh DESC LIMIT 1"));
  Decimal s;
  ASSERT_EQ(t.SelectInto("SELECT sum(fse) - 0.7 FROM lsz", {}, {s}), 0);
  EXPECT_EQ(s, D("0.3"));
  // integers sum to an integer, nothing to null, and an integer sum beyond 64 bits is an error
  EXPECT_TRUE(truth("SELECT typeof(sum(x)) = 'integer' AND sum(x) = 6 FROM (SELECT 1 x UNION ALL SELECT 5)"));
  EXPECT_TRUE(truth("SELECT sum(fse) IS NULL AND total(fse) = 0.0 FROM lsz WHERE 0"));
  EXPECT_EQ(t.SelectInto("SELECT sum(x) FROM (SELECT 9223372036854775807 x UNION ALL SELECT 1)", {}, {s}), -1);
  // values with no 4-place form keep their own digits
  EXPECT_TRUE(truth("SELECT sum(x) = 0.123456789 FROM (SELECT 0.1 x UNION ALL SELECT 0.023456789)"));
  EXPECT_TRUE(truth("SELECT sum(x) = 2e300 FROM (SELECT 1e300 x UNION ALL SELECT 1e300)"));
}

TEST_F(Amounts, DatabaseStaysPlainForTheShell) {
  // the rules live in the connection: the file has no trigger and no function of ours
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(t.databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'", -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  // a table the program makes again gets the rule too
  ASSERT_EQ(t.ExecuteImmediate("drop table tongji_tmp;"), 0);
  ASSERT_EQ(t.ExecuteImmediate("create table tongji_tmp (jffse currency, jfsybs long)"), 0);
  ASSERT_EQ(t.Exec("INSERT INTO tongji_tmp VALUES (0.1 + 0.2, 1)"), 0);
  EXPECT_TRUE(truth("SELECT jffse = 0.3 FROM tongji_tmp"));
  // a decimal that overflowed never reaches the database
  EXPECT_EQ(t.Exec("UPDATE tongji_tmp SET jffse = ?", {D("9e18") + D("9e18")}), -1);
  EXPECT_TRUE(truth("SELECT jffse = 0.3 FROM tongji_tmp"));
}

// Random postings, reversals, redemptions, transfers and clearings with 2-place amounts,
// written with the statements the windows use: every balance is exactly the signed sum of its
// journal, and SQL comparisons say what the decimals say.
TEST_F(Amounts, RandomTrafficKeepsBalancesExact) {
  QRandomGenerator rng(20261212);
  const QStringList ids = {"000001", "000002", "000003", "000004"};
  std::map<QString, Decimal> model;
  for (const QString& id : ids) {
    card(id);
    model[id] = Decimal(0);
  }
  auto amount = [&] { return Decimal::fromMantissa(rng.bounded(1, 100000), 2); };
  auto journal = [&](const QString& id, int code, const Decimal& fse, const Decimal& ye) {
    ASSERT_EQ(t.Exec("INSERT INTO lsz (rq, user_id, tsncode, user_name, fse, ye, bz) "
                     "VALUES ('2026-12-12 10:00:00', ?, ?, 'x', ?, ?, 0)",
                     {id, code, fse, ye}),
              0);
  };
  auto stored = [&](const QString& id) {
    Decimal ye;
    EXPECT_EQ(t.SelectInto("SELECT ye FROM sell_user WHERE id = ?", {id}, {ye}), 0);
    return ye;
  };
  for (int step = 0; step < 2500; ++step) {
    const QString id = ids[int(rng.bounded(ids.size()))];
    Decimal& bal = model[id];
    switch (rng.bounded(6)) {
      case 0:
      case 1: {  // posting (2), or its reversal (4) with a negative amount
        const bool reversal = rng.bounded(4) == 0;
        const Decimal p = reversal ? -amount() : amount();
        ASSERT_EQ(t.Exec("update sell_user SET scye =scye + ? , ye =ye + ? WHERE sell_user.id = ?", {p, p, id}), 0);
        bal += p;
        journal(id, reversal ? 4 : 2, p, stored(id));
        break;
      }
      case 2:
      case 3: {  // redemption (1), or its reversal (3) with a negative amount
        const bool reversal = rng.bounded(4) == 0;
        const Decimal p = reversal ? -amount() : amount();
        ASSERT_EQ(t.Exec("UPDATE sell_user SET ye = ye - ? WHERE sell_user.id = ? AND sell_user.bz = 0", {p, id}), 0);
        bal -= p;
        journal(id, reversal ? 3 : 1, p, stored(id));
        break;
      }
      case 4: {  // a balance moves to another card (8 out, 9 in)
        const QString to = ids[int(rng.bounded(ids.size()))];
        if (to == id) break;
        const Decimal ye = stored(id);
        ASSERT_EQ(t.Exec("update sell_user SET ye =0.00 WHERE sell_user.id =?", {id}), 0);
        ASSERT_EQ(t.Exec("update sell_user SET ye = ye + ? WHERE sell_user.id =?", {ye, to}), 0);
        journal(id, 8, -ye, Decimal(0));
        model[to] += ye;
        bal = Decimal(0);
        journal(to, 9, ye, stored(to));
        break;
      }
      case 5: {  // clearing of a positive balance (7), sometimes
        if (rng.bounded(10) != 0 || !truth("SELECT ye > 0.00 FROM sell_user WHERE id = ?", {id})) break;
        const Decimal ye = stored(id);
        journal(id, 7, ye, Decimal(0));
        ASSERT_EQ(t.Exec("UPDATE sell_user SET ye = ye - ? WHERE id = ?", {ye, id}), 0);
        bal -= ye;
        EXPECT_TRUE(truth("SELECT ye = 0 FROM sell_user WHERE id = ?", {id}));
        break;
      }
    }
    // the stored balance is the decimal, and SQL comparisons agree with the decimal ones
    Decimal ye;
    long long equal = 0, positive = 0, nonzero = 0;
    ASSERT_EQ(t.SelectInto("SELECT ye, ye = ?, ye > 0, ye <> 0 FROM sell_user WHERE id = ?", {bal, id},
                           {ye, equal, positive, nonzero}),
              0);
    ASSERT_EQ(ye, bal) << "step " << step;
    ASSERT_EQ(equal, 1) << "step " << step;
    ASSERT_EQ(positive == 1, bal > Decimal(0)) << "step " << step;
    ASSERT_EQ(nonzero == 1, !bal.isZero()) << "step " << step;
  }
  ASSERT_EQ(work->commit(), 0);
  const QString signedSum =
      "SELECT sum(CASE WHEN tsncode IN (1, 3, 7) THEN -fse ELSE fse END) FROM lsz WHERE user_id = ?";
  for (const QString& id : ids) {
    std::optional<Decimal> sum;
    ASSERT_EQ(t.SelectInto(signedSum, {id}, {sum}), 0);
    EXPECT_EQ(sum.value_or(Decimal(0)), model[id]) << id.toStdString();
    EXPECT_TRUE(truth("SELECT ye = ifnull((" + signedSum + "), 0) FROM sell_user WHERE id = ?", {id, id}))
        << id.toStdString();
    // every stored amount is its own 4-place decimal
    EXPECT_TRUE(
        truth("SELECT count(*) = 0 FROM lsz WHERE user_id = ? AND (fse <> round(fse, 4) OR ye <> round(ye, 4))", {id}));
  }
}
