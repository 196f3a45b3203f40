// Opening of the main window, the list period and operator filters, captions and totals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <sqlite3.h>

#include "mainwin/mainwin_fixture.h"
#include "rt/environment.h"
#include "rt/profile.h"
#include "support/driver.h"
#include "support/held_from.h"
#include "support/ink.h"
#include "support/other_station.h"
#include "varnel/mainwin/functions.h"

using namespace mainwin_test;

namespace {
QString lsCycle() { return rt::ProfileString(ini_file, "SHOW", "LsCycle", "<none>"); }
}  // namespace

TEST_F(MainWin, OpeningStampsTheDayLoadsParametersAndCommits) {
  sql("UPDATE xtcs SET name = '加油站', current_data = '2030-01-01 00:00:00', jdbz = '7', hkbz = 1, "
      "limt_qiyou = 300, lint_chaiyou = 400");
  addOper("0002", "李四", "8", "1111111");
  addOper("0005", "王五", "8", "1111111");
  addOper("0003", "退休", "8", "1111111", "2");
  addCustomer("000001", 0, "12.5");
  addCustomer("000002", 1, "7.25");
  addCustomer("000003", 3, "100");

  class main* w = openMain();
  testsupport::expectNoOpenTransaction("after the opening");
  EXPECT_EQ(committed("select current_data from xtcs"), "2026-12-12 00:00:00");
  EXPECT_EQ(xt_name, "加油站");
  EXPECT_EQ(g_srtx, "7");
  EXPECT_EQ(g_hkbz, "1");
  ASSERT_TRUE(g_limt_qiyou.has_value());
  ASSERT_TRUE(g_limt_chaiyou.has_value());
  EXPECT_EQ(rt::String(*g_limt_qiyou, "0.00"), "300.00");
  EXPECT_EQ(rt::String(*g_limt_chaiyou, "0.00"), "400.00");
  EXPECT_EQ(g_xtrq.date(), QDate(2026, 12, 12));

  EXPECT_EQ(w->st_1->text(), "加油站客户积分管理系统");
  EXPECT_EQ(w->st_3->text(), "2026年12月12日");
  EXPECT_EQ(w->st_4->text(), "10:30:00");
  EXPECT_EQ(w->st_5->text(), "星期六");
  EXPECT_EQ(w->st_11->text(), "系统管理员");
  EXPECT_EQ(w->st_14->text(), "2  人");
  EXPECT_EQ(w->st_16->text(), "19.75 分");

  // active operators by number, highest first, then all operators
  QStringList items;
  for (int i = 1; i <= w->ddlb_2->count(); ++i) items << w->ddlb_2->Text(i);
  EXPECT_EQ(items, QStringList({"系统管理员", "王五", "李四", "所有操作员"}));
  EXPECT_EQ(w->ddlb_2->text(), "所有操作员");

  // no period stored: all dates, and the choice is remembered
  EXPECT_EQ(w->ddlb_1->text(), "全部时间段");
  EXPECT_EQ(lsCycle(), "5");
  EXPECT_EQ(w->st_6->text(), "所有操作员【全部时间段】交易情况明细");
}

TEST_F(MainWin, NullFuelLimitsStayNullAtOpeningAndRefresh) {
  // the opening, then refreshes of the timer, each after a change of xtcs
  struct Case {
    QString qiyou, chaiyou;          // column values as SQL
    QString wantQiyou, wantChaiyou;  // "null" or the value as "0.00"
  } cases[] = {
      {"NULL", "400", "null", "400.00"},
      {"300", "NULL", "300.00", "null"},
      {"NULL", "NULL", "null", "null"},
      {"0", "0", "0.00", "0.00"},
  };
  auto shown = [](const std::optional<rt::Decimal>& v) { return v ? rt::String(*v, "0.00") : QString("null"); };
  g_limt_qiyou = rt::Decimal(1);
  g_limt_chaiyou = rt::Decimal(1);
  class main* w = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE((c.qiyou + "/" + c.chaiyou).toStdString());
    sql("UPDATE xtcs SET limt_qiyou = " + c.qiyou + ", lint_chaiyou = " + c.chaiyou);
    if (!w) {
      w = openMain();
    } else {
      g_message = "sell_ok";
      w->onTimer();
    }
    EXPECT_EQ(shown(g_limt_qiyou), c.wantQiyou);
    EXPECT_EQ(shown(g_limt_chaiyou), c.wantChaiyou);
  }
}

