// Restore and compaction while other stations work on the same database, as real processes:
// one station posting points while this one restores and compacts, and a restore that ends
// with a kill at every one of its steps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>

#include "rt/dbcopy.h"
#include "rt/environment.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "settings/settings_fixture.h"
#include "support/driver.h"
#include "support/file_faults.h"
#include "support/station.h"
#include "varnel/app/varnel.h"
#include "varnel/settings/compactandrepairaccessdb.h"
#include "varnel/issue/w_sellcard.h"
#include "varnel/settings/dbfile.h"
#include "varnel/settings/w_backup.h"
#include "support/fixture_helpers.h"

using settings_test::SettingsFolder;

namespace {

const char* kPostingVar = "POINTS_POSTING_STATION";               // folder|card
const char* kRestoreVar = "POINTS_RESTORE_STATION";               // folder|step to end at
const char* kIssueVar = "POINTS_ISSUE_STATION";                   // folder|card|restore or backup
const char* kSlowRestoreVar = "POINTS_SLOW_RESTORE_STATION";      // folder
const char* kSlowCopyVar = "POINTS_SLOW_COPY_STATION";            // folder
const char* kRepeatRestoreVar = "POINTS_REPEAT_RESTORE_STATION";  // folder|rounds
const QString kConfirm = QStringLiteral("恢复数据将用所选文件替换当前的数据库文件，确定要恢复吗？");
const QString kRestored = QStringLiteral("恢复数据库文件成功！请退出系统后重新进入后生效！");

// A posting the posting station said it made: "posted <amount> <round> <outcome>".
struct Posting {
  QString amount;
  int round = 0;
  QString outcome;
};
std::vector<Posting> postings(const QStringList& said) {
  std::vector<Posting> out;
  for (const QString& line : said) {
    if (!line.startsWith("posted ")) continue;
    const QStringList part = line.split(' ');
    if (part.size() < 4) continue;
    out.push_back({part[1], part[2].toInt(), part.mid(3).join(' ')});
  }
  return out;
}

}  // namespace

// The posting station: posts on its card again and again, each time a new amount, until the
// folder holds "stop"; each posting says the round of restores it saw when it began.
TEST(SettingsStation, PostsUntilStopped) {
  const QStringList parm = testsupport::stationParm(kPostingVar).split('|');
  if (parm.size() != 2) GTEST_SKIP() << "run by Stations only";
  const QString folder = parm[0], card = parm[1];
  testsupport::ScriptedUi* ui = testsupport::startStation(folder);
  g_hkbz = "0";
  g_limt_qiyou = std::nullopt;
  testsupport::say("posting");
  for (int i = 1; !QFileInfo::exists(folder + "/stop"); ++i) {
    QFile round(folder + "/round");
    const QString seen = round.open(QIODevice::ReadOnly) ? QString::fromUtf8(round.readAll()).trimmed() : "0";
    const QString amount = QString::number(100 + i);
    testsupport::say("posted " + amount + " " + seen + " " + testsupport::postPoints(ui, card, amount));
  }
  testsupport::say("done");
  testsupport::endStation();
}

// The restoring station: restores usb/points of its folder and ends itself at the chosen step.
TEST(SettingsStation, RestoresEndingAtAStep) {
  const QStringList parm = testsupport::stationParm(kRestoreVar).split('|');
  if (parm.size() != 2) GTEST_SKIP() << "run by Stations only";
  const QString folder = parm[0];
  // a scratch file left by the kill goes with the folder
  qputenv("TMPDIR", QFile::encodeName(folder));
  testsupport::ScriptedUi* ui = testsupport::startStation(folder);
  ASSERT_EQ(rt::Open("w_backup"), 1);
  testsupport::Driver d(rt::findWindow("w_backup"));
  ui->openFiles = {folder + "/usb/points"};
  testsupport::killAtStep(parm[1].toLong());
  d.click("cb_2");
  const long steps = testsupport::stopCounting();
  testsupport::say(QString("restored %1 %2").arg(steps).arg(ui->shown.empty() ? QString() : ui->shown.back().text));
  testsupport::endStation();
}

