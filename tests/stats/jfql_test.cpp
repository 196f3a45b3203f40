#include <gtest/gtest.h>
#include <sqlite3.h>

#include "stats_fixture.h"
#include "support/driver.h"
#include "support/other_station.h"
#include "varnel/stats/w_jfql.h"

using stats_test::Stats;

namespace {
const QString kNow = "2026-12-12 10:30:00";  // the fixture's clock
const QString kAsk = "积分清零将是一个不可恢复的操作，请确认数据已备份！是否继续？";
const QString kAskTotal = "累计积分清零将是一个不可恢复的操作，请确认数据已备份！是否继续？";
const QString kNone = "没有满足条件的记录！";

class Jfql : public Stats {
 protected:
  // Runs body in the open window; reports whether the window was still open afterwards.
  bool run(const std::function<void(w_jfql*)>& body) {
    bool open = false;
    drive("w_jfql", [&](rt::Window* w) {
      body(static_cast<w_jfql*>(w));
      open = !w->isClosing();
    });
    return open;
  }
  // A number-range clearing as the operator runs it, with the button `clear`; reports whether
  // the window was still open afterwards.
  bool clearRange(const QString& from, const QString& to, const QString& clear) {
    return run([&](w_jfql* w) {
      testsupport::Driver d(w);
      d.click("rb_2");
      d.type("sle_3", from);
      d.type("sle_4", to);
      d.click(clear);
    });
  }
  QStringList cards() { return rows("select id, ye, scye, scfsrq from sell_user order by id"); }
  QStringList clearRows() {
    return rows(
        "select rq, user_id, tsncode, user_name, user_cphm, fse, ye, bz, dgy, jfdhsp, beiyong1 from lsz "
        "where tsncode = 7 order by user_id");
  }
};
}  // namespace

TEST_F(Jfql, OpensInOpenDateModeAndSwitchesModes) {
  EXPECT_TRUE(run([&](w_jfql* w) {
    EXPECT_EQ(w->windowTitle(), " :::积分清理:::");
    EXPECT_TRUE(w->rb_1->isChecked());
    EXPECT_TRUE(w->sle_1->isEnabled());
    EXPECT_TRUE(w->sle_2->isEnabled());
    EXPECT_FALSE(w->sle_3->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->sle_1);
    EXPECT_EQ(w->sle_1->selectedText(), "起始日期");

    w->rb_2->click();
    EXPECT_EQ(w->sle_3->text(), "xxxxxx");
    EXPECT_EQ(w->sle_3->selectedText(), "xxxxxx");
    EXPECT_TRUE(w->sle_4->isEnabled());
    EXPECT_FALSE(w->sle_1->isEnabled());
    EXPECT_EQ(w->sle_1->text(), "起始日期");
    EXPECT_EQ(w->sle_2->text(), "终止日期");

    // entering the last number always copies the first one, selected
    w->sle_3->SetText("000005");
    w->sle_4->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->sle_4->text(), "000005");
    EXPECT_EQ(w->sle_4->selectedText(), "000005");
    w->sle_4->SetText("000009");
    w->sle_3->setFocus();
    w->sle_4->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->sle_4->text(), "000005");

    w->rb_1->click();
    EXPECT_EQ(w->sle_1->text(), "yyyy-mm-dd");
    EXPECT_EQ(w->sle_2->text(), "终止日期");  // left as the card-number click set it
    EXPECT_EQ(w->sle_3->text(), "起始卡号");
    EXPECT_EQ(w->sle_4->text(), "终止卡号");
    EXPECT_FALSE(w->sle_3->isEnabled());
    // entering the end field: no date becomes the pattern, a date stays
    w->sle_2->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->sle_2->text(), "yyyy-mm-dd");
    w->sle_2->SetText("2011-05-03");
    w->sle_1->setFocus();
    w->sle_2->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->sle_2->text(), "2011-05-03");

    w->rb_3->click();
    EXPECT_TRUE(w->sle_5->isEnabled());
    EXPECT_EQ(w->sle_5->text(), "yyyy-mm-dd");
    EXPECT_EQ(w->sle_1->text(), "起始日期");
    EXPECT_EQ(w->sle_2->text(), "终止日期");
    EXPECT_FALSE(w->sle_2->isEnabled());
  }));
}