TEST_F(MainWin, OpeningStartsTheTimerAndFocusesNoControl) {
  EXPECT_EQ(rt::Open("main"), 1);
  auto* w = qobject_cast<class main*>(rt::findWindow("main"));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->timerActive());
  EXPECT_EQ(w->objectName(), "main");
  EXPECT_FALSE(w->p_10->isVisibleTo(w));
  EXPECT_TRUE(w->p_4->isVisibleTo(w));
  // the window becomes active with no control focused, so keys change no list
  QApplication::setActiveWindow(w);
  testsupport::settle();
  QWidget* f = QApplication::focusWidget();
  EXPECT_TRUE(f == nullptr || f == w) << f->objectName().toStdString();
}

TEST_F(MainWin, RememberedPeriodSelectsTheItem) {
  struct Case {
    QString stored, item, caption, after;
  } cases[] = {
      {" 3 ", "本月交易", "所有操作员【本月】交易情况明细", "3"},
      {"1", "本日交易", "所有操作员【本日】交易情况明细", "1"},
      {"6", "", "所有操作员【】交易情况明细", "6"},
      {"x", "", "所有操作员【】交易情况明细", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    rt::SetProfileString(ini_file, "SHOW", "LsCycle", c.stored);
    class main* w = openMain();
    EXPECT_EQ(w->ddlb_1->text(), c.item);
    EXPECT_EQ(w->st_6->text(), c.caption);
    EXPECT_EQ(rt::Trim(lsCycle()), c.after);  // left as it was
    testsupport::closeAllWindows();
  }
}

TEST_F(MainWin, OperatorSeesOwnRowsAndTheExactNameWinsOverAPrefix) {
  addOper("0008", "张三丰", "8", "1111111");
  login("0002", "张三", "8");
  addLsz("2026-12-12 08:00:00", 2, "张三");
  long long own = addLsz("2026-12-12 09:00:00", 2, "张三");
  addLsz("2026-12-12 09:30:00", 2, "张三丰");
  // the list shows the exact operator, not the one whose name begins the same way
  class main* w = openMain();
  EXPECT_EQ(w->ddlb_2->text(), "张三");
  EXPECT_EQ(shown(w).size(), 2);
  EXPECT_TRUE(shown(w).contains(QString::number(own)));
  EXPECT_EQ(w->st_6->text(), "张三【全部时间段】交易情况明细");
}

// Both administrator names see every operator's rows at opening.
TEST_F(MainWin, AdministratorSeesAllOperators) {
  addOper("0002", "李四", "8", "1111111");
  long long a = addLsz("2026-12-12 08:00:00", 2, "李四");
  long long b = addLsz("2026-12-12 09:00:00", 2, "系统管理员");
  for (const QString name : {"系统管理员", "管理员"}) {
    SCOPED_TRACE(name.toStdString());
    if (name == "管理员") login("0009", name, "9");
    class main* w = openMain();
    EXPECT_EQ(w->ddlb_2->text(), "所有操作员");
    EXPECT_EQ(shown(w).size(), 2);
    EXPECT_TRUE(shown(w).contains(QString::number(a)) && shown(w).contains(QString::number(b)));
    testsupport::closeAllWindows();
  }
}

// The real road: the delivered administrator 9999 logs in at the login window.
TEST_F(MainWin, DeliveredAdministratorLoggingInSeesAllOperators) {
  addOper("0002", "李四", "8", "1111111");
  addLsz("2026-12-12 08:00:00", 2, "李四");
  addLsz("2026-12-12 09:00:00", 2, "系统管理员");
  sql("UPDATE xtcs SET current_data = '2026-12-11 00:00:00'");  // this year's recompute is done
  rt::setScreenWidth(1280);
  g_name.clear();
  g_lev.clear();
  g_oprid.clear();
  ASSERT_EQ(rt::Open("w_login"), 1);
  auto* lw = rt::findWindow("w_login");
  ASSERT_NE(lw, nullptr);
  lw->findChild<rt::SingleLineEdit*>("sle_1")->SetText("9999");
  lw->findChild<rt::SingleLineEdit*>("sle_2")->SetText("9999");
  lw->findChild<rt::CommandButton*>("cb_1")->click();
  EXPECT_TRUE(testsupport::pumpUntil([] { return rt::findWindow("main") != nullptr; }));
  auto* w = qobject_cast<class main*>(rt::findWindow("main"));
  ASSERT_NE(w, nullptr);
  w->Timer(0);
  EXPECT_EQ(g_name, "系统管理员");
  EXPECT_EQ(w->st_11->text(), "系统管理员");
  EXPECT_EQ(w->ddlb_2->text(), "所有操作员");
  EXPECT_EQ(shown(w).size(), 2);
  rt::setScreenWidth(std::nullopt);
}

// The list period's default is item 5, "全部时间段", remembered as "5".
TEST_F(MainWin, ListPeriodDefaultsToItemFive) {
  for (const QString& stored : {QString(), QString("  ")}) {
    if (stored.isNull()) ASSERT_EQ(lsCycle(), "<none>");  // the delivered file has no key
    else rt::SetProfileString(ini_file, "SHOW", "LsCycle", stored);
    class main* w = openMain();
    EXPECT_EQ(w->ddlb_1->text(), "全部时间段");
    EXPECT_EQ(w->ddlb_1->Text(5), "全部时间段");
    EXPECT_EQ(lsCycle(), "5");
    testsupport::closeAllWindows();
  }
}

TEST_F(MainWin, OperatorNameWithAnApostropheFilters) {
  addOper("0003", "O'Neil", "8", "1111111");
  long long a = addLsz("2026-12-12 08:00:00", 2, "O'Neil");
  addLsz("2026-12-12 08:30:00", 2, "O");
  addLsz("2026-12-12 09:00:00", 2, "系统管理员");
  class main* w = openMain();
  choose(w->ddlb_2, "O'Neil");
  EXPECT_EQ(shown(w), QStringList({QString::number(a)}));
  EXPECT_EQ(w->st_6->text(), "O'Neil【全部】交易情况明细");
  EXPECT_EQ(w->st_6->font().weight(), QFont::Weight(500));
}

TEST(PeriodStart, FirstDayOfEachItem) {
  struct Case {
    QDate today;
    QString item, start;
  } cases[] = {
      {QDate(2026, 12, 13), "本周交易", "2026-12-07"},  // Sunday: back to Monday
      {QDate(2026, 12, 7), "本周交易", "2026-12-07"},   // Monday: today
      {QDate(2026, 12, 12), "本周交易", "2026-12-07"},  // Saturday
      {QDate(2027, 1, 1), "本年交易", "2027-01-01"},   {QDate(2027, 1, 1), "本月交易", "2027-01-01"},
      {QDate(2026, 12, 12), "本月交易", "2026-12-01"}, {QDate(2026, 12, 12), "本年交易", "2026-01-01"},
      {QDate(2026, 12, 12), "本日交易", "2026-12-12"}, {QDate(2026, 12, 12), "全部时间段", ""},
      {QDate(2026, 12, 12), "自定义周期", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.item + " " + c.today.toString()).toStdString());
    EXPECT_EQ(period_start(c.item, c.today), c.start);
  }
  EXPECT_EQ(day_after(QDate(2026, 12, 31)), "2027-01-01");
  EXPECT_EQ(date_text("2011.5.1"), "2011-05-01");
  EXPECT_EQ(date_text("终止日期"), "");
}