// The station restoring over and over: restores usb/points of its folder the given number of
// times, saying the last box of each.
TEST(SettingsStation, RestoresOverAndOver) {
  const QStringList parm = testsupport::stationParm(kRepeatRestoreVar).split('|');
  if (parm.size() != 2) GTEST_SKIP() << "run by Stations only";
  const QString folder = parm[0];
  qputenv("TMPDIR", QFile::encodeName(folder + "/tmp"));
  testsupport::ScriptedUi* ui = testsupport::startStation(folder);
  ASSERT_EQ(rt::Open("w_backup"), 1);
  testsupport::Driver d(rt::findWindow("w_backup"));
  testsupport::say("restoring");
  for (int i = 0; i < parm[1].toInt(); ++i) {
    ui->shown.clear();
    ui->openFiles = {folder + "/usb/points"};
    d.click("cb_2");
    testsupport::say("restored " + (ui->shown.empty() ? QString() : ui->shown.back().text));
  }
  testsupport::endStation();
}

// The station restoring onto a slow disk: restores usb/points of its folder, every flush of a
// file below data/ taking seconds, its scratch copies in tmp/ of the folder.
TEST(SettingsStation, RestoresOntoASlowDisk) {
  const QString folder = testsupport::stationParm(kSlowRestoreVar);
  if (folder.isEmpty()) GTEST_SKIP() << "run by Stations only";
  qputenv("TMPDIR", QFile::encodeName(folder + "/tmp"));
  testsupport::ScriptedUi* ui = testsupport::startStation(folder);
  ASSERT_EQ(rt::Open("w_backup"), 1);
  testsupport::Driver d(rt::findWindow("w_backup"));
  ui->openFiles = {folder + "/usb/points"};
  testsupport::say("restoring");
  {
    testsupport::SlowFolder slow(folder + "/data", 3000);
    d.click("cb_2");
  }
  testsupport::say("restored " + (ui->shown.empty() ? QString() : ui->shown.back().text));
  testsupport::endStation();
}

// The station writing the network backup's local copy beside the database onto a slow disk,
// every flush of a file below data/ taking a minute, its scratch copies in tmp/ of the folder.
TEST(SettingsStation, CopiesBesideTheDatabaseOntoASlowDisk) {
  const QString folder = testsupport::stationParm(kSlowCopyVar);
  if (folder.isEmpty()) GTEST_SKIP() << "run by Stations only";
  qputenv("TMPDIR", QFile::encodeName(folder + "/tmp"));
  testsupport::startStation(folder);
  testsupport::say("copying");
  bool copied = false;
  {
    testsupport::SlowFolder slow(folder + "/data", 60000);
    copied = settings::copyDatabase(folder + "/data/points_bak").ok;
  }
  testsupport::say(copied ? "copied" : "not copied");
  testsupport::endStation();
}

// The issuing station: issues a card and, while "是否写卡信息？" is up (the issue held), waits
// for the other station's work to be under way before declining the stripe and so storing the
// card. "restore": until the restore has begun and then has gone on for a while (or has
// written the copy it keeps). "backup": until the backup writes into its target.
TEST(SettingsStation, IssuesACardHeldAcrossAnotherStationsWork) {
  const QStringList parm = testsupport::stationParm(kIssueVar).split('|');
  if (parm.size() != 3) GTEST_SKIP() << "run by Stations only";
  const QString folder = parm[0], card = parm[1], work = parm[2];
  testsupport::ScriptedUi* ui = testsupport::startStation(folder);
  g_hkbz = "0";
  rt::setModalHandler([&](rt::Window* win) {
    if (win->className() != "w_sellcard") return;
    auto* w = static_cast<w_sellcard*>(win);
    w->show();
    QApplication::setActiveWindow(w);
    testsupport::fillIssueForm(w, card);
    ui->expect("提示！", "是否写卡信息？", 2, [&] {
      testsupport::say("holding");
      if (work == "backup") {
        // the target's work file takes content
        testsupport::pumpUntil([&] { return QFileInfo(folder + "/usb/points.part").size() > 0; }, 60000);
        return;
      }
      testsupport::pumpUntil([&] { return QFileInfo::exists(folder + "/data/points.restore"); }, 60000);
      // the kept copy whole (not its work file)
      testsupport::pumpUntil(
          [&] {
            const QStringList names = QDir(folder + "/data").entryList({"points_*"});
            return std::any_of(names.begin(), names.end(), [](const QString& n) { return !n.endsWith(".part"); });
          },
          1000);
    });
    testsupport::Driver(w).click("p_2");
    w->Close();
  });
  rt::Open("w_sellcard");
  rt::setModalHandler(nullptr);
  testsupport::say("issued " + (ui->shown.empty() ? QString() : ui->shown.back().text));
  testsupport::endStation();
}

