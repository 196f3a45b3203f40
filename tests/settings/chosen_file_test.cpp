// The file an operator chose to restore from is read alone, as it lies: whatever lies beside it
// under the names SQLite gives its journals (an operator's notes, a spreadsheet, bytes that
// begin as SQLite's do, an empty file) is neither opened nor made, written or removed, and a
// file another program writes while it is read is refused for what it is.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "rt/readhold.h"
#include "rt/workfiles.h"
#include "settings/settings_fixture.h"
#include "support/child.h"
#include "support/file_faults.h"
#include "support/no_unnamed_files.h"
#include "varnel/settings/w_backup.h"

using settings_test::SettingsFolder;

namespace {

const QString kConfirm = QStringLiteral("恢复数据将用所选文件替换当前的数据库文件，确定要恢复吗？");
const QString kRestored = QStringLiteral("恢复数据库文件成功！请退出系统后重新进入后生效！");
const QString kFailed = QStringLiteral("恢复数据库文件失败!");

// The reason a restore gives for the chosen file, after the failure text.
QString refusal(const QString& why) { return kFailed + "\r\r" + why; }
QString damaged(const QString& file) {
  return refusal("文件 " + QDir::toNativeSeparators(file) + " 已损坏，或读取时正被其他程序写入，不能用它恢复！");
}
QString logBeside(const QString& file) {
  const QString f = QDir::toNativeSeparators(file);
  return refusal("文件 " + f + " 已保存的数据有一部分还在它旁边的日志文件 " + f +
                 "-wal 中，不能单独用它恢复！如有程序在使用它，请先关闭该程序；如没有，请用写入它的程序打开它再关闭，"
                 "然后再试。");
}
QString emptyLog(const QString& file) {
  const QString f = QDir::toNativeSeparators(file);
  return refusal("文件 " + f + " 旁边有它的日志文件 " + f +
                 "-wal，不能单独用它恢复！如有程序在使用它，请先关闭该程序；如没有，请将空的日志文件 " + f +
                 "-wal 移走后再试。");
}
QString writtenByOther(const QString& file) {
  return refusal("文件 " + QDir::toNativeSeparators(file) + " 正被其他程序写入，请稍后再试！");
}
QString notOurs(const QString& file) {
  return refusal("文件 " + QDir::toNativeSeparators(file) + " 不是本系统的数据库文件！");
}
QString unreadable(const QString& file, const QString& why) {
  return refusal("文件 " + QDir::toNativeSeparators(file) + " 无法读取，" + why);
}
// The log or journal `suffix` beside `file` cannot be read, for `why`.
QString besideUnreadable(const QString& file, const QString& suffix, const QString& why) {
  const QString f = QDir::toNativeSeparators(file);
  return refusal("文件 " + f + " 旁边的日志文件 " + f + suffix + " 无法读取，" + why);
}
QString hotJournal(const QString& file) {
  const QString f = QDir::toNativeSeparators(file);
  return refusal("文件 " + f + " 上次写入时被中断，未完成的修改还要用它旁边的日志文件 " + f +
                 "-journal 撤销，不能用它恢复！");
}
// The page size a database file's header gives.
long long pageSizeOf(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray head = f.read(18);
  if (head.size() < 18) return 0;
  const long long size = quint8(head[16]) << 8 | quint8(head[17]);
  return size == 1 ? 65536 : size;
}
const QString kNoRight = QStringLiteral("没有读取该文件的权限！");
const QString kCheckDisk = QStringLiteral("请检查该文件所在的磁盘！");

// While it lives, every file SQLite opens is noted (by the name it opens it under), and its
// `nth` open of `file` runs `before` first: another program at work on the file just then.
class SqliteOpens {
 public:
  explicit SqliteOpens(const QString& file = QString(), int nth = 0, std::function<void()> before = nullptr) {
    self_ = this;
    file_ = QFile::encodeName(file);
    nth_ = nth;
    before_ = std::move(before);
    vfs_ = sqlite3_vfs_find(nullptr);
    real_ = reinterpret_cast<Open>(vfs_->xGetSystemCall(vfs_, "open"));
    vfs_->xSetSystemCall(vfs_, "open", reinterpret_cast<sqlite3_syscall_ptr>(&opened));
  }
  ~SqliteOpens() {
    vfs_->xSetSystemCall(vfs_, "open", nullptr);
    self_ = nullptr;
  }
  SqliteOpens(const SqliteOpens&) = delete;
  SqliteOpens& operator=(const SqliteOpens&) = delete;
  // The files opened in `folder`, by their names there, each once.
  std::string in(const QString& folder) const {
    QStringList out;
    for (const QString& name : names_)
      if (QFileInfo(name).absolutePath() == QFileInfo(folder).absoluteFilePath()) out << QFileInfo(name).fileName();
    out.removeDuplicates();
    return out.join(' ').toStdString();
  }