TEST_F(MainWin, PeriodListBoundsTheRowsByTheDay) {
  rt::setClock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));           // a Sunday
  long long prevSun = addLsz("2026-12-06 23:59:59", 2, "系统管理员");  // the Sunday before: out of the week
  long long mon = addLsz("2026-12-07 00:00:00", 2, "系统管理员");
  long long early = addLsz("2026-12-13 00:00:00", 2, "系统管理员");
  long long late = addLsz("2026-12-13 23:59:59", 2, "系统管理员");
  addLsz("2026-12-14 00:00:00", 2, "系统管理员");  // tomorrow: never shown
  long long jan = addLsz("2026-01-01 00:00:00", 2, "系统管理员");
  long long old = addLsz("2025-12-31 23:59:59", 1, "系统管理员", "-5", 1);
  auto n = [](long long v) { return QString::number(v); };
  class main* w = openMain();
  struct Case {
    QString item, code;
    QStringList rows;
  } cases[] = {
      {"本日交易", "1", {n(early), n(late)}},
      {"本周交易", "2", {n(mon), n(early), n(late)}},
      {"本月交易", "3", {n(prevSun), n(mon), n(early), n(late)}},
      {"本年交易", "4", {n(prevSun), n(mon), n(early), n(late), n(jan)}},
      {"全部时间段", "5", {n(prevSun), n(mon), n(early), n(late), n(jan), n(old)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.toStdString());
    choose(w->ddlb_1, c.item);
    QStringList got = shown(w), want = c.rows;
    got.sort();
    want.sort();
    EXPECT_EQ(got, want);
    EXPECT_EQ(lsCycle(), c.code);
    EXPECT_EQ(w->st_6->font().weight(), QFont::Weight(500));
  }
  EXPECT_EQ(w->st_6->text(), "所有操作员【全部时间段】交易情况明细");
  choose(w->ddlb_1, "本月交易");
  EXPECT_EQ(w->st_6->text(), "所有操作员【本月】交易情况明细");
}