TEST_F(Jfql, InputChecksStopBeforeTheQuestion) {
  const QString fmt = "输入日期错误!请输入 yyyy-mm-dd 格式!";
  const QString card = "输入卡号错误!请输入6位卡号!";
  struct Case {
    int mode;
    QString a, b, message;
    int field;  // 1..5: sle_n that gets the focus
  } cases[] = {
      {1, "起始日期", "2011-05-03", fmt, 1},
      {1, "2011-05-03", "2011-13-01", fmt, 2},
      {1, "2011-05-03", "2011-05-02", "输入日期错误!终止日期应该 >= 起始日期!", 2},
      {2, "00001", "000002", card, 3},
      {2, "000001", "0000020", card, 4},
      {2, "xxxxxx", "000002", card, 3},  // six characters, but no number
      {2, "000010", "000009", "输入错误!终止卡号应该 >= 起始卡号!", 3},
      {3, "yyyy-mm-dd", "", fmt, 5},
  };
  addCard("000001", "10", "20", "2011-05-03 08:00:00");
  for (bool current : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.a.toStdString() + " " + c.b.toStdString());
      ui->expect("错误!", c.message);
      EXPECT_TRUE(run([&](w_jfql* w) {
        (c.mode == 1 ? w->rb_1 : c.mode == 2 ? w->rb_2 : w->rb_3)->click();
        rt::SingleLineEdit* fields[] = {w->sle_1, w->sle_2, w->sle_3, w->sle_4, w->sle_5};
        if (c.mode == 1) w->sle_1->SetText(c.a), w->sle_2->SetText(c.b);
        if (c.mode == 2) w->sle_3->SetText(c.a), w->sle_4->SetText(c.b);
        if (c.mode == 3) w->sle_5->SetText(c.a);
        (current ? w->cb_1 : w->cb_2)->click();
        EXPECT_EQ(w->focusWidget(), fields[c.field - 1]);
        EXPECT_EQ(fields[c.field - 1]->selectedText(), fields[c.field - 1]->text());
      }));
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    }
  }
  EXPECT_EQ(cards(), QStringList{"000001|10|20|2011-01-07 09:15:00"});
}

TEST_F(Jfql, CurrentPointsByOpenDateWithAJournalRowPerCard) {
  addCard("000001", "120.5", "300", "2011-05-03 00:00:00");
  addCard("000002", "8", "9", "2011-05-04 00:00:00");  // whole end day ... and its next midnight: out
  addCard("000003", "0", "9", "2011-05-03 12:00:00");  // nothing to clear
  addCard("000004", "-2", "9", "2011-05-03 12:00:00");
  addCard("000005", "7", "9", "2011-05-03 23:59:59");
  addCard("000006", "7", "9", "2011-05-02 23:59:59");
  ui->expect("提示！", kAsk, 1);
  ui->expect("提示！", "积分清理完成，共清理【2】户");
  g_message.clear();
  EXPECT_FALSE(run([&](w_jfql* w) {
    w->sle_1->SetText("2011-05-03");
    w->sle_2->SetText("2011-05-03");
    w->cb_1->click();
  }));
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown[0].icon, rt::Icon::Exclamation);
  EXPECT_EQ(ui->shown[0].buttons, rt::Buttons::YesNo);
  EXPECT_EQ(cards(),
            (QStringList{"000001|0|300|" + kNow, "000002|8|9|2011-01-07 09:15:00", "000003|0|9|2011-01-07 09:15:00",
                         "000004|-2|9|2011-01-07 09:15:00", "000005|0|9|" + kNow, "000006|7|9|2011-01-07 09:15:00"}));
  EXPECT_EQ(clearRows(), (QStringList{kNow + "|000001|7|张三|冀A12345|120.5|0|0|无|无|李四",
                                      kNow + "|000005|7|张三|冀A12345|7|0|0|无|无|李四"}));
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(g_message, "sell_ok");
  EXPECT_TRUE(rt::message().StringParm.isEmpty());

  // the same selection again finds nothing
  ui->expect("提示！", kAsk, 1);
  ui->expect("提示！", kNone);
  EXPECT_FALSE(run([&](w_jfql* w) {
    w->sle_1->SetText("2011-05-03");
    w->sle_2->SetText("2011-05-03");
    w->cb_1->click();
  }));
  EXPECT_EQ(clearRows().size(), 2);
}