 private:
  using Open = int (*)(const char*, int, int);
  static int opened(const char* name, int flags, int mode) {
    SqliteOpens* s = self_;
    s->names_ << QFile::decodeName(name);
    if (s->before_ && s->file_ == name && ++s->seen_ == s->nth_) s->before_();
    return s->real_(name, flags, mode);
  }
  static inline SqliteOpens* self_ = nullptr;
  sqlite3_vfs* vfs_ = nullptr;
  Open real_ = nullptr;
  QByteArray file_;
  int nth_ = 0;
  int seen_ = 0;
  std::function<void()> before_;
  QStringList names_;
};

class ChosenFile : public SettingsFolder {
 protected:
  void SetUp() override {
    SettingsFolder::SetUp();
    w = openPlain<w_backup>("w_backup");
    QDir(dir.path()).mkpath(kUsb);
  }
  // The folder of the backups: a stick whose name holds what a URI would read otherwise.
  const QString kUsb = QStringLiteral("U盘 #1?%41");
  // A backup of the database in usb/points whose merchant is "备份", in WAL mode (its header
  // says so) or not; nothing is left beside it.
  void makeBackup(bool wal) {
    ASSERT_TRUE(QFile::copy(path("data/points"), path(kUsb + "/points")));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path(kUsb + "/points")).constData(), &db), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_exec(db, wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "update xtcs set name = '备份'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(files(kUsb), "points");
    ASSERT_EQ(bytes(path(kUsb + "/points")).mid(18, 2), wal ? QByteArray("\2\2") : QByteArray("\1\1"));
  }
  // Restores from usb/points (or `file`) through 数据恢复, the database's merchant changed first.
  void restore(const QString& told, const QString& file = QString()) {
    sql("update xtcs set name = '恢复前'");
    ui->openFiles = {file.isEmpty() ? path(kUsb + "/points") : file};
    ui->expect("恢复数据库", kConfirm, 1);
    ui->expect("恢复数据库", told);
    w->cb_2->click();
    EXPECT_TRUE(ui->allShown());
  }
  // The names of the files in `folder`, in order.
  std::string files(const QString& folder) {
    return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System).join(' ').toStdString();
  }
  QString merchant() { return scalar("select name from xtcs"); }
  // Every file on the stick goes.
  void emptyUsb() {
    for (const QString& name : QDir(path(kUsb)).entryList(QDir::Files)) QFile::remove(path(kUsb + "/" + name));
  }
  // The bytes of every file on the stick, by name; and that they are all as they were.
  QMap<QString, QByteArray> onUsb() {
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(path(kUsb)).entryList(QDir::Files)) out[name] = bytes(path(kUsb + "/" + name));
    return out;
  }
  // A backup on the stick (in WAL mode with `wal`), alone there, that a writer killed at the end
  // of its work left unfinished; its path.
  QString unfinishedBackup(bool wal);
  void expectOnUsb(const QMap<QString, QByteArray>& before) {
    for (auto it = before.begin(); it != before.end(); ++it)
      EXPECT_EQ(bytes(path(kUsb + "/" + it.key())), it.value()) << it.key().toStdString();
  }
  w_backup* w = nullptr;
};

// What an operator may keep under a journal's name: notes, a spreadsheet's bytes, bytes that
// begin as SQLite's own file of that name does and go on otherwise, nothing.
enum class Content { Text, Spreadsheet, SqliteMagic, Empty };

QByteArray contentOf(Content content, const QString& suffix) {
  switch (content) {
    case Content::Text:
      return QString("交班记录：早班加油 35 笔，积分已核对，无异常。\r\n").toUtf8().repeated(20);
    case Content::Spreadsheet:
      return QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(4088, '\x3e');
    case Content::SqliteMagic: {
      QByteArray rest = QByteArray("not SQLite's, whatever it begins with ").repeated(30);
      if (suffix == "-journal") return QByteArray::fromHex("d9d505f920a163d7") + rest;
      if (suffix == "-wal") return QByteArray::fromHex("377f0682002de218") + rest;
      // a wal-index: its version at both of its headers
      QByteArray shm = rest.leftJustified(32768, 'x');
      const std::uint32_t version = 3007000;
      std::memcpy(shm.data(), &version, 4);
      std::memcpy(shm.data() + 48, &version, 4);
      return shm;
    }
    case Content::Empty:
      return QByteArray();
  }
  return QByteArray();
}

const char* nameOf(Content content) {
  switch (content) {
    case Content::Text:
      return "text";
    case Content::Spreadsheet:
      return "spreadsheet";
    case Content::SqliteMagic:
      return "SQLite's magic";
    case Content::Empty:
      return "empty";
  }
  return "";
}

}  // namespace

