// Every copy of the database the windows write: the backup window, the exit prompt, the
// settlement's local backup and the upload's local copy.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <optional>
#include <sqlite3.h>

#include "support/fakes/fake_session.h"
#include "rt/sql.h"
#include "settings/settings_fixture.h"
#include "support/commit_failure.h"
#include "support/disk_full.h"
#include "support/driver.h"
#include "support/file_faults.h"
#include "support/other_station.h"
#include "varnel/settings/dbfile.h"
#include "varnel/settings/w_backup.h"
#include "varnel/stats/w_js.h"

using settings_test::SettingsFolder;

namespace {

const QString kFailed = QStringLiteral("备份数据库|备份数据库文件失败!");
const QString kDone = QStringLiteral("备份数据库|备份数据库文件成功!");
const QString kOverDatabase = QStringLiteral("\r\r不能用备份覆盖正在使用的数据库文件，请选择其他文件夹！");
// The reason told when the temporary folder `folder` would not take the copy, and `why`.
QString scratchNotWritten(const QString& folder, const QString& why) {
  return "\r\r数据库的副本无法写入临时文件夹 " + QDir::toNativeSeparators(folder) + "，" + why;
}

// A road that writes a copy of the database, run as the operator does with `target` chosen.
struct Road {
  const char* name;
  std::function<void(const QString& target)> run;
};

class Copies : public SettingsFolder {
 protected:
  void SetUp() override {
    SettingsFolder::SetUp();
    QDir(dir.path()).mkpath("usb");
    ui->setLenient(true);  // the boxes are compared after each road
    server = ftp::installFakeServer();
    g_xtrq = QDateTime(QDate(2026, 12, 11), QTime(0, 0));
  }
  void TearDown() override {
    SettingsFolder::TearDown();
    ftp::setSessionFactory(nullptr);
  }

  // The backup window's 数据备份 into the folder of `target` (a file "points").
  void backupWindow(const QString& target) {
    ui->folders = {QFileInfo(target).path()};
    testsupport::Driver d(openPlain<w_backup>("w_backup"));
    if (atClick) atClick();
    d.click("cb_1");
    testsupport::closeAllWindows();
  }
  // The exit prompt's 是的,我要备份 into the folder of `target` (a file "points").
  void exitPrompt(const QString& target) {
    ui->folders = {QFileInfo(target).path()};
    ASSERT_EQ(rt::Open("w_exit"), 1);
    if (atClick) atClick();
    testsupport::Driver(rt::findWindow("w_exit")).click("cb_1");
    testsupport::closeAllWindows();
  }
  // The settlement's 本地备份 into `target`.
  void settlement(const QString& target) {
    ui->saveFiles = {target};
    drive<w_js>("w_js", [this](w_js* w) {
      if (atClick) atClick();
      testsupport::Driver(w).click("cb_3");
    });
  }
  // The upload's 开始备份, whose local copy is always data/points_bak.
  void upload(const QString&) {
    testsupport::Driver d(openPlain<rt::Window>("w_ezftp"));
    if (atClick) atClick();
    d.click("cb_2");
    testsupport::closeAllWindows();
  }
  std::vector<Road> roads() {
    return {{"backup window", [this](const QString& t) { backupWindow(t); }},
            {"exit prompt", [this](const QString& t) { exitPrompt(t); }},
            {"settlement", [this](const QString& t) { settlement(t); }},
            {"upload", [this](const QString& t) { upload(t); }}};
  }
  QString targetOf(const Road& road) {
    return QString(road.name) == "upload" ? path("data/points_bak") : path("usb/points");
  }

  std::shared_ptr<ftp::FakeServer> server;
  // Runs on each road as the operator is about to click (the window open).
  std::function<void()> atClick;
};

}  // namespace

// Another station keeps the database from being read while a backup is made: every road says
// that the backup failed, and why; no copy is made, nothing is held, and the day's state stays
// pending. Once the station is done the same road makes the copy.
TEST_F(Copies, ABackupAnotherStationKeepsFromBeingMadeSaysItFailedAndWhy) {
  for (const Road& road : roads()) {
    SCOPED_TRACE(road.name);
    sql("update xtcs set jdbz = 'f'");
    g_srtx = "f";
    const QString target = targetOf(road);
    QFile::remove(target);
    ui->shown.clear();
    {
      testsupport::OtherStation other(path("data/points"));
      atClick = [&] { ASSERT_TRUE(other.holdAll()); };
      road.run(target);
      atClick = nullptr;
      other.release();
    }
    EXPECT_EQ(boxes(), QStringList({kFailed + "\r\r" + rt::Transaction::busyText()}));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + ".part"));
    expectNothingHeld();
    EXPECT_EQ(committed("select jdbz from xtcs"), "f");
    EXPECT_EQ(g_srtx, "f");
    ui->shown.clear();
    road.run(target);
    EXPECT_TRUE(settings::isSystemDatabase(target));
    EXPECT_FALSE(boxes().join(";").contains(rt::Transaction::busyText()));
  }
}

