#include "varnel/settings/dbfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

#include "rt/sql.h"

namespace settings {

namespace {
// Tables every database of this system has.
const char* const kCore[] = {"xtcs", "oper", "sell_user", "lsz"};

sqlite3* openReadOnly(const QString& path, QString* why) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    if (why) *why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    if (db) sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  return db;
}

}  // namespace

bool sameFile(const QString& a, const QString& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a.toStdString(), b.toStdString(), ec) && !ec;
}

DbFault databaseFault(sqlite3* db, bool quick, QString* why) {
  sqlite3_stmt* st = nullptr;
  DbFault fault = DbFault::None;
  QString reason;
  if (sqlite3_prepare_v2(db, quick ? "PRAGMA quick_check" : "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
    fault = DbFault::Damaged;
    reason = QString::fromUtf8(sqlite3_errmsg(db));
  } else {
    int rc = sqlite3_step(st);
    QString first = rc == SQLITE_ROW ? QString::fromUtf8((const char*)sqlite3_column_text(st, 0)) : QString();
    if (rc != SQLITE_ROW || first != "ok") {
      fault = DbFault::Damaged;
      reason = rc == SQLITE_ROW ? first : QString::fromUtf8(sqlite3_errmsg(db));
    }
  }
  sqlite3_finalize(st);
  if (fault == DbFault::None) {
    QSet<QString> tables;
    st = nullptr;
    if (sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table'", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) tables << QString::fromUtf8((const char*)sqlite3_column_text(st, 0)).toLower();
    }
    sqlite3_finalize(st);
    for (const char* t : kCore) {
      if (!tables.contains(QString::fromLatin1(t))) {
        fault = DbFault::NotOurs;
        reason = QString("table %1 missing").arg(t);
        break;
      }
    }
  }
  if (fault != DbFault::None && why) *why = reason;
  return fault;
}

bool isSystemDatabase(const QString& path, QString* why) {
  if (!QFileInfo(path).isFile()) {
    if (why) *why = "no such file";
    return false;
  }
  sqlite3* db = openReadOnly(path, why);
  if (!db) return false;
  const bool ok = databaseFault(db, false, why) == DbFault::None;
  sqlite3_close_v2(db);
  return ok;
}

bool replaceFile(const QString& from, const QString& to) {
  std::error_code ec;
  std::filesystem::rename(from.toStdString(), to.toStdString(), ec);
  return !ec;
}

QString freeNameBeside(const QString& path, const QString& stamp) {
  QString name = path + "_" + stamp;
  for (int i = 1; QFileInfo::exists(name); ++i) name = path + "_" + stamp + "." + QString::number(i);
  return name;
}

bool copyDatabaseFile(const QString& source, const QString& target, QString* why) {
  sqlite3* src = openReadOnly(source, why);
  if (!src) return false;
  const QString part = target + ".part";
  QFile::remove(part);
  bool ok = rt::backupDatabase(src, part, why);
  sqlite3_close_v2(src);
  if (ok && !replaceFile(part, target)) {
    ok = false;
    if (why) *why = "cannot replace " + target;
  }
  if (!ok) QFile::remove(part);
  return ok;
}

bool backupConnection(const QString& target, QString* why) {
  const QString part = target + ".part";
  QFile::remove(part);
  bool ok = rt::sqlca().BackupTo(part) == 0;
  if (!ok && why) *why = rt::sqlca().SQLErrText;
  if (ok && !replaceFile(part, target)) {
    ok = false;
    if (why) *why = "cannot replace " + target;
  }
  if (!ok) QFile::remove(part);
  return ok;
}

}  // namespace settings