namespace {

class Stations : public SettingsFolder {
 protected:
  void SetUp() override {
    SettingsFolder::SetUp();
    QDir(dir.path()).mkpath("usb");
    addCard();
    ASSERT_EQ(rt::SetProfileString(ini_file, "SHOW", "Valid", "0"), 1);
    g_oprid = "9999";
    g_name = "系统管理员";
    g_lev = "9";
  }
  // The fuel product and the card the postings use.
  void addCard() {
    sql("insert into jfsp (id, jfsp, petrolprice) values (2, '93号汽油', 6.38)");
    sql("insert into card_class (id, card_class) values (1, '汽油卡')");
    sql("insert into sell_user (id, name, xb, nl, jfcs, scye, ye, khrq, valid, bz, jyklx, srlx) values "
        "('000001', '王五', '男', 42, 0, 1000, 1000, '2020-03-04 08:00:00', '2030-01-01 00:00:00', 0, '汽油卡', "
        "'公历')");
  }
  // Waits until the posting station said `count` postings done that began in `round`.
  bool postedInRound(testsupport::Station& b, int round, int count) {
    return testsupport::pumpUntil(
        [&] {
          int n = 0;
          for (const Posting& p : postings(b.lines()))
            if (p.round == round && p.outcome == "ok") ++n;
          return n >= count || b.process.state() == QProcess::NotRunning;
        },
        120000);
  }
  // The files a restore kept beside the database.
  QStringList keptFiles() {
    QStringList out;
    for (const QString& name : QDir(path("data")).entryList({"points_*"}, QDir::Files)) out << path("data/" + name);
    return out;
  }
  // The postings the station said were done, at any time, that are neither in the database nor
  // in a copy a restore kept.
  QStringList doneAndLost(testsupport::Station& b) {
    std::vector<Posting> done;
    for (const Posting& p : postings(b.lines()))
      if (p.outcome == "ok") done.push_back(p);
    QStringList lost = missingFrom(path("data/points"), done);
    for (const QString& kept : keptFiles()) {
      std::vector<Posting> rest;
      for (const Posting& p : done)
        if (lost.contains(p.amount)) rest.push_back(p);
      lost = missingFrom(kept, rest);
    }
    return lost;
  }
  // Backs the database up into usb/ through the window.
  void backUp(w_backup* w) {
    ui->folders = {path("usb")};
    ui->expect("备份数据库", "备份数据库文件成功!");
    testsupport::Driver(w).click("cb_1");
  }
  // Starts station B posting on card 000001 back to back.
  void startPosting(testsupport::Station& b) {
    b.start("SettingsStation.PostsUntilStopped", kPostingVar, dir.path() + "|000001");
    ASSERT_TRUE(b.waitFor("posting").has_value());
  }
  // Tells the posting station the round of restores it is in.
  void markRound(int round) {
    QFile mark(path("round"));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.write(QByteArray::number(round));
    mark.close();
  }
  // Restores usb/points through the window, the confirmation answered yes.
  void restore(w_backup* w) {
    ui->openFiles = {path("usb/points")};
    ui->expect("恢复数据库", kConfirm, 1);
    ui->expect("恢复数据库", kRestored);
    testsupport::Driver(w).click("cb_2");
  }
  // Stops the posting station and checks that it ended well.
  void stop(testsupport::Station& b) {
    QFile stop(path("stop"));
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    EXPECT_EQ(b.finish(), 0);
    EXPECT_TRUE(b.said.contains("done"));
  }
  void startIn(const QString& folder, const QString& temp) { testsupport::startProgramIn(folder, temp, dir.path()); }
  // What copies left in the start folder `folder` (scratch copies in the folder itself): every
  // file but the database, its journal (SQLite's own) and the copies a restore kept whole.
  static QStringList leftovers(const QString& folder) {
    QStringList out;
    for (const QString& name : QDir(folder).entryList({"points-copy-*"}, QDir::Files)) out << name;
    for (const QString& name : QDir(folder + "/data").entryList(QDir::Files | QDir::Hidden)) {
      const bool kept = name.startsWith("points_") && !name.contains(".part") && !name.contains("-journal");
      if (name != "points" && name != "points-journal" && !kept) out << "data/" + name;
    }
    return out;
  }
  // The amounts missing from the database file among postings the station said were done.
  static QStringList missingFrom(const QString& file, const std::vector<Posting>& done) {
    QStringList missing;
    for (const Posting& p : done)
      if (valueIn(file, "select count(*) from lsz where user_id = '000001' and petrolfse = " + p.amount) != "1")
        missing << p.amount;
    return missing;
  }
};

}  // namespace

