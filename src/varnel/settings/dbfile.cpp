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

void tellFailure(const QString& title, const Outcome& o, const QString& failure) {
  // work another station kept from being done is a failure too: the operator reads both, and
  // what was stored all the same
  if (o.busy) {
    QString text = failure + "\r\r" + rt::Transaction::busyText();
    if (!o.stored.isEmpty()) text += "\r\r" + o.stored;
    rt::MessageBox(title, text, rt::Icon::Information);
  } else {
    show_failure(o, rt::Notice{title, failure, rt::Icon::Information});
  }
}

void tellFailure(const QString& title, const rt::DbResult& r, const QString& failure) {
  tellFailure(title, Outcome::fail(r.text, r.busy()), failure);
}

void tellCopy(const QString& title, const rt::DbResult& r, const QString& success, const QString& failure) {
  if (r.ok) rt::MessageBox(title, success);
  else tellFailure(title, r, failure);
}

}  // namespace settings
