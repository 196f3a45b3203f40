// The settlement as a rule: the accounts booked from the unsettled journal, the day ended,
// all or nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "rt/sql.h"
#include "stats_fixture.h"
#include "varnel/app/globals.h"
#include "varnel/stats/settlement.h"

using stats_test::Stats;

namespace {
// Fixture with three accounts, an open day (jdbz and g_srtx both p), four unsettled journal rows
// and one settled row.
class SettleRule : public Stats {
 protected:
  void SetUp() override {
    Stats::SetUp();
    sql("delete from sell_kmye");
    sql("insert into sell_kmye values ('101', '使用积分', 5, 1, 0, 0, 100, '2011-05-12 00:00:00'), "
        "('102', '积分余额', 6, 2, 0, 0, 300, '2011-05-12 00:00:00'), "
        "('200', '发放积分', 7, 3, 0, 0, 400, '2011-05-12 00:00:00')");
    // The table and the global are set together, so the tests can check that a settlement moves
    // both or neither.
    sql("update xtcs set jdbz = 'p'");
    g_srtx = "p";
    journal("2011-05-13 08:00:00", 1, "-20");
    journal("2011-05-13 08:10:00", 2, "50");
    journal("2011-05-13 08:20:00", 4, "5");
    journal("2011-05-13 08:30:00", 5, "7");
    // bz 1 marks this row as settled, and its 1000 appears in no expected figure.
    journal("2011-05-12 08:30:00", 2, "1000", "无", 1);  // settled before
  }
  Outcome run() {
    // Settles at 2011-05-13 09:30 and records each progress value the run reports in steps.
    return stats::settle(rt::DateTime(rt::Date(2011, 5, 13), QTime(9, 30, 0)), [&](int p) { steps << p; });
  }
  QList<int> steps;
};
}  // namespace

TEST_F(SettleRule, BooksTheGroupsAndEndsTheDay) {
  ASSERT_TRUE(run().posted());
  EXPECT_EQ(steps, (QList<int>{10, 40, 70, 80, 100}));
  // Each ye is the account's prior scye plus the booked bqfse: 100-20=80, 300+68=368 and
  // 400+48=448; rq takes the settlement time.
  EXPECT_EQ(rows("select kmh, yfse, bqfse, scye, ye, rq from sell_js order by kmh"),
            (QStringList{"101|-19|-20|100|80|2011-05-13 09:30:00", "102|70|68|300|368|2011-05-13 09:30:00",
                         "200|51|48|400|448|2011-05-13 09:30:00"}));
  EXPECT_EQ(rows("select jdbz from xtcs"), QStringList{"o"});
  EXPECT_EQ(g_srtx, "o");
  testsupport::expectNoOpenTransaction("after the settlement");
}

TEST_F(SettleRule, AFailureUndoesTheWholeRun) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool withText;
  } cases[] = {
      {"failed commit", [] { testsupport::failNextCommit(SQLITE_FULL); }, true},
      {"account gone from the accounts",
       [&] {
         sql("create trigger gone after insert on sell_js begin "
             "delete from sell_js where kmh = '102'; end");
       },
       true},
      // a balance without its account: the run stops where it misses it, with no database error
      {"missing account", [&] { sql("delete from sell_kmye where kmh = '200'"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read per case, because the previous case must also have left sell_js unchanged.
    const QStringList before = rows("select * from sell_js order by kmh");
    c.arrange();
    const Outcome o = run();
    EXPECT_EQ(o.kind, Outcome::Failed);
    EXPECT_FALSE(o.busy);
    // The first two cases fail in the database and carry its text; the missing account stops the
    // run without any.
    EXPECT_EQ(!o.error.isEmpty(), c.withText);
    EXPECT_EQ(rows("select * from sell_js order by kmh"), before);
    // After every failure the day stays open, in the table and in the global alike.
    EXPECT_EQ(rows("select jdbz from xtcs"), QStringList{"p"});
    EXPECT_EQ(g_srtx, "p");
    testsupport::expectNoOpenTransaction("after a failed settlement");
  }
}
