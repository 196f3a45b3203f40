// The clock tick: which signal words refresh the hub, which are cleared, when the
// birthdays are refilled; the birthday indicator.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QTimer>

#include "mainwin/mainwin_fixture.h"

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
