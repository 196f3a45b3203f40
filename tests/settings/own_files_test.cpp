// The files copies of the database make, and only those: the names they work under taken by an
// operator's files, files under the names SQLite gives the files it keeps beside a database,
// and file systems that make no unnamed files (FAT, a network share; here bindfs, or a seam
// that has copies take that road everywhere): a backup and a restore, two stations copying
// into one target at once, a full disk.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "rt/dbcopy.h"
#include "rt/sql.h"
#include "settings/settings_fixture.h"
#include "support/child.h"
#include "support/driver.h"
#include "support/file_faults.h"
#include "support/no_unnamed_files.h"
#include "varnel/settings/w_backup.h"

using settings_test::SettingsFolder;

namespace {

const QString kConfirm = QStringLiteral("恢复数据将用所选文件替换当前的数据库文件，确定要恢复吗？");
const QString kRestored = QStringLiteral("恢复数据库文件成功！请退出系统后重新进入后生效！");
const QString kBackupFailed = QStringLiteral("备份数据库|备份数据库文件失败!");

// The file system the data folder is on while copies write there.
enum class Fs { Machine, Seam, Bindfs };

// Copies take the road of FAT and FUSE on the machine's file system: no unnamed files, no
// rename that refuses a taken name.
void withoutUnnamedFilesOrRefusingRenames() {
  rt::setUnnamedFiles(false);
  rt::setRefusingRenames(false);
}

// A copy cut short: the work runs in a process of its own that is killed (SIGKILL) at the `n`th
// of the file calls copies, sweeps and marks make of their own.
int g_steps = 0;
int g_killAt = 0;
std::vector<std::string>* g_stepNames = nullptr;

void killAtStep(const char*) {
  if (++g_steps == g_killAt) ::raise(SIGKILL);
}
void noteStep(const char* call) { g_stepNames->push_back(call); }

// Runs `work(n)` for each n from 1 to `steps`, each in a process of its own killed at its `n`th
// step, eight at a time; whether each was killed (index n).
template <typename Work>
std::vector<bool> cutAtEachStep(int steps, Work work) {
  std::vector<bool> killed(size_t(steps) + 1, false);
  for (int first = 1; first <= steps; first += 8) {
    std::vector<std::pair<pid_t, int>> batch;
    for (int n = first; n < first + 8 && n <= steps; ++n) {
      std::fflush(nullptr);
      const pid_t parent = ::getpid();
      const pid_t pid = ::fork();
      if (pid == 0) {
        testsupport::dieWithParent(parent);
        g_killAt = n;
        rt::setStepHook(killAtStep);
        work(n);
        ::_exit(0);
      }
      batch.emplace_back(pid, n);
    }
    for (const auto& [pid, n] : batch) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      killed[size_t(n)] = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
  }
  return killed;
}

// The steps `work` takes, by name, run here.
template <typename Work>
std::vector<std::string> stepsOf(Work work) {
  std::vector<std::string> names;
  g_stepNames = &names;
  rt::setStepHook(noteStep);
  work();
  rt::setStepHook(nullptr);
  g_stepNames = nullptr;
  return names;
}

class OwnFiles : public SettingsFolder, public ::testing::WithParamInterface<Fs> {
 protected:
  void SetUp() override {
    SettingsFolder::SetUp();
    // the marks of this test's copies in a folder of its own
    savedState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(path("state")));
  }
  void TearDown() override {
    qputenv("XDG_STATE_HOME", savedState);
    SettingsFolder::TearDown();
    bindfs.reset();
    disk.reset();
  }

  // Puts the data folder (with tmp/ and usb/ below it, where the tests have copies read into
  // and written) on the file system of the test; skips the test where the machine cannot.
  void useFileSystem() {
    if (GetParam() == Fs::Seam) withoutUnnamedFilesOrRefusingRenames();
    if (GetParam() == Fs::Bindfs) {
      rt::sqlca().Disconnect();
      ASSERT_TRUE(QDir(dir.path()).rename("data", "data-src"));
      ASSERT_TRUE(QDir(dir.path()).mkdir("data"));
      bindfs.emplace(path("data-src"), path("data"));
      if (!bindfs->mounted()) {
        const QString why = bindfs->why;
        bindfs.reset();
        ASSERT_TRUE(QDir(dir.path()).rmdir("data"));
        ASSERT_TRUE(QDir(dir.path()).rename("data-src", "data"));
        ASSERT_EQ(rt::sqlca().Connect(), 0);
        GTEST_SKIP() << "no file system without unnamed files: " << why.toStdString();
      }
      ASSERT_EQ(rt::sqlca().Connect(), 0) << rt::sqlca().SQLErrText.toStdString();
      ASSERT_FALSE(testsupport::makesUnnamedFiles(path("data")));
    }
    QDir(path("data")).mkpath("tmp");
    QDir(path("data")).mkpath("usb");
  }
  // Writes files of the operator's; the ones that are not as written (or gone) afterwards.
  void writeFiles(const QMap<QString, QByteArray>& files) {
    for (auto it = files.begin(); it != files.end(); ++it) {
      QFile f(path(it.key()));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_EQ(f.write(it.value()), it.value().size());
    }
  }
  QStringList changed(const QMap<QString, QByteArray>& files) {
    QStringList out;
    for (auto it = files.begin(); it != files.end(); ++it)
      if (!QFileInfo::exists(path(it.key())) || bytes(path(it.key())) != it.value()) out << it.key();
    return out;
  }
  // Restores data/usb/points (a backup whose station is named 备份) through the window, with files
  // of the operator's under `operators`: told done, the backup's content in, those files as they
  // were.
  void restoreBeside(w_backup* w, const QMap<QString, QByteArray>& operators) {
    writeFiles(operators);
    ui->openFiles = {path("data/usb/points")};
    ui->expect("恢复数据库", kConfirm, 1);
    ui->expect("恢复数据库", kRestored);
    testsupport::Driver(w).click("cb_2");
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(changed(operators).join(' ').toStdString(), "");
    EXPECT_EQ(committed("select name from xtcs"), "备份");
  }
  QStringList filesIn(const QString& folder) {
    return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }

  // Cuts `work(n)` short at each of its steps, each cut in a process of its own and in a folder
  // of its own, data/cutN/ (laid out by `prepare(n)`, its temporary folder tmp/ there), and then
  // has `check(n)` run here for each, with that temporary folder. The steps are those of a whole
  // run in data/cut0/; they are returned.
  template <typename Prepare, typename Work, typename Check>
  std::vector<std::string> cutAtEachStepOf(Prepare prepare, Work work, Check check) {
    auto tmpOf = [&](int n) { return path("data/cut" + QString::number(n) + "/tmp"); };
    prepare(0);
    std::vector<std::string> steps;
    {
      settings_test::TemporaryFolder tmp(tmpOf(0));
      steps = stepsOf([&] { work(0); });
    }
    const int count = int(steps.size());
    for (int n = 1; n <= count; ++n) prepare(n);
    if (HasFatalFailure()) return steps;
    const std::vector<bool> killed = cutAtEachStep(count, [&](int n) {
      qputenv("TMPDIR", QFile::encodeName(tmpOf(n)));
      work(n);
    });
    for (int n = 1; n <= count && !HasFailure(); ++n) {
      SCOPED_TRACE("killed at step " + std::to_string(n) + " (" + steps[size_t(n - 1)] + ")");
      EXPECT_TRUE(killed[size_t(n)]);
      settings_test::TemporaryFolder tmp(tmpOf(n));
      check(n);
    }
    return steps;
  }

  std::optional<testsupport::BindfsFolder> bindfs;
  std::optional<testsupport::SmallDisk> disk;
  QByteArray savedState;
};

// Runs `station` on sixteen threads at once, each a station of its own that notes what went
// wrong in its list (and stops then); what all noted.
template <typename Station>
QString atOnce(Station station) {
  std::vector<QStringList> odd(16);
  std::vector<std::thread> stations;
  for (QStringList& noted : odd) stations.emplace_back(station, &noted);
  for (std::thread& s : stations) s.join();
  QStringList all;
  for (const QStringList& noted : odd) all += noted;
  return all.join('\n');
}

// A list of names as one text, for messages that can be read.
std::string listed(const QStringList& names) { return names.join(' ').toStdString(); }