// Station B posts back to back while this station restores a backup and then compacts, round
// after round: the database stays sound, every posting B said was done after the restore is
// in it, B goes on posting without a restart, and the kept copy holds what was committed
// before the restore began.
TEST_F(Stations, RestoreAndCompactionWhileAnotherStationPosts) {
  auto* w = openPlain<w_backup>("w_backup");
  backUp(w);
  testsupport::Station b;
  startPosting(b);
  const int rounds = 3;
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(postedInRound(b, round - 1, 2));
    // what B posted since the last restore (the ones before it were overwritten by it)
    std::vector<Posting> before;
    for (const Posting& p : postings(b.lines()))
      if (p.outcome == "ok" && p.round == round - 1) before.push_back(p);
    restore(w);
    markRound(round);
    EXPECT_EQ(committed("pragma integrity_check"), "ok");
    const QString kept = path("data/points_20261212103000") + (round > 1 ? QString(".%1").arg(round - 1) : QString());
    EXPECT_EQ(valueIn(kept, "pragma integrity_check"), "ok");
    EXPECT_EQ(missingFrom(kept, before), QStringList());

    ASSERT_TRUE(postedInRound(b, round, 2));
    EXPECT_EQ(compactandrepairaccessdb(g_dbname), 0);
    EXPECT_EQ(committed("pragma integrity_check"), "ok");
    ASSERT_TRUE(postedInRound(b, round, 4));
    std::vector<Posting> after;
    for (const Posting& p : postings(b.lines()))
      if (p.outcome == "ok" && p.round == round) after.push_back(p);
    EXPECT_EQ(missingFrom(path("data/points"), after), QStringList());
  }
  stop(b);
  EXPECT_EQ(doneAndLost(b), QStringList());
  QStringList other;
  for (const Posting& p : postings(b.said))
    if (p.outcome != "ok" && p.outcome != "refused" && !p.outcome.startsWith("busy ")) other << p.outcome;
  EXPECT_EQ(other, QStringList());
  EXPECT_EQ(committed("pragma integrity_check"), "ok");
}

// Restore after restore while station B posts back to back: every posting B was told is done,
// whenever during a restore it was told so, is in the database or in the copy a restore kept.
TEST_F(Stations, EveryPostingShownDoneDuringRestoresIsKept) {
  auto* w = openPlain<w_backup>("w_backup");
  backUp(w);
  testsupport::Station b;
  startPosting(b);
  const int rounds = 8;
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(postedInRound(b, round - 1, 1));
    restore(w);
    markRound(round);
  }
  ASSERT_TRUE(postedInRound(b, rounds, 1));
  stop(b);
  EXPECT_EQ(keptFiles().size(), rounds);
  EXPECT_EQ(doneAndLost(b), QStringList());
  EXPECT_EQ(committed("pragma integrity_check"), "ok");
}