TEST_F(MainWin, CustomItemOpensThePickerAndKeepsTheList) {
  long long a = addLsz("2026-12-12 08:00:00", 2, "系统管理员");
  class main* w = openMain();
  bool pickerOpened = false;
  rt::setModalHandler([&](rt::Window* p) { pickerOpened = p->className() == "w_qlsz_by_rq"; });
  choose(w->ddlb_1, "自定义周期");
  EXPECT_TRUE(pickerOpened);
  EXPECT_EQ(lsCycle(), "5");  // the custom item is never stored
  EXPECT_EQ(shown(w), QStringList({QString::number(a)}));
  EXPECT_EQ(w->st_6->text(), "所有操作员【全部时间段】交易情况明细");
  // an operator chosen with no range confirmed: every row up to today
  choose(w->ddlb_2, "所有操作员");
  EXPECT_EQ(w->st_6->text(), "所有操作员【自定】交易情况明细");
  EXPECT_EQ(shown(w), QStringList({QString::number(a)}));
}

TEST_F(MainWin, TotalsOfNoCardsReadZero) {
  class main* w = openMain();
  EXPECT_EQ(w->st_14->text(), "0  人");
  EXPECT_EQ(w->st_16->text(), "0.00 分");
}

TEST_F(MainWin, ListScrollsToTheCountOfSuccessfulRows) {
  addLsz("2026-12-10 08:00:00", 2, "系统管理员");
  addLsz("2026-12-11 08:00:00", 2, "系统管理员", "5", 1);
  addLsz("2026-12-12 08:00:00", 2, "系统管理员");
  EXPECT_EQ(get_ljrc(), 2);
  EXPECT_EQ(get_ljrc(1), 1);
  EXPECT_EQ(get_ljrc(9), 2);
  // three rows shown, two successful in the journal: the list stops short of its end
  class main* w = openMain();
  EXPECT_EQ(w->dw_1->GetRow(), 2);
  // a day's rows in a longer journal: the last row
  for (int i = 0; i < 4; ++i) addLsz("2026-12-01 08:00:00", 2, "系统管理员");
  choose(w->ddlb_1, "本日交易");
  g_message = "sell_ok";
  w->onTimer();
  EXPECT_EQ(w->dw_1->RowCount(), 1);
  EXPECT_EQ(w->dw_1->GetRow(), 1);
}

TEST_F(MainWin, WideCountsDoNotWrap) {
  sql("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 70000) "
      "INSERT INTO lsz (rq, tsncode, user_id, user_name, bz) SELECT '2026-01-02 10:00:00', 2, '000001', 'x', 0 FROM c");
  EXPECT_EQ(get_ljrc(), 70000);
}

TEST(NowWeek, NamesEachDay) {
  const char* names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};
  for (int i = 0; i < 7; ++i) {
    rt::setClock(QDateTime(QDate(2026, 12, 7).addDays(i), QTime(12, 0)));
    EXPECT_EQ(now_week(), QString::fromUtf8(names[i]));
  }
  rt::setClock(std::nullopt);
}