TEST_F(Jfql, CurrentPointsByNumberRangeAndByLastTransaction) {
  addCard("000001", "5", "1", "2011-01-01 00:00:00", "2011-05-03 23:59:59");
  addCard("000003", "6", "1", "2011-01-01 00:00:00", "2011-05-04 00:00:00");
  addCard("000010", "7", "1", "2011-01-01 00:00:00", "2011-05-05 00:00:00");
  addCard("000011", "8", "1", "2011-01-01 00:00:00", "null");
  addCard("00001a", "9", "1", "2011-01-01 00:00:00", "2011-01-01 00:00:00");

  ui->expect("提示！", kAsk, 1);
  ui->expect("提示！", "积分清理完成，共清理【3】户");
  EXPECT_FALSE(run([&](w_jfql* w) {
    w->rb_2->click();
    w->sle_3->SetText("000001");
    w->sle_4->SetText("000010");
    w->cb_1->click();
  }));
  EXPECT_EQ(rows("select user_id, fse from lsz where tsncode = 7 order by user_id"),
            (QStringList{"000001|5", "000003|6", "000010|7"}));
  EXPECT_EQ(rows("select id, ye from sell_user where ye <> 0 order by id"), (QStringList{"000011|8", "00001a|9"}));

  // last-transaction mode: the whole entered day, not the next midnight, never an empty date
  sql("update sell_user set ye = 3 where id in ('000001', '000003', '000011', '00001a')");
  sql("update sell_user set scfsrq = '2011-05-03 23:59:59' where id = '000001'");
  sql("update sell_user set scfsrq = '2011-05-04 00:00:00' where id = '000003'");
  g_message.clear();
  ui->expect("提示！", "此次操作将清理【2011-05-03】以前没有交易的积分卡积分，请确认数据已备份！是否继续？", 1);
  ui->expect("提示！", "积分清理完成，共清理【2】户");
  EXPECT_FALSE(run([&](w_jfql* w) {
    w->rb_3->click();
    w->sle_5->SetText("2011-05-03");
    w->cb_1->click();
  }));
  EXPECT_EQ(rows("select id, ye from sell_user where ye <> 0 order by id"), (QStringList{"000003|3", "000011|3"}));
  EXPECT_EQ(g_message, "sell_ok");
}

TEST_F(Jfql, BalancesBuiltBySalesClearToExactlyZeroOnce) {
  // balances made the way the windows make them: each sale added to the stored balance in SQL
  const std::vector<std::pair<QString, QStringList>> sales = {{"000001", {"120.5", "0.1", "0.2"}},
                                                              {"000002", {"1.1", "2.2"}},
                                                              {"000003", {"0.7", "0.1"}},
                                                              {"000004", {"0.1", "0.2", "0.3", "-0.6", "0.01"}}};
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  for (const auto& [id, amounts] : sales) {
    addCard(id, "0");
    for (const QString& a : amounts)
      ASSERT_EQ(t.Exec("update sell_user SET scye =scye + ? , ye =ye + ? WHERE sell_user.id = ?",
                       {*rt::Decimal::parse(a), *rt::Decimal::parse(a), id}),
                0);
  }
  ASSERT_EQ(unit.commit(), 0);
  EXPECT_EQ(rows("select id, ye from sell_user order by id"),
            (QStringList{"000001|120.8", "000002|3.3", "000003|0.8", "000004|0.01"}));

  auto clearRange = [&] {
    EXPECT_FALSE(run([&](w_jfql* w) {
      w->rb_2->click();
      w->sle_3->SetText("000001");
      w->sle_4->SetText("000004");
      w->cb_1->click();
    }));
  };
  ui->expect("提示！", kAsk, 1);
  ui->expect("提示！", "积分清理完成，共清理【4】户");
  clearRange();
  EXPECT_EQ(rows("select user_id, fse from lsz where tsncode = 7 order by user_id"),
            (QStringList{"000001|120.8", "000002|3.3", "000003|0.8", "000004|0.01"}));
  EXPECT_EQ(scalar("select count(*) from sell_user where ye = 0 and typeof(ye) = 'integer'"), "4");

  // the second clearing over the same cards finds nothing and writes nothing
  ui->expect("提示！", kAsk, 1);
  ui->expect("提示！", kNone);
  clearRange();
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(scalar("select count(*) from lsz where tsncode = 7"), "4");
}