// The marks copies left in the folder of marks.
QStringList marksLeft() {
  return QDir(rt::markFolder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The name of the file the mark `mark` in the folder of marks names; empty when it names none.
QString markedName(const QString& mark) {
  char text[8192];
  const ssize_t n = ::readlink(QFile::encodeName(rt::markFolder() + "/" + mark).constData(), text, sizeof text);
  return n > 0 ? QFileInfo(QFile::decodeName(QByteArray(text, int(n)))).fileName() : QString();
}

// The names of the files that the marks in the folder of marks name.
QStringList markedNames() {
  QStringList out;
  for (const QString& mark : marksLeft())
    if (const QString name = markedName(mark); !name.isEmpty()) out << name;
  out.sort();
  return out;
}

// Removes the marks in the folder of marks that name a file called `name`.
void removeMarksOf(const QString& name) {
  for (const QString& mark : marksLeft())
    if (markedName(mark) == name) QFile::remove(rt::markFolder() + "/" + mark);
}

// The folder of marks (made when missing) moved to `elsewhere` with the mode `mode`, and a link to
// it put in its place; false when it could not be.
bool linkMarkFolder(const QByteArray& elsewhere, mode_t mode) {
  const QByteArray marks = QFile::encodeName(rt::markFolder());
  return QDir().mkpath(rt::markFolder()) && ::rename(marks.constData(), elsewhere.constData()) == 0 &&
         ::chmod(elsewhere.constData(), mode) == 0 && ::symlink(elsewhere.constData(), marks.constData()) == 0;
}

// A maker of marks that has ended: a process before this one under this process's number.
rt::testing::Maker endedMaker() {
  rt::testing::Maker maker = rt::testing::thisProcess();
  ++maker.started;
  return maker;
}

// When the process `pid` started (its start time in clock ticks since the boot); 0 when unknown.
qint64 startTimeOf(pid_t pid) {
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 19 ? fields[19].toLongLong() : 0;
}

std::string fsName(const ::testing::TestParamInfo<Fs>& info) {
  switch (info.param) {
    case Fs::Machine:
      return "TheMachines";
    case Fs::Seam:
      return "WithoutUnnamedFilesBySeam";
    case Fs::Bindfs:
      return "WithoutUnnamedFilesOnBindfs";
  }
  return "";
}

}  // namespace

// A backup through 数据备份 and a restore of it through 数据恢复, with files of the operator's
// under every name the restore would work under (its incoming copy, that copy's work file and
// the files SQLite keeps beside it, the work file of the copy it keeps): both are whole and
// said to be, the restore works under names that are free, every file of the operator's
// stays as it was, and nothing of the copies is left.
TEST_P(OwnFiles, ABackupAndARestoreAreWholeAndKeepTheOperatorsFiles) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  settings_test::TemporaryFolder tmp(path("data/tmp"));
  sql("update xtcs set name = '备份'");
  auto* w = openPlain<w_backup>("w_backup");
  ui->folders = {path("data/usb")};
  ui->expect("备份数据库", "备份数据库文件成功!");
  testsupport::Driver(w).click("cb_1");
  EXPECT_EQ(valueIn(path("data/usb/points"), "pragma integrity_check"), "ok");
  EXPECT_EQ(valueIn(path("data/usb/points"), "select name from xtcs"), "备份");
  EXPECT_EQ(filesIn("data/usb"), QStringList({"points"}));

  sql("update xtcs set name = '恢复前'");
  const QMap<QString, QByteArray> operators = {
      {"data/points.restore", "恢复说明：周一恢复"}, {"data/points.restore.part", "恢复草稿"},
      {"data/points.restore-journal", "交班日志\n"}, {"data/points.restore-wal", "wal 笔记"},
      {"data/points.restore-shm", "共享"},           {"data/points_20261212103000.part", "十二月报表"},
  };
  restoreBeside(w, operators);
  EXPECT_EQ(committed("pragma integrity_check"), "ok");
  // the replaced content kept under the next free name
  EXPECT_EQ(valueIn(path("data/points_20261212103000.1"), "select name from xtcs"), "恢复前");
  QStringList expected = {"points", "points_20261212103000.1"};
  for (const QString& file : operators.keys()) expected << QFileInfo(file).fileName();
  expected.sort();
  EXPECT_EQ(filesIn("data"), expected);
  EXPECT_EQ(filesIn("data/tmp"), QStringList());
  EXPECT_EQ(filesIn("data/usb"), QStringList({"points"}));
}

// An operator's file under any one of the names the restore's incoming copy would work under
// (the copy, its work file, the files SQLite keeps beside it), alone: the restore works under
// the next name and is whole, and that file stays as it was. The backup is in WAL mode, so that
// SQLite would take a file under any of its companions' names for its own.
TEST_P(OwnFiles, ARestoreKeepsAnOperatorsFileUnderAnyOneOfItsNames) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  settings_test::TemporaryFolder tmp(path("data/tmp"));
  ASSERT_TRUE(rt::writeCopy(rt::sqlca(), path("data/usb/points")).ok);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(path("data/usb/points")).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL; update xtcs set name = '备份'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(db);
  }
  ASSERT_EQ(bytes(path("data/usb/points")).mid(18, 2), QByteArray("\2\2"));
  auto* w = openPlain<w_backup>("w_backup");
  for (const char* name : {"points.restore", "points.restore.part", "points.restore-journal", "points.restore-wal",
                           "points.restore-shm"}) {
    SCOPED_TRACE(name);
    sql("update xtcs set name = '恢复前'");
    const QMap<QString, QByteArray> operators = {{QString("data/") + name, "交班日志\n"}};
    restoreBeside(w, operators);
    QStringList expected = {"points", "points_20261212103000", name};
    expected.sort();
    EXPECT_EQ(listed(filesIn("data")), listed(expected));
    EXPECT_EQ(listed(filesIn("data/tmp")), "");
    ASSERT_TRUE(QFile::remove(path(QString("data/") + name)));
    ASSERT_TRUE(QFile::remove(path("data/points_20261212103000")));
  }
}

// What a killed copy left (a database no station holds, beside the database and in the
// temporary folder) goes at the next start, and with it what SQLite kept beside it; a file
// under a journal's name that holds anything else stays.
TEST_P(OwnFiles, FilesUnderJournalNamesGoWithALeftoverOnlyWhenSqliteWroteThem) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  // what SQLite writes in the middle of a transaction: a rollback journal whose header is not
  // synced yet, one written without syncs (its header whole), a WAL file and its index
  QByteArray journal, syncedJournal, wal, index;
  const QString real = path("data/tmp/real");
  auto sqliteWrites = [&](const char* setup, QByteArray* first, const char* firstSuffix, QByteArray* second) {
    QFile::remove(real);
    ASSERT_TRUE(QFile::copy(path("data/points"), real));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(real).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, setup, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; update xtcs set name = '写入中'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    if (second) {
      EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    *first = bytes(real + firstSuffix);
    if (second) *second = bytes(real + "-shm");
    sqlite3_close_v2(db);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(real + suffix);
  };
  sqliteWrites("PRAGMA journal_mode = DELETE", &journal, "-journal", nullptr);
  sqliteWrites("PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF", &syncedJournal, "-journal", nullptr);
  sqliteWrites("PRAGMA journal_mode = WAL", &wal, "-wal", &index);
  ASSERT_EQ(journal.left(8), QByteArray(8, '\0'));
  ASSERT_EQ(syncedJournal.left(8), QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8));
  ASSERT_TRUE(wal.startsWith("\x37\x7f\x06"));
  ASSERT_GE(index.size(), 52);

  const struct {
    const char* what;
    const char* suffix;
    QByteArray content;
    bool goes;
  } cases[] = {
      {"an operator's journal notes", "-journal", "交班日志\n", false},
      {"only the first bytes of a journal's magic", "-journal", QByteArray("\xd9\xd5\x05\xf9", 4), false},
      {"SQLite's journal, its header not synced", "-journal", journal, true},
      {"SQLite's journal", "-journal", syncedJournal, true},
      {"an empty journal", "-journal", "", true},
      {"an operator's text under the WAL's name", "-wal", "wal 笔记", false},
      {"SQLite's WAL", "-wal", wal, true},
      {"an empty WAL", "-wal", "", true},
      {"an operator's text under the index's name", "-shm", "共享内存说明", false},
      {"SQLite's wal-index", "-shm", index, true},
      {"a wal-index SQLite has cleared", "-shm", QByteArray(3, '\0'), true},
      {"an empty wal-index", "-shm", "", true},
  };
  const QByteArray leftover = bytes(path("data/points"));
  QMap<QString, QByteArray> stay;
  QStringList owners, go;
  int n = 0;
  for (const auto& c : cases) {
    ++n;
    for (const QString& owner : {QString("data/points_c%1.part").arg(n), QString("data/tmp/points-copy-c%1").arg(n)}) {
      owners << owner;
      writeFiles({{owner, leftover}, {owner + c.suffix, c.content}});
      if (c.goes) go << owner + c.suffix;
      else stay.insert(owner + c.suffix, c.content);
    }
  }
  testsupport::startProgramIn(dir.path(), path("data/tmp"), dir.path());
  ASSERT_EQ(rt::sqlca().Connect(), 0);
  n = 0;
  for (const auto& c : cases) {
    ++n;
    SCOPED_TRACE(c.what);
    for (const QString& owner : {QString("data/points_c%1.part").arg(n), QString("data/tmp/points-copy-c%1").arg(n)}) {
      EXPECT_FALSE(QFileInfo::exists(path(owner))) << owner.toStdString();
      EXPECT_EQ(QFileInfo::exists(path(owner + c.suffix)), !c.goes) << owner.toStdString();
    }
  }
  EXPECT_EQ(changed(stay), QStringList());
  // nothing else: no file moved aside on its way out is left
  QStringList left;
  for (const QString folder : {"data", "data/tmp"})
    for (const QString& name : filesIn(folder))
      if (!stay.contains(folder + "/" + name) && folder + "/" + name != "data/points") left << folder + "/" + name;
  EXPECT_EQ(left, QStringList());
}