// Station B holds a card issue (its stripe question is up) while this station restores: the
// restore waits for B's issue to end, so the card B was told is issued is in the copy the
// restore kept, or in the database.
TEST_F(Stations, ACardIssueHeldAcrossARestoreIsKept) {
  sql("insert into car_class (card_class, car_class) values ('汽油卡', '轿车')");
  sql("insert into yuangong (id, name) values ('00002', '李四')");
  auto* w = openPlain<w_backup>("w_backup");
  backUp(w);
  testsupport::Station b;
  b.start("SettingsStation.IssuesACardHeldAcrossAnotherStationsWork", kIssueVar, dir.path() + "|100001|restore");
  ASSERT_TRUE(b.waitFor("holding").has_value());
  restore(w);
  const auto issued = b.waitFor("issued");
  ASSERT_TRUE(issued.has_value());
  EXPECT_EQ(*issued, "issued 磁卡发售成功!");
  EXPECT_EQ(b.finish(), 0);
  const QStringList kept = keptFiles();
  ASSERT_EQ(kept.size(), 1);
  const QString query = "select count(*) from sell_user where id = '100001'";
  EXPECT_EQ(valueIn(path("data/points"), query).toInt() + valueIn(kept[0], query).toInt(), 1);
}

// Station B holds a card issue while this station backs up onto a slow medium, and ends it
// while the backup is being written: B's COMMIT goes through, as the backup holds the database
// only while SQLite reads it.
TEST_F(Stations, ACardIssueEndedDuringABackupToASlowMediumIsStored) {
  sql("insert into car_class (card_class, car_class) values ('汽油卡', '轿车')");
  sql("insert into yuangong (id, name) values ('00002', '李四')");
  auto* w = openPlain<w_backup>("w_backup");
  testsupport::Station b;
  b.start("SettingsStation.IssuesACardHeldAcrossAnotherStationsWork", kIssueVar, dir.path() + "|100001|backup");
  ASSERT_TRUE(b.waitFor("holding").has_value());
  {
    testsupport::SlowFolder slow(path("usb"), 6000);
    backUp(w);
  }
  const auto issued = b.waitFor("issued");
  ASSERT_TRUE(issued.has_value());
  EXPECT_EQ(*issued, "issued 磁卡发售成功!");
  EXPECT_EQ(b.finish(), 0);
  EXPECT_EQ(committed("select count(*) from sell_user where id = '100001'"), "1");
}

// A backup onto a slow medium (every flush takes seconds) while station B posts back to back:
// the database is held only while SQLite reads it, so B's postings go through within their
// busy timeout.
TEST_F(Stations, ABackupToASlowMediumHoldsNoStationUp) {
  auto* w = openPlain<w_backup>("w_backup");
  testsupport::Station b;
  startPosting(b);
  ASSERT_TRUE(postedInRound(b, 0, 1));
  const size_t before = postings(b.lines()).size();
  {
    testsupport::SlowFolder slow(path("usb"), 6000);
    backUp(w);
    EXPECT_GT(testsupport::SlowFolder::slowed(), 0);
  }
  // a posting B began during the backup has ended
  ASSERT_TRUE(testsupport::pumpUntil([&] { return postings(b.lines()).size() >= before + 2; }, 120000));
  stop(b);
  QStringList notDone;
  for (const Posting& p : postings(b.said))
    if (p.outcome != "ok") notDone << p.amount + " " + p.outcome;
  EXPECT_EQ(notDone, QStringList());
  EXPECT_EQ(valueIn(path("usb/points"), "pragma integrity_check"), "ok");
  EXPECT_EQ(valueIn(path("usb/points"), "select count(*) from sell_user"), "1");
}