TEST_F(Jfql, NoWritesNothingButSignalsInLastTransactionMode) {
  addCard("000001", "5", "5", "2011-05-03 08:00:00");
  struct Case {
    int mode;
    bool current;
    QString question;
    bool refresh;
  } cases[] = {
      {1, true, kAsk, false},
      {1, false, kAskTotal, false},
      {3, true, "此次操作将清理【2030-01-01】以前没有交易的积分卡积分，请确认数据已备份！是否继续？", true},
      {3, false, "此次操作将清理【2030-01-01】以前没有交易的积分卡累计积分，请确认数据已备份！是否继续？", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question.toStdString());
    g_message.clear();
    ui->expect("提示！", c.question, 2);
    EXPECT_TRUE(run([&](w_jfql* w) {
      if (c.mode == 1) {
        w->sle_1->SetText("2011-01-01");
        w->sle_2->SetText("2030-01-01");
      } else {
        w->rb_3->click();
        w->sle_5->SetText("2030-01-01");
      }
      (c.current ? w->cb_1 : w->cb_2)->click();
    }));
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.back().buttons, rt::Buttons::YesNo);
    EXPECT_EQ(g_message, c.refresh ? "sell_ok" : "");
  }
  EXPECT_EQ(cards(), QStringList{"000001|5|5|2011-01-07 09:15:00"});
  EXPECT_TRUE(clearRows().isEmpty());
}

TEST_F(Jfql, CumulativePointsEveryCardOfTheSelection) {
  addCard("000001", "5", "300", "2011-05-03 08:00:00");
  addCard("000002", "5", "0", "2011-05-03 08:00:00");     // counted and stamped too
  addCard("000003", "5", "null", "2011-05-03 08:00:00");  // no amount: cleared to 0
  addCard("000004", "5", "40", "2011-05-04 00:00:00");
  g_message.clear();
  ui->expect("提示！", kAskTotal, 1);
  ui->expect("提示！", "累计积分清理完成，共清理【3】户");
  EXPECT_FALSE(run([&](w_jfql* w) {
    w->sle_1->SetText("2011-05-03");
    w->sle_2->SetText("2011-05-03");
    w->cb_2->click();
  }));
  EXPECT_EQ(cards(), (QStringList{"000001|5|0|" + kNow, "000002|5|0|" + kNow, "000003|5|0|" + kNow,
                                  "000004|5|40|2011-01-07 09:15:00"}));
  EXPECT_EQ(rows("select count(*) from lsz"), QStringList{"0"});
  EXPECT_EQ(g_message, "");

  // number range: cards that exist, each its own unit of work
  ui->expect("提示！", kAskTotal, 1);
  ui->expect("提示！", "累计积分清理完成，共清理【1】户");
  EXPECT_FALSE(run([&](w_jfql* w) {
    w->rb_2->click();
    w->sle_3->SetText("000004");
    w->sle_4->SetText("000009");
    w->cb_2->click();
  }));
  EXPECT_EQ(rows("select scye, scfsrq from sell_user where id = '000004'"), QStringList{"0|" + kNow});
}