// Two stations copy the database into one target at once, over and over, each in a tight loop
// (sixteen of them, so that two meet often): each copy is made whole or says that another
// station is writing the target; the target is one whole copy, and nothing else is left.
TEST_P(OwnFiles, TwoCopiesIntoOneTargetAtOnceLeaveItWhole) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  settings_test::TemporaryFolder tmp(path("data/tmp"));
  const QString source = path("data/points"), target = path("data/usb/points");
  std::atomic<int> made{0};
  const QString odd = atOnce([&](QStringList* noted) {
    for (int i = 0; i < 30 && noted->isEmpty(); ++i) {
      const rt::DbResult r = rt::writeCopy(source, target, 5000);
      if (r.ok) ++made;
      else if (!r.busy()) noted->append(QString("%1 %2").arg(r.code).arg(r.text));
    }
  });
  EXPECT_EQ(odd.toStdString(), "");
  EXPECT_GT(made.load(), 0);
  EXPECT_EQ(valueIn(target, "pragma integrity_check"), "ok");
  EXPECT_EQ(valueIn(target, "select count(*) from sqlite_master"),
            valueIn(source, "select count(*) from sqlite_master"));
  EXPECT_EQ(filesIn("data/usb"), QStringList({"points"}));
  EXPECT_EQ(filesIn("data/tmp"), QStringList());
}

// Two stations make the work file of one target at once, over and over, each in a tight loop
// (sixteen of them, so that two meet often): a station told it holds the file finds its own
// file under the name, holding what it wrote from its first byte; the others are told that
// another station writes it, and none removes another's; each holds it in its turn.
TEST_P(OwnFiles, TwoStationsNeverBothHoldOneWorkFile) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  const QString work = path("data/usb/points.part");
  const QByteArray name = QFile::encodeName(work), seed = bytes(path("data/points")).left(100);
  const QString odd = atOnce([&](QStringList* noted) {
    int held = 0;
    for (int i = 0; i < 600 && noted->isEmpty(); ++i) {
      rt::HeldFile file;
      if (!file.create(work, seed)) {
        if (errno != EWOULDBLOCK) noted->append(QString("not made: ") + std::strerror(errno));
        continue;
      }
      ++held;
      struct stat mine = {}, named = {};
      if (::fstat(file.fd(), &mine) != 0 || ::lstat(name.constData(), &named) != 0 || mine.st_ino != named.st_ino ||
          mine.st_dev != named.st_dev)
        noted->append("held a file the name does not give");
      else if (bytes(work) != seed) noted->append("the file under the name is not what was written");
      file.remove(work);
    }
    if (held == 0) noted->append("never held it");
  });
  EXPECT_EQ(odd.toStdString(), "");
  EXPECT_EQ(filesIn("data/usb"), QStringList());
}

// A backup onto a disk that is full, or has room only for the head of the copy: the backup says
// that it failed and why, naming the file it could not write; nothing of the copy is left on
// the disk, and once there is room the next backup is made.
TEST_P(OwnFiles, ABackupOntoAFullDiskSaysSoAndLeavesNothing) {
  QDir(dir.path()).mkpath("disk");
  disk.emplace(path("disk"), 512);
  if (!disk->mounted()) GTEST_SKIP() << disk->why.toStdString();
  QString folder = path("disk");
  if (GetParam() == Fs::Seam) withoutUnnamedFilesOrRefusingRenames();
  if (GetParam() == Fs::Bindfs) {
    QDir(dir.path()).mkpath("usb");
    bindfs.emplace(path("disk"), path("usb"));
    if (!bindfs->mounted()) GTEST_SKIP() << "no file system without unnamed files: " << bindfs->why.toStdString();
    folder = path("usb");
  }
  QDir(dir.path()).mkpath("tmp");
  settings_test::TemporaryFolder tmp(path("tmp"));
  const struct {
    const char* what;
    qint64 free;
  } cases[] = {{"no room at all", 0}, {"room for the head of the copy only", 4096}};
  ui->setLenient(true);  // the boxes are compared after each backup
  auto* w = openPlain<w_backup>("w_backup");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(disk->fill(path("disk/filler"), c.free));
    ui->shown.clear();
    ui->folders = {folder};
    testsupport::Driver(w).click("cb_1");
    EXPECT_EQ(boxes().join('\n').toStdString(),
              (kBackupFailed + "\r\r文件 " + QDir::toNativeSeparators(folder + "/points.part") +
               " 无法写入，请检查该磁盘的剩余空间！")
                  .toStdString());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"filler"}));
    EXPECT_EQ(filesIn("tmp"), QStringList());
    ASSERT_TRUE(QFile::remove(path("disk/filler")));
    ui->shown.clear();
    ui->folders = {folder};
    testsupport::Driver(w).click("cb_1");
    EXPECT_EQ(boxes(), QStringList({"备份数据库|备份数据库文件成功!"}));
    EXPECT_EQ(valueIn(folder + "/points", "pragma integrity_check"), "ok");
    ASSERT_TRUE(QFile::remove(folder + "/points"));
  }
  expectNothingHeld();
}

// A copy killed at any of its steps (each call of its own, each block it writes), then a start
// and another copy into the same folder: nothing of the copy's is left anywhere (an empty name
// it made is known by the mark it wrote before), the next copy is whole, and the files of the
// operator's beside, empty ones too, stay. A backup replaces its target; the restore's incoming
// copy is given a name no file has. Each cut runs in a folder of its own below data/ (its
// database, its temporary folder tmp/ and a stick usb/), so that they can run at once.
TEST_P(OwnFiles, ACopyCutAtAnyStepLeavesNothingThatStaysOrBlocks) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  const QMap<QString, QByteArray> operators = {
      {"usb/points.part.new-Oper01", ""},
      {"usb/points.part.gone-Oper02", "交班笔记"},
      {"usb/points.part-journal.gone-Oper03", "清单"},
      {"usb/points.partial", "草稿"},
      {"tmp/points-copy-Oper04", ""},
      {"tmp/points-copy-Oper05.new-Oper06", ""},
      {"tmp/points-copy-Oper07-journal.gone-Oper08", "日志"},
      {"points.restore.new-Oper09", ""},
      {"points.restore-journal.gone-Oper10", "恢复日志"},
  };
  auto root = [](int n) { return "data/cut" + QString::number(n) + "/"; };
  auto prepare = [&](int n) {
    QDir(path(root(n))).mkpath("tmp");
    QDir(path(root(n))).mkpath("usb");
    ASSERT_TRUE(QFile::copy(path("data/points"), path(root(n) + "points")));
    QMap<QString, QByteArray> files;
    for (auto it = operators.begin(); it != operators.end(); ++it) files.insert(root(n) + it.key(), it.value());
    writeFiles(files);
  };
  auto filesOf = [&](const QString& folder) {
    QStringList out;
    for (auto it = operators.begin(); it != operators.end(); ++it)
      if (QFileInfo(it.key()).path() == folder) out << QFileInfo(it.key()).fileName();
    return out;
  };
  const struct {
    const char* what;
    const char* target;
    bool held;  // the restore's incoming copy: held by the caller, given a free name
  } kinds[] = {
      {"a backup onto a stick", "usb/points", false},
      {"the restore's incoming copy", "points.restore", true},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.what);
    auto copy = [&](int n) {
      const QString target = path(root(n) + kind.target);
      rt::HeldFile held;
      const QString source = path(root(n) + "points");
      const rt::DbResult r = kind.held ? rt::writeCopyAlone(source, target, held) : rt::writeCopy(source, target, 5000);
      held.remove(target);
      return r;
    };
    const std::vector<std::string> steps = cutAtEachStepOf(
        prepare, [&](int n) { copy(n); },
        [&](int n) {
          rt::removeLeftovers(path(root(n) + "points"));  // a start
          const rt::DbResult next = copy(n);
          ASSERT_TRUE(next.ok) << next.text.toStdString();
          QStringList usb = filesOf("usb"), inRoot = filesOf(".") << "points";
          if (!kind.held) {
            EXPECT_EQ(valueIn(path(root(n) + "usb/points"), "pragma integrity_check"), "ok");
            usb << "points";
          }
          usb.sort();
          inRoot.sort();
          QMap<QString, QByteArray> planted;
          for (auto it = operators.begin(); it != operators.end(); ++it) planted.insert(root(n) + it.key(), it.value());
          EXPECT_EQ(listed(changed(planted)), "");
          EXPECT_EQ(listed(filesIn(root(n) + "usb")), listed(usb));
          EXPECT_EQ(listed(filesIn(root(n) + "tmp")), listed(filesOf("tmp")));
          EXPECT_EQ(listed(filesIn(root(n))), listed(inRoot));
        });
    if (GetParam() != Fs::Machine) {
      // the road of FAT and FUSE: private names and names made empty first
      EXPECT_NE(std::find(steps.begin(), steps.end(), "open private"), steps.end());
      EXPECT_NE(std::find(steps.begin(), steps.end(), "claim"), steps.end());
    }
    if (HasFailure()) return;
    EXPECT_EQ(listed(marksLeft()), "");
    for (int n = 0; n <= int(steps.size()); ++n) ASSERT_TRUE(QDir(path(root(n))).removeRecursively());
  }
}

