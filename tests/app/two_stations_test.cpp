// Two stations on one database file: one program idle on its main window (a second
// process, this test program run as IdleStation), the other posting points, settling the
// day and issuing a card through the real windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <functional>
#include <optional>

#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/window.h"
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

// Lines the idle station writes for the test that runs it.
void say(const QString& line) {
  QTextStream out(stdout);
  out << "station: " << line << Qt::endl;
}

}  // namespace

// The idle station: the main window open on the folder's database, waiting; a command
// file makes it refresh (as after a posting) or quit. Skipped unless run by the test below.
TEST(IdleStation, WaitsOnTheMainWindow) {
  const QString folder = QString::fromLocal8Bit(qgetenv(kFolderVar));
  if (folder.isEmpty()) GTEST_SKIP() << "run by TwoStations only";
  QDir::setCurrent(folder);
  reset_globals();
  current_dir = folder;
  ini_file = current_dir + "\\toll.ini";
  g_dbname = current_dir + "\\data\\points";
  rt::setClock(kNow);
  testsupport::ScriptedUi* ui = testsupport::installScriptedUi();
  ui->setLenient(true);
  rt::Transaction& t = rt::sqlca();
  t.AutoCommit = false;
  t.DBParm = "ConnectString='DBQ=" + g_dbname + "'";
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
      g_message = "sell_ok";
      w->onTimer();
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
    w->sle_10->SetText("300");
    for (int i = 0; i < w->ddlb_2->count(); ++i)
      if (w->ddlb_2->itemText(i).startsWith("2.")) {
        w->ddlb_2->setCurrentIndex(i);
        w->ddlb_2_selectionchanged(i + 1);
      }
    w->sle_10_losefocus();
    ui->expect("提示", "请再次确认积分充值额:[47.02]分?", 1);
    EXPECT_EQ(w->p_2_clicked(), 1);
  });
  EXPECT_EQ(scalar("select ye from sell_user where id = '000123'"), "1047.02");

  // settling the day
  g_xtrq = QDateTime(QDate(2011, 5, 13), QTime(9, 30, 0));
  g_srtx = "p";
  drive<w_js>("w_js", [&](w_js* w) {
    ui->expect("成功", "结算成功!请注意检查平衡!");
    EXPECT_EQ(w->cb_1_clicked(), 0);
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
