// Points clearing as a rule: the inputs checked, the chosen cards cleared with a journal row
// each (current points) or without (cumulative points), failures undone card by card or whole.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "rt/sql.h"
#include "stats_fixture.h"
#include "varnel/stats/points_clearing.h"

using stats_test::Stats;

namespace {
// Every clearing here is stamped with this time: it becomes each cleared card's scfsrq and each
// journal row's rq.
const QString kT = "2011-06-01 09:00:00";

class ClearRule : public Stats {
 protected:
  // Cards 000001 and 000002 share one open day and 000003 has the next day, so a one-day open-date
  // range picks two cards but clears only one.
  void SetUp() override {
    Stats::SetUp();
    addCard("000001", "5", "50", "2011-05-03 08:00:00");
    addCard("000002", "0", "60", "2011-05-03 08:00:00");  // no current points
    addCard("000003", "7", "70", "2011-05-04 08:00:00");
  }
  // The last-transaction mode reads only `from`, so `to` defaults to empty there.
  static stats::Clearing clearing(int mode, bool current, const QString& from, const QString& to = {}) {
    return {mode, current, from, to, kT, "王五"};
  }
  QStringList cards() { return rows("select id, ye, scye, scfsrq from sell_user order by id"); }
  // Only tsncode 7 rows are the clearing's journal rows; fse is the amount cleared and ye the
  // balance left.
  QStringList journalRows() {
    return rows("select rq, user_id, tsncode, fse, ye, beiyong1 from lsz where tsncode = 7 order by user_id");
  }
};
}  // namespace

TEST_F(ClearRule, ClearsTheChosenCardsOfEachMode) {
  // 2011-05-03 to 2011-05-03 selects 000001 and 000002; 000002 holds no current points, so one
  // card is counted and gets the row 5 cleared, 0 left.
  stats::Cleared done = stats::clear_points(clearing(stats::ByOpenDate, true, "2011-05-03", "2011-05-03"));
  ASSERT_TRUE(done.outcome.posted());
  EXPECT_EQ(done.cards, 1);
  EXPECT_TRUE(done.errors.isEmpty());
  EXPECT_EQ(journalRows(), QStringList{kT + "|000001|7|5|0|王五"});
  EXPECT_EQ(cards(),
            (QStringList{"000001|0|50|" + kT, "000002|0|60|2011-01-07 09:15:00", "000003|7|70|2011-01-07 09:15:00"}));
  testsupport::expectNoOpenTransaction("after a clearing");

  // cumulative points of a number range: every card, no journal row
  done = stats::clear_points(clearing(stats::ByNumber, false, "000002", "000003"));
  // 000002 and 000003 lose scye (60 and 70) and get kT, while ye stays (000003 keeps 7); a card
  // with no current points still counts here.
  ASSERT_TRUE(done.outcome.posted());
  EXPECT_EQ(done.cards, 2);
  EXPECT_EQ(cards(), (QStringList{"000001|0|50|" + kT, "000002|0|0|" + kT, "000003|7|0|" + kT}));
  EXPECT_EQ(journalRows().size(), 1);

  // last transaction on or before the day: now every card was touched at T
  done = stats::clear_points(clearing(stats::ByLastTransaction, true, "2011-06-01"));
  // Every scfsrq is now kT, inside the whole day 2011-06-01, so all three match, yet only 000003
  // still holds current points.
  EXPECT_EQ(done.cards, 1);
  EXPECT_EQ(rows("select id, ye from sell_user where ye <> 0"), QStringList{});
  testsupport::expectNoOpenTransaction("after a clearing");
}

TEST_F(ClearRule, InputChecksNameTheFieldToCorrect) {
  const QString date = "输入日期错误!请输入 yyyy-mm-dd 格式!", card = "输入卡号错误!请输入6位卡号!";
  struct Case {
    int mode;
    QString from, to;
    int why;
    QString text;
  } cases[] = {
      {stats::ByOpenDate, "yyyy-mm-dd", "2011-05-03", stats::BadFrom, date},
      {stats::ByOpenDate, "2011-05-03", "2011-5-3x", stats::BadTo, date},
      {stats::ByOpenDate, "2011-05-04", "2011-05-03", stats::BadTo, "输入日期错误!终止日期应该 >= 起始日期!"},
      {stats::ByNumber, "00001", "000003", stats::BadFrom, card},
      {stats::ByNumber, "000001", "00000a", stats::BadTo, card},
      {stats::ByNumber, "000003", "000001", stats::BadFrom, "输入错误!终止卡号应该 >= 起始卡号!"},
      {stats::ByLastTransaction, "2011-13-01", "", stats::BadFrom, date},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.toStdString() + " " + c.to.toStdString());
    const Outcome o = stats::check_clearing(clearing(c.mode, true, c.from, c.to));
    EXPECT_TRUE(o.refused(c.why));
    EXPECT_EQ(o.notice.title, "错误!");
    EXPECT_EQ(o.notice.text, c.text);
    EXPECT_EQ(o.notice.icon, rt::Icon::StopSign);
  }
  // A one-card range, from equal to to, passes.
  EXPECT_TRUE(stats::check_clearing(clearing(stats::ByNumber, true, "000001", "000001")).posted());
  EXPECT_TRUE(stats::check_clearing(clearing(stats::ByLastTransaction, true, "2011-05-03")).posted());
}

TEST_F(ClearRule, AFailedCommitUndoesTheWholeRunOrOneCardOfARange) {
  const QStringList before = cards();
  testsupport::failNextCommit(SQLITE_FULL);
  // By open date the run is one unit, so a single failed commit leaves every card and the journal
  // as they were.
  stats::Cleared done = stats::clear_points(clearing(stats::ByOpenDate, true, "2011-05-03", "2011-05-04"));
  EXPECT_EQ(done.outcome.kind, Outcome::Failed);
  EXPECT_FALSE(done.outcome.error.isEmpty());
  EXPECT_EQ(done.cards, 0);
  EXPECT_EQ(cards(), before);
  EXPECT_TRUE(journalRows().isEmpty());
  testsupport::expectNoOpenTransaction("after a failed clearing");

  // a number range: the first card's commit fails, the next card is still cleared
  testsupport::failNextCommit(SQLITE_FULL);
  // 000001's commit fails and lands in errors; 000002 holds nothing, so 000003 is the one counted
  // and journaled, and 000001 keeps its 5.
  done = stats::clear_points(clearing(stats::ByNumber, true, "000001", "000003"));
  EXPECT_TRUE(done.outcome.posted());
  EXPECT_EQ(done.cards, 1);
  EXPECT_EQ(done.errors.size(), 1);
  EXPECT_EQ(rows("select user_id from lsz where tsncode = 7"), QStringList{"000003"});
  EXPECT_EQ(rows("select id, ye from sell_user where ye <> 0"), QStringList{"000001|5"});
  testsupport::expectNoOpenTransaction("after a failed card");
}