// The start's sweep killed at any of its steps: the next start finishes it, with the same
// checks. What a killed copy left goes (with SQLite's files beside it, and those a cut sweep had
// moved aside: beside their work file when SQLite's or empty, alone only when their content
// proves them SQLite's); the operator's files under such names stay.
TEST_P(OwnFiles, AStartCutAtAnyStepIsFinishedByTheNext) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  const QByteArray leftover = bytes(path("data/points"));
  const QByteArray journal = QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(504, '\1');
  const QByteArray wal = QByteArray("\x37\x7f\x06\x82", 4) + QByteArray(28, '\2');
  QByteArray index(64, '\0');
  const quint32 version = 3007000;
  std::memcpy(index.data(), &version, 4);
  std::memcpy(index.data() + 48, &version, 4);
  const QMap<QString, QByteArray> leftovers = {
      {"tmp/points-copy-LeftA1", leftover},
      {"tmp/points-copy-LeftA1-journal", journal},
      {"tmp/points-copy-LeftA1-journal.gone-Left01", ""},
      {"tmp/points-copy-LeftB1-wal.gone-Left02", wal},
      {"points.restore", leftover},
      {"points.restore-wal", wal},
      {"points.restore-shm", index},
      {"points.restore.gone-Left03", leftover},
      {"points_20261212103000.part", leftover},
  };
  const QMap<QString, QByteArray> operators = {
      {"points.restore.1", "恢复说明"},
      {"points.restore.1-journal", "交班日志"},
      {"tmp/points-copy-LeftC1-journal.gone-Oper01", ""},
      {"tmp/points-copy-LeftD1-shm.gone-Oper02", "共享"},
      {"points_20261212103000.part-wal.gone-Oper03", QByteArray(32, '\0')},
  };
  auto root = [](int n) { return "data/cut" + QString::number(n) + "/"; };
  auto below = [&](int n, const QMap<QString, QByteArray>& files) {
    QMap<QString, QByteArray> out;
    for (auto it = files.begin(); it != files.end(); ++it) out.insert(root(n) + it.key(), it.value());
    return out;
  };
  auto prepare = [&](int n) {
    QDir(path(root(n))).mkpath("tmp");
    ASSERT_TRUE(QFile::copy(path("data/points"), path(root(n) + "points")));
    writeFiles(below(n, operators));
    writeFiles(below(n, leftovers));
  };
  auto filesLeft = [&](int n) {
    QStringList out;
    for (const QString folder : {"", "tmp/"})
      for (const QString& name : filesIn(root(n) + folder)) out << folder + name;
    out.sort();
    return out;
  };
  QStringList expected = operators.keys();
  expected << "points";
  expected.sort();
  auto start = [&](int n) { rt::removeLeftovers(path(root(n) + "points")); };
  cutAtEachStepOf(prepare, start, [&](int n) {
    start(n);  // the next start
    EXPECT_EQ(listed(filesLeft(n)), listed(expected));
    EXPECT_EQ(listed(changed(below(n, operators))), "");
  });
  EXPECT_EQ(listed(filesLeft(0)), listed(expected));
  EXPECT_EQ(listed(marksLeft()), "");
}

// A sweep removes only the file it checked: a file put under the name between the check and
// the move aside stays under it, as it was.
TEST_P(OwnFiles, ASweepPutsBackAFileThatTookTheNameAfterItsCheck) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  static QByteArray s_name;
  static bool s_swapped;
  s_name = QFile::encodeName(path("data/points_20261212103000.part"));
  s_swapped = false;
  writeFiles({{"data/points_20261212103000.part", bytes(path("data/points"))}});
  rt::setStepHook([](const char* call) {
    if (s_swapped || std::strcmp(call, "move aside") != 0) return;
    s_swapped = true;
    ::rename(s_name.constData(), (s_name + ".elsewhere").constData());
    QFile f(QFile::decodeName(s_name));
    if (f.open(QIODevice::WriteOnly)) f.write("十二月报表");
  });
  rt::removeLeftovers(path("data/points"));
  rt::setStepHook(nullptr);
  EXPECT_TRUE(s_swapped);
  EXPECT_EQ(bytes(path("data/points_20261212103000.part")), QByteArray("十二月报表"));
  EXPECT_EQ(filesIn("data"),
            QStringList({"points", "points_20261212103000.part", "points_20261212103000.part.elsewhere"}));
  EXPECT_EQ(listed(marksLeft()), "");
}