// A restore from a file with files of the operator's beside it under SQLite's names for its
// journals, each alone and all together, each with every kind of content, the file's header
// saying WAL or not: the restore is whole and said to be (but from a WAL file beside bytes that
// begin as SQLite's log, or beside an empty file under the log's name: refused, its log may hold
// commits, or a program may hold it and empty its log at each checkpoint), SQLite opens nothing
// beside the file, and nothing beside it is changed, made or removed.
TEST_F(ChosenFile, ARestoreReadsTheChosenFileAloneWhateverLiesBesideIt) {
  const QStringList all = {"-journal", "-wal", "-shm"};
  for (const bool wal : {false, true}) {
    QFile::remove(path(kUsb + "/points"));
    makeBackup(wal);
    if (HasFatalFailure()) return;
    const QByteArray backup = bytes(path(kUsb + "/points"));
    // with a WAL header, the names all together and nothing beside it are enough
    const QList<QStringList> nameSets =
        wal ? QList<QStringList>{{}, all} : QList<QStringList>{{"-journal"}, {"-wal"}, {"-shm"}, all};
    for (const QStringList& names : nameSets) {
      for (const Content content : {Content::Text, Content::Spreadsheet, Content::SqliteMagic, Content::Empty}) {
        if (names.isEmpty() && content != Content::Text) continue;
        SCOPED_TRACE(
            QString("%1 header, %2, %3").arg(wal ? "WAL" : "rollback", names.join(' '), nameOf(content)).toStdString());
        QMap<QString, QByteArray> operators;
        for (const QString& suffix : names) operators["points" + suffix] = contentOf(content, suffix);
        for (auto it = operators.begin(); it != operators.end(); ++it) {
          QFile f(path(kUsb + "/" + it.key()));
          ASSERT_TRUE(f.open(QIODevice::WriteOnly));
          ASSERT_EQ(f.write(it.value()), it.value().size());
        }
        // SQLite's log beside a WAL file holds commits that are not in the file, and an empty
        // one is what a program that holds the file keeps there: refused
        const bool log = wal && names.contains("-wal") && content == Content::SqliteMagic;
        const bool emptied = wal && names.contains("-wal") && content == Content::Empty;
        {
          SqliteOpens opens;
          restore(log ? logBeside(path(kUsb + "/points")) : emptied ? emptyLog(path(kUsb + "/points")) : kRestored);
          EXPECT_EQ(opens.in(path(kUsb)), log || emptied ? "" : "points");
        }
        EXPECT_EQ(merchant(), log || emptied ? "恢复前" : "备份");
        QStringList expected = operators.keys();
        expected << "points";
        expected.sort();
        EXPECT_EQ(files(kUsb), expected.join(' ').toStdString());
        for (auto it = operators.begin(); it != operators.end(); ++it) {
          EXPECT_EQ(bytes(path(kUsb + "/" + it.key())), it.value()) << it.key().toStdString();
          QFile::remove(path(kUsb + "/" + it.key()));
        }
        EXPECT_EQ(bytes(path(kUsb + "/points")), backup);
      }
    }
  }
  EXPECT_EQ(committed("pragma integrity_check"), "ok");
  // the database stays in the mode every station opens it in
  EXPECT_EQ(committed("pragma journal_mode"), "delete");
}

// Another program writes the chosen file after it passed its check and while the copy reads
// it (no lock keeps it away): the copy, not whole, is refused, the file named and why; the
// database is as it was and nothing of the restore is left.
TEST_F(ChosenFile, AFileWrittenWhileTheCopyReadsItIsRefusedAsDamaged) {
  makeBackup(false);
  if (HasFatalFailure()) return;
  const QString chosen = path(kUsb + "/points");
  auto writeMeanwhile = [&] {
    // half its pages written, the rest not yet
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_TRUE(f.seek(size / 2));
    f.write(QByteArray(int(size - size / 2), '\x5a'));
  };
  // the check's open is the first, the copy's the second
  SqliteOpens opens(chosen, 2, writeMeanwhile);
  restore("恢复数据库文件失败!\r\r文件 " + QDir::toNativeSeparators(chosen) +
          " 已损坏，或读取时正被其他程序写入，不能用它恢复！");
  EXPECT_EQ(merchant(), "恢复前");
  EXPECT_EQ(committed("pragma integrity_check"), "ok");
  EXPECT_EQ(files("data"), "points");
  EXPECT_EQ(files(kUsb), "points");
}

namespace {

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Another program on the chosen file, in a process of its own: `work` runs there on a
// connection of its own; the parent goes on once `work` called ready(), and the process ends
// when `work` returns, or at once when it kills itself (a writer cut short).
class OtherProgram {
 public:
  OtherProgram(const QString& file, std::function<void(sqlite3*, const std::function<void()>& ready)> work) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      testsupport::dieWithParent(parent);
      ::close(fds[0]);
      ::signal(SIGUSR1, [](int) { stopped = 1; });
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        ::_exit(2);
      work(db, [&] {
        const char one = 1;
        (void)!::write(fds[1], &one, 1);
      });
      sqlite3_close_v2(db);
      ::_exit(0);
    }
    ::close(fds[1]);
    char one = 0;
    ready_ = ::read(fds[0], &one, 1) == 1;
    ::close(fds[0]);
  }
  ~OtherProgram() { finish(); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  // Whether it reached ready().
  bool ready() const { return ready_; }
  // Asks it to stop (stopped() turns true there) and waits for it; how it ended.
  int finish() {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGUSR1);
    ::waitpid(pid_, &status_, 0);
    pid_ = 0;
    return status_;
  }
  static inline volatile std::sig_atomic_t stopped = 0;

 private:
  pid_t pid_ = 0;
  int status_ = -1;
  bool ready_ = false;
};

}  // namespace