// A restore that ends with a kill at any of its steps (a file call or an SQL statement) leaves a
// database file that opens and is sound, holding the content it had or the restored one; what
// it left besides (its scratch copy, its incoming copy, work files) is removed by the next start
// or the next copy.
TEST_F(Stations, ARestoreKilledAtAnyStepLeavesASoundDatabase) {
  sql("update xtcs set name = '恢复前'");
  ASSERT_TRUE(QFile::copy(path("data/points"), path("usb/points")));
  ASSERT_EQ(valueIn(path("usb/points"), "update xtcs set name = '备份' returning name", true), "备份");
  rt::sqlca().Disconnect();
  // one start folder per run, made from the same files
  auto folderFor = [&](long k) {
    const QString f = path(QString("k%1").arg(k));
    QDir(f).mkpath("data");
    QDir(f).mkpath("usb");
    for (const char* file : {"toll.ini", "data/points", "usb/points"})
      EXPECT_TRUE(QFile::copy(path(file), f + "/" + file));
    return f;
  };
  QStringList contents;
  QSet<QString> leftKinds;  // what the kills left, names with their stamps and random parts starred
  long steps = -1;          // the restore's whole count, known once a run was not ended
  const long parallel = 4;
  for (long first = 1; steps < 0 && first < 5000; first += parallel) {
    std::vector<std::unique_ptr<testsupport::Station>> runs;
    for (long k = first; k < first + parallel; ++k) {
      runs.push_back(std::make_unique<testsupport::Station>());
      runs.back()->start("SettingsStation.RestoresEndingAtAStep", kRestoreVar, folderFor(k) + "|" + QString::number(k));
    }
    for (long k = first; k < first + parallel; ++k) {
      SCOPED_TRACE(k);
      testsupport::Station& run = *runs[size_t(k - first)];
      const int code = run.finish();
      const QString f = path(QString("k%1").arg(k));
      if (code == 0) {
        const auto said = run.waitFor("restored");
        ASSERT_TRUE(said.has_value());
        EXPECT_TRUE(said->endsWith(kRestored)) << said->toStdString();
        if (steps < 0) steps = said->split(' ').value(1).toLong();
      } else {
        ASSERT_EQ(code, testsupport::kKilledExit);
      }
      ASSERT_TRUE(QFileInfo(f + "/data/points").isFile()) << "no database file after a kill at step " << k;
      // what the kill left is removed by the next start or the next copy, whichever comes
      if (!leftovers(f).isEmpty()) {
        for (QString name : leftovers(f)) {
          if (name.startsWith("points-copy-"))
            name = "points-copy-*" + QString(name.endsWith("-journal") ? "-journal" : "");
          leftKinds << name.replace(QRegularExpression("_[0-9]{14}(\\.[0-9]+)?"), "_*");
        }
        if (k % 2) {
          startIn(f, f);
        } else {
          settings_test::TemporaryFolder tmp(f);
          rt::Transaction next;
          next.DBParm = "ConnectString='DBQ=" + f + "/data/points'";
          ASSERT_EQ(next.Connect(), 0);
          EXPECT_TRUE(rt::writeCopy(next, f + "/usb/next").ok);
          next.Disconnect();
        }
        EXPECT_EQ(leftovers(f), QStringList()) << "after the next " << (k % 2 ? "start" : "copy");
      }
      EXPECT_EQ(valueIn(f + "/data/points", "pragma integrity_check"), "ok");
      const QString name = valueIn(f + "/data/points", "select name from xtcs");
      if (code == 0) EXPECT_EQ(name, "备份");
      else EXPECT_TRUE(name == "恢复前" || name == "备份") << name.toStdString();
      contents << name;
      QDir(f).removeRecursively();
    }
  }
  ASSERT_GT(steps, 0);
  EXPECT_GE(contents.size(), steps);
  // the kills fell before and after the content changed, and left files behind
  EXPECT_TRUE(leftKinds.contains("points-copy-*")) << leftKinds.values().join(' ').toStdString();
  EXPECT_TRUE(leftKinds.contains("data/points.restore")) << leftKinds.values().join(' ').toStdString();
  EXPECT_TRUE(contents.contains("恢复前"));
  EXPECT_GT(contents.count("备份"), 1);
}