// What a mark proves, by its maker and by the file it names, as a sweep judges it. A mark of a
// running process, or of another machine (a home machines share), keeps its file and stays. A
// mark of a process that has ended, told by any one criterion alone, goes, and its file with it
// only when the file is as that process left it: empty and held by no station. A mark of this
// boot is judged by its process whatever host name it gives; one of another boot is this
// machine's by its id or its host name. The folder is made the user's alone, and the user's own
// folder that its group may write is made so when it is used; a link to a private folder of the
// user's is used as it is. Marks in a folder that is not the user's own (another user's, a link
// to a folder others may write), or marks of another user's, prove nothing: every file and mark
// stays.
TEST_P(OwnFiles, WhatAMarkProvesByItsMakerAndItsFile) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  rt::testing::setMachineId("points-test-machine");
  const rt::testing::Maker me = rt::testing::thisProcess();
  ASSERT_FALSE(me.boot.isEmpty());
  ASSERT_NE(me.started, 0);
  // a child that has ended and is not waited for yet (a zombie), and one waited for (no process)
  const pid_t zombie = ::fork();
  if (zombie == 0) ::_exit(0);
  siginfo_t info = {};
  ASSERT_EQ(::waitid(P_PID, id_t(zombie), &info, WEXITED | WNOWAIT), 0);
  const qint64 zombieStarted = startTimeOf(zombie);
  const pid_t reaped = ::fork();
  if (reaped == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(reaped, nullptr, 0), reaped);
  ASSERT_NE(zombieStarted, 0);

  enum Verdict { Running, Ended, Unjudged };
  using Maker = rt::testing::Maker;
  const struct {
    const char* what;
    Maker maker;
    Verdict verdict;
  } makers[] = {
      {"this process", me, Running},
      {"this process under another host name", {"renamed", me.boot, me.machine, me.pid, me.started}, Running},
      {"an ended process", {me.host, me.boot, me.machine, reaped, me.started}, Ended},
      {"another process under its number", {me.host, me.boot, me.machine, me.pid, me.started + 1}, Ended},
      {"an ended process not yet waited for", {me.host, me.boot, me.machine, zombie, zombieStarted}, Ended},
      {"an ended process under another host name", {"renamed", me.boot, "other", reaped, me.started}, Ended},
      {"another boot of this machine's id", {"renamed", "other-boot", me.machine, me.pid, me.started}, Ended},
      {"another boot of this host name", {me.host, "other-boot", "other", me.pid, me.started}, Ended},
      {"another boot of this host name, the earlier form", {me.host, "other-boot", "", me.pid, me.started}, Ended},
      {"another machine", {"other-host", "other-boot", "other", me.pid, me.started}, Unjudged},
      {"another machine, the earlier form", {"other-host", "other-boot", "", me.pid, me.started}, Unjudged},
  };
  enum FileKind { Empty, Written, Held };
  const FileKind kinds[] = {Empty, Written, Held};
  auto nameOf = [](int maker, FileKind kind) {
    return QString("m%1-%2").arg(maker).arg(kind == Empty ? "empty" : kind == Written ? "written" : "held");
  };
  const QByteArray marks = QFile::encodeName(rt::markFolder());
  const QByteArray elsewhere = marks + "-elsewhere";
  // the last two need another user's folder and marks, which only root can make
  enum FolderState { Own, OwnOpenToItsGroup, OwnKeepingItsMode, LinkToOwn, LinkToOpen, Others, OthersMarks };
  const struct {
    FolderState state;
    const char* what;
    bool proves;
  } folders[] = {
      {Own, "the user's own folder of marks", true},
      {OwnOpenToItsGroup, "the user's own, open to its group: made private", true},
      {OwnKeepingItsMode, "the user's own, open to its group, on a disk that keeps its modes", false},
      {LinkToOwn, "a link to a private folder of the user's", true},
      {LinkToOpen, "a link to a folder others may write", false},
      {Others, "another user's", false},
      {OthersMarks, "the user's own holding another user's marks", false},
  };
  for (const auto& f : folders) {
    SCOPED_TRACE(f.what);
    if ((f.state == Others || f.state == OthersMarks) && ::geteuid() != 0) {
      ::waitpid(zombie, nullptr, 0);
      GTEST_SKIP() << "another user's folder and marks are made only as root; the other folders were tried";
    }
    std::vector<int> held;
    for (int m = 0; m < int(std::size(makers)); ++m) {
      for (const FileKind kind : kinds) {
        const QString file = path("data/usb/" + nameOf(m, kind));
        writeFiles({{"data/usb/" + nameOf(m, kind), kind == Written ? QByteArray("交班笔记") : QByteArray()}});
        ASSERT_TRUE(rt::testing::writeMark(makers[m].maker, file));
        if (kind == Held) {
          held.push_back(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC));
          ASSERT_EQ(::flock(held.back(), LOCK_EX | LOCK_NB), 0);
        }
      }
    }
    struct stat st = {};
    ASSERT_EQ(::stat(marks.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    std::optional<testsupport::KeptModes> kept;
    switch (f.state) {
      case Own:
        break;
      case OwnOpenToItsGroup:
      case OwnKeepingItsMode:
        ASSERT_EQ(::chmod(marks.constData(), 0775), 0);
        if (f.state == OwnKeepingItsMode) kept.emplace(rt::markFolder());
        break;
      case LinkToOwn:
      case LinkToOpen:
        ASSERT_TRUE(linkMarkFolder(elsewhere, f.state == LinkToOpen ? 0777 : 0700));
        break;
      case Others:
        ASSERT_EQ(::chown(marks.constData(), 65534, 65534), 0);
        break;
      case OthersMarks:
        for (const QString& mark : marksLeft())
          ASSERT_EQ(::lchown(QFile::encodeName(rt::markFolder() + "/" + mark).constData(), 65534, 65534), 0);
        break;
    }
    rt::removeLeftoversOf(path("data/usb/points.part"));
    kept.reset();
    for (const int fd : held) ::close(fd);
    const QStringList marked = markedNames();
    for (int m = 0; m < int(std::size(makers)); ++m) {
      for (const FileKind kind : kinds) {
        const QString name = nameOf(m, kind);
        SCOPED_TRACE(std::string(makers[m].what) + ", " + name.toStdString());
        const bool proves = f.proves && makers[m].verdict == Ended;
        EXPECT_EQ(QFileInfo::exists(path("data/usb/" + name)), !(proves && kind == Empty));
        EXPECT_EQ(marked.contains(name), !proves);
      }
    }
    ASSERT_EQ(::stat(marks.constData(), &st), 0);
    if (f.state == OwnOpenToItsGroup) {
      EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
    if (f.state == OwnKeepingItsMode) {
      EXPECT_EQ(st.st_mode & 07777, 0775u);
    }
    if (f.state == LinkToOpen) {
      EXPECT_EQ(st.st_mode & 07777, 0777u);  // not the program's to change
    }
    // given back to the runner
    ASSERT_EQ(::chown(marks.constData(), ::geteuid(), ::getegid()), 0);
    ASSERT_EQ(::chmod(marks.constData(), 0700), 0);
    if (QFileInfo(rt::markFolder()).isSymLink()) {
      ASSERT_TRUE(QFile::remove(rt::markFolder()));
      ASSERT_TRUE(QDir(QFile::decodeName(elsewhere)).removeRecursively());
    }
    ASSERT_TRUE(QDir(rt::markFolder()).removeRecursively());
    for (const QString& name : filesIn("data/usb")) ASSERT_TRUE(QFile::remove(path("data/usb/" + name)));
  }
  ::waitpid(zombie, nullptr, 0);
}

namespace {
// At the step "chmod marks" the folder of marks is moved to `g_opened` and its name given to a
// link to `g_linkedTo` (once).
QByteArray g_opened, g_linkedTo;
void swapMarkFolder(const char* call) {
  if (std::strcmp(call, "chmod marks") != 0 || g_linkedTo.isEmpty()) return;
  const QByteArray marks = QFile::encodeName(rt::markFolder());
  if (::rename(marks.constData(), g_opened.constData()) == 0) ::symlink(g_linkedTo.constData(), marks.constData());
  g_linkedTo.clear();
}

mode_t modeOf(const QByteArray& file) {
  struct stat st = {};
  return ::lstat(file.constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}
}  // namespace

// The folder of marks others may write is made private as it was opened: where its name gives
// another folder of the user's meanwhile (a link to one open to its group), the folder opened is
// made private and the other stays as it was.
TEST_P(OwnFiles, TheFolderOfMarksIsMadePrivateAsItWasOpened) {
  if (GetParam() != Fs::Machine) GTEST_SKIP() << "the folder of marks is on the machine's disk on every one";
  const QByteArray marks = QFile::encodeName(rt::markFolder());
  const QByteArray opened = marks + "-opened", other = marks + "-other";
  ASSERT_TRUE(QDir().mkpath(rt::markFolder()) && QDir().mkpath(QFile::decodeName(other)));
  ASSERT_EQ(::chmod(marks.constData(), 0775), 0);
  ASSERT_EQ(::chmod(other.constData(), 0775), 0);
  g_opened = opened;
  g_linkedTo = other;
  rt::setStepHook(swapMarkFolder);
  rt::testing::writeMark(rt::testing::thisProcess(), path("data/points.part"));
  rt::setStepHook(nullptr);
  ASSERT_TRUE(g_linkedTo.isEmpty()) << "the folder was not made private";
  EXPECT_EQ(modeOf(opened), 0700u) << "the folder opened";
  EXPECT_EQ(modeOf(other), 0775u) << "the folder its name gave afterwards";
  ASSERT_TRUE(QFile::remove(rt::markFolder()));
  ASSERT_TRUE(QDir(QFile::decodeName(opened)).removeRecursively() &&
              QDir(QFile::decodeName(other)).removeRecursively());
}

// A sweep of the empty file a cut copy left (marked by a process that has ended) killed at any
// of its steps: the next sweep finishes it, and nothing of it stays, no file and no mark (the
// name it is moved aside under is marked until it is gone). An operator's empty file beside it
// stays.
TEST_P(OwnFiles, ASweepOfAMarkedLeftoverCutAtAnyStepIsFinishedByTheNext) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  const rt::testing::Maker ended = endedMaker();
  auto root = [](int n) { return "data/cut" + QString::number(n) + "/usb/"; };
  auto prepare = [&](int n) {
    QDir(path(root(n))).mkpath("../tmp");
    writeFiles({{root(n) + "points.part", ""}, {root(n) + "points.partial", ""}});
    ASSERT_TRUE(rt::testing::writeMark(ended, path(root(n) + "points.part")));
  };
  auto sweep = [&](int n) { rt::removeLeftoversOf(path(root(n) + "points.part")); };
  const std::vector<std::string> steps = cutAtEachStepOf(prepare, sweep, [&](int n) {
    sweep(n);  // the next
    EXPECT_EQ(listed(filesIn(root(n))), "points.partial");
  });
  EXPECT_NE(std::find(steps.begin(), steps.end(), "unlink moved"), steps.end());
  EXPECT_EQ(listed(filesIn(root(0))), "points.partial");
  EXPECT_EQ(listed(marksLeft()), "");
}

// A copy onto a stick cut right after it claimed its work file's name (made it empty first),
// and the machine renamed afterwards: the mark it left is of this boot, so this machine's, and
// the next copy into that folder settles it: the copy is whole, and nothing of the cut one's
// stays, no file and no mark.
TEST_P(OwnFiles, ACopyCutAfterItsClaimIsSettledAfterTheMachineIsRenamed) {
  if (GetParam() == Fs::Machine) GTEST_SKIP() << "copies there claim no names";
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  settings_test::TemporaryFolder tmp(path("data/tmp"));
  const QString source = path("data/points"), target = path("data/usb/points");
  auto copy = [&] { return rt::writeCopy(source, target, 5000); };
  const std::vector<std::string> steps = stepsOf([&] { ASSERT_TRUE(copy().ok); });
  ASSERT_TRUE(QFile::remove(target));
  // the step after the work file's claim: the last claim before the copy is written
  const auto write = std::find(steps.begin(), steps.end(), "write");
  const auto claim = std::find(std::make_reverse_iterator(write), steps.rend(), "claim");
  ASSERT_NE(claim, steps.rend());
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  const pid_t cut = ::fork();
  if (cut == 0) {
    testsupport::dieWithParent(parent);
    g_steps = 0;
    g_killAt = int(steps.rend() - claim) + 1;
    rt::setStepHook(killAtStep);
    copy();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(cut, &status, 0), cut);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_EQ(bytes(target + ".part"), QByteArray());
  ASSERT_TRUE(markedNames().contains("points.part"));

  rt::testing::setHostName("renamed-station");
  const rt::DbResult next = copy();
  ASSERT_TRUE(next.ok) << next.text.toStdString();
  EXPECT_EQ(valueIn(target, "pragma integrity_check"), "ok");
  EXPECT_EQ(listed(filesIn("data/usb")), "points");
  EXPECT_EQ(listed(filesIn("data/tmp")), "");
  EXPECT_EQ(listed(marksLeft()), "");
}

// The folder of marks will not take the mark a copy writes before it makes a name empty: it
// cannot be made (a plain file above it), its disk is full or read-only, it refuses new files;
// or it is not the user's own (another user's, a link to a folder others may write). A backup
// and a restore through the window say that they failed, naming that folder and why (never the
// target's disk, nor the temporary folder), and leave nothing: no file, no mark. A copy that
// needs no mark (on the machine's file system) is made all the same. The user's own folder that
// others may write is made private and used.
TEST_P(OwnFiles, AFolderOfMarksThatWillNotTakeAMarkIsNamed) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  settings_test::TemporaryFolder tmp(path("data/tmp"));
  ASSERT_TRUE(rt::writeCopy(rt::sqlca(), path("data/usb/points")).ok);  // the backup restored
  const QByteArray backup = bytes(path("data/usb/points"));
  writeFiles({{"plain", ""}});
  const QString notOwn = "该文件夹不属于当前用户，或其他用户也可以写入！";
  enum Fault { None, Full, ReadOnly, Shut, OwnOpen, LinkToOpen, Others };
  const struct {
    const char* what;
    const char* state;
    Fault fault;
    QString why;  // empty: the copies are made
  } cases[] = {
      {"below a plain file", "plain/state", None, "该文件夹无法建立！"},
      {"on a full disk", "full", Full, "请检查该磁盘的剩余空间！"},
      {"on a read-only disk", "ro", ReadOnly, "该文件夹不允许写入！"},
      {"without write permission", "shut", Shut, "该文件夹不允许写入！"},
      {"the user's own that others may write", "open", OwnOpen, ""},
      {"a link to a folder others may write", "link", LinkToOpen, notOwn},
      {"of another user's", "others", Others, notOwn},
  };
  ui->setLenient(true);  // the boxes are compared after each copy
  auto* w = openPlain<w_backup>("w_backup");
  QStringList notRun;  // cases the machine or the runner cannot make
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qputenv("XDG_STATE_HOME", QFile::encodeName(path(c.state)));
    const QByteArray marks = QFile::encodeName(rt::markFolder());
    const QByteArray elsewhere = QFile::encodeName(path(c.state) + "/elsewhere");
    std::optional<testsupport::SmallDisk> small;
    if (c.fault == Full || c.fault == ReadOnly) {
      QDir(dir.path()).mkpath(c.state);
      small.emplace(path(c.state), 256);
      if (!small->mounted()) {
        notRun << QString(c.what) + " (" + small->why + ")";
        qputenv("XDG_STATE_HOME", QFile::encodeName(path("state")));
        continue;
      }
      ASSERT_TRUE(c.fault == Full ? small->fill(path(c.state) + "/filler", 0) : small->makeReadOnly());
    }
    if (c.fault == Others && ::geteuid() != 0) {
      notRun << QString(c.what) + " (only root makes a folder another user's)";
      qputenv("XDG_STATE_HOME", QFile::encodeName(path("state")));
      continue;
    }
    if (c.fault == Shut || c.fault == OwnOpen || c.fault == Others) {
      ASSERT_TRUE(QDir().mkpath(rt::markFolder()));
      ASSERT_EQ(::chmod(marks.constData(), c.fault == Shut ? 0500 : c.fault == OwnOpen ? 0777 : 0700), 0);
      if (c.fault == Others) {
        ASSERT_EQ(::chown(marks.constData(), 65534, 65534), 0);
      }
    }
    if (c.fault == LinkToOpen) {
      ASSERT_TRUE(linkMarkFolder(elsewhere, 0777));
    }
    const QString told =
        "\r\r无法在文件夹 " + QDir::toNativeSeparators(rt::markFolder()) + " 中记录正在写入的文件，" + c.why;
    {
      std::optional<testsupport::PermissionBitsHold> bits;
      if (c.fault == Shut) bits.emplace();
      ui->shown.clear();
      ui->folders = {path("data/usb")};
      testsupport::Driver(w).click("cb_1");
      if (GetParam() == Fs::Machine || c.why.isEmpty()) {
        EXPECT_EQ(boxes(), QStringList({"备份数据库|备份数据库文件成功!"}));
        EXPECT_EQ(valueIn(path("data/usb/points"), "pragma integrity_check"), "ok");
      } else {
        EXPECT_EQ(listed(boxes()), listed({kBackupFailed + told}));
        EXPECT_EQ(bytes(path("data/usb/points")), backup);
        ui->shown.clear();
        ui->openFiles = {path("data/usb/points")};
        testsupport::Driver(w).click("cb_2");
        EXPECT_EQ(listed(boxes()), listed({"恢复数据库|" + kConfirm, "恢复数据库|恢复数据库文件失败!" + told}));
      }
    }
    EXPECT_EQ(listed(filesIn("data")), "points");
    EXPECT_EQ(listed(filesIn("data/usb")), "points");
    EXPECT_EQ(listed(filesIn("data/tmp")), "");
    EXPECT_EQ(listed(marksLeft()), "");
    struct stat st = {};
    if (c.fault == OwnOpen && GetParam() != Fs::Machine) {
      ASSERT_EQ(::stat(marks.constData(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
    if (c.fault == LinkToOpen) {
      ASSERT_EQ(::stat(marks.constData(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0777u);  // not the program's to change
    }
    // given back to the runner
    if (c.fault == Shut || c.fault == OwnOpen || c.fault == Others) {
      ASSERT_EQ(::chmod(marks.constData(), 0700), 0);
      ASSERT_EQ(::chown(marks.constData(), ::geteuid(), ::getegid()), 0);
    }
    qputenv("XDG_STATE_HOME", QFile::encodeName(path("state")));
  }
  // with a folder of marks that takes them, the copies are made
  ui->shown.clear();
  ui->folders = {path("data/usb")};
  testsupport::Driver(w).click("cb_1");
  EXPECT_EQ(boxes(), QStringList({"备份数据库|备份数据库文件成功!"}));
  expectNothingHeld();
  if (!notRun.isEmpty()) GTEST_SKIP() << "not tried here: " << notRun.join("; ").toStdString();
}

// A file in a copy's way that it cannot read or remove: an empty claim another user's cut copy
// left (mode 0600, not to be read), or a leftover of this program's copies (a database, or an
// empty claim a copy that has ended marked) on a disk that will not let it go (its renames
// fail). The backup says that it failed, naming that file and why: never that another station
// is writing it, nor that it is not this system's file. A leftover of ours keeps its mark, and
// goes with the next backup once the disk lets it; another user's file stays.
TEST_P(OwnFiles, AFileInTheWayThatCannotBeRemovedIsNamed) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  settings_test::TemporaryFolder tmp(path("data/tmp"));
  const rt::testing::Maker ended = endedMaker();
  enum Way { OthersClaim, Unreadable, Leftover, MarkedClaim };
  const struct {
    const char* what;
    Way way;
    QByteArray content;
    QString why;
  } cases[] = {
      {"another user's claim", OthersClaim, "", "没有读取或删除它的权限！"},
      {"an empty file of the user's that may not be read", Unreadable, "", "没有读取或删除它的权限！"},
      {"a leftover database", Leftover, bytes(path("data/points")), "请检查该文件所在的磁盘！"},
      {"an ended copy's marked claim", MarkedClaim, "", "请检查该文件所在的磁盘！"},
  };
  ui->setLenient(true);  // the boxes are compared after each copy
  auto* w = openPlain<w_backup>("w_backup");
  const QString work = path("data/usb/points.part");
  QString notRun;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.way == OthersClaim && ::geteuid() != 0) {
      notRun = QString(c.what) + " (only root makes a file another user's)";
      continue;
    }
    writeFiles({{"data/usb/points.part", c.content}});
    if (c.way == OthersClaim) {
      ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0600), 0);
      ASSERT_EQ(::chown(QFile::encodeName(work).constData(), 65534, 65534), 0);
    }
    if (c.way == Unreadable) {
      ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0), 0);
    }
    if (c.way == MarkedClaim) {
      ASSERT_TRUE(rt::testing::writeMark(ended, work));
    }
    {
      std::optional<testsupport::PermissionBitsHold> bits;
      std::optional<testsupport::FailingRename> renames;
      if (c.way == OthersClaim || c.way == Unreadable) bits.emplace();
      else renames.emplace(path("data/usb"));
      ui->shown.clear();
      ui->folders = {path("data/usb")};
      testsupport::Driver(w).click("cb_1");
    }
    EXPECT_EQ(listed(boxes()), listed({kBackupFailed + "\r\r文件 " + QDir::toNativeSeparators(work) +
                                       " 已存在，无法将它移走，" + c.why}));
    EXPECT_EQ(listed(filesIn("data/usb")), "points.part");
    EXPECT_EQ(bytes(work), c.content);
    EXPECT_EQ(listed(markedNames()), c.way == MarkedClaim ? "points.part" : "");
    if (c.way == OthersClaim || c.way == Unreadable) {
      ASSERT_TRUE(QFile::remove(work));
    } else {
      ui->shown.clear();
      ui->folders = {path("data/usb")};
      testsupport::Driver(w).click("cb_1");
      EXPECT_EQ(boxes(), QStringList({"备份数据库|备份数据库文件成功!"}));
      EXPECT_EQ(listed(filesIn("data/usb")), "points");
      EXPECT_EQ(listed(marksLeft()), "");
      ASSERT_TRUE(QFile::remove(path("data/usb/points")));
    }
    EXPECT_EQ(listed(filesIn("data/tmp")), "");
  }
  expectNothingHeld();
  if (!notRun.isEmpty()) GTEST_SKIP() << "not tried here: " << notRun.toStdString();
}

