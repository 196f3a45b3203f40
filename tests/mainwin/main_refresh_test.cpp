// The clock tick: which signal words refresh the hub, which are cleared, when the
// birthdays are refilled; the birthday indicator.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QTimer>
#include <optional>

#include "mainwin/mainwin_fixture.h"
#include "support/held_from.h"
#include "support/other_station.h"

using namespace mainwin_test;

TEST_F(MainWin, ClockShowsLeadingZerosAnd24Hours) {
  class main* w = openMain();
  rt::setClock(QDateTime(QDate(2011, 5, 8), QTime(13, 4, 9)));
  w->onTimer();
  EXPECT_EQ(w->st_3->text(), "2011年05月08日");
  EXPECT_EQ(w->st_4->text(), "13:04:09");
  EXPECT_EQ(w->st_5->text(), "星期天");
}

TEST_F(MainWin, SignalWordsDecideRefreshBirthdaysAndClearing) {
  struct Case {
    QString parm, gmsg;
    bool refresh, birthdays;
  } cases[] = {
      {"insert_ok", "", true, true},       {"sell_ok", "", true, false},
      {"select_date_ok", "", true, false}, {"", "sell_ok", true, true},
      {"SET_OK", "", false, false},        {"DEL_END", "", false, false},
      {"", "updusermsg_ok", false, false}, {"", "cardother_ok", false, false},
      {"SET_OK", "sell_ok", true, true},   {"reflash", "updusermsg_ok", false, false},
  };
  sql("UPDATE xtcs SET jdbz = '7'");
  class main* w = openMain();
  ASSERT_EQ(w->st_12->text(), "7日内无人过生日");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE((c.parm + "/" + c.gmsg).toStdString());
    // a sale and a new birthday since the last refresh
    long long lsh = addLsz("2026-12-12 10:00:00", 2, "系统管理员");
    addCustomer(QString("10%1").arg(++n, 4, 10, QChar('0')), 0, "1", "0", "1980-12-12 00:00:00", "2026-12-12 00:00:00");
    sql("UPDATE xtcs SET name = 'N" + QString::number(n) + "'");
    w->st_12->setText("-");
    rt::message().StringParm = c.parm;
    g_message = c.gmsg;
    w->onTimer();
    EXPECT_EQ(w->dw_1->Find("lsh = " + QString::number(lsh), 1, w->dw_1->RowCount()) > 0, c.refresh);
    EXPECT_EQ(xt_name == "N" + QString::number(n), c.refresh);
    const QString today = QString("%1人 今日 %1人").arg(n);
    EXPECT_EQ(w->st_12->text(), c.birthdays ? today : QString("-"));
    EXPECT_EQ(rt::message().StringParm, c.refresh ? "" : c.parm);
    EXPECT_EQ(g_message, c.refresh ? "" : c.gmsg);
    rt::message().StringParm.clear();
    g_message.clear();
  }
}

TEST_F(MainWin, MerchantLineShowsTheNameBeforeTheReRead) {
  sql("UPDATE xtcs SET name = '旧'");
  class main* w = openMain();
  sql("UPDATE xtcs SET name = '新'");
  g_message = "sell_ok";
  w->onTimer();
  EXPECT_EQ(w->st_1->text(), "旧客户积分管理系统");
  g_message = "sell_ok";
  w->onTimer();
  EXPECT_EQ(w->st_1->text(), "新客户积分管理系统");
}

TEST_F(MainWin, ConfirmedRangeDrivesListAndCaption) {
  addLsz("2011-04-30 23:59:59", 2, "系统管理员");
  long long first = addLsz("2011-05-01 00:00:00", 2, "系统管理员");
  long long last = addLsz("2011-05-13 23:59:59", 2, "系统管理员");
  addLsz("2011-05-14 00:00:00", 2, "系统管理员");
  class main* w = openMain();
  w->ddlb_1->SelectItem("自定义周期");
  g_start_date = "2011-05-01";
  g_end_date = "2011-05-13";
  rt::message().StringParm = "select_date_ok";
  w->onTimer();
  EXPECT_EQ(w->st_6->text(), "所有操作员【2011-05-01 至 2011-05-13】交易情况明细");
  EXPECT_EQ(shown(w), QStringList({QString::number(first), QString::number(last)}));
  EXPECT_EQ(rt::message().StringParm, "");
  // a later sale keeps the confirmed range
  g_message = "sell_ok";
  w->onTimer();
  EXPECT_EQ(w->st_6->text(), "所有操作员【2011-05-01 至 2011-05-13】交易情况明细");
  EXPECT_EQ(shown(w).size(), 2);
  // "select_date_ok" while a fixed period is chosen: that period
  w->ddlb_1->SelectItem("本月交易");
  rt::message().StringParm = "select_date_ok";
  w->onTimer();
  EXPECT_EQ(w->st_6->text(), "所有操作员【本月】交易情况明细");
}

TEST_F(MainWin, RefreshDoesNotRunInsideItsOwnPause) {
  class main* w = openMain();
  // drawn once first: loading the window's faces must not eat the pause
  w->grab();
  QCoreApplication::processEvents();
  long long lsh = addLsz("2026-12-12 10:00:00", 2, "系统管理员");
  bool nestedRan = false;
  // delivered by the pause's own event processing, not by the clock
  QMetaObject::invokeMethod(
      w,
      [&] {
        EXPECT_TRUE(w->refreshing());
        EXPECT_EQ(w->st_6->font().weight(), QFont::Weight(700));
        w->onTimer();  // a tick that arrives during the pause
        nestedRan = true;
        EXPECT_EQ(g_message, "sell_ok");  // still set: that tick did not refresh
        EXPECT_EQ(w->dw_1->Find("lsh = " + QString::number(lsh), 1, w->dw_1->RowCount()), 0);
      },
      Qt::QueuedConnection);
  g_message = "sell_ok";
  w->onTimer();
  EXPECT_TRUE(nestedRan);
  EXPECT_FALSE(w->refreshing());
  EXPECT_EQ(g_message, "");
  EXPECT_GT(w->dw_1->Find("lsh = " + QString::number(lsh), 1, w->dw_1->RowCount()), 0);
  EXPECT_EQ(w->st_6->font().weight(), QFont::Weight(500));
}