TEST_F(MainWin, OpensQuietlyWhileAnotherStationWrites) {
  addCustomer("000001", 0, "1", "0", "1980-12-12 00:00:00", "2026-12-12 00:00:00");
  class main* first = openMain();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->st_12->text(), "1人 今日 1人");
  testsupport::closeAllWindows();
  rt::sqlca().setBusyTimeout(200);
  ASSERT_EQ(rt::sqlca().Connect(), 0);
  // another station is in the middle of a posting: it holds the write lock
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path("data/points").toUtf8().constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE sell_user SET ye = ye + 1", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // the day's stamp says once that another station holds the database (never as a database
  // error); the birthday table is not rebuilt now and keeps what it held, without a box, and
  // the line counts none of it: it is an earlier start's
  ui->expect("错误", rt::Transaction::busyText());
  class main* w = openMain();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->st_12->text(), "");
  EXPECT_EQ(ui->shown.size(), 1u);
  testsupport::expectNoOpenTransaction("with the main window open");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(scalar("select count(*) from shengri_tmp"), "1");
}

// A start that cannot write (a full disk) stops at its first failure with one clear box;
// the birthday list is not made again and keeps what it held, which the line does not count.
TEST_F(MainWin, AStartThatCannotWriteSaysSoOnce) {
  addCustomer("000001", 0, "1", "0", "1980-12-12 00:00:00", "2026-12-12 00:00:00");
  class main* first = openMain();
  ASSERT_NE(first, nullptr);
  testsupport::closeAllWindows();
  testsupport::failNextCommit(SQLITE_FULL);
  ui->expect("数据库错误", "磁盘已满，数据不能写入！");
  class main* w = openMain();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.size(), 1u);
  EXPECT_EQ(w->st_12->text(), "");
  EXPECT_EQ(w->p_9->pictureName(), "image\\cake1.gif");
  testsupport::expectNoOpenTransaction("with the main window open");
  EXPECT_EQ(scalar("select count(*) from sqlite_master where name = 'idx_shengri'"), "1");
  EXPECT_EQ(scalar("select count(*) from shengri_tmp"), "1");
}

// The start could not read the station's row (another station took the database at that
// read): its card input mode, reminder days and limits decide nothing. An entry whose windows
// act on them reads the row first: busy while the database is still held, nothing opened;
// once free, the row's values decide. A refresh that reads the row makes it read as well.
TEST_F(MainWin, AnEntryAfterAStartThatCouldNotReadTheRowReadsItFirst) {
  sql("UPDATE xtcs SET jdbz = '7', hkbz = 1, limt_qiyou = 200");
  struct Case {
    const char* entry;
    QString opens;      // with the row read: card numbers are typed, so no swipe
    bool refreshFirst;  // a refresh of the timer reads the row before the entry
  } cases[] = {
      {"p_4", "w_addvalue", false},       {"p_2", "w_usepoint", false}, {"p_3", "w_sellcard", false},
      {"p_5", "w_manage", false},         {"p_8", "w_query", false},    {"p_6", "w_setup", false},
      {"st_12", "w_birthdaybook", false}, {"p_4", "w_addvalue", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + (c.refreshFirst ? " after a refresh" : ""));
    testsupport::closeAllWindows();
    // as the program starts: nothing read yet
    g_hkbz.clear();
    g_srtx.clear();
    g_limt_qiyou.reset();
    testsupport::OtherStation other(path("data/points"));
    class main* w = openMainHeldFromTheStationRow(other);
    ASSERT_NE(w, nullptr);
    testsupport::Driver d(w);
    opened().clear();
    if (c.refreshFirst) {
      g_message = "sell_ok";
      w->onTimer();
      EXPECT_TRUE(ui->shown.empty());
    } else {
      testsupport::HeldFrom held(other, "from xtcs");
      ui->expect("错误", rt::Transaction::busyText());
      d.click(c.entry);
      EXPECT_TRUE(held.took());
      other.release();
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(ui->shown.size(), 1u);
      EXPECT_EQ(opened(), QStringList());
      testsupport::expectNoOpenTransaction("after an entry on a held database");
    }
    // free, or read by the refresh: the row decides; after the refresh the entry reads nothing
    if (c.refreshFirst) {
      testsupport::HeldFrom held(other, "from xtcs");
      d.click(c.entry);
      EXPECT_FALSE(held.took());
    } else {
      d.click(c.entry);
    }
    EXPECT_EQ(opened(), QStringList({c.opens}));
    EXPECT_EQ(g_hkbz, "1");
    EXPECT_EQ(g_srtx, "7");
    ASSERT_TRUE(g_limt_qiyou.has_value());
    EXPECT_EQ(rt::String(*g_limt_qiyou, "0"), "200");
  }
}