// A station started while another station restores leaves the files that restore is writing
// alone (its scratch copy, its incoming copy's work file): the restore goes through, and nothing
// of it is left afterwards.
TEST_F(Stations, AStartDuringAnotherStationsRestoreLeavesItsFilesAlone) {
  QDir(dir.path()).mkpath("tmp");
  ASSERT_TRUE(QFile::copy(path("data/points"), path("usb/points")));
  testsupport::Station b;
  b.start("SettingsStation.RestoresOntoASlowDisk", kSlowRestoreVar, dir.path());
  ASSERT_TRUE(b.waitFor("restoring").has_value());
  // B writes its incoming copy, read first into a scratch copy
  ASSERT_TRUE(testsupport::pumpUntil([&] { return QFileInfo(path("data/points.restore.part")).size() > 0; }, 60000));
  const QStringList scratch = QDir(path("tmp")).entryList({"points-copy-*"}, QDir::Files);
  ASSERT_FALSE(scratch.isEmpty());
  startIn(dir.path(), path("tmp"));
  EXPECT_TRUE(QFileInfo::exists(path("data/points.restore.part")));
  EXPECT_EQ(QDir(path("tmp")).entryList({"points-copy-*"}, QDir::Files), scratch);
  const auto restored = b.waitFor("restored");
  ASSERT_TRUE(restored.has_value());
  EXPECT_EQ(*restored, "restored " + kRestored);
  EXPECT_EQ(b.finish(), 0);
  EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files), QStringList());
  EXPECT_EQ(QDir(path("data")).entryList(QDir::Files), QStringList({"points", "points_20261212103000"}));
  EXPECT_EQ(valueIn(path("data/points"), "pragma integrity_check"), "ok");
}

// Two stations restore at once, over and over, from one backup (their clocks alike, so that
// both pick the same names beside the database): each restore is made and said to be, or told
// busy; none is told that a file of the other's is not this system's. Every replaced content is
// kept under a name of its own, and nothing else is left.
TEST_F(Stations, TwoStationsRestoringAtOnceEachKeepWhatTheyReplace) {
  QDir(dir.path()).mkpath("tmp");
  settings_test::TemporaryFolder tmp(path("tmp"));
  ASSERT_TRUE(QFile::copy(path("data/points"), path("usb/points")));
  constexpr int kRounds = 6;
  testsupport::Station b;
  b.start("SettingsStation.RestoresOverAndOver", kRepeatRestoreVar, dir.path() + "|" + QString::number(kRounds));
  ASSERT_TRUE(b.waitFor("restoring").has_value());
  ui->setLenient(true);
  auto* w = openPlain<w_backup>("w_backup");
  QStringList said;
  for (int i = 0; i < kRounds; ++i) {
    ui->shown.clear();
    ui->openFiles = {path("usb/points")};
    testsupport::Driver(w).click("cb_2");
    said << (ui->shown.empty() ? QString() : ui->shown.back().text);
  }
  EXPECT_EQ(b.finish(), 0);
  for (const QString& line : b.lines())
    if (line.startsWith("restored ")) said << line.mid(9);
  ASSERT_EQ(said.size(), 2 * kRounds);
  int restored = 0;
  for (const QString& text : said) {
    if (text == kRestored) ++restored;
    else EXPECT_TRUE(text.contains(rt::Transaction::busyText())) << text.toStdString();
  }
  EXPECT_GT(restored, kRounds);
  EXPECT_EQ(keptFiles().size(), restored);
  for (const QString& kept : keptFiles()) EXPECT_EQ(valueIn(kept, "pragma integrity_check"), "ok");
  EXPECT_EQ(QDir(path("data")).entryList(QDir::Files).size(), restored + 1);
  EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files), QStringList());
  EXPECT_EQ(valueIn(path("data/points"), "pragma integrity_check"), "ok");
}