// A commit made while the copy reads the chosen file: the file's lock holds it off, and the
// restore takes the state before it; where the disk gives no locks, the commit goes in and the
// file, found changed after the copy, is refused. Never a state the file never had.
TEST_F(ChosenFile, ACommitWhileTheCopyReadsIsHeldOffOrTheFileRefused) {
  const struct {
    const char* name;
    bool locks;
    int commit;  // what the other program's COMMIT gives
  } cases[] = {{"the file's lock", true, SQLITE_BUSY}, {"a disk without locks", false, SQLITE_OK}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(path(kUsb + "/points"));
    makeBackup(false);
    if (HasFatalFailure()) return;
    const QString chosen = path(kUsb + "/points");
    rt::setReadLocks(c.locks);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(chosen).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    int commit = -1;
    {
      // the check's open is the first, the copy's the second
      SqliteOpens opens(chosen, 2, [&] {
        exec(other, "BEGIN IMMEDIATE");
        exec(other, "update xtcs set name = '写入中'");
        commit = exec(other, "COMMIT");
        if (commit != SQLITE_OK) exec(other, "ROLLBACK");
      });
      restore(c.locks ? kRestored : damaged(chosen));
    }
    sqlite3_close_v2(other);
    EXPECT_EQ(commit, c.commit);
    EXPECT_EQ(merchant(), c.locks ? "备份" : "恢复前");
    EXPECT_EQ(committed("pragma integrity_check"), "ok");
    EXPECT_EQ(files("data").substr(0, 7), "points ") << files("data");
    EXPECT_EQ(files(kUsb), "points");
  }
}

// A program that holds the chosen file to commit is waited for as another station is: the
// restore goes on with its commit once it lets go, and says the file is being written (not the
// database, which no station holds) when it holds on past the wait.
TEST_F(ChosenFile, AProgramCommittingToTheChosenFileIsWaitedForThenBusy) {
  makeBackup(false);
  if (HasFatalFailure()) return;
  const QString chosen = path(kUsb + "/points");
  for (const int holdMs : {300, 8000}) {
    SCOPED_TRACE(holdMs);
    OtherProgram writer(chosen, [holdMs](sqlite3* db, const std::function<void()>& ready) {
      exec(db, "BEGIN EXCLUSIVE");
      exec(db, "update xtcs set name = '其他程序'");
      ready();
      for (int waited = 0; waited < holdMs && !OtherProgram::stopped; waited += 10) ::usleep(10000);
      exec(db, "COMMIT");
    });
    ASSERT_TRUE(writer.ready());
    restore(holdMs < 5000 ? kRestored : writtenByOther(chosen));
    EXPECT_EQ(writer.finish(), 0);
    EXPECT_EQ(merchant(), holdMs < 5000 ? "其他程序" : "恢复前");
    EXPECT_EQ(files(kUsb), "points");
  }
}

namespace {
// A writer on `file` killed at the end of its work, leaving beside the file what it left: the
// log of its commits beside a WAL file (no checkpoint), the hot journal of a transaction cut
// short beside a rollback one (part of its change already in the file).
void leaveUnfinished(const QString& file, bool wal) {
  OtherProgram writer(file, [wal](sqlite3* db, const std::function<void()>&) {
    if (wal) {
      exec(db, "PRAGMA wal_autocheckpoint = 0");
      exec(db, "create table t(v)");
      for (int i = 0; i < 40; ++i) exec(db, "insert into t values(randomblob(100))");
      exec(db, "update xtcs set name = '日志中'");
    } else {
      exec(db, "create table t(v)");
      exec(db,
           "with recursive n(i) as (select 1 union all select i + 1 from n where i < 400) "
           "insert into t select randomblob(3000) from n");
      exec(db, "PRAGMA cache_size = 10");
      exec(db, "BEGIN");
      exec(db, "update xtcs set name = '一半'");
      // more pages than the cache holds: part of the change goes into the file
      exec(db, "update t set v = zeroblob(3000)");
    }
    ::raise(SIGKILL);
  });
  writer.finish();
}
}  // namespace

QString ChosenFile::unfinishedBackup(bool wal) {
  emptyUsb();
  makeBackup(wal);
  const QString chosen = path(kUsb + "/points");
  if (!HasFatalFailure()) leaveUnfinished(chosen, wal);
  return chosen;
}

