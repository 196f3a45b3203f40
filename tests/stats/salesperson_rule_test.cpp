// The salesperson statistic as a rule: the period checked first, dgtj written anew in one unit.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "rt/sql.h"
#include "stats_fixture.h"
#include "varnel/stats/salesperson_stats.h"

using stats_test::Stats;

namespace {
// Fixture whose journal spans three days and four salesperson names, so one run checks netting,
// ASCII case folding, the exclusion of 无 and the period bounds together.
class SalesRule : public Stats {
 protected:
  void SetUp() override {
    Stats::SetUp();
    journal("2011-05-03 10:00:00", 6, "0", "甲");
    journal("2011-05-03 10:00:00", 2, "10", "甲");
    journal("2011-05-03 10:00:00", 2, "4", "甲");
    // Netting for 甲: the tsncode-2 rows of 10 and 4, less this reversal of 4, give ffjfcs 2-1=1
    // and ffjfe 10, as the first expectation shows.
    journal("2011-05-03 11:00:00", 4, "-4", "甲");  // a reversal, stored negative
    journal("2011-05-04 10:00:00", 1, "6", "A");
    // Netted against A's tsncode-1 row of 6, this reversal gives syjfe 6-2=4 and syjfcs 1-1=0
    // under the single name A.
    journal("2011-05-05 10:00:00", 3, "2", "a");  // names compare without ASCII case
    journal("2011-05-05 10:00:00", 2, "9", "无");
  }
  QStringList table() { return rows("select dgy, khs, ffjfcs, ffjfe, syjfcs, syjfe from dgtj order by dgy"); }
};
}  // namespace

TEST_F(SalesRule, WholeJournalAndPeriodNetReversalsPerSalesperson) {
  ASSERT_TRUE(stats::tally_salespeople({}).posted());
  EXPECT_EQ(table(), (QStringList{"A|0|0|0|0|4", "甲|1|1|10|0|0"}));
  testsupport::expectNoOpenTransaction("after the statistic");

  // the end day is taken whole; a salesperson without rows in the period is listed empty
  ASSERT_TRUE(stats::tally_salespeople({false, "2011-05-04", "2011-05-04"}).posted());
  // Only A's row dated 2011-05-04 falls in the period, so A gets one count of 6 and 甲 keeps a row
  // of zeros.
  EXPECT_EQ(table(), (QStringList{"A|0|0|0|1|6", "甲|0|0|0|0|0"}));
}

TEST_F(SalesRule, RefusedPeriodsLeaveTheLastResult) {
  ASSERT_TRUE(stats::tally_salespeople({}).posted());
  const QStringList before = table();
  const QString format = "输入日期错误!请输入 yyyy-mm-dd 格式!";
  struct Case {
    QString start, end;
    int why;
    QString text;
  } cases[] = {{"起始日期", "2011-05-03", stats::BadStart, format},
               {"2011-05-03", "2011-5-3x", stats::BadEnd, format},
               {"2011-05-04", "2011-05-03", stats::BadEnd, "输入日期错误!终止日期应该 >= 起始日期!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.toStdString() + " " + c.end.toStdString());
    const Outcome o = stats::tally_salespeople({false, c.start, c.end});
    EXPECT_TRUE(o.refused(c.why));
    EXPECT_EQ(o.notice.title, "错误!");
    EXPECT_EQ(o.notice.text, c.text);
    EXPECT_EQ(o.notice.icon, rt::Icon::StopSign);
    EXPECT_EQ(table(), before);
    EXPECT_FALSE(rt::sqlca().inTransaction());
  }
}

TEST_F(SalesRule, AFailureUndoesTheRun) {
  ASSERT_TRUE(stats::tally_salespeople({}).posted());
  const QStringList before = table();
  // Added after the baseline, so any run that committed would list 乙; an unchanged table shows
  // that the failed run left nothing behind.
  journal("2011-05-06 10:00:00", 2, "1", "乙");
  struct Case {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"failed commit", [] { testsupport::failNextCommit(SQLITE_FULL); }},
      {"row gone before its figures",
       [&] { sql("create trigger gone after insert on dgtj begin delete from dgtj where dgy = new.dgy; end"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const Outcome o = stats::tally_salespeople({});
    EXPECT_EQ(o.kind, Outcome::Failed);
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_EQ(table(), before);
    testsupport::expectNoOpenTransaction("after a failed statistic");
  }
}