// A start held from the station row's read through its opening reads no figure: the status
// line shows nothing there (never the layout's design texts), the cake stays still and the
// birthday line keeps its weight. A refresh the other station still holds leaves it so; the
// first refresh that reads fills every figure, the birthday line by the reminder days of the
// row it reads when it refills the list (the list an earlier start made is no count of today's).
TEST_F(MainWin, FiguresAStartCouldNotReadShowNothingUntilARefreshReadsThem) {
  sql("UPDATE xtcs SET jdbz = '7'");
  addCustomer("000001", 0, "12.5", "0", "1980-12-12 00:00:00", "2026-12-12 00:00:00");
  addCustomer("000002", 0, "7.5", "0", "1980-12-15 00:00:00", "2026-12-15 00:00:00");
  // an earlier start left the birthday list made
  ASSERT_NE(openMain(), nullptr);
  const struct {
    const char* what;
    std::function<void()> signal;
    bool refills;
  } refreshes[] = {
      {"after a sale", [] { g_message = "sell_ok"; }, true},
      {"after a new customer", [] { rt::message().StringParm = "insert_ok"; }, true},
      {"after a chosen range", [] { rt::message().StringParm = "select_date_ok"; }, false},
  };
  for (const auto& r : refreshes) {
    SCOPED_TRACE(r.what);
    testsupport::closeAllWindows();
    // as the program starts: nothing read yet
    g_srtx.clear();
    testsupport::OtherStation other(path("data/points"));
    class main* w = openMainHeldFromTheStationRow(other, [&](class main* m) {
      // still held: the refresh reads nothing and changes nothing
      r.signal();
      m->onTimer();
    });
    ASSERT_NE(w, nullptr);
    for (rt::StaticText* figure : {w->st_14, w->st_16, w->st_12}) {
      SCOPED_TRACE(figure->objectName().toStdString());
      EXPECT_EQ(figure->text(), "");
      EXPECT_EQ(testsupport::inkOf(figure).pixels, 0);
    }
    EXPECT_EQ(w->p_9->pictureName(), "image\\cake1.gif");
    EXPECT_EQ(w->st_12->font().weight(), QFont::Weight(400));
    // free: the next refresh reads the row and the figures
    r.signal();
    w->onTimer();
    EXPECT_TRUE(ui->shown.empty());
    EXPECT_EQ(g_srtx, "7");
    EXPECT_EQ(w->st_14->text(), "2  人");
    EXPECT_EQ(w->st_16->text(), "20.00 分");
    for (rt::StaticText* figure : {w->st_14, w->st_16}) EXPECT_GT(testsupport::inkOf(figure).pixels, 0);
    EXPECT_EQ(w->st_12->text(), r.refills ? "2人 今日 1人" : "");
    EXPECT_EQ(testsupport::inkOf(w->st_12).pixels > 0, r.refills);
    EXPECT_EQ(w->p_9->pictureName(), r.refills ? "image\\dcake.gif" : "image\\cake1.gif");
    EXPECT_EQ(w->st_12->font().weight(), QFont::Weight(r.refills ? 600 : 400));
    EXPECT_EQ(scalar("select count(*) from shengri_tmp"), "2");
  }
}