// A chosen file whose committed content is not all in it: a WAL file with its log beside it, a
// file beside the hot journal of a writer killed mid-transaction. Refused with the reason, the
// file named; SQLite opens nothing there; the database and every file there stay as they were.
TEST_F(ChosenFile, AFileWhoseCommitsAreNotAllInItIsRefused) {
  const struct {
    const char* name;
    bool wal;
    const char* left;  // what the writer leaves beside the file
  } cases[] = {{"WAL log beside", true, "points points-shm points-wal"},
               {"hot journal", false, "points points-journal"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString chosen = unfinishedBackup(c.wal);
    if (HasFatalFailure()) return;
    ASSERT_EQ(files(kUsb), c.left);
    const QMap<QString, QByteArray> beside = onUsb();
    {
      SqliteOpens opens;
      restore(c.wal ? logBeside(chosen) : hotJournal(chosen));
      EXPECT_EQ(opens.in(path(kUsb)), "");
    }
    EXPECT_EQ(merchant(), "恢复前");
    EXPECT_EQ(files("data"), "points");
    expectOnUsb(beside);
    EXPECT_EQ(files(kUsb), c.left);
  }
}

// A program that holds a WAL file keeps its log beside it, emptied at each checkpoint; a
// checkpoint while the copy reads the file need change neither its size, its change counter nor,
// on a disk with a coarse clock (a FAT stick), its time. A WAL file beside an empty log is
// refused, before anything of it is read, the log named and the way on said, whether a writer
// holds it between checkpoints or one killed after its last checkpoint left the log there; the
// database and every file there stay as they were. Once the writer is closed, or the empty log
// moved away where none holds the file, the file goes in.
TEST_F(ChosenFile, AWalFileBesideAnEmptyLogIsRefused) {
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "a writer between checkpoints" : "a writer killed after a checkpoint");
    emptyUsb();
    // what the restore before kept
    for (const QString& name : QDir(path("data")).entryList(QDir::Files))
      if (name != "points") QFile::remove(path("data/" + name));
    makeBackup(true);
    if (HasFatalFailure()) return;
    const QString chosen = path(kUsb + "/points");
    OtherProgram writer(chosen, [live](sqlite3* db, const std::function<void()>& ready) {
      exec(db, "update xtcs set name = '检查点后'");
      exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
      if (!live) ::raise(SIGKILL);
      ready();
      while (!OtherProgram::stopped) ::usleep(10000);
    });
    if (live) {
      ASSERT_TRUE(writer.ready());
    } else {
      writer.finish();
    }
    ASSERT_EQ(files(kUsb), "points points-shm points-wal");
    ASSERT_EQ(bytes(chosen + "-wal"), QByteArray());
    const QMap<QString, QByteArray> beside = onUsb();
    {
      SqliteOpens opens;
      restore(emptyLog(chosen));
      EXPECT_EQ(opens.in(path(kUsb)), "");
    }
    EXPECT_EQ(merchant(), "恢复前");
    EXPECT_EQ(files("data"), "points");
    expectOnUsb(beside);
    EXPECT_EQ(files(kUsb), "points points-shm points-wal");
    if (live) {
      EXPECT_EQ(writer.finish(), 0);
    } else {
      ASSERT_TRUE(QFile::rename(chosen + "-wal", path("points-wal")));
    }
    restore(kRestored);
    EXPECT_EQ(merchant(), "检查点后");
    QFile::remove(path("points-wal"));
  }
}

// A program opens the chosen WAL file while the copy reads it and holds it on: nothing of the
// file itself changes (its size, counter and time are as they were), only its log appears beside
// it, empty. Refused, the database as it was and nothing of the restore left.
TEST_F(ChosenFile, AWalFileAProgramOpensWhileTheCopyReadsItIsRefused) {
  makeBackup(true);
  if (HasFatalFailure()) return;
  const QString chosen = path(kUsb + "/points");
  sqlite3* other = nullptr;
  {
    // the check's open is the first, the copy's the second
    SqliteOpens opens(chosen, 2, [&] {
      ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(chosen).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                SQLITE_OK);
      exec(other, "select count(*) from xtcs");
    });
    restore(emptyLog(chosen));
  }
  EXPECT_EQ(merchant(), "恢复前");
  EXPECT_EQ(files("data"), "points");
  EXPECT_EQ(files(kUsb), "points points-shm points-wal");
  EXPECT_EQ(bytes(chosen + "-wal"), QByteArray());
  sqlite3_close_v2(other);
  EXPECT_EQ(files(kUsb), "points");
}