TEST_F(MainWin, BirthdayIndicatorFollowsEveryRefillButTheWeightStays) {
  sql("UPDATE xtcs SET jdbz = '7'");
  addCustomer("000001", 0, "1", "0", "1980-12-12 00:00:00", "2026-12-12 00:00:00");
  addCustomer("000002", 0, "1", "0", "1980-12-15 00:00:00", "2026-12-15 00:00:00");
  class main* w = openMain();
  EXPECT_EQ(w->st_12->text(), "2人 今日 1人");
  EXPECT_EQ(w->p_9->pictureName(), "image\\dcake.gif");
  EXPECT_EQ(w->st_12->font().weight(), QFont::Weight(600));
  EXPECT_EQ(scalar("select count(*) from shengri_tmp"), "2");

  sql("UPDATE sell_user SET bz = 3");
  rt::message().StringParm = "insert_ok";
  w->onTimer();
  EXPECT_EQ(w->st_12->text(), "7日内无人过生日");
  EXPECT_EQ(w->p_9->pictureName(), "image\\cake1.gif");
  EXPECT_EQ(w->st_12->font().weight(), QFont::Weight(600));
}

TEST_F(MainWin, OpeningRebuildsTheBirthdayTable) {
  sql("DROP TABLE shengri_tmp");
  sql("UPDATE xtcs SET jdbz = '3'");
  class main* w = openMain();
  EXPECT_EQ(w->st_12->text(), "3日内无人过生日");
  EXPECT_EQ(w->p_9->pictureName(), "image\\cake1.gif");
  EXPECT_EQ(scalar("select count(*) from sqlite_master where name = 'idx_shengri'"), "1");
  EXPECT_EQ(scalar("select count(*) from shengri_tmp"), "0");
}

// Another station holds the whole database. A refresh by the timer keeps the list and the
// figures it read last and shows no box; a period or an operator the operator chooses says
// busy once, and the list keeps its rows and its caption. None shows a count of 0. Once the station lets go the next
// refresh shows the figures again.
TEST_F(MainWin, AHeldDatabaseKeepsTheLastFiguresAndNeverShowsZero) {
  testsupport::OtherStation other(path("data/points"));
  addCustomer("000001", 0, "12.5");
  addCustomer("000002", 0, "7.5");
  addLsz("2026-12-12 10:00:00", 2, "系统管理员");
  class main* w = openMain();
  ASSERT_NE(w, nullptr);
  const auto totals = [&] { return w->st_14->text() + " " + w->st_16->text(); };
  const auto list = [&] { return shown(w).join(",") + " " + w->st_6->text() + " " + w->st_12->text(); };
  ASSERT_EQ(totals(), "2  人 20.00 分");
  const QString listBefore = list();
  struct Case {
    const char* what;
    std::function<void()> act;
    bool byOperator;                // told once; the list is read again
    const char* takenAt = nullptr;  // the statement the other station takes the database at
  } cases[] = {
      {"the timer after a sale", [&] { g_message = "sell_ok"; }, false},
      {"the timer after a new customer", [&] { rt::message().StringParm = "insert_ok"; }, false},
      {"the timer after a chosen range", [&] { rt::message().StringParm = "select_date_ok"; }, false},
      {"the timer, taken during its pause", [&] { g_message = "sell_ok"; }, false, "ORDER BY lsz.lsh"},
      {"the timer, taken at the totals", [&] { rt::message().StringParm = "insert_ok"; }, false,
       "sum ( ye ) from sell_user"},
      {"a period chosen", [&] { choose(w->ddlb_1, "本日交易"); }, true},
      {"an operator chosen", [&] { choose(w->ddlb_2, "系统管理员"); }, true},
  };
  int n = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui->shown.clear();
    addCustomer(QString("00000%1").arg(++n), 0, "1");
    std::optional<testsupport::HeldFrom> held;
    if (c.takenAt) {
      held.emplace(other, c.takenAt);
    } else {
      ASSERT_TRUE(other.holdAll());
    }
    if (c.byOperator) ui->expect("错误", rt::Transaction::busyText());
    c.act();
    if (!c.byOperator) w->onTimer();
    if (held) {
      EXPECT_TRUE(held->took());
    }
    held.reset();
    other.release();
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), c.byOperator ? 1u : 0u);
    EXPECT_EQ(totals(), "2  人 20.00 分");
    EXPECT_EQ(list(), listBefore);
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_EQ(g_message, "");
    testsupport::expectNoOpenTransaction("after a refresh on a held database");
  }
  // the station has let go: the next refresh reads every figure
  ui->shown.clear();
  choose(w->ddlb_2, "所有操作员");
  choose(w->ddlb_1, "全部时间段");
  g_message = "sell_ok";
  w->onTimer();
  EXPECT_TRUE(ui->shown.empty());
  EXPECT_EQ(totals(), QString("%1  人 %2.00 分").arg(n).arg(20 + n - 2));
  EXPECT_EQ(list(), listBefore);
}