// The birthday line counts only a list made today by this run. A start that could not make the
// list (another station writing, the database held whole or from the station row's read on)
// leaves the line empty and the cake still, whatever an earlier start left in the list; a
// refresh after a chosen range refills nothing and leaves it so; the next refresh that refills
// shows today's count, and one whose refill fails counts nothing. A start whose count could not
// be read shows nothing, and the chosen range's refresh counts the list it made. A station open
// past midnight keeps its day's line until its next refill.
TEST_F(MainWin, TheBirthdayLineCountsOnlyAListMadeToday) {
  sql("UPDATE xtcs SET jdbz = '7'");
  const QDateTime now = rt::Now(), yesterday(QDate(2026, 12, 11), QTime(10, 30, 0));
  ASSERT_EQ(now.date(), QDate(2026, 12, 12));
  const QString nobody = "7日内无人过生日";
  // the line, its cake and its weight: an empty line or nobody under the still cake
  const auto indicator = [](class main* w) {
    return (w->st_12->text() + " " + w->p_9->pictureName() + " " + QString::number(w->st_12->font().weight()))
        .toStdString();
  };
  const auto shows = [](const QString& line) {
    const bool still = line.isEmpty() || line.contains("无人");
    return (line + (still ? " image\\cake1.gif 400" : " image\\dcake.gif 600")).toStdString();
  };
  const struct {
    const char* what;
    std::function<void()> make;  // an earlier start made the list, and what changed since
    QString today;               // the line of the list made today
  } earlier[] = {
      {"yesterday's list, its birthday then today",
       [&] {
         rt::setClock(yesterday);
         addCustomer("000001", 0, "1", "0", "1980-12-11 00:00:00", "2026-12-11 00:00:00");
         class main* w = openMain();
         ASSERT_NE(w, nullptr);
         ASSERT_EQ(w->st_12->text(), "1人 今日 1人");
         testsupport::closeAllWindows();
         rt::setClock(now);
       },
       nobody},
      {"a list made today before two customers came",
       [&] {
         ASSERT_NE(openMain(), nullptr);
         testsupport::closeAllWindows();
         addCustomer("000002", 0, "1", "0", "1980-12-12 00:00:00", "2026-12-12 00:00:00");
         addCustomer("000003", 0, "1", "0", "1980-12-15 00:00:00", "2026-12-15 00:00:00");
       },
       "2人 今日 1人"},
  };
  const QString busy = rt::Transaction::busyText();
  const struct {
    const char* what;
    std::function<class main*(testsupport::OtherStation&)> start;
    bool made, counted;  // the start made the list; and counted it
  } starts[] = {
      {"a start as usual", [&](testsupport::OtherStation&) { return openMain(); }, true, true},
      {"another station writing at the start",
       [&](testsupport::OtherStation& other) {
         EXPECT_TRUE(other.hold());
         ui->expect("错误", busy);
         class main* w = openMain();
         other.release();
         EXPECT_TRUE(ui->allShown());
         EXPECT_EQ(ui->shown.size(), 1u);
         ui->shown.clear();
         return w;
       },
       false, false},
      {"a start held whole",
       [&](testsupport::OtherStation& other) {
         EXPECT_TRUE(other.holdAll());
         ui->setLenient(true);
         class main* w = openMain();
         other.release();
         ui->setLenient(false);
         EXPECT_FALSE(ui->shown.empty());
         for (const testsupport::Box& b : ui->shown) EXPECT_EQ(b.text, busy);
         ui->shown.clear();
         return w;
       },
       false, false},
      {"a start held from the station row's read on",
       [&](testsupport::OtherStation& other) { return openMainHeldFromTheStationRow(other); }, false, false},
      {"a start held once its list was made",
       [&](testsupport::OtherStation& other) {
         class main* w = nullptr;
         {
           // the first statement after the refill's commit
           testsupport::HeldFrom held(other, "PRAGMA data_version");
           w = openMain();
           EXPECT_TRUE(held.took());
           other.release();
         }
         EXPECT_TRUE(ui->shown.empty());
         return w;
       },
       true, false},
  };
  for (const auto& e : earlier) {
    for (const auto& s : starts) {
      SCOPED_TRACE(std::string(e.what) + ", " + s.what);
      testsupport::closeAllWindows();
      sql("DELETE FROM sell_user");
      testsupport::OtherStation other(path("data/points"));
      ASSERT_NO_FATAL_FAILURE(e.make());
      class main* w = s.start(other);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(indicator(w), shows(s.counted ? e.today : ""));
      EXPECT_EQ(testsupport::inkOf(w->st_12).pixels > 0, s.counted);
      // free: a chosen range refills nothing and counts only a list made today
      rt::message().StringParm = "select_date_ok";
      w->onTimer();
      EXPECT_EQ(indicator(w), shows(s.made ? e.today : ""));
      rt::message().StringParm = "select_date_ok";
      w->onTimer();
      EXPECT_EQ(indicator(w), shows(s.made ? e.today : ""));
      // a sale refills the list: today's count
      g_message = "sell_ok";
      w->onTimer();
      EXPECT_EQ(indicator(w), shows(e.today));
      EXPECT_TRUE(ui->shown.empty());
      testsupport::expectNoOpenTransaction("after the refreshes");
    }
  }

  // after a start that could not make the list, a refill that fails (told) counts nothing; the
  // next one that succeeds does
  {
    testsupport::closeAllWindows();
    sql("DELETE FROM sell_user");
    testsupport::OtherStation other(path("data/points"));
    ASSERT_NO_FATAL_FAILURE(earlier[1].make());
    class main* w = starts[1].start(other);
    ASSERT_NE(w, nullptr);
    sql("CREATE TRIGGER no_list BEFORE INSERT ON shengri_tmp BEGIN SELECT RAISE(ABORT, 'not listed'); END");
    ui->expect("数据库错误", "not listed");
    g_message = "sell_ok";
    w->onTimer();
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(indicator(w), shows(""));
    sql("DROP TRIGGER no_list");
    g_message = "sell_ok";
    w->onTimer();
    EXPECT_EQ(indicator(w), shows(earlier[1].today));
  }

  // open since yesterday: the line counted then stays until a refill counts today's list
  testsupport::closeAllWindows();
  sql("DELETE FROM sell_user");
  rt::setClock(yesterday);
  addCustomer("000001", 0, "1", "0", "1980-12-11 00:00:00", "2026-12-11 00:00:00");
  class main* w = openMain();
  ASSERT_NE(w, nullptr);
  rt::setClock(QDateTime(now.date(), QTime(0, 0, 5)));
  rt::message().StringParm = "select_date_ok";
  w->onTimer();
  EXPECT_EQ(indicator(w), shows("1人 今日 1人"));
  g_message = "sell_ok";
  w->onTimer();
  // the weight a birthday gave stays
  EXPECT_EQ(indicator(w), (nobody + " image\\cake1.gif 600").toStdString());
}

