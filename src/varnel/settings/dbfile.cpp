#include "varnel/settings/dbfile.h"

#include <QFileInfo>

#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/outcome.h"

namespace settings {

bool openReadOnly(rt::Transaction& t, const QString& path, QString* why) {
  t.setBusyTimeout(2000);
  if (t.ConnectReadOnly(path) == 0) return true;
  if (why) *why = t.SQLErrText;
  return false;
}

bool isSystemDatabase(const QString& path, QString* why, bool* busy) {
  if (busy) *busy = false;
  if (!QFileInfo(path).isFile()) {
    if (why) *why = "no such file";
    return false;
  }
  rt::Transaction t;
  if (!openReadOnly(t, path, why)) {
    if (busy) *busy = t.busy();
    return false;
  }
  const DbFault fault = databaseFault(t, false, why);
  if (busy) *busy = fault == DbFault::Busy;
  return fault == DbFault::None;
}

QString freeNameBeside(const QString& path, const QString& stamp) {
  QString name = path + "_" + stamp;
  for (int i = 1; QFileInfo::exists(name); ++i) name = path + "_" + stamp + "." + QString::number(i);
  return name;
}

rt::DbResult copyDatabase(const QString& target) { return rt::writeCopy(rt::sqlca(), target); }

void tellFailure(const QString& title, const rt::DbResult& r, const QString& failure) {
  // a copy another station kept from being made is a failure too: the operator reads both
  if (r.busy()) rt::MessageBox(title, failure + "\r\r" + rt::Transaction::busyText(), rt::Icon::Information);
  else show_failure(Outcome::fail(r.text), rt::Notice{title, failure, rt::Icon::Information});
}

void tellCopy(const QString& title, const rt::DbResult& r, const QString& success, const QString& failure) {
  if (r.ok) rt::MessageBox(title, success);
  else tellFailure(title, r, failure);
}

}  // namespace settings
