// Two stations on one database file: one program idle on its main window (a second
// process, this test program run as IdleStation), the other posting points, settling the
// day and issuing a card through the real windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <functional>
#include <optional>

#include "rt/decimal.h"
#include "rt/profile.h"
#include "rt/held_unit.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/child.h"
#include "support/driver.h"
#include "support/fixture_helpers.h"
#include "support/start_folder.h"
#include "varnel/accrual/w_addvalue.h"
#include "varnel/app/globals.h"
#include "varnel/issue/w_sellcard.h"
#include "varnel/mainwin/main.h"
#include "varnel/stats/w_js.h"

namespace {

const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 30, 0));
const char* kFolderVar = "POINTS_IDLE_STATION";
const char* kPostingVar = "POINTS_POSTING_STATION";  // folder|card|count

// Lines the idle station writes for the test that runs it.
void say(const QString& line) {
  QTextStream out(stdout);
  out << "station: " << line << Qt::endl;
}

// A station started on `folder` as the program starts: globals and paths set there, the clock
// fixed, a lenient scripted UI, sqlca set up to connect to the folder's database.
testsupport::ScriptedUi* startStation(const QString& folder) {
  QDir::setCurrent(folder);
  reset_globals();
  current_dir = folder;
  ini_file = current_dir + "\\toll.ini";
  g_dbname = current_dir + "\\data\\points";
  rt::setClock(kNow);
  testsupport::ScriptedUi* ui = testsupport::installScriptedUi();
  ui->setLenient(true);
  rt::Transaction& t = rt::sqlca();
  t.DBParm = "ConnectString='DBQ=" + g_dbname + "'";
  return ui;
}

// The sale the operator enters on the accrual window before OK: 300 typed into the amount,
// the field left, the product "2." chosen from the list.
void enterSale(testsupport::Driver& d, w_addvalue* w) {
  d.enter("sle_10", "300");
  for (int k = 0; k < w->ddlb_2->count(); ++k)
    if (w->ddlb_2->itemText(k).startsWith("2.")) d.choose("ddlb_2", w->ddlb_2->itemText(k));
}

}  // namespace

// The idle station: the main window open on the folder's database, waiting; a command
// file makes it refresh (as after a posting) or quit. Skipped unless run by the test below.
TEST(IdleStation, WaitsOnTheMainWindow) {
  const QString folder = QString::fromLocal8Bit(qgetenv(kFolderVar));
  if (folder.isEmpty()) GTEST_SKIP() << "run by TwoStations only";
  testsupport::ScriptedUi* ui = startStation(folder);
  rt::Transaction& t = rt::sqlca();
  ASSERT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
  g_oprid = "9999";
  g_name = "管理员";  // the list shows every operator's rows
  g_lev = "9";
  ASSERT_EQ(rt::Open("main"), 1);
  auto* w = qobject_cast<class main*>(rt::findWindow("main"));
  ASSERT_NE(w, nullptr);
  say("idle");
  const QString cmd = folder + "/station.cmd";
  bool quit = false;
  while (!quit) {
    testsupport::pump(20);
    QFile f(cmd);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) continue;
    const QString word = QString::fromUtf8(f.readAll()).trimmed();
    f.close();
    f.remove();
    if (word == "refresh") {
      // the word a posting leaves; the window's timer refreshes at its next tick
      g_message = "sell_ok";
      testsupport::waitUntil("the main window's refresh", [] { return g_message.isEmpty(); });
      say(QString("refreshed rows=%1 open=%2").arg(w->dw_1->RowCount()).arg(t.inTransaction()));
    } else {
      quit = true;
    }
  }
  for (const auto& b : ui->shown) say("box " + b.title + "|" + b.text);
  say("done");
  testsupport::closeAllWindows();
  t.Disconnect();
  testsupport::restoreQtUi();
}

