#include "rt/dbcopy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "rt/sql.h"

namespace rt {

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

// A connection of its own on a database file, closed with the object.
struct Connection {
  sqlite3* db = nullptr;
  int rc = SQLITE_OK;
  Connection(const QString& path, int flags, int busyMs) {
    rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) sqlite3_busy_timeout(db, busyMs);
  }
  ~Connection() { sqlite3_close_v2(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  DbResult failure() const {
    if (!db) return DbResult::failure(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    return DbResult::failure(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
  }
  DbResult exec(const char* sql) const {
    if (rc != SQLITE_OK) return failure();
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return failure();
    return {};
  }
};

DbResult fileFailure(const QString& what) {
  return DbResult::failure(0, what + ": " + QString::fromLocal8Bit(std::strerror(errno)));
}

// The whole main database of `src` into the main database of `dst`, in one step.
DbResult backup(sqlite3* dst, sqlite3* src) {
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
  if (!b) return DbResult::failure(sqlite3_extended_errcode(dst), QString::fromUtf8(sqlite3_errmsg(dst)));
  const int step = sqlite3_backup_step(b, -1);
  const int finish = sqlite3_backup_finish(b);
  const int rc = step == SQLITE_DONE ? finish : step;
  if (rc == SQLITE_OK) return {};
  // a lock the source could not get is told by the source connection
  sqlite3* told = sqlite3_errcode(dst) == SQLITE_OK ? src : dst;
  return DbResult::failure(
      rc, QString::fromUtf8(sqlite3_errcode(told) == SQLITE_OK ? sqlite3_errstr(rc) : sqlite3_errmsg(told)));
}

void removeWork(const QString& work) {
  QFile::remove(work);
  QFile::remove(work + "-journal");
}

// A rename in the folder reaches the disk; a folder that cannot be flushed changes nothing.
void syncFolder(const QString& file) {
  const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes the content of `src` into the work file beside `target` and renames it over the target.
DbResult copyVia(sqlite3* src, const QString& target) {
  const QString work = target + ".part";
  removeWork(work);
  DbResult r;
  {
    Connection dst(work, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 0);
    r = dst.exec("PRAGMA synchronous = FULL");
    if (r.ok) r = backup(dst.db, src);
  }
  if (r.ok && ::rename(QFile::encodeName(work).constData(), QFile::encodeName(target).constData()) != 0)
    r = fileFailure("rename " + work);
  if (!r.ok) {
    removeWork(work);
    return r;
  }
  syncFolder(target);
  return r;
}

// The database itself, its work file, or a file SQLite keeps beside it (its journal).
DbResult refuseTarget(const QString& database, const QString& target) {
  if (isDatabaseFile(database, target) || sameFile(database, target + ".part"))
    return DbResult::failure(SQLITE_MISUSE, "the target is the database or one of its files");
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
  Connection src(source, SQLITE_OPEN_READONLY, busyMs);
  if (src.rc != SQLITE_OK) return src.failure();
  return copyVia(src.db, target);
}

DbResult writeCopy(Transaction& from, const QString& target) {
  if (!from.isConnected()) return DbResult::failure(SQLITE_MISUSE, "not connected");
  // pending work of the connection's own is not part of the copy
  if (from.inTransaction()) return writeCopy(from.databasePath(), target, 5000);
  if (DbResult r = refuseTarget(from.databasePath(), target); !r.ok) return r;
  return copyVia(from.handle(), target);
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

DbResult copyInto(Transaction& live, const QString& source) {
  if (!live.isConnected()) return DbResult::failure(SQLITE_MISUSE, "not connected");
  if (live.inTransaction()) return DbResult::failure(SQLITE_MISUSE, "a transaction is open on the connection");
  if (!QFileInfo(source).isFile()) return DbResult::failure(SQLITE_CANTOPEN, "no such file " + source);
  if (sameFile(source, live.databasePath())) return DbResult::failure(SQLITE_MISUSE, "the source is the database");
  Connection src(source, SQLITE_OPEN_READONLY, 0);
  if (src.rc != SQLITE_OK) return src.failure();
  return backup(live.handle(), src.db);
}

DbResult vacuum(const QString& path, int busyMs) {
  if (!QFileInfo(path).isFile()) return DbResult::failure(SQLITE_CANTOPEN, "no such file " + path);
  Connection db(path, SQLITE_OPEN_READWRITE, busyMs);
  // a file that is no database fails at its first read
  if (DbResult r = db.exec("select count(*) from sqlite_master"); !r.ok) return r;
  return db.exec("VACUUM");
}

}  // namespace rt
