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

bool isSystemDatabase(const QString& path, QString* why) {
  if (!QFileInfo(path).isFile()) {
    if (why) *why = "no such file";
    return false;
  }
  rt::Transaction t;
  return openReadOnly(t, path, why) && databaseFault(t, false, why) == DbFault::None;
}

QString freeNameBeside(const QString& path, const QString& stamp) {
  QString name = path + "_" + stamp;
  for (int i = 1; QFileInfo::exists(name); ++i) name = path + "_" + stamp + "." + QString::number(i);
  return name;
}

rt::DbResult copyDatabase(const QString& target) { return rt::writeCopy(rt::sqlca(), target); }

void tellFailure(const QString& title, const rt::DbResult& r, const QString& failure) {
  show_failure(Outcome::fail(r.text, r.busy()), rt::Notice{title, failure, rt::Icon::Information});
}

void tellCopy(const QString& title, const rt::DbResult& r, const QString& success, const QString& failure) {
  if (r.ok) rt::MessageBox(title, success);
  else tellFailure(title, r, failure);
}

}  // namespace settings