// A posting station: the same card posted `count` times, each through the accrual window as
// the program opens it; every outcome is said on a line. Skipped unless run by a test below.
TEST(PostingStation, PostsOneCardAgainAndAgain) {
  const QStringList parm = QString::fromLocal8Bit(qgetenv(kPostingVar)).split('|');
  if (parm.size() != 3) GTEST_SKIP() << "run by TwoStations only";
  const QString folder = parm[0], card = parm[1];
  const int count = parm[2].toInt();
  testsupport::ScriptedUi* ui = startStation(folder);  // the confirmation is answered OK
  rt::Transaction& t = rt::sqlca();
  ASSERT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
  g_oprid = "9999";
  g_name = "系统管理员";
  g_lev = "9";
  g_hkbz = "0";
  g_limt_qiyou = std::nullopt;
  say("posting");
  for (int i = 0; i < count; ++i) {
    QString outcome = "other no box";
    QElapsedTimer took;
    rt::setModalHandler([&](rt::Window* win) {
      if (win->className() != "w_addvalue") return;
      auto* w = static_cast<w_addvalue*>(win);
      testsupport::Driver d(w);
      enterSale(d, w);
      const size_t before = ui->shown.size();
      g_message = "";
      took.start();
      d.click("p_2");
      const qint64 ms = took.elapsed();
      // the confirmation, then at most one box of the outcome
      std::vector<testsupport::Box> after(ui->shown.begin() + long(before), ui->shown.end());
      const QString last = after.empty() ? QString() : after.back().text;
      if (g_message == "sell_ok" && after.size() == 1) outcome = "ok";
      else if (last == rt::Transaction::busyText()) outcome = QString("busy %1").arg(ms);
      else if (last == "积分充值失败!") outcome = "refused";
      else outcome = "other " + (after.empty() ? QString() : after.back().title + "|" + last);
      if (t.inTransaction()) outcome += " open";
      d.click("p_1");
    });
    vg_cardno = card;
    rt::Open("w_addvalue");
    rt::setModalHandler(nullptr);
    testsupport::closeAllWindows();
    say("posted " + outcome);
  }
  say("done");
  t.Disconnect();
  testsupport::restoreQtUi();
}

namespace {

class TwoStations : public testsupport::StartFolder {
 protected:
  void TearDown() override {
    if (idle.state() != QProcess::NotRunning) {
      command("quit");
      idle.waitForFinished(30000);
    }
    StartFolder::TearDown();
  }

  // Starts the idle station and waits until its main window is open.
  void startIdleStation() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kFolderVar, dir.path());
    idle.setProcessEnvironment(env);
    idle.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    testsupport::dieWithThisProcess(idle);
    idle.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=IdleStation.*"});
    ASSERT_TRUE(idle.waitForStarted(30000));
    ASSERT_TRUE(waitFor("idle").has_value()) << "the idle station did not open its main window";
  }
  // The next line of the idle station that begins with `what`.
  std::optional<QString> waitFor(const QString& what) {
    while (true) {
      while (idle.canReadLine()) {
        const QString line = QString::fromUtf8(idle.readLine()).trimmed();
        if (!line.startsWith("station: ")) continue;
        const QString said = line.mid(9);
        if (said.startsWith("box ")) stationBoxes << said.mid(4);
        if (said.startsWith(what)) return said;
      }
      if (!idle.waitForReadyRead(60000)) return std::nullopt;
    }
  }
  void command(const QString& word) {
    QFile f(dir.path() + "/station.cmd.part");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(word.toUtf8());
    f.close();
    QFile::remove(dir.path() + "/station.cmd");
    ASSERT_TRUE(QFile::rename(dir.path() + "/station.cmd.part", dir.path() + "/station.cmd"));
  }
  // Runs `body` while the named window is open.
  template <class W>
  void drive(const QString& name, const std::function<void(W*)>& body) {
    rt::setModalHandler([&](rt::Window* w) {
      if (w->className() != name) return;
      w->show();
      QCoreApplication::processEvents();
      body(static_cast<W*>(w));
    });
    rt::Open(name);
    rt::setModalHandler(nullptr);
  }

  QProcess idle;
  QStringList stationBoxes;
};

}  // namespace