// A log or journal beside the chosen file that cannot be read (no right to read it, a disk that
// fails its reads) may hold what the file lacks: the file is refused, that log or journal named
// and why; SQLite opens nothing there, and the database and every file there stay as they were.
// A log beside a file whose header names no log (a whole backup in the rollback journal's mode)
// holds nothing of it, whether it can be read or not: that file goes in, the log left as it was.
TEST_F(ChosenFile, ALogOrJournalThatCannotBeReadRefusesOnlyAFileItMayComplete) {
  enum class Fault { NoRight, ReadsFail };
  const struct {
    const char* name;
    bool wal;         // the file's header names a WAL log
    bool unfinished;  // what a writer killed at the end of its work left, or a whole backup
    const char* suffix;
    Fault fault;
    QString why;  // why the file is refused; empty: it goes in
  } cases[] = {
      {"a hot journal without the right to read it", false, true, "-journal", Fault::NoRight, kNoRight},
      {"a WAL log without the right to read it", true, true, "-wal", Fault::NoRight, kNoRight},
      {"a hot journal whose reads fail", false, true, "-journal", Fault::ReadsFail, kCheckDisk},
      {"a WAL log whose reads fail", true, true, "-wal", Fault::ReadsFail, kCheckDisk},
      {"a whole rollback backup beside a log without the right to read it", false, false, "-wal", Fault::NoRight, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString chosen;
    if (c.unfinished) {
      chosen = unfinishedBackup(c.wal);
    } else {
      emptyUsb();
      makeBackup(c.wal);
      chosen = path(kUsb + "/points");
      QFile log(chosen + c.suffix);
      ASSERT_TRUE(log.open(QIODevice::WriteOnly));
      ASSERT_EQ(log.write(QByteArray::fromHex("377f0682002de218") + QByteArray(4088, '\x5a')), 4096);
    }
    if (HasFatalFailure()) return;
    const QString companion = chosen + c.suffix;
    ASSERT_TRUE(QFileInfo(companion).isFile());
    const std::string left = files(kUsb);
    const QMap<QString, QByteArray> beside = onUsb();
    const QFileDevice::Permissions rights = QFile::permissions(companion);
    {
      std::optional<testsupport::PermissionBitsHold> bits;
      std::optional<testsupport::FailingReads> reads;
      if (c.fault == Fault::NoRight) {
        ASSERT_TRUE(QFile::setPermissions(companion, QFileDevice::Permissions()));
        bits.emplace();
      } else {
        reads.emplace(companion, 0);
      }
      SqliteOpens opens;
      restore(c.why.isEmpty() ? kRestored : besideUnreadable(chosen, c.suffix, c.why));
      EXPECT_EQ(opens.in(path(kUsb)), c.why.isEmpty() ? "points" : "");
    }
    QFile::setPermissions(companion, rights);
    EXPECT_EQ(merchant(), c.why.isEmpty() ? "备份" : "恢复前");
    if (!c.why.isEmpty()) {
      EXPECT_EQ(files("data"), "points");
    }
    expectOnUsb(beside);
    EXPECT_EQ(files(kUsb), left);
  }
}

// A link under the log's or the journal's name is the operator's, whatever it points to (an
// empty file, a journal of the file's page size): it is not followed, it changes nothing, and
// the file goes in; the link and what it points to stay as they were.
TEST_F(ChosenFile, ALinkUnderTheNameOfALogOrJournalIsTheOperators) {
  const struct {
    const char* name;
    bool wal;
    const char* suffix;
  } cases[] = {{"an empty log", true, "-wal"}, {"a journal", false, "-journal"}};
  QDir(dir.path()).mkpath("elsewhere");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& name : QDir(path(kUsb)).entryList(QDir::Files | QDir::System))
      QFile::remove(path(kUsb + "/" + name));
    makeBackup(c.wal);
    if (HasFatalFailure()) return;
    const QString chosen = path(kUsb + "/points");
    QByteArray target;
    if (!c.wal) {
      // a journal's header whose page size is the file's: read through the link, a hot journal
      const QByteArray head = bytes(chosen);
      target = QByteArray::fromHex("d9d505f920a163d7") + QByteArray(16, '\0') + QByteArray(2, '\0') + head.mid(16, 2);
      target = target.leftJustified(512, '\0');
    }
    const QString pointed = path(QString("elsewhere/points") + c.suffix);
    {
      QFile f(pointed);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(f.write(target), target.size());
    }
    const QString link = chosen + c.suffix;
    ASSERT_TRUE(QFile::link(pointed, link));
    restore(kRestored);
    EXPECT_EQ(merchant(), "备份");
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), pointed);
    EXPECT_EQ(bytes(pointed), target);
    EXPECT_EQ(files(kUsb), QString("points points%1").arg(c.suffix).toStdString());
  }
}