// A file of a copy's that its disk will not let go (its unlink fails) keeps the mark that proves
// it the program's, so that no sweep takes it for someone else's: a leftover claim moved aside
// under its .gone- name, and the claim of a name whose rename failed.
TEST_P(OwnFiles, AFileThatCannotBeUnlinkedKeepsItsMark) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  settings_test::TemporaryFolder tmp(path("data/tmp"));
  const QString work = path("data/usb/points.part");
  writeFiles({{"data/usb/points.part", ""}});
  ASSERT_TRUE(rt::testing::writeMark(endedMaker(), work));
  {
    testsupport::FailingUnlink unlinks(path("data/usb"));
    rt::removeLeftoversOf(work);
  }
  const QStringList moved = filesIn("data/usb");
  ASSERT_EQ(moved.size(), 1) << listed(moved);
  EXPECT_TRUE(moved[0].startsWith("points.part.gone-")) << listed(moved);
  EXPECT_TRUE(markedNames().contains(moved[0])) << listed(markedNames());
  ASSERT_TRUE(QFile::remove(path("data/usb/" + moved[0])));
  ASSERT_TRUE(QDir(rt::markFolder()).removeRecursively());

  // names claimed first, as where no unnamed files are made and renames cannot refuse a name
  withoutUnnamedFilesOrRefusingRenames();
  {
    testsupport::FailingRename renames(path("data/usb"));
    testsupport::FailingUnlink unlinks(path("data/usb"));
    EXPECT_FALSE(rt::writeCopy(path("data/points"), path("data/usb/points"), 5000).ok);
  }
  ASSERT_TRUE(QFileInfo::exists(work));
  EXPECT_EQ(bytes(work), QByteArray());
  EXPECT_TRUE(markedNames().contains("points.part")) << listed(markedNames());
}