// The last step of a copy (putting it in the place of the earlier one) fails: the earlier
// copy stays byte for byte, no work file is left, and no success is said.
TEST_F(Copies, AFailedFinalStepKeepsTheEarlierCopy) {
  for (const Road& road : roads()) {
    SCOPED_TRACE(road.name);
    const QString target = targetOf(road);
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the copy made yesterday");
    earlier.close();
    ui->shown.clear();
    {
      testsupport::FailingRename failing;
      road.run(target);
    }
    EXPECT_EQ(boxes(), QStringList({kFailed}));
    EXPECT_EQ(bytes(target), QByteArray("the copy made yesterday"));
    EXPECT_FALSE(QFileInfo::exists(target + ".part"));
    // the next attempt replaces it
    ui->shown.clear();
    road.run(target);
    EXPECT_TRUE(settings::isSystemDatabase(target));
    EXPECT_FALSE(boxes().contains(kFailed));
  }
  EXPECT_EQ(committed("pragma integrity_check"), "ok");
}

// The work file a copy writes first (beside its target) has a name of another file: what a
// killed copy left (a database no station holds) is written over; any other file (an empty one
// too) is someone else's and stays, and the copy is not made: the failure names the file, so
// that the operator can move it.
TEST_F(Copies, AWorkFileNameTakenByAnotherFileIsNotWrittenOver) {
  const struct {
    const char* what;
    QByteArray content;
    bool takenOver;
  } cases[] = {
      {"an operator's notes", "备份说明：每周一次", false},
      {"a file that only begins like a database", "SQLite format 3\n", false},
      {"an empty file", "", false},
      {"a killed copy's work file", bytes(path("data/points")), true},
  };
  for (const Road& road : roads()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(road.name) + ": " + c.what);
      const QString target = targetOf(road);
      QFile::remove(target);
      QFile work(target + ".part");
      ASSERT_TRUE(work.open(QIODevice::WriteOnly));
      work.write(c.content);
      work.close();
      ui->shown.clear();
      road.run(target);
      if (c.takenOver) {
        EXPECT_TRUE(settings::isSystemDatabase(target));
        EXPECT_FALSE(QFileInfo::exists(target + ".part"));
        EXPECT_FALSE(boxes().contains(kFailed));
      } else {
        EXPECT_EQ(boxes(), QStringList({kFailed + "\r\r文件 " + QDir::toNativeSeparators(target + ".part") +
                                        " 已存在，它不是本系统的文件，请将它移走后再试！"}));
        EXPECT_EQ(bytes(target + ".part"), c.content);
        EXPECT_FALSE(QFileInfo::exists(target));
        // nothing of the copy's own is left beside it
        const QString name = QFileInfo(target).fileName();
        EXPECT_EQ(QDir(QFileInfo(target).path()).entryList({name + ".*"}, QDir::Files | QDir::Hidden),
                  QStringList({name + ".part"}));
        QFile::remove(target + ".part");
      }
    }
  }
}

// The working database file is never the target of a copy: refused with the failure text and
// why, the file and the connection as they were.
TEST_F(Copies, TheWorkingFileIsRefusedAsATarget) {
  const QByteArray before = bytes(path("data/points"));
  for (const Road& road : roads()) {
    if (QString(road.name) == "upload") continue;  // its copy has a name of its own
    SCOPED_TRACE(road.name);
    ui->shown.clear();
    road.run(path("data/points"));
    EXPECT_EQ(boxes(), QStringList({kFailed + kOverDatabase}));
    EXPECT_EQ(bytes(path("data/points")), before);
    EXPECT_EQ(QDir(path("data")).entryList(QDir::Files), QStringList({"points"}));
    EXPECT_EQ(scalar("select count(*) from xtcs"), "1");
  }
  // nor a file SQLite keeps beside it, which it would take for the database's journal
  ui->shown.clear();
  settlement(path("data/points-journal"));
  EXPECT_EQ(boxes(), QStringList({kFailed + kOverDatabase}));
  EXPECT_EQ(QDir(path("data")).entryList(QDir::Files), QStringList({"points"}));
}