// A program committing to the chosen file in a tight loop, with no wait, against restores
// through the window, on the machine's file system and on FUSE: every restore told done holds
// one committed state of the file (its two counters, some 1,500 pages apart, alike), every
// refusal says why; once the program stops, the same file goes in with its last commit.
TEST_F(ChosenFile, ARestoreAgainstAFreeRunningWriterTakesOneCommittedState) {
  for (const bool fuse : {false, true}) {
    SCOPED_TRACE(fuse ? "bindfs" : "the machine's file system");
    std::optional<testsupport::BindfsFolder> bindfs;
    QString folder = kUsb;
    if (fuse) {
      QDir(dir.path()).mkpath("stick-src");
      QDir(dir.path()).mkpath("stick");
      bindfs.emplace(path("stick-src"), path("stick"));
      if (!bindfs->mounted()) {
        std::printf("no restore from FUSE here: %s\n", qPrintable(bindfs->why));
        continue;
      }
      folder = "stick";
    }
    const QString chosen = path(folder + "/points");
    QFile::remove(chosen);
    ASSERT_TRUE(QFile::copy(path("data/points"), chosen));
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(QFile::encodeName(chosen).constData(), &db), SQLITE_OK);
      EXPECT_EQ(exec(db,
                     "PRAGMA journal_mode = DELETE; update xtcs set name = '备份';"
                     "drop table if exists near; drop table if exists filler; drop table if exists far;"
                     "create table near(v integer); insert into near values(0);"
                     "create table filler(b); with recursive n(i) as (select 1 union all select i + 1 from n "
                     "where i < 1500) insert into filler select randomblob(4000) from n;"
                     "create table far(v integer); insert into far values(0);"),
                SQLITE_OK);
      sqlite3_close(db);
    }
    OtherProgram writer(chosen, [](sqlite3* db, const std::function<void()>& ready) {
      // a commit held off fails at once and is tried again
      for (long commits = 0; !OtherProgram::stopped;) {
        if (exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) continue;
        exec(db, "update near set v = v + 1");
        exec(db, "update far set v = v + 1");
        if (exec(db, "COMMIT") != SQLITE_OK) exec(db, "ROLLBACK");
        else if (++commits == 1) ready();
      }
    });
    ASSERT_TRUE(writer.ready());
    ui->setLenient(true);
    int restored = 0;
    for (int i = 0; i < 8; ++i) {
      sql("update xtcs set name = '恢复前'");
      ui->shown.clear();
      ui->openFiles = {chosen};
      w->cb_2->click();
      const QString told = ui->shown.empty() ? QString() : ui->shown.back().text;
      if (told == kRestored) {
        ++restored;
        EXPECT_EQ(committed("select (select v from near) || ' ' || (select v from far)"),
                  committed("select (select v from near) || ' ' || (select v from near)"));
        EXPECT_EQ(merchant(), "备份");
      } else {
        EXPECT_TRUE(told == damaged(chosen) || told == writtenByOther(chosen)) << told.toStdString();
        EXPECT_EQ(merchant(), "恢复前");
      }
    }
    EXPECT_EQ(writer.finish(), 0);
    EXPECT_GT(restored, 0);
    ui->setLenient(false);
    restore(kRestored, chosen);
    const QString last = committed("select v from near");
    EXPECT_NE(last, "0");
    EXPECT_EQ(committed("select v from far"), last);
    EXPECT_EQ(valueIn(chosen, "select v from far"), last);
    EXPECT_EQ(files(folder), "points");
  }
}

namespace {
// The n-th time a copy gives its work file its name, `plant` runs first: another program takes
// the name just then.
int g_renames = 0;
int g_plantAt = 0;
std::function<void()>* g_plant = nullptr;
void plantAtRename(const char* call) {
  if (std::strcmp(call, "rename work") == 0 && ++g_renames == g_plantAt) (*g_plant)();
}
}  // namespace

