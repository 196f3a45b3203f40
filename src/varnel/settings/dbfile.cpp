#include "varnel/settings/dbfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <filesystem>
#include <system_error>

#include "rt/sql.h"
#include "varnel/app/varnel.h"

namespace settings {

namespace {
// Tables every database of this system has.
const char* const kCore[] = {"xtcs", "oper", "sell_user", "lsz"};

}  // namespace

bool sameFile(const QString& a, const QString& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a.toStdString(), b.toStdString(), ec) && !ec;
}

bool openReadOnly(rt::Transaction& t, const QString& path, QString* why) {
  // reads and VACUUM INTO run outside a transaction
  t.AutoCommit = true;
  t.setBusyTimeout(2000);
  if (t.ConnectReadOnly(path) == 0) return true;
  if (why) *why = t.SQLErrText;
  return false;
}

bool reconnect() {
  rt::Transaction& t = rt::sqlca();
  if (t.Connect() == 0) return true;
  connect_error();
  return false;
}

DbFault databaseFault(rt::Transaction& t, bool quick, QString* why) {
  // the check's read ends here: the station does not wait holding it
  rt::ReadScope read(t);
  DbFault fault = DbFault::None;
  QString reason;
  {
    rt::Cursor c(t, quick ? "PRAGMA quick_check" : "PRAGMA integrity_check");
    QString first;
    if (c.Open() != 0 || c.Fetch({first}) != 0 || first != "ok") {
      fault = DbFault::Damaged;
      reason = t.SQLCode == 0 ? first : t.SQLErrText;
    }
  }
  if (fault == DbFault::None) {
    QSet<QString> tables;
    rt::Cursor c(t, "select name from sqlite_master where type = 'table'");
    if (c.Open() == 0) {
      QString name;
      while (c.Fetch({name}) == 0) tables << name.toLower();
    }
    c.Close();
    for (const char* core : kCore) {
      if (!tables.contains(QString::fromLatin1(core))) {
        fault = DbFault::NotOurs;
        reason = QString("table %1 missing").arg(core);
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
  rt::Transaction t;
  return openReadOnly(t, path, why) && databaseFault(t, false, why) == DbFault::None;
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
  rt::Transaction src;
  if (!openReadOnly(src, source, why)) return false;
  const QString part = target + ".part";
  QFile::remove(part);
  bool ok = src.BackupTo(part) == 0;
  if (!ok && why) *why = src.SQLErrText;
  src.Disconnect();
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