// Clearing by last transaction with a bound after today: every card cleared gets today's stamp,
// which still lies before the bound; each card is cleared once all the same, read through the
// index on the last-transaction date.
TEST_F(Jfql, CumulativeByLastTransactionClearsEachCardOnce) {
  const char* stamps[] = {"2011-05-03 08:00:00", "2015-01-01 00:00:00", "2020-07-08 09:10:11",
                          "2026-12-01 23:59:59", "2026-12-12 08:00:00", "2019-03-03 03:03:03"};
  int n = 0;
  for (const char* at : stamps)
    addCard(QString("%1").arg(++n, 6, 10, QChar('0')), "5", "100", "2011-01-02 08:00:00", at);
  EXPECT_NE(scalar("select count(*) from sqlite_master where type = 'index' and sql like '%scfsrq%'"), "0");
  const QString ask = "此次操作将清理【2027-01-31】以前没有交易的积分卡累计积分，请确认数据已备份！是否继续？";
  ui->expect("提示！", ask, 1);
  ui->expect("提示！", "累计积分清理完成，共清理【6】户");
  EXPECT_FALSE(run([&](w_jfql* w) {
    testsupport::Driver d(w);
    d.click("rb_3");
    d.type("sle_5", "2027-01-31");
    d.click("cb_2");
  }));
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(rows("select count(*) from sell_user where scye = 0 and scfsrq = '" + kNow + "'"), QStringList{"6"});
}

TEST_F(Jfql, AFailedCardKeepsNeitherItsJournalRowNorItsCount) {
  addCard("000001", "5", "0", "2011-05-03 08:00:00");
  addCard("000002", "6", "0", "2011-05-03 08:00:00");
  addCard("000003", "7", "0", "2011-05-03 08:00:00");
  sql("CREATE TRIGGER refuse BEFORE UPDATE OF ye ON sell_user WHEN old.id = '000002' "
      "BEGIN SELECT RAISE(ABORT, 'card locked'); END");
  ui->expect("提示！", kAsk, 1);
  ui->expect("数据库错误");
  ui->expect("提示！", "积分清理完成，共清理【2】户");
  EXPECT_FALSE(run([&](w_jfql* w) {
    w->sle_1->SetText("2011-05-03");
    w->sle_2->SetText("2011-05-03");
    w->cb_1->click();
  }));
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(rows("select user_id from lsz order by user_id"), (QStringList{"000001", "000003"}));
  EXPECT_EQ(rows("select id, ye from sell_user order by id"), (QStringList{"000001|0", "000002|6", "000003|0"}));
}

// A clearing whose COMMIT fails clears nothing it reports: by open date the whole clearing
// is one unit, so nothing is cleared and no count is shown; by number range each card is
// its own, so the card whose COMMIT failed is neither cleared nor counted.
TEST_F(Jfql, AFailedCommitClearsNothingItReports) {
  addCard("000001", "5", "0", "2011-05-03 08:00:00");
  addCard("000002", "6", "0", "2011-05-03 08:00:00");
  ui->expect("提示！", kAsk, 1);
  expectDiskFullBox();
  g_message.clear();
  EXPECT_TRUE(run([&](w_jfql* w) {
    testsupport::Driver d(w);
    d.type("sle_1", "2011-05-03");
    d.type("sle_2", "2011-05-03");
    testsupport::failNextCommit(SQLITE_FULL);
    d.click("cb_1");
  }));
  EXPECT_TRUE(ui->allShown());
  expectNothingHeld();
  EXPECT_EQ(g_message, "");
  EXPECT_EQ(committed("select group_concat(id || '|' || ye, ' ') from sell_user"), "000001|5 000002|6");
  EXPECT_EQ(committed("select count(*) from lsz"), "0");

  ui->expect("提示！", kAsk, 1);
  expectDiskFullBox();
  ui->expect("提示！", "积分清理完成，共清理【1】户");
  EXPECT_FALSE(run([&](w_jfql* w) {
    testsupport::Driver d(w);
    d.click("rb_2");
    d.type("sle_3", "000001");
    d.type("sle_4", "000002");
    testsupport::failNextCommit(SQLITE_FULL);
    d.click("cb_1");
  }));
  EXPECT_TRUE(ui->allShown());
  expectNothingHeld();
  EXPECT_EQ(committed("select group_concat(id || '|' || ye, ' ') from sell_user"), "000001|5 000002|0");
  EXPECT_EQ(committed("select group_concat(user_id) from lsz"), "000002");
}