TEST_F(TwoStations, OneIdleOnTheMainWindowTheOtherPostsSettlesAndIssues) {
  sql("insert into jfsp (id, jfsp, petrolprice) values (2, '93号汽油', 6.38)");
  sql("insert into yuangong (id, name) values ('00001', '张一'), ('00002', '李四')");
  sql("insert into card_class (id, card_class) values (1, '汽油卡'), (2, '柴油卡')");
  sql("insert into car_class (card_class, car_class) values ('汽油卡', '轿车')");
  sql("insert into sell_user (id, name, xb, nl, cphm, yxyg, jfcs, scye, ye, khrq, scfsrq, valid, bz, jyklx, srlx) "
      "values ('000123', '王五', '男', 42, '冀A12345', '00002', 17, 1500.5, 1000, '2020-03-04 08:00:00', "
      "'2026-12-01 09:15:00', '2030-01-01 00:00:00', 0, '汽油卡', '公历')");
  sql("delete from sell_kmye");
  sql("insert into sell_kmye values ('101', '使用积分', 5, 1, 0, 0, 100, '2011-05-12 00:00:00'), "
      "('102', '积分余额', 6, 2, 0, 0, 300, '2011-05-12 00:00:00'), "
      "('200', '发放积分', 7, 3, 0, 0, 400, '2011-05-12 00:00:00')");
  sql("delete from sell_js");
  sql("insert into sell_js select * from sell_kmye");
  sql("update xtcs set jdbz = 'p'");
  ASSERT_EQ(rt::SetProfileString(ini_file, "SHOW", "Valid", "0"), 1);
  g_oprid = "9999";
  g_name = "系统管理员";
  g_lev = "9";
  g_limt_qiyou = rt::Decimal(5000);
  g_limt_chaiyou = rt::Decimal(10000);

  ASSERT_NO_FATAL_FAILURE(startIdleStation());

  // posting points
  g_hkbz = "0";
  vg_cardno = "000123";
  drive<w_addvalue>("w_addvalue", [&](w_addvalue* w) {
    testsupport::Driver d(w);
    enterSale(d, w);
    ui->expect("提示", "请再次确认积分充值额:[47.02]分?", 1);
    g_message = "";
    d.click("p_2");
    EXPECT_EQ(g_message, "sell_ok");  // posted
  });
  EXPECT_EQ(scalar("select ye from sell_user where id = '000123'"), "1047.02");

  // settling the day
  g_xtrq = QDateTime(QDate(2011, 5, 13), QTime(9, 30, 0));
  g_srtx = "p";
  drive<w_js>("w_js", [&](w_js* w) {
    ui->expect("成功", "结算成功!请注意检查平衡!");
    testsupport::Driver(w).click("cb_1");
    EXPECT_EQ(ui->shown.back().text, "结算成功!请注意检查平衡!");
  });
  EXPECT_EQ(scalar("select jdbz from xtcs"), "o");

  // issuing a card
  g_hkbz = "1";
  drive<w_sellcard>("w_sellcard", [&](w_sellcard* w) {
    testsupport::fillIssueForm(w, "600001");
    ui->expect("提示!", "磁卡发售成功!");
    w->p_2->click();
  });
  EXPECT_EQ(scalar("select count(*) from sell_user where id = '600001'"), "1");
  EXPECT_TRUE(ui->allShown());

  // the idle station sees the new rows at its next refresh and still holds nothing
  command("refresh");
  const auto refreshed = waitFor("refreshed");
  ASSERT_TRUE(refreshed.has_value());
  EXPECT_EQ(*refreshed, "refreshed rows=2 open=0");
  command("quit");
  ASSERT_TRUE(waitFor("done").has_value());
  EXPECT_TRUE(idle.waitForFinished(30000));
  EXPECT_EQ(idle.exitCode(), 0);
  EXPECT_EQ(stationBoxes, QStringList()) << "the idle station showed boxes";
}

namespace {

// What a posting station said.
struct Tally {
  int ok = 0, busy = 0, refused = 0;
  QStringList other;
  qint64 shortestBusyMs = -1;
};

// Two copies of the program posting on one start folder at the same time.
class PostingStations : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    sql("insert into jfsp (id, jfsp, petrolprice) values (2, '93号汽油', 6.38)");
    sql("insert into card_class (id, card_class) values (1, '汽油卡')");
    for (const char* id : {"000001", "000002"})
      sql(QString("insert into sell_user (id, name, xb, nl, jfcs, scye, ye, khrq, valid, bz, jyklx, srlx) values "
                  "('%1', '王五', '男', 42, 0, 1000, 1000, '2020-03-04 08:00:00', '2030-01-01 00:00:00', 0, "
                  "'汽油卡', '公历')")
              .arg(id));
    ASSERT_EQ(rt::SetProfileString(ini_file, "SHOW", "Valid", "0"), 1);
  }
  void TearDown() override {
    for (auto& p : stations)
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(30000);
      }
    StartFolder::TearDown();
  }
  QProcess* start(const QString& card, int count) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kPostingVar, dir.path() + "|" + card + "|" + QString::number(count));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    testsupport::dieWithThisProcess(*p);
    p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PostingStation.*"});
    EXPECT_TRUE(p->waitForStarted(30000));
    stations.push_back(std::move(p));
    return stations.back().get();
  }
  static void count(Tally& tally, const QString& said) {
    const QString outcome = said.mid(QString("posted ").size());
    if (outcome == "ok") ++tally.ok;
    else if (outcome == "refused") ++tally.refused;
    else if (outcome.startsWith("busy ") && !outcome.endsWith(" open")) {
      ++tally.busy;
      const qint64 ms = outcome.mid(5).toLongLong();
      if (tally.shortestBusyMs < 0 || ms < tally.shortestBusyMs) tally.shortestBusyMs = ms;
    } else tally.other << outcome;
  }
  // Waits for the station's next "posted" line (false when it ended without one).
  static bool nextPosting(QProcess* p, Tally& tally) {
    while (true) {
      while (p->canReadLine()) {
        const QString line = QString::fromUtf8(p->readLine()).trimmed();
        if (line.contains("Failure") || line.startsWith("../")) tally.other << line;  // the station's own test
        if (!line.startsWith("station: posted ")) continue;
        count(tally, line.mid(9));
        return true;
      }
      if (!p->waitForReadyRead(600000)) return false;
    }
  }
  // Reads the station's lines until it has ended.
  static Tally finish(QProcess* p, Tally tally = {}) {
    while (nextPosting(p, tally)) {
    }
    EXPECT_EQ(p->exitCode(), 0);
    return tally;
  }
  // Every balance is its opening balance plus its journal; the journal holds each posting
  // reported done, and nothing else.
  void expectBalancesAreJournalSums(const QString& card, int done) {
    EXPECT_EQ(scalar("select count(*) from lsz where user_id = '" + card + "'"), QString::number(done));
    // compared as decimals: as floating numbers a sum and a balance of the same cents can differ
    const auto ye = rt::Decimal::parse(scalar("select ye from sell_user where id = '" + card + "'"));
    const auto sum = rt::Decimal::parse(scalar("select coalesce(sum(fse), 0) from lsz where user_id = '" + card + "'"));
    ASSERT_TRUE(ye && sum);
    EXPECT_EQ(*ye, rt::Decimal(1000) + *sum)
        << ye->toString().toStdString() << " against " << sum->toString().toStdString();
    EXPECT_EQ(scalar("select jfcs from sell_user where id = '" + card + "'"), QString::number(done));
  }

  std::vector<std::unique_ptr<QProcess>> stations;
};

}  // namespace