// A station open since yesterday whose start made the list but could not count it: after
// midnight that list is yesterday's, and nothing counted from it shows, neither by a refresh
// that refills nothing nor by one whose refill fails. The first refill of the new day counts
// today's list.
TEST_F(MainWin, AfterMidnightYesterdaysListCountsNothing) {
  sql("UPDATE xtcs SET jdbz = '7'");
  const QDateTime yesterday(QDate(2026, 12, 11), QTime(10, 30, 0)), pastMidnight(QDate(2026, 12, 12), QTime(0, 0, 5));
  const auto indicator = [](class main* w) {
    return (w->st_12->text() + " " + w->p_9->pictureName() + " " + QString::number(w->st_12->font().weight()))
        .toStdString();
  };
  const struct {
    const char* what;
    std::function<void()> signal;
    const char* told;  // the failure the refresh tells
  } refreshes[] = {
      {"a chosen range, which refills nothing", [] { rt::message().StringParm = "select_date_ok"; }, nullptr},
      {"a sale whose refill fails",
       [this] {
         sql("CREATE TRIGGER no_list BEFORE INSERT ON shengri_tmp BEGIN SELECT RAISE(ABORT, 'not listed'); END");
         g_message = "sell_ok";
       },
       "not listed"},
  };
  for (const auto& r : refreshes) {
    SCOPED_TRACE(r.what);
    testsupport::closeAllWindows();
    sql("DELETE FROM sell_user");
    // a birthday yesterday, another three days from today
    addCustomer("000001", 0, "1", "0", "1980-12-11 00:00:00", "2026-12-11 00:00:00");
    addCustomer("000002", 0, "1", "0", "1980-12-15 00:00:00", "2026-12-15 00:00:00");
    rt::setClock(yesterday);
    testsupport::OtherStation other(path("data/points"));
    class main* w = nullptr;
    {
      // the first statement after the refill's commit: the list is made, its count not read
      testsupport::HeldFrom held(other, "PRAGMA data_version");
      w = openMain();
      EXPECT_TRUE(held.took());
      other.release();
    }
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(ui->shown.empty());
    ASSERT_EQ(w->st_12->text(), "");
    // what that list would say
    ASSERT_EQ(scalar("select count(*) || '/' || sum(syts = 0) from shengri_tmp"), "2/1");

    rt::setClock(pastMidnight);
    if (r.told) ui->expect("数据库错误", r.told);
    r.signal();
    w->onTimer();
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(indicator(w), " image\\cake1.gif 400");
    EXPECT_EQ(testsupport::inkOf(w->st_12).pixels, 0);
    EXPECT_EQ(scalar("select count(*) from shengri_tmp"), "2");  // still yesterday's

    // the first refill of the day
    sql("DROP TRIGGER IF EXISTS no_list");
    g_message = "sell_ok";
    w->onTimer();
    EXPECT_EQ(indicator(w), "1人 今日无 image\\dcake.gif 600");
    ui->shown.clear();
  }
}