TEST_F(Jfql, ExitHandsBackInsertOk) {
  rt::message().StringParm.clear();
  EXPECT_FALSE(run([&](w_jfql* w) { w->cb_3->click(); }));
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
}

namespace {
// Another station that takes the database just before the run's `stopAt`-th unit begins (it
// holds it until the test lets it go).
struct Preempt {
  testsupport::OtherStation* other = nullptr;
  int stopAt = 0;
  int begins = 0;
};
int beforeStatement(unsigned, void* ctx, void*, void* text) {
  auto* p = static_cast<Preempt*>(ctx);
  if (QByteArray(static_cast<const char*>(text)).startsWith("BEGIN IMMEDIATE") && ++p->begins == p->stopAt) {
    EXPECT_TRUE(p->other->hold());
  }
  return 0;
}
}  // namespace

// A number range that meets another station's lock stops there: the operator is told once,
// the cards stored before it stay cleared and are reported, no further card waits for the
// lock, and "no card" is said only of a selection that found none.
TEST_F(Jfql, ARangeStoppedByAnotherStationReportsWhatItStored) {
  testsupport::OtherStation other(path("data/points"));
  struct Case {
    bool current;
    int stopAt;  // the card whose unit the other station keeps from beginning
    QString report;
  } cases[] = {
      {true, 2, "积分清理完成，共清理【1】户"},
      {false, 2, "累计积分清理完成，共清理【1】户"},
      {true, 1, ""},
      {false, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.current ? "current, card " : "cumulative, card ") + std::to_string(c.stopAt));
    sql("delete from sell_user");
    sql("delete from lsz");
    for (const char* id : {"000001", "000002", "000003"}) addCard(id, "5", "9", "2011-05-03 08:00:00");
    Preempt p{&other, c.stopAt};
    sqlite3_trace_v2(rt::sqlca().handle(), SQLITE_TRACE_STMT, beforeStatement, &p);
    ui->expect("提示！", c.current ? kAsk : kAskTotal, 1);
    ui->expect("错误", rt::Transaction::busyText());
    if (!c.report.isEmpty()) ui->expect("提示！", c.report);
    const bool open = clearRange("000001", "000003", c.current ? "cb_1" : "cb_2");
    sqlite3_trace_v2(rt::sqlca().handle(), 0, nullptr, nullptr);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(boxes().size(), c.report.isEmpty() ? 2 : 3);
    EXPECT_EQ(p.begins, c.stopAt);        // no card after the stop tried again
    EXPECT_EQ(open, c.report.isEmpty());  // a run that stored nothing stays for another try
    testsupport::expectNoOpenTransaction("after the stop");
    other.release();
    expectNothingHeld();
    const QString cleared = c.current ? "0|9" : "5|0", kept = "5|9";
    EXPECT_EQ(committed("select group_concat(id || '|' || ye || '|' || scye, ' ') from sell_user"),
              c.stopAt == 2 ? "000001|" + cleared + " 000002|" + kept + " 000003|" + kept
                            : "000001|" + kept + " 000002|" + kept + " 000003|" + kept);
    EXPECT_EQ(committed("select count(*) from lsz"), c.current && c.stopAt == 2 ? "1" : "0");
    ui->shown.clear();
  }
}

// A range where no card holds anything to clear says so; one whose cards all failed for
// another reason tells each failure and does not say that nothing matched.
TEST_F(Jfql, NothingMatchedOnlyWhenTheSelectionFoundNoCard) {
  addCard("000001", "0", "0", "2011-05-03 08:00:00");
  ui->expect("提示！", kAsk, 1);
  ui->expect("提示！", kNone);
  EXPECT_FALSE(clearRange("000001", "000009", "cb_1"));
  EXPECT_TRUE(ui->allShown());

  addCard("000002", "6", "0", "2011-05-03 08:00:00");
  sql("CREATE TRIGGER refuse BEFORE UPDATE OF ye ON sell_user BEGIN SELECT RAISE(ABORT, 'card locked'); END");
  ui->expect("提示！", kAsk, 1);
  ui->expect("数据库错误");
  EXPECT_FALSE(clearRange("000001", "000009", "cb_1"));
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(committed("select count(*) from lsz"), "0");
}