// On different cards every posting goes through: the one that waits for the other's write
// waits, it is never refused at once.
TEST_F(PostingStations, OnDifferentCardsEveryPostingGoesThrough) {
  QProcess* a = start("000001", 200);
  QProcess* b = start("000002", 200);
  const Tally ta = finish(a), tb = finish(b);
  for (const Tally& t : {ta, tb}) {
    EXPECT_EQ(t.ok, 200);
    EXPECT_EQ(t.busy, 0);
    EXPECT_EQ(t.refused, 0);
    EXPECT_EQ(t.other, QStringList());
  }
  expectBalancesAreJournalSums("000001", ta.ok);
  expectBalancesAreJournalSums("000002", tb.ok);
}

// On the same card a posting goes through, or (the card changed by the other station since
// it was shown) is refused with the window's failure text, having written nothing.
TEST_F(PostingStations, OnTheSameCardAPostingGoesThroughOrIsRefusedWritingNothing) {
  QProcess* a = start("000001", 200);
  QProcess* b = start("000001", 200);
  const Tally ta = finish(a), tb = finish(b);
  for (const Tally& t : {ta, tb}) {
    EXPECT_EQ(t.ok + t.refused, 200);
    EXPECT_EQ(t.busy, 0);
    EXPECT_EQ(t.other, QStringList());
  }
  EXPECT_GT(ta.ok + tb.ok, 0);
  expectBalancesAreJournalSums("000001", ta.ok + tb.ok);
}

// While this station holds a card issue open for its stripe, the other station's posting
// waits the busy timeout and then says the busy text; once the issue ends, postings go on.
TEST_F(PostingStations, APostingWaitsForAnIssueHeldOpenThenSaysItIsBusy) {
  rt::Transaction& t = rt::sqlca();
  rt::HeldUnit issue(t);
  ASSERT_TRUE(issue.begin());
  ASSERT_EQ(t.Exec("insert into sell_user (id, name, bz) values ('600001', '新卡', 0)"), 0);
  QProcess* a = start("000001", 5);
  Tally tally;
  ASSERT_TRUE(nextPosting(a, tally));  // the first posting, made while the issue is held
  EXPECT_EQ(tally.busy, 1);
  EXPECT_GE(tally.shortestBusyMs, 4500) << "it waited the busy timeout";
  EXPECT_EQ(issue.end(false), rt::HeldUnit::End::Undone);
  tally = finish(a, tally);
  EXPECT_EQ(tally.ok, 4);
  EXPECT_EQ(tally.busy, 1);
  EXPECT_EQ(tally.other, QStringList());
  expectBalancesAreJournalSums("000001", tally.ok);
  EXPECT_EQ(scalar("select count(*) from sell_user where id = '600001'"), "0");
}