// An empty file no mark names in a copy's way, while the folder of marks is not the user's own
// (a link to a folder others may write, another user's): no mark there can prove the file a
// copy's, and the backup says so, naming that folder; never that the file is not this system's.
// The file and the earlier backup stay.
TEST_P(OwnFiles, AnEmptyFileInTheWayWhileTheFolderOfMarksIsNotOwnIsThatFoldersFault) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  settings_test::TemporaryFolder tmp(path("data/tmp"));
  ASSERT_TRUE(rt::writeCopy(rt::sqlca(), path("data/usb/points")).ok);
  const QByteArray backup = bytes(path("data/usb/points"));
  writeFiles({{"data/usb/points.part", ""}});
  ui->setLenient(true);
  auto* w = openPlain<w_backup>("w_backup");
  const QByteArray marks = QFile::encodeName(rt::markFolder());
  for (const bool others : {false, true}) {
    SCOPED_TRACE(others ? "another user's" : "a link to a folder others may write");
    if (others && ::geteuid() != 0) GTEST_SKIP() << "only root makes a folder another user's; the link was tried";
    if (others) {
      ASSERT_TRUE(QDir().mkpath(rt::markFolder()));
      ASSERT_EQ(::chown(marks.constData(), 65534, 65534), 0);
    } else {
      ASSERT_TRUE(linkMarkFolder(QFile::encodeName(path("open")), 0777));
    }
    ui->shown.clear();
    ui->folders = {path("data/usb")};
    testsupport::Driver(w).click("cb_1");
    EXPECT_EQ(listed(boxes()),
              listed({kBackupFailed + "\r\r无法在文件夹 " + QDir::toNativeSeparators(rt::markFolder()) +
                      " 中记录正在写入的文件，该文件夹不属于当前用户，或其他用户也可以写入！"}));
    EXPECT_EQ(listed(filesIn("data/usb")), "points points.part");
    EXPECT_EQ(bytes(path("data/usb/points")), backup);
    EXPECT_EQ(bytes(path("data/usb/points.part")), QByteArray());
    if (others) {
      ASSERT_EQ(::chown(marks.constData(), ::geteuid(), ::getegid()), 0);
      ASSERT_TRUE(QDir(rt::markFolder()).removeRecursively());
    } else {
      ASSERT_TRUE(QFile::remove(rt::markFolder()));
    }
  }
}

