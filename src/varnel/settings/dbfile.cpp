#include "varnel/settings/dbfile.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "rt/sql.h"
#include "varnel/app/varnel.h"

namespace settings {

bool sameFile(const QString& a, const QString& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a.toStdString(), b.toStdString(), ec) && !ec;
}

bool openReadOnly(rt::Transaction& t, const QString& path, QString* why) {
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
