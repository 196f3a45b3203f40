/*
 * Drives the w_js day-end window through its buttons against a seeded SQLite database, then checks
 * the tables, the day state and the message boxes after each step. The Js fixture seeds three
 * accounts into sell_kmye, copies them to sell_js, fixes the business time and sets state "p";
 * day() adds journal rows, and run() opens the window and hands it to a test body. The state
 * letter is kept both in xtcs.jdbz and in g_srtx, and the tests check that the two agree after
 * each outcome. Settlement (cb_1) must come before posting (cb_2), and after posting the local
 * backup (cb_3) returns the state to "0". PauseWatch records what is held at each timed pause.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <sqlite3.h>

#include <memory>
#include <vector>

#include "stats_fixture.h"
#include "varnel/stats/stats.h"
#include "varnel/stats/w_js.h"
#include "support/driver.h"

using stats_test::Stats;

namespace {
// Column list compared before and after each action; ordering by kmh keeps the three rows
// comparable as string lists.
const QString kAccounts = "select kmh, ycye, yfse, scye, bqfse, ye, rq from sell_js order by kmh";

class Js : public Stats {
 protected:
  void SetUp() override {
    Stats::SetUp();
    // Fixed business time; a settlement stamps rq with it, which is why the expected rows read
    // 2011-05-13 09:30:00.
    g_xtrq = QDateTime(QDate(2011, 5, 13), QTime(9, 30, 0));
    sql("delete from sell_kmye");
    sql("insert into sell_kmye values ('101', '使用积分', 5, 1, 0, 0, 100, '2011-05-12 00:00:00'), "
        "('102', '积分余额', 6, 2, 0, 0, 300, '2011-05-12 00:00:00'), "
        "('200', '发放积分', 7, 3, 0, 0, 400, '2011-05-12 00:00:00')");
    sql("delete from sell_js");
    // sell_js starts as an exact copy of sell_kmye, so "nothing changed" can be checked against
    // either table.
    sql("insert into sell_js select * from sell_kmye");
    state("p");
  }
  // Sets the table and the global together so that each test starts with them agreeing.
  void state(const QString& s) {
    sql("update xtcs set jdbz = '" + s + "'");
    g_srtx = s;
  }
  // Runs body in the open window.
  void run(const std::function<void(w_js*)>& body) {
    drive("w_js", [&](rt::Window* w) { body(static_cast<w_js*>(w)); });
  }
  void day() {
    // Eight rows in all, and after posting each one is archived to his_lsz, including the two that
    // are not booked.
    journal("2011-05-13 08:00:00", 1, "10");
    journal("2011-05-13 08:01:00", 3, "-2");
    journal("2011-05-13 08:02:00", 3, "100", "无", 1);  // failed reversal: not booked
    journal("2011-05-13 08:03:00", 2, "50");
    journal("2011-05-13 08:04:00", 4, "-5");
    journal("2011-05-13 08:05:00", 5, "7");
    journal("2011-05-13 08:06:00", 7, "3");  // clearing: not booked
    journal("2011-05-13 08:07:00", 6, "0");
  }
};
}  // namespace

TEST_F(Js, OpenShowsTheBusinessDateAndTheAccounts) {
  // date_text drops leading zeros and puts " -" between the parts, whatever the time of day: 13
  // May gives "2011 -5 -13".
  EXPECT_EQ(w_js::date_text(QDateTime(QDate(2011, 5, 13), QTime(23, 1))), "2011 -5 -13");
  EXPECT_EQ(w_js::date_text(QDateTime(QDate(2011, 12, 1), QTime())), "2011 -12 -1");
  // Cleared so the first run, closed with Escape, is seen to leave no message parameter, while
  // clicking p_1 leaves "insert_ok".
  rt::message().StringParm.clear();
  run([&](w_js* w) {
    EXPECT_EQ(w->windowTitle(), " ::: 积分结算 :::");
    EXPECT_EQ(w->st_3->text(), "2011 -5 -13");
    EXPECT_EQ(w->dw_1->RowCount(), 3);
    EXPECT_EQ(w->hpb_1->value(), 0);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(rt::message().StringParm, "");
  run([&](w_js* w) { w->p_1->click(); });
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(Js, RefusedStatesTouchNothing) {
  // Only "p" allows settling, and only "o" allows both; any other letter, the empty one included,
  // refuses both with a stop-sign box.
  struct Case {
    QString state;
    bool settles, posts;
  } cases[] = {{"0", false, false}, {"f", false, false}, {"j", false, false}, {"3", false, false},
               {"", false, false},  {"p", true, false},  {"o", true, true}};
  const QStringList before = rows(kAccounts);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state.toStdString());
    state(c.state);
    ui->shown.clear();
    run([&](w_js* w) {
      if (!c.settles) {
        ui->expect("注意!", "入账后不能在此结算!");
        testsupport::Driver(w).click("cb_1");
      }
      if (!c.posts) {
        ui->expect("错误", "状态不正确!不允许结帐");
        testsupport::Driver(w).click("cb_2");
      }
      // A refused action does not advance the progress bar.
      EXPECT_EQ(w->hpb_1->value(), 0);
    });
    EXPECT_TRUE(ui->allShown());
    for (const auto& b : ui->shown) EXPECT_EQ(b.icon, rt::Icon::StopSign);
    EXPECT_EQ(g_srtx, c.state);
    EXPECT_EQ(rows("select ifnull(jdbz, '') from xtcs"), QStringList{c.state});
    EXPECT_EQ(rows(kAccounts), before);
  }
}

TEST_F(Js, SettlePostAndBackUpABusinessDay) {
  day();
  // Each row's ye is scye plus bqfse, for example 100 + 8 = 108 for account 101, and rq is the
  // fixed business time.
  const QStringList settled = {"101|5|9|100|8|108|2011-05-13 09:30:00", "102|6|32|300|30|330|2011-05-13 09:30:00",
                               "200|7|41|400|38|438|2011-05-13 09:30:00"};
  const QString backup = path("day.bak");
  ui->saveFiles.push_back(backup);
  run([&](w_js* w) {
    // settlement: from the snapshot, committed before it says so
    ui->expect("成功", "结算成功!请注意检查平衡!");
    testsupport::Driver(w).click("cb_1");
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(rows(kAccounts), settled);
    // No transaction is left open once the success box has been answered.
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(g_srtx, "o");
    EXPECT_EQ(rows("select jdbz from xtcs"), QStringList{"o"});
    EXPECT_EQ(w->dw_1->RowCount(), 3);
    EXPECT_EQ(w->dw_1->GetItemDecimal(3, "ye"), rt::Decimal(438));
    EXPECT_EQ(w->hpb_1->value(), 0);

    // posting: snapshot, history and journal archive, state "f"
    ui->expect("提示", "入账成功!");
    testsupport::Driver(w).click("cb_2");
    EXPECT_TRUE(ui->allShown());
    // Posting copies the settled rows into both sell_kmye and sell_kmmxz, so each of them equals
    // sell_js exactly.
    EXPECT_EQ(rows("select * from sell_kmye order by kmh"), rows("select * from sell_js order by kmh"));
    EXPECT_EQ(rows("select * from sell_kmmxz order by kmh"), rows("select * from sell_js order by kmh"));
    // All eight journal rows, the failed and clearing ones included, are archived, while lsz still
    // keeps its eight.
    EXPECT_EQ(rows("select count(*) from his_lsz"), QStringList{"8"});
    EXPECT_EQ(rows("select lsh, rq, tsncode, user_id, fse, bz, dgy from his_lsz order by lsh"),
              rows("select lsh, rq, tsncode, user_id, fse, bz, dgy from lsz order by lsh"));
    EXPECT_EQ(rows("select count(*) from lsz"), QStringList{"8"});
    // After posting, jdbz becomes "f" and jbbz becomes "j".
    EXPECT_EQ(rows("select jdbz, jbbz from xtcs"), QStringList{"f|j"});
    EXPECT_EQ(g_srtx, "f");
    EXPECT_FALSE(rt::sqlca().inTransaction());

    // posted: neither runs again
    ui->expect("错误", "状态不正确!不允许结帐");
    testsupport::Driver(w).click("cb_2");
    ui->expect("注意!", "入账后不能在此结算!");
    testsupport::Driver(w).click("cb_1");

    // local backup: a database copy, and the day is ready again
    ui->expect("备份数据库", "备份数据库文件成功!");
    testsupport::Driver(w).click("cb_3");
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(g_srtx, "0");
    EXPECT_EQ(rows("select jdbz from xtcs"), QStringList{"0"});
    EXPECT_EQ(w->hpb_1->value(), 0);
  });
  // The backup file is opened read-only and must already hold the eight archived journal rows, so
  // it was taken after posting.
  sqlite3* copy = nullptr;
  ASSERT_EQ(sqlite3_open_v2(backup.toUtf8().constData(), &copy, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(copy, "select count(*) from his_lsz", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 8);
  sqlite3_finalize(st);
  sqlite3_close(copy);
}

TEST_F(Js, ARepeatedSettlementStartsAgainFromTheSnapshot) {
  day();
  run([&](w_js* w) {
    ui->expect("成功");
    testsupport::Driver(w).click("cb_1");
    const QStringList first = rows(kAccounts);
    // One more type-2 row of amount 1 after the first settlement; the second run starts again from
    // sell_kmye, so 102 goes from 30 to 31 and 200 from 38 to 39 instead of adding onto the
    // settled figures.
    journal("2011-05-13 11:00:00", 2, "1");
    ui->expect("成功");
    testsupport::Driver(w).click("cb_1");
    EXPECT_EQ(rows("select kmh, bqfse, ye from sell_js order by kmh"),
              (QStringList{"101|8|108", "102|31|331", "200|39|439"}));
    EXPECT_NE(rows(kAccounts), first);
  });
}

TEST_F(Js, AFailedSettlementIsUndone) {
  day();
  // With account 200 gone from the snapshot, the settlement fails, stops with the progress at 10
  // and rolls back everything.
  sql("delete from sell_kmye where kmh = '200'");
  const QStringList before = rows(kAccounts);
  run([&](w_js* w) {
    ui->expect("注意!", "数据库操作错不正确!");
    testsupport::Driver(w).click("cb_1");
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(w->hpb_1->value(), 10);
  });
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(rows(kAccounts), before);
  EXPECT_EQ(rows("select jdbz from xtcs"), QStringList{"p"});
  EXPECT_EQ(g_srtx, "p");
}

TEST_F(Js, AFailedPostingIsUndone) {
  day();
  state("o");
  // The trigger makes every insert into his_lsz abort, so posting fails at the archive step, with
  // a database-error box followed by the posting error box.
  sql("CREATE TRIGGER refuse BEFORE INSERT ON his_lsz BEGIN SELECT RAISE(ABORT, 'archive full'); END");
  const QStringList kmye = rows("select * from sell_kmye order by kmh");
  run([&](w_js* w) {
    ui->expect("数据库错误");
    ui->expect("错误", "入账时发生错误");
    testsupport::Driver(w).click("cb_2");
    EXPECT_TRUE(ui->allShown());
  });
  EXPECT_EQ(rows("select * from sell_kmye order by kmh"), kmye);
  EXPECT_EQ(rows("select count(*) from sell_kmmxz"), QStringList{"0"});
  // jbbz stays null, shown as "-", and the state stays "o".
  EXPECT_EQ(rows("select jdbz, ifnull(jbbz, '-') from xtcs"), QStringList{"o|-"});
  EXPECT_EQ(g_srtx, "o");
}

TEST_F(Js, LocalBackupOutcomes) {
  // A non-database file at the target shows that a backup replaces an existing file.
  QFile old(path("old.bak"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("not a database");
  old.close();
  struct Case {
    QString state;
    QString target;  // "" cancels
    QString message;
    int result;
    QString stateAfter;
  } cases[] = {
      {"f", "", "用户取消备份!", -1, "f"},
      {"f", path("no/such/folder/x.bak"), "备份数据库文件失败!", 0, "f"},
      // never onto the live file, and the operator is told so
      {"f", g_dbname, "备份数据库文件失败!\r\r不能用备份覆盖正在使用的数据库文件，请选择其他文件夹！", 0, "f"},
      {"p", path("old.bak"), "备份数据库文件成功!", 0, "p"},  // replaced; the state stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.toStdString());
    state(c.state);
    ui->saveFiles.push_back(c.target);
    run([&](w_js* w) {
      // The preset progress shows that only a cancelled backup leaves the bar alone; each chosen
      // target resets it to 0.
      w->hpb_1->setValue(55);
      ui->expect("备份数据库", c.message);
      testsupport::Driver(w).click("cb_3");
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::Information);
      EXPECT_EQ(w->hpb_1->value(), c.target.isEmpty() ? 55 : 0);
    });
    // A successful backup after posting sets the state to "0" (see the settle test); here the
    // failed backups from "f" and the successful one from "p" leave the state as it was.
    EXPECT_EQ(g_srtx, c.stateAfter);
    EXPECT_EQ(rows("select jdbz from xtcs"), QStringList{c.stateAfter});
  }
  // the replaced file is a copy of the database
  sqlite3* copy = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path("old.bak").toUtf8().constData(), &copy, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(copy, "select count(*) from sell_kmye", -1, &st, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 3);
  sqlite3_finalize(st);
  sqlite3_close(copy);
  // The live database passes SQLite's integrity check after all four attempts, including the one
  // aimed at it.
  EXPECT_EQ(rows("pragma integrity_check"), QStringList{"ok"});
}

TEST_F(Js, NetworkBackupOpensTheUploadWindow) {
  QStringList opened;
  // Registers a factory for w_ezftp that records its opening and returns a plain popup.
  rt::registerWindow("w_ezftp", [&] {
    opened << "w_ezftp";
    return new rt::Window("w_ezftp", rt::WindowKind::Popup);
  });
  state("p");
  run([&](w_js* w) { testsupport::Driver(w).click("cb_5"); });
  EXPECT_EQ(opened, QStringList{"w_ezftp"});
  EXPECT_EQ(g_srtx, "p");
}

TEST_F(Js, JournalTotals) {
  // With no booked journal rows both totals are -1, not 0; rows flagged failed (last argument 1)
  // do not count.
  EXPECT_EQ(lsz_ljje(), rt::Decimal(-1));
  EXPECT_EQ(get_czje(), rt::Decimal(-1));
  journal("2011-05-13 08:00:00", 1, "10", "无", 1);  // failed rows only
  journal("2011-05-13 08:00:00", 4, "10", "无", 1);
  EXPECT_EQ(lsz_ljje(), rt::Decimal(-1));
  EXPECT_EQ(get_czje(), rt::Decimal(-1));
  day();
  EXPECT_EQ(lsz_ljje(), rt::Decimal(8));
  EXPECT_EQ(get_czje(), rt::Decimal(45));
  EXPECT_TRUE(boxes().isEmpty());
}

TEST(DayState, Texts) {
  const std::pair<const char*, const char*> cases[] = {{"0", "准备中..."}, {"p", "营业中..."}, {"o", "工作结束"},
                                                       {"j", "结账中..."}, {"f", "备份中..."}, {"3", "状态错！"},
                                                       {"P", "状态错！"},  {"", "状态错！"}};
  // Any letter outside the five known ones, an upper-case "P" or an empty string all map to the
  // same error text.
  for (const auto& [letter, text] : cases) EXPECT_EQ(get_jdbz(QString::fromUtf8(letter)), QString::fromUtf8(text));
}

// Settling or posting whose COMMIT fails says so and changes nothing: no success box, the
// state in memory follows the table.
TEST_F(Js, AFailedCommitSettlesAndPostsNothing) {
  day();
  run([&](w_js* w) {
    ui->expect("注意!", "数据库操作错不正确!");
    ui->expect("数据库错误", "磁盘已满，数据不能写入！");
    testsupport::Driver d(w);
    // The next COMMIT fails with SQLITE_FULL; the settlement then shows its error box with the
    // disk-full box last, and g_srtx must match jdbz and not be "o".
    testsupport::failNextCommit(SQLITE_FULL);
    d.click("cb_1");
    EXPECT_EQ(ui->shown.back().text, "磁盘已满，数据不能写入！");  // the failure is the last word
    EXPECT_TRUE(ui->allShown());
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(rows("select jdbz from xtcs"), QStringList{g_srtx});
    EXPECT_NE(g_srtx, "o");

    // A second click, with commits working again, settles normally.
    ui->expect("成功", "结算成功!请注意检查平衡!");
    d.click("cb_1");
    EXPECT_EQ(ui->shown.back().text, "结算成功!请注意检查平衡!");
    EXPECT_EQ(w->hpb_1->value(), 0);
    ui->expect("数据库错误", "磁盘已满，数据不能写入！");
    ui->expect("错误", "入账时发生错误");
    testsupport::failNextCommit(SQLITE_FULL);
    d.click("cb_2");
    EXPECT_EQ(ui->shown.back().text, "入账时发生错误");
    EXPECT_TRUE(ui->allShown());
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(g_srtx, "o");
    EXPECT_EQ(rows("select jdbz from xtcs"), QStringList{"o"});
    // After the failed posting commit, his_lsz stays empty and the state stays "o".
    EXPECT_EQ(rows("select count(*) from his_lsz"), QStringList{"0"});
  });
}

namespace {
// The scripted form, and at each pause of a window: whether the run's connection held a
// transaction and whether another station could begin to write at once.
class PauseWatch : public testsupport::ScriptedUi {
 public:
  // held: whether the run's connection was inside a transaction; otherBegins: the SQLite result of
  // another connection's BEGIN IMMEDIATE.
  struct Pause {
    bool held;
    int otherBegins;
  };
  std::vector<Pause> pauses;
  void wait(int ms) override {
    sqlite3* other = nullptr;
    // Stays SQLITE_CANTOPEN if the second connection cannot be opened, which the test's SQLITE_OK
    // check then reports.
    int rc = SQLITE_CANTOPEN;
    // BEGIN IMMEDIATE takes the write lock at once, so SQLITE_OK shows nobody held it; the
    // rollback releases it before the real wait.
    if (sqlite3_open((current_dir + "/data/points").toUtf8().constData(), &other) == SQLITE_OK)
      rc = sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr);
    // sqlite3_close also frees a handle left by a failed open.
    sqlite3_close(other);
    pauses.push_back({rt::sqlca().inTransaction(), rc});
    ScriptedUi::wait(ms);
  }
};
}  // namespace

// The settlement's and the posting's pauses between their steps hold nothing: the database is
// held only while the work is written, and the progress still moves a second at a time.
TEST_F(Js, PausesBetweenTheStepsHoldNothing) {
  day();
  // setUi takes ownership of the watcher; the raw pointer keeps the fixture's ui pointing at it.
  auto watch = std::make_unique<PauseWatch>();
  PauseWatch* pw = watch.get();
  rt::setUi(std::move(watch));
  ui = pw;
  run([&](w_js* w) {
    ui->expect("成功", "结算成功!请注意检查平衡!");
    testsupport::Driver(w).click("cb_1");
    ui->expect("提示", "入账成功!");
    testsupport::Driver(w).click("cb_2");
    EXPECT_TRUE(ui->allShown());
  });
  ASSERT_EQ(pw->pauses.size(), 7u);  // four in the settlement, three in the posting
  // The seven pauses add up to 7000 ms, a second apiece.
  EXPECT_EQ(pw->waited, 7000);
  // At every pause the run holds no transaction and another connection can take the write lock.
  for (const PauseWatch::Pause& p : pw->pauses) {
    EXPECT_FALSE(p.held);
    EXPECT_EQ(p.otherBegins, SQLITE_OK);
  }
  EXPECT_EQ(rows("select jdbz, jbbz from xtcs"), QStringList{"f|j"});
}