// Names a restore works under, taken by another between its choice of the name and its use:
// the incoming copy's (an operator's file: it stays, the copy takes the next name) and the kept
// copy's (another station's restore kept its copy there: it stays, this restore keeps its own
// under the next free name). The restore is whole either way.
TEST_F(ChosenFile, ANameTakenMeanwhileStaysAndTheRestoreTakesTheNext) {
  makeBackup(false);
  if (HasFatalFailure()) return;
  const QString stamp = rt::Now().toString("yyyyMMddhhmmss");
  const struct {
    const char* name;
    int at;             // the copy whose rename it precedes: the incoming one, the kept one
    const char* taken;  // the name taken
    const char* kept;   // where this restore keeps what it replaced
  } cases[] = {{"the incoming copy's name", 1, "points.restore", ""}, {"the kept copy's name", 2, "", ".1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& name : QDir(path("data")).entryList(QDir::Files))
      if (name != "points") QFile::remove(path("data/" + name));
    const QString taken = path("data/" + (*c.taken ? QString(c.taken) : "points_" + stamp));
    // another station's kept copy is a database; an operator's file is any
    const QByteArray theirs = *c.taken ? QByteArray("恢复说明\n") : bytes(path(kUsb + "/points"));
    std::function<void()> plant = [&] {
      QFile f(taken);
      ASSERT_TRUE(f.open(QIODevice::NewOnly));
      f.write(theirs);
    };
    g_renames = 0;
    g_plantAt = c.at;
    g_plant = &plant;
    rt::setStepHook(plantAtRename);
    restore(kRestored);
    rt::setStepHook(nullptr);
    EXPECT_EQ(merchant(), "备份");
    EXPECT_EQ(bytes(taken), theirs);
    const QString kept = path("data/points_" + stamp + c.kept);
    EXPECT_EQ(valueIn(kept, "select name from xtcs"), "恢复前");
    QStringList expected = {"points", QFileInfo(taken).fileName(), QFileInfo(kept).fileName()};
    expected.sort();
    EXPECT_EQ(files("data"), expected.join(' ').toStdString());
  }
}

// The chosen file cannot be read by the copy after its check: its right to read it taken away
// before the copy opens it, or a disk that fails its reads past the first page (the copy's open
// goes, a later read of SQLite's fails). The restore says which file and why; the database is as
// it was and nothing of the restore is left.
TEST_F(ChosenFile, AFileThatCannotBeReadDuringTheCopyIsToldWithItsReason) {
  enum class Fault { NoRight, ReadsFail };
  const struct {
    const char* name;
    Fault fault;
    QString why;
  } cases[] = {{"its right to read it taken away", Fault::NoRight, kNoRight},
               {"its reads failing past the first page", Fault::ReadsFail, kCheckDisk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(path(kUsb + "/points"));
    makeBackup(false);
    if (HasFatalFailure()) return;
    const QString chosen = path(kUsb + "/points");
    const long long pageSize = pageSizeOf(chosen);
    ASSERT_GT(QFileInfo(chosen).size(), pageSize);
    std::optional<testsupport::PermissionBitsHold> bits;
    std::optional<testsupport::FailingReads> reads;
    if (c.fault == Fault::NoRight) bits.emplace();
    {
      // the check's open is the first, the copy's the second
      SqliteOpens opens(chosen, 2, [&] {
        if (c.fault == Fault::NoRight) QFile::setPermissions(chosen, QFileDevice::WriteOwner);
        else reads.emplace(chosen, pageSize);
      });
      restore(unreadable(chosen, c.why));
    }
    if (c.fault == Fault::ReadsFail) {
      EXPECT_GT(testsupport::FailingReads::failed(), 0);
    }
    reads.reset();
    bits.reset();
    QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(merchant(), "恢复前");
    EXPECT_EQ(files("data"), "points");
    EXPECT_EQ(files(kUsb), "points");
  }
}

// The chosen file changes between the hold's begin and a read of it (a copy into its place
// begun, or going on): whatever that read made of it (no database of this system, a read that
// failed), the restore tells what the hold's proof tells, that it was written while read. A file
// that is no database of this system and stays as it is, is told so.
TEST_F(ChosenFile, AFileChangedWhileReadIsToldSoWhateverItsReadSaid) {
  enum class Meanwhile { Nothing, Emptied, Overwritten, WrittenReadsFailing };
  const struct {
    const char* name;
    bool ours;
    Meanwhile meanwhile;
    int at;  // before SQLite's n-th open of the file: the check's, the copy's
  } cases[] = {
      {"not ours, unchanged", false, Meanwhile::Nothing, 0},
      {"emptied before its check (a copy into its place begun)", true, Meanwhile::Emptied, 1},
      {"overwritten before its check", true, Meanwhile::Overwritten, 1},
      {"written while the copy reads it, its reads failing", true, Meanwhile::WrittenReadsFailing, 2},
  };
  const QByteArray notes = contentOf(Content::Text, QString());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString chosen = path(kUsb + "/points");
    QFile::remove(chosen);
    if (c.ours) {
      makeBackup(false);
      if (HasFatalFailure()) return;
    } else {
      QFile f(chosen);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_EQ(f.write(notes), notes.size());
    }
    std::optional<testsupport::FailingReads> reads;
    auto meanwhile = [&] {
      QFile f(chosen);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      const qint64 size = f.size();
      switch (c.meanwhile) {
        case Meanwhile::Nothing:
          break;
        case Meanwhile::Emptied:
          f.resize(0);
          break;
        case Meanwhile::Overwritten:
          f.write(notes.repeated(int(size / notes.size()) + 1).left(size));
          break;
        case Meanwhile::WrittenReadsFailing:
          ASSERT_TRUE(f.seek(size / 2));
          f.write(QByteArray(int(size - size / 2), '\x5a'));
          reads.emplace(chosen, pageSizeOf(chosen));
          break;
      }
    };
    {
      SqliteOpens opens(chosen, c.at, meanwhile);
      restore(c.ours ? damaged(chosen) : notOurs(chosen));
    }
    reads.reset();
    EXPECT_EQ(merchant(), "恢复前");
    EXPECT_EQ(files("data"), "points");
    EXPECT_EQ(files(kUsb), "points");
  }
}

// A file system without file locks says so when the hold asks for one (ENOLCK, EOPNOTSUPP,
// EINVAL, ENOSYS): the hold goes on without, on its second proof alone, and the file goes in.
// Any other failure of the lock call is the file's: refused, the file named and why.
TEST_F(ChosenFile, ALockCallThatFailsIsNoLockOnlyWhereTheFileSystemGivesNone) {
  makeBackup(false);
  if (HasFatalFailure()) return;
  const QString chosen = path(kUsb + "/points");
  const struct {
    const char* name;
    int err;
    bool restored;
  } cases[] = {{"ENOLCK", ENOLCK, true},
               {"EOPNOTSUPP", EOPNOTSUPP, true},
               {"EINVAL", EINVAL, true},
               {"ENOSYS", ENOSYS, true},
               {"EIO", EIO, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt::setLockFault(c.err);
    restore(c.restored ? kRestored : unreadable(chosen, kCheckDisk));
    rt::setLockFault(0);
    EXPECT_EQ(merchant(), c.restored ? "备份" : "恢复前");
    EXPECT_EQ(files(kUsb), "points");
  }
}