// Files named like the work files of copies but holding something else (an operator's text,
// one that only begins like a database, an empty one, journals of files that are no work files
// or are gone) outlive every start and copy, as do the work files of a station still copying;
// what a killed copy left (databases, by their header) goes at the next start or copy.
TEST_F(Stations, OnlyTheWorkFilesOfCopiesAreRemoved) {
  QDir(dir.path()).mkpath("tmp");
  const QMap<QString, QByteArray> others = {
      {"tmp/points-copy-月报.txt", "月报\t十二月\n"},
      {"tmp/points-copy-AbC123", "SQLite format 3\nnot a database\n"},
      {"tmp/points-copy-AbC123-journal", "notes"},
      {"tmp/points-copy-empty", ""},
      {"tmp/points-copy-Gone01-journal", QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8)},
      {"data/points_2024.part", "2024年报表"},
      {"data/points_2024.part-wal", "wal"},
      {"data/points.restore", "恢复说明"},
  };
  for (auto it = others.begin(); it != others.end(); ++it) {
    QFile f(path(it.key()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(it.value());
  }
  auto changed = [&] {
    QStringList out;
    for (auto it = others.begin(); it != others.end(); ++it)
      if (!QFileInfo::exists(path(it.key())) || bytes(path(it.key())) != it.value()) out << it.key();
    return out.join(' ').toStdString();
  };
  // every file in tmp/ and data/ but the database and the files above
  auto workFiles = [&] {
    QStringList out;
    for (const QString folder : {"tmp", "data"})
      for (const QString& name : QDir(path(folder)).entryList(QDir::Files | QDir::Hidden)) {
        const QString file = folder + "/" + name;
        if (file != "data/points" && !others.contains(file)) out << file;
      }
    return out.join(' ').toStdString();
  };
  const std::pair<const char*, std::function<void()>> roads[] = {
      {"start",
       [&] {
         startIn(dir.path(), path("tmp"));
         ASSERT_EQ(rt::sqlca().Connect(), 0);
       }},
      {"copy",
       [&] {
         settings_test::TemporaryFolder tmp(path("tmp"));
         EXPECT_TRUE(rt::writeCopy(rt::sqlca(), path("usb/points")).ok);
       }},
  };
  for (const auto& [road, run] : roads) {
    SCOPED_TRACE(road);
    testsupport::Station b;
    b.start("SettingsStation.CopiesBesideTheDatabaseOntoASlowDisk", kSlowCopyVar, dir.path());
    ASSERT_TRUE(b.waitFor("copying").has_value());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return QFileInfo(path("data/points_bak.part")).size() > 0; }, 60000));
    // B's scratch copy and its work file, held while B writes them
    const std::string working = workFiles();
    ASSERT_EQ(QString::fromStdString(working).split(' ').size(), 2) << working;
    run();
    EXPECT_EQ(workFiles(), working);
    EXPECT_EQ(changed(), "");
    b.process.kill();
    b.finish();
    EXPECT_EQ(workFiles(), working);
    run();
    EXPECT_EQ(workFiles(), "");
    EXPECT_EQ(changed(), "");
  }
}

// The database file is removed, or replaced by something else, while the station runs: a
// posting says under "数据库错误" that the file is gone or replaced, and nothing is done.
TEST_F(Stations, APostingOnADatabaseFileThatVanishedSaysSo) {
  const std::function<void()> vanish[] = {
      [&] { ASSERT_TRUE(QFile::remove(path("data/points"))); },
      [&] {
        QFile other(path("data/other"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("something else");
        other.close();
        ASSERT_EQ(::rename(QFile::encodeName(path("data/other")).constData(),
                           QFile::encodeName(path("data/points")).constData()),
                  0);
      },
  };
  for (const auto& how : vanish) {
    ASSERT_TRUE(QFile::copy(testsupport::deliveredDb(), path("data/points.fresh")));
    how();
    ui->shown.clear();
    g_hkbz = "0";
    g_limt_qiyou = std::nullopt;
    ui->expect("提示", "", 1);
    ui->expect("数据库错误", rt::databaseGoneText());
    EXPECT_EQ(testsupport::postPoints(ui, "000001", "300"), "other 数据库错误|" + rt::databaseGoneText());
    EXPECT_TRUE(ui->allShown());
    EXPECT_NE(g_message, "sell_ok");
    EXPECT_FALSE(rt::sqlca().inTransaction());
    // the next start finds a database again
    rt::sqlca().Disconnect();
    QFile::remove(path("data/points"));
    ASSERT_TRUE(QFile::rename(path("data/points.fresh"), path("data/points")));
    ASSERT_EQ(rt::sqlca().Connect(), 0);
    addCard();
  }
}