// The temporary folder where the copy is read into first will not take it: every road says that
// the backup failed, that the copy could not be written there and why (no such folder, a file in
// its place, a folder that refuses new files, a disk that is full); no copy, no work file and no
// scratch file are left, and the next backup is made.
TEST_F(Copies, ATemporaryFolderThatWillNotTakeTheCopySaysWhy) {
  QDir(dir.path()).mkpath("tmp");
  QDir(dir.path()).mkpath("shut");
  ASSERT_TRUE(QFile::setPermissions(path("shut"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
  QFile file(path("plain"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  enum Fault { None, Shut, Full };
  const struct {
    const char* what;
    QString folder;
    Fault fault;
    QString why;
  } cases[] = {{"no such folder", path("no/such/tmp"), None, "该文件夹不存在！"},
               {"below a file", path("plain/tmp"), None, "该文件夹不存在！"},
               {"a file", path("plain"), None, "该路径不是文件夹！"},
               {"no write permission", path("shut"), Shut, "该文件夹不允许写入！"},
               {"disk full", path("tmp"), Full, "请检查该磁盘的剩余空间！"}};
  for (const auto& c : cases) {
    for (const Road& road : roads()) {
      SCOPED_TRACE(std::string(c.what) + ", " + road.name);
      const QString target = targetOf(road);
      QFile::remove(target);
      ui->shown.clear();
      {
        settings_test::TemporaryFolder tmp(c.folder);
        std::optional<testsupport::DiskFull> full;
        std::optional<testsupport::PermissionBitsHold> bits;
        atClick = [&] {
          if (c.fault == Full) full.emplace();
          if (c.fault == Shut) bits.emplace();
        };
        road.run(target);
        atClick = nullptr;
      }
      EXPECT_EQ(boxes(), QStringList({kFailed + scratchNotWritten(c.folder, c.why)}));
      EXPECT_FALSE(QFileInfo::exists(target));
      EXPECT_FALSE(QFileInfo::exists(target + ".part"));
      for (const char* folder : {"tmp", "shut"}) EXPECT_EQ(QDir(path(folder)).entryList(QDir::Files), QStringList());
      expectNothingHeld();
      ui->shown.clear();
      road.run(target);
      EXPECT_TRUE(settings::isSystemDatabase(target));
    }
  }
  QFile::setPermissions(path("shut"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(committed("pragma integrity_check"), "ok");
}

// Copies that make their names empty first (on FAT, a network share; here the seams) and a folder
// of marks that cannot be made (a plain file above it): every road says that the backup failed,
// naming that folder and why (never the temporary folder nor the target); nothing is left, and
// once the folder can be made the next backup is made.
TEST_F(Copies, AFolderOfMarksThatCannotBeMadeIsNamedOnEveryRoad) {
  QDir(dir.path()).mkpath("tmp");
  QFile plain(path("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QByteArray state = qgetenv("XDG_STATE_HOME");
  // the road of FAT and FUSE, with the marks below `marksHome`
  auto withoutUnnamedFiles = [&](const QByteArray& marksHome, const Road& road, const QString& target) {
    settings_test::TemporaryFolder tmp(path("tmp"));
    rt::setUnnamedFiles(false);
    rt::setRefusingRenames(false);
    qputenv("XDG_STATE_HOME", marksHome);
    road.run(target);
    qputenv("XDG_STATE_HOME", state);
    rt::setUnnamedFiles(true);
    rt::setRefusingRenames(true);
  };
  for (const Road& road : roads()) {
    SCOPED_TRACE(road.name);
    const QString target = targetOf(road);
    QFile::remove(target);
    ui->shown.clear();
    withoutUnnamedFiles(QFile::encodeName(path("plain/state")), road, target);
    EXPECT_EQ(boxes(),
              QStringList({kFailed + "\r\r无法在文件夹 " + QDir::toNativeSeparators(path("plain/state/points/marks")) +
                           " 中记录正在写入的文件，该文件夹无法建立！"}));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + ".part"));
    EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files), QStringList());
    expectNothingHeld();
    ui->shown.clear();
    withoutUnnamedFiles(state, road, target);
    EXPECT_TRUE(settings::isSystemDatabase(target));
  }
}

// A copy never holds work another station has not committed, even when that work has reached
// the file already (its page cache spilled): the copy says the database is busy, or it holds
// the committed data only. The working file stays sound.
TEST_F(Copies, ACopyHoldsOnlyCommittedWork) {
  rt::Transaction& t = rt::sqlca();
  {
    rt::Unit unit(t);
    for (int i = 0; i < 4000; ++i)
      ASSERT_EQ(t.Exec("insert into lsz (rq, user_id, user_name, beiyong1) values ('2026-12-01 08:00:00', "
                       "'000001', '甲', ?)",
                       {QString("已提交") + QString(30, QChar('x'))}),
                0);
    ASSERT_EQ(unit.commit(), 0);
  }
  const QByteArray committedFile = bytes(path("data/points"));
  sqlite3* writer = nullptr;
  ASSERT_EQ(
      sqlite3_open_v2(QFile::encodeName(path("data/points")).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer,
                         "PRAGMA cache_size = 1; BEGIN IMMEDIATE; "
                         "update lsz set beiyong1 = '未提交' || substr(beiyong1, 4)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(writer);
  // the uncommitted work is in the file now: a byte copy would carry it
  ASSERT_NE(bytes(path("data/points")), committedFile);
  ASSERT_TRUE(bytes(path("data/points")).contains(QString("未提交").toUtf8()));
  backupWindow(path("usb/points"));
  ASSERT_EQ(ui->shown.size(), 1u);
  const testsupport::Box box = ui->shown.back();
  if (box.text.endsWith(rt::Transaction::busyText())) {
    EXPECT_EQ(box.title + "|" + box.text, kFailed + "\r\r" + rt::Transaction::busyText());
    EXPECT_FALSE(QFileInfo::exists(path("usb/points")));
  } else {
    EXPECT_EQ(box.title + "|" + box.text, kDone);
    EXPECT_FALSE(bytes(path("usb/points")).contains(QString("未提交").toUtf8()));
    EXPECT_TRUE(settings::isSystemDatabase(path("usb/points")));
  }
  EXPECT_FALSE(QFileInfo::exists(path("usb/points.part")));
  EXPECT_EQ(sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close_v2(writer);
  EXPECT_EQ(committed("pragma integrity_check"), "ok");
  EXPECT_EQ(committed("select count(*) from lsz where beiyong1 like '未提交%'"), "0");
}

// The settlement's backup is made, but the day's state cannot be written: another station
// holds the database, or the commit fails for a reason of its own. One box says the backup
// failed, why, that the copy is written and that the day is not marked; the copy stays, the day
// stays posted; a second click makes both.
TEST_F(Copies, SettlementBackupWhoseStateCannotBeWrittenSaysWhy) {
  const struct {
    const char* what;
    int commitFails;  // 0: another station holds the database
    QString why;
  } cases[] = {
      {"another station", 0, rt::Transaction::busyText()},
      {"disk full", SQLITE_FULL, "磁盘已满，数据不能写入！"},
      {"I/O error", SQLITE_IOERR, "读写数据库文件出错！请与管理员联系。"},
      {"read-only file", SQLITE_READONLY, "数据库文件只读，不能写入！请与管理员联系。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sql("update xtcs set jdbz = 'f'");
    g_srtx = "f";
    ui->shown.clear();
    QFile::remove(path("usb/day"));
    {
      settings_test::OtherStation other;
      if (c.commitFails) atClick = [&] { testsupport::failNextCommit(c.commitFails); };
      else ASSERT_TRUE(other.hold());
      settlement(path("usb/day"));
      atClick = nullptr;
    }
    EXPECT_EQ(boxes(), QStringList({"备份数据库|备份数据库文件失败!\r\r" + c.why +
                                    "\r\r备份文件已写好，但营业日尚未标记为已备份，请再点击“本地备份”。"}));
    ASSERT_FALSE(ui->shown.empty());
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::Information);
    EXPECT_TRUE(settings::isSystemDatabase(path("usb/day")));
    EXPECT_EQ(committed("select jdbz from xtcs"), "f");
    EXPECT_EQ(g_srtx, "f");
    expectNothingHeld();
    ui->shown.clear();
    QFile::remove(path("usb/day"));
    settlement(path("usb/day"));
    EXPECT_EQ(boxes(), QStringList({kDone}));
    EXPECT_TRUE(settings::isSystemDatabase(path("usb/day")));
    EXPECT_EQ(committed("select jdbz from xtcs"), "0");
    EXPECT_EQ(g_srtx, "0");
  }
}