namespace {
// Another station takes the claim a copy made of its work file's name, between the claim and the
// rename that would give the copy that name: it judged the claim an ended station's (a station
// in a container of this machine, or on a machine cloned from it), removed it and claimed the
// name for a copy of its own, which it is writing when the first copy goes on. With `markToo` it
// removed the claim's mark as well, as its sweep does.
struct Takeover {
  QString work, target, source;
  bool markToo = false;
  std::thread::id first;
  std::thread taker;
  rt::DbResult taken;
  std::atomic<bool> started{false}, takerAtRename{false}, firstDone{false}, earlierKept{false};
  QByteArray earlier;
};
Takeover* g_takeover = nullptr;

bool waitFor(const std::atomic<bool>& flag) {
  for (int i = 0; i < 20000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return flag;
}

void takeOver(const char* call) {
  Takeover& t = *g_takeover;
  if (std::this_thread::get_id() == t.first) {
    struct stat st = {};
    if (t.started || std::strcmp(call, "rename") != 0 || ::lstat(QFile::encodeName(t.work).constData(), &st) != 0 ||
        st.st_size != 0)
      return;
    t.started = true;
    ::unlink(QFile::encodeName(t.work).constData());
    if (t.markToo) removeMarksOf(QFileInfo(t.work).fileName());
    t.taker = std::thread([&t] {
      t.taken = rt::writeCopy(t.source, t.target, 5000);
      t.takerAtRename = true;  // also when it failed before
    });
    waitFor(t.takerAtRename);
  } else if (std::strcmp(call, "rename work") == 0) {
    QFile target(t.target);
    t.earlierKept = target.open(QIODevice::ReadOnly) && target.readAll() == t.earlier;
    t.takerAtRename = true;
    waitFor(t.firstDone);
  }
}
}  // namespace

// A claim taken under a copy between its claim and its rename, with its mark or without: the copy
// publishes nothing and is told that another station is writing there; the taker's copy is
// whole; the earlier backup stays whole until the taker's replaces it.
TEST_P(OwnFiles, ACopyWhoseClaimAnotherStationTookPublishesNothing) {
  if (GetParam() == Fs::Machine) GTEST_SKIP() << "copies there claim no names";
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  settings_test::TemporaryFolder tmp(path("data/tmp"));
  auto* w = openPlain<w_backup>("w_backup");
  const struct {
    const char* what;
    bool markToo;
  } takers[] = {{"the claim removed", false}, {"the claim and its mark removed, as a sweep removes them", true}};
  for (const auto& taker : takers) {
    SCOPED_TRACE(taker.what);
    Takeover t;
    t.target = path("data/usb/points");
    t.work = t.target + ".part";
    t.source = path("data/other");
    t.markToo = taker.markToo;
    t.first = std::this_thread::get_id();
    ASSERT_TRUE(rt::writeCopy(rt::sqlca(), t.source).ok);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(t.source).constData(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "update xtcs set name = '另一站'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(rt::writeCopy(rt::sqlca(), t.target).ok);
    t.earlier = bytes(t.target);
    ui->folders = {path("data/usb")};
    ui->expect("备份数据库", "备份数据库文件失败!\r\r" + rt::Transaction::busyText());
    g_takeover = &t;
    rt::setStepHook(takeOver);
    testsupport::Driver(w).click("cb_1");
    t.firstDone = true;
    if (t.taker.joinable()) t.taker.join();
    rt::setStepHook(nullptr);
    g_takeover = nullptr;
    EXPECT_TRUE(ui->allShown());
    ASSERT_TRUE(t.started);
    EXPECT_TRUE(t.taken.ok) << t.taken.text.toStdString();
    EXPECT_TRUE(t.earlierKept);
    EXPECT_EQ(valueIn(t.target, "pragma integrity_check"), "ok");
    EXPECT_EQ(valueIn(t.target, "select name from xtcs"), "另一站");
    EXPECT_EQ(listed(filesIn("data/usb")), "points");
    EXPECT_EQ(listed(marksLeft()), "");
    expectNothingHeld();
  }
}

namespace {
// The work file a copy wrote, replaced under its name just before the copy gives it the target's
// name: a cut copy of another station's that renamed its own file over it (half a database).
// That station holds it, as a station holds a file it writes.
QString g_replacedWork;
QByteArray g_replacement;
int g_replacementHeld = -1;
void replaceWork(const char* call) {
  // the work file of the copy at hand: the name is free between copies
  if (std::strcmp(call, "rename work") != 0 || g_replacedWork.isEmpty() || !QFileInfo::exists(g_replacedWork)) return;
  const QByteArray other = QFile::encodeName(g_replacedWork + ".other");
  g_replacementHeld = ::open(other.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (g_replacementHeld < 0 || ::flock(g_replacementHeld, LOCK_EX) != 0 ||
      ::write(g_replacementHeld, g_replacement.constData(), size_t(g_replacement.size())) != g_replacement.size())
    return;
  ::rename(other.constData(), QFile::encodeName(g_replacedWork).constData());
  g_replacedWork.clear();
}
// The station that made it lets it go.
void letReplacementGo(const QString& work) {
  ::close(std::exchange(g_replacementHeld, -1));
  QFile::remove(work);
}
}  // namespace

// A copy whose work file another station's file replaced before its rename publishes nothing:
// a backup is told that another station is writing there and the earlier backup stays whole; the
// restore's incoming copy and the copy it keeps go under the next free name, and the restore is
// whole. The file that took the name is left to the station that made it.
TEST_P(OwnFiles, ACopyPublishesOnlyTheFileItWrote) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  settings_test::TemporaryFolder tmp(path("data/tmp"));
  ASSERT_TRUE(rt::writeCopy(rt::sqlca(), path("data/usb/points")).ok);
  const QByteArray earlier = bytes(path("data/usb/points"));
  g_replacement = earlier.left(earlier.size() / 2);
  auto* w = openPlain<w_backup>("w_backup");
  rt::setStepHook(replaceWork);

  g_replacedWork = path("data/usb/points.part");
  ui->folders = {path("data/usb")};
  ui->expect("备份数据库", "备份数据库文件失败!\r\r" + rt::Transaction::busyText());
  testsupport::Driver(w).click("cb_1");
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(bytes(path("data/usb/points")), earlier);
  EXPECT_EQ(bytes(path("data/usb/points.part")), g_replacement);
  letReplacementGo(path("data/usb/points.part"));

  sql("update xtcs set name = '恢复前'");
  for (const QString& work : {path("data/points_20261212103000.part"), path("data/points.restore.part")}) {
    SCOPED_TRACE(work.toStdString());
    g_replacedWork = work;
    ui->openFiles = {path("data/usb/points")};
    ui->expect("恢复数据库", kConfirm, 1);
    ui->expect("恢复数据库", kRestored);
    testsupport::Driver(w).click("cb_2");
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(committed("pragma integrity_check"), "ok");
    EXPECT_EQ(bytes(work), g_replacement);
    letReplacementGo(work);
  }
  rt::setStepHook(nullptr);
  EXPECT_EQ(committed("select name from xtcs"), valueIn(path("data/usb/points"), "select name from xtcs"));
  EXPECT_EQ(valueIn(path("data/points_20261212103000.1"), "select name from xtcs"), "恢复前");
  EXPECT_EQ(listed(filesIn("data/tmp")), "");
  EXPECT_EQ(listed(marksLeft()), "");
  expectNothingHeld();
}

namespace {
// The next look at the name `g_lookAt` fails, from the first step `g_lookStep` at which the name
// is there (the scratch copy's steps come before).
const char* g_lookStep = nullptr;
QString g_lookAt;
std::optional<testsupport::FailingLook> g_look;
void failLook(const char* call) {
  struct stat st = {};
  if (!g_look && std::strcmp(call, g_lookStep) == 0 && ::lstat(QFile::encodeName(g_lookAt).constData(), &st) == 0)
    g_look.emplace(g_lookAt);
}
}  // namespace

// A look at the name a copy is about to publish under that fails (the disk's fault, not another
// station's) is told as the failure of the copy's rename: the backup says it failed and never
// that another station is writing; the earlier backup stays. A claim that could not be looked
// at may still be the copy's: it stays with its mark, which a later sweep goes by.
TEST_P(OwnFiles, ALookThatFailsBeforeAPublishingRenameIsTheDisksFault) {
  useFileSystem();
  if (IsSkipped() || HasFatalFailure()) return;
  settings_test::TemporaryFolder tmp(path("data/tmp"));
  const QString work = path("data/usb/points.part");
  ASSERT_TRUE(rt::writeCopy(rt::sqlca(), path("data/usb/points")).ok);
  const QByteArray earlier = bytes(path("data/usb/points"));
  auto* w = openPlain<w_backup>("w_backup");
  const struct {
    const char* step;
    const char* what;
    bool claims;  // only where copies claim names
  } cases[] = {
      {"rename work", "the work file, before it is renamed over the backup", false},
      {"rename", "the work file's claim, before the work file is renamed onto it", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.claims && GetParam() == Fs::Machine) continue;
    ui->folders = {path("data/usb")};
    ui->expect("备份数据库", "备份数据库文件失败!");
    g_lookStep = c.step;
    g_lookAt = work;
    rt::setStepHook(failLook);
    testsupport::Driver(w).click("cb_1");
    rt::setStepHook(nullptr);
    EXPECT_EQ(testsupport::FailingLook::failed(), 1);
    g_look.reset();
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(bytes(path("data/usb/points")), earlier);
    if (c.claims) {
      EXPECT_EQ(listed(filesIn("data/usb")), "points points.part");
      EXPECT_EQ(bytes(work), QByteArray());
      EXPECT_EQ(listed(markedNames()), "points.part");
      ASSERT_TRUE(QFile::remove(work));
      ASSERT_TRUE(QDir(rt::markFolder()).removeRecursively());
    }
    EXPECT_EQ(listed(filesIn("data/usb")), "points");
    EXPECT_EQ(listed(marksLeft()), "");
  }
  expectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(FileSystems, OwnFiles, ::testing::Values(Fs::Machine, Fs::Seam, Fs::Bindfs), fsName);

// A station started without HOME (a service, a bare session) keeps its marks in the user's home
// as the system knows it, not below the root folder, where only root may write.
TEST(MarkFolder, WithoutHomeItIsInTheUsersHome) {
  const QByteArray home = qgetenv("HOME"), state = qgetenv("XDG_STATE_HOME");
  qunsetenv("HOME");
  qunsetenv("XDG_STATE_HOME");
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(rt::markFolder(), QDir::cleanPath(QFile::decodeName(user->pw_dir) + "/.local/state/points/marks"));
  if (!home.isEmpty()) qputenv("HOME", home);
  if (!state.isEmpty()) qputenv("XDG_STATE_HOME", state);
}
