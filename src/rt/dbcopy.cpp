#include "rt/dbcopy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "rt/sql.h"
#include "rt/workfiles.h"

namespace rt {

using workfiles::step;

DbResult DbResult::held(const QString& text) { return failure(SQLITE_BUSY, text); }

bool DbResult::busy() const {
  const int primary = code & 0xff;
  return !ok && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

bool sameFile(const QString& a, const QString& b) {
  std::error_code ec;
  return std::filesystem::equivalent(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString(), ec) && !ec;
}

bool databaseGone(long code) { return code == SQLITE_READONLY_DBMOVED; }

QString databaseGoneText() { return "数据库文件已不存在或已被替换！请退出系统后重新启动，检查数据库文件后再使用。"; }

namespace {

// The failure of the last call on a connection, told by that connection.
DbResult failureOf(sqlite3* db) {
  return DbResult::failure(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

// A connection of its own on a database file, closed with the object.
struct Connection {
  sqlite3* db = nullptr;
  int rc = SQLITE_OK;
  Connection(const QString& path, int flags, int busyMs) {
    rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) sqlite3_busy_timeout(db, busyMs);
  }
  // the file read alone (openAlone)
  explicit Connection(const QString& path) : rc(openAlone(path, &db)) {}
  ~Connection() { sqlite3_close_v2(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  DbResult failure() const {
    if (!db) return DbResult::failure(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    return failureOf(db);
  }
  DbResult exec(const char* sql) const {
    if (rc != SQLITE_OK) return failure();
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return failure();
    return {};
  }
};

DbResult fileFailure(const QString& what) {
  const int err = errno;
  DbResult r = DbResult::failure(0, what + ": " + QString::fromLocal8Bit(std::strerror(err)));
  r.err = err;
  return r;
}

// The whole main database of `src` into the main database of `dst`, in one step.
DbResult backup(sqlite3* dst, sqlite3* src) {
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
  if (!b) return failureOf(dst);
  const int step = sqlite3_backup_step(b, -1);
  const int finish = sqlite3_backup_finish(b);
  const int rc = step == SQLITE_DONE ? finish : step;
  if (rc == SQLITE_OK) return {};
  // a lock the source could not get is told by the source connection
  sqlite3* told = sqlite3_errcode(dst) == SQLITE_OK ? src : dst;
  return DbResult::failure(
      rc, QString::fromUtf8(sqlite3_errcode(told) == SQLITE_OK ? sqlite3_errstr(rc) : sqlite3_errmsg(told)));
}

// A rename in the folder reaches the disk; a folder that cannot be flushed changes nothing.
void syncFolder(const QString& file) {
  step("sync folder");
  const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The image of an empty database: what a scratch file holds from the moment it has its name,
// so that it is known as a work file before SQLite writes into it.
const QByteArray& emptyDatabase() {
  static const QByteArray image = [] {
    QByteArray out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr) == SQLITE_OK) {
      sqlite3_int64 size = 0;
      if (unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0)) {
        out = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
        sqlite3_free(bytes);
      }
    }
    sqlite3_close_v2(db);
    return out;
  }();
  return image;
}

// A scratch file of this process in the machine's temporary folder, held while it lives and
// removed with the object.
struct Scratch {
  QString path;
  HeldFile held;
  int error = 0;             // why it could not be made
  workfiles::Fault fault{};  // where, when not in the temporary folder (the folder of marks)
  Scratch() {
    for (int tries = 0; tries < 100 && path.isEmpty(); ++tries) {
      const QString name = workfiles::newScratchName();
      // SQLite writes its journal beside it: a name whose journal names are taken is not used
      if (!nameFree(name)) continue;
      const int fd = workfiles::createSeeded(name, emptyDatabase());
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) {
        error = errno;
        fault = workfiles::lastFault();
        return;
      }
      if (held.adopt(fd, name)) path = name;
    }
    if (path.isEmpty() && !error) error = EEXIST;
  }
  ~Scratch() {
    if (!path.isEmpty()) held.remove(path);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// A failure to write into the scratch file: the temporary folder would not take the copy.
DbResult scratchFailure(DbResult r) {
  r.cause = DbResult::Cause::ScratchNotWritten;
  return r;
}

// A failure of a file call of the copy's that lay elsewhere than in the file it was made for
// (`fault`): the folder of marks would not take a mark, or a file in the way could not be read
// or removed; as it is otherwise.
DbResult placed(DbResult r, const workfiles::Fault& fault) {
  using Place = workfiles::Fault::Place;
  switch (fault.place) {
    case Place::None:
      return r;
    case Place::Marks:
      r.cause = DbResult::Cause::MarksNotWritten;
      break;
    case Place::MarksNotOwn:
      r.cause = DbResult::Cause::MarksNotOwn;
      break;
    case Place::InTheWay:
      r.cause = DbResult::Cause::InTheWay;
      break;
  }
  r.err = fault.err;
  r.file = fault.file;
  return r;
}

// A failure that writing a file gives (the disk full, a write or flush refused), as against one
// of reading the database.
bool writeFault(int code) {
  switch (code) {
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
    case SQLITE_IOERR_DELETE:
      return true;
    default:
      return false;
  }
}

// The content of `src` into the scratch file: fast and local, so that whatever lock `src`
// holds for the read ends soon. Nothing is flushed: the scratch only feeds a copy.
DbResult snapshot(sqlite3* src, const Scratch& scratch) {
  if (scratch.path.isEmpty()) {
    const QString what = "create a scratch file in " + scratchFolder();
    errno = scratch.error;
    if (scratch.fault.place != workfiles::Fault::Place::None) return placed(fileFailure(what), scratch.fault);
    return scratchFailure(fileFailure(what));
  }
  Connection dst(scratch.path, SQLITE_OPEN_READWRITE, 0);
  if (DbResult r = dst.exec("PRAGMA synchronous = OFF"); !r.ok) return scratchFailure(r);
  DbResult r = backup(dst.db, src);
  if (!r.ok && writeFault(r.code)) r = scratchFailure(r);
  return r;
}

// Writes the file `from` whole into the held file `out` (`to`, empty) and flushes it.
DbResult writeFile(const QString& from, const HeldFile& held, const QString& to) {
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fileFailure("open " + from);
  const int out = held.fd();
  DbResult r;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r = fileFailure("read " + from);
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      step("write");
      const ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        r = fileFailure("write " + to);
        break;
      }
      done += w;
    }
    if (!r.ok) break;
  }
  step("fsync");
  if (r.ok && ::fsync(out) != 0) r = fileFailure("fsync " + to);
  ::close(in);
  return r;
}

// The first bytes of a file (a database's header), empty when it cannot be read.
QByteArray headOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(100) : QByteArray();
}

// A failure to write the file `file`: its name is taken by a file of someone else's, or its
// disk is full.
DbResult writeFailure(DbResult r, const QString& file) {
  if (r.err == EEXIST) r.cause = DbResult::Cause::NameTaken;
  if (r.err == ENOSPC || r.err == EDQUOT || r.err == EFBIG) r.cause = DbResult::Cause::DiskFull;
  if (r.cause != DbResult::Cause::Other) r.file = file;
  return r;
}

// Writes the content of `src` into the target: read under `src`'s lock into a scratch file,
// then, with no lock held, written into the work file beside `target` and renamed over it
// (`replace`) or given its name where no file has it. A slow target (a USB stick) never holds
// the database. The work file is held while it is written; with `held` the target stays held
// afterwards. What the copy made is removed when it fails.
DbResult copyVia(sqlite3* src, const QString& target, HeldFile* held, bool replace) {
  Scratch scratch;
  if (DbResult r = snapshot(src, scratch); !r.ok) return r;
  const QString work = target + ".part";
  // what copies into the folder ended midway left goes; one a running station writes is its own
  removeLeftoversOf(work);
  HeldFile out;
  if (!out.create(work, headOf(scratch.path))) {
    if (errno == EWOULDBLOCK) return DbResult::held("another station is writing " + work);
    DbResult r = writeFailure(fileFailure("open " + work), work);
    return placed(r, workfiles::lastFault());
  }
  DbResult r = writeFile(scratch.path, out, work);
  if (!r.ok) r = writeFailure(r, work);
  const QByteArray from = QFile::encodeName(work), to = QFile::encodeName(target);
  if (r.ok) {
    step("rename work");
    // only the file written is published: a work name another station took meanwhile (it judged
    // this copy's claim an ended one's) is its copy's, or a part of one; a look at the name that
    // failed is the disk's, and fails the copy as its rename would
    if (!out.names(work)) {
      if (errno != EEXIST) r = writeFailure(fileFailure("rename " + work), target);
      else if (replace) return DbResult::held("another station took " + work);
      else return writeFailure(fileFailure("rename " + work), target);
    } else if (replace && ::rename(from.constData(), to.constData()) != 0) {
      r = writeFailure(fileFailure("rename " + work), target);
    } else if (!replace && !workfiles::renameNoReplace(from, to)) {
      r = writeFailure(fileFailure("rename " + work), target);
      r = placed(r, workfiles::lastFault());
    }
  }
  if (!r.ok) {
    out.remove(work);
    return r;
  }
  syncFolder(target);
  if (held) *held = std::move(out);
  return r;
}

// While it lives, the connection alone holds the database's write lock: no other station
// reads or commits. The lock is taken in the normal mode, whose waits let go of the shared
// lock between tries (a station that holds its write then commits); only once held is it kept
// by the exclusive locking mode.
class WriteLockHold {
 public:
  explicit WriteLockHold(sqlite3* db) : db_(db) {
    if (sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      failure_ = failureOf(db_);
      return;
    }
    if (sqlite3_exec(db_, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      failure_ = failureOf(db_);
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      release();
      return;
    }
    held_ = true;
  }
  ~WriteLockHold() {
    if (held_) release();
  }
  WriteLockHold(const WriteLockHold&) = delete;
  WriteLockHold& operator=(const WriteLockHold&) = delete;
  const DbResult& result() const { return failure_; }

 private:
  // back to the normal mode; the next access lets the lock go
  void release() {
    sqlite3_exec(db_, "PRAGMA locking_mode = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
  }
  sqlite3* db_;
  DbResult failure_;
  bool held_ = false;
};

// The database itself, its work file, or a file SQLite keeps beside it (its journal).
DbResult refuseTarget(const QString& database, const QString& target) {
  if (isDatabaseFile(database, target) || sameFile(database, target + ".part")) {
    DbResult r = DbResult::failure(SQLITE_MISUSE, "the target is the database or one of its files");
    r.cause = DbResult::Cause::TargetIsDatabase;
    return r;
  }
  return {};
}

}  // namespace

namespace {
// The database itself or a file SQLite keeps beside it: its journal, its WAL and shared-memory
// files, a master journal (-mj and hex digits).
bool namesDatabaseFile(const QString& database, const QString& path) {
  if (sameFile(database, path)) return true;
  const QFileInfo db(database), to(path);
  if (!sameFile(db.absolutePath(), to.absolutePath())) return false;
  const QString name = to.fileName(), own = db.fileName();
  if (name == own) return true;
  if (!name.startsWith(own + "-")) return false;
  static const QRegularExpression companion("^(journal|wal|shm|mj[0-9A-Fa-f]+)$");
  return companion.match(name.mid(own.size() + 1)).hasMatch();
}
}  // namespace

bool isDatabaseFile(const QString& database, const QString& path) {
  // a link is judged by every name on its way, also one that points nowhere yet (a journal)
  QString p = path;
  for (int hops = 0; hops < 40; ++hops) {
    if (namesDatabaseFile(database, p)) return true;
    const QFileInfo link(p);
    if (!link.isSymLink()) return false;
    p = link.symLinkTarget();
  }
  return false;
}

DbResult writeCopy(const QString& source, const QString& target, int busyMs) {
  if (DbResult r = refuseTarget(source, target); !r.ok) return r;
  if (!QFileInfo(source).isFile()) return DbResult::failure(SQLITE_CANTOPEN, "no such file " + source);
  removeLeftovers(QString());
  Connection src(source, SQLITE_OPEN_READONLY, busyMs);
  if (src.rc != SQLITE_OK) return src.failure();
  return copyVia(src.db, target, nullptr, true);
}

DbResult writeCopyAlone(const QString& file, const QString& target, HeldFile& held) {
  if (DbResult r = refuseTarget(file, target); !r.ok) return r;
  // a failure of SQLite's while it read the file: what it read is no whole database, or the
  // file could not be read
  auto readFailure = [&](DbResult r, sqlite3* db) {
    const int primary = r.code & 0xff;
    r.cause =
        primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? DbResult::Cause::Damaged : DbResult::Cause::Unreadable;
    if (db) r.err = sqlite3_system_errno(db);
    r.file = file;
    return r;
  };
  if (!QFileInfo(file).isFile()) {
    errno = ENOENT;
    return readFailure(fileFailure("open " + file), nullptr);
  }
  removeLeftovers(QString());
  Connection src(file);
  if (src.rc != SQLITE_OK) return readFailure(src.failure(), src.db);
  DbResult r = copyVia(src.db, target, &held, false);
  // the copy's own failures (the scratch, the target) say so; one told by SQLite alone was its read
  if (!r.ok && r.cause == DbResult::Cause::Other && r.code != 0 && !r.busy()) r = readFailure(r, src.db);
  return r;
}

DbResult writeCopy(Transaction& from, const QString& target) {
  if (!from.isConnected()) return DbResult::failure(SQLITE_MISUSE, "not connected");
  // pending work of the connection's own is not part of the copy
  if (from.inTransaction()) return writeCopy(from.databasePath(), target, 5000);
  if (DbResult r = refuseTarget(from.databasePath(), target); !r.ok) return r;
  removeLeftovers(from.databasePath());
  return copyVia(from.handle(), target, nullptr, true);
}

DbResult useRollbackJournal(const QString& path) {
  if (!QFileInfo(path).isFile()) return DbResult::failure(SQLITE_CANTOPEN, "no such file " + path);
  Connection db(path, SQLITE_OPEN_READWRITE, 0);
  if (db.rc != SQLITE_OK) return db.failure();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.db, "PRAGMA journal_mode = DELETE", -1, &st, nullptr) != SQLITE_OK) return db.failure();
  QString mode;
  if (sqlite3_step(st) == SQLITE_ROW)
    mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  if (mode.compare("delete", Qt::CaseInsensitive) != 0)
    return mode.isEmpty() ? db.failure() : DbResult::failure(SQLITE_ERROR, "journal mode stays " + mode);
  return {};
}

DbResult replaceKeeping(Transaction& live, const QString& source, const QString& kept) {
  if (!live.isConnected()) return DbResult::failure(SQLITE_MISUSE, "not connected");
  if (live.inTransaction()) return DbResult::failure(SQLITE_MISUSE, "a transaction is open on the connection");
  if (!QFileInfo(source).isFile()) return DbResult::failure(SQLITE_CANTOPEN, "no such file " + source);
  if (sameFile(source, live.databasePath())) return DbResult::failure(SQLITE_MISUSE, "the source is the database");
  if (DbResult r = refuseTarget(live.databasePath(), kept); !r.ok) return r;
  removeLeftovers(live.databasePath());
  Connection src(source, SQLITE_OPEN_READONLY, 0);
  if (src.rc != SQLITE_OK) return src.failure();
  WriteLockHold hold(live.handle());
  if (!hold.result().ok) return hold.result();
  HeldFile keeping;
  if (DbResult r = copyVia(live.handle(), kept, &keeping, false); !r.ok) return r;
  DbResult r = backup(live.handle(), src.db);
  if (!r.ok) keeping.remove(kept);
  return r;
}

DbResult vacuum(const QString& path, int busyMs) {
  if (!QFileInfo(path).isFile()) return DbResult::failure(SQLITE_CANTOPEN, "no such file " + path);
  Connection db(path, SQLITE_OPEN_READWRITE, busyMs);
  // a file that is no database fails at its first read
  if (DbResult r = db.exec("select count(*) from sqlite_master"); !r.ok) return r;
  return db.exec("VACUUM");
}

}  // namespace rt
