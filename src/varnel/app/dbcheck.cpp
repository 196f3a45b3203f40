#include "varnel/app/dbcheck.h"

#include <QSet>

#include "rt/sql.h"

namespace {
// Tables every database of this system has.
const char* const kCore[] = {"xtcs", "oper", "sell_user", "lsz"};
}  // namespace

DbFault databaseFault(rt::Transaction& t, bool quick, QString* why) {
  // the file's soundness and its tables, as one look that ends here: the station does not
  // wait holding it
  rt::ReadUnit read(t);
  DbFault fault = DbFault::None;
  QString reason;
  // a read another station kept waiting past the busy timeout says nothing about the file
  auto failed = [&] {
    fault = t.busy() ? DbFault::Busy : DbFault::Damaged;
    reason = t.SQLErrText;
  };
  if (!read.open()) failed();
  if (fault == DbFault::None) {
    rt::Cursor c(t, quick ? "PRAGMA quick_check" : "PRAGMA integrity_check");
    QString first;
    if (c.Open() != 0 || c.Fetch({first}) < 0) {
      failed();
    } else if (t.SQLCode != 0 || first != "ok") {
      fault = DbFault::Damaged;
      reason = t.SQLCode == 0 ? first : QString("no result");
    }
  }
  if (fault == DbFault::None) {
    QSet<QString> tables;
    rt::Cursor c(t, "select name from sqlite_master where type = 'table'");
    long rc = c.Open();
    if (rc == 0) {
      QString name;
      while ((rc = c.Fetch({name})) == 0) tables << name.toLower();
    }
    c.Close();
    if (rc < 0) {
      failed();
    } else {
      for (const char* core : kCore) {
        if (!tables.contains(QString::fromLatin1(core))) {
          fault = DbFault::NotOurs;
          reason = QString("table %1 missing").arg(core);
          break;
        }
      }
    }
  }
  if (fault != DbFault::None && why) *why = reason;
  return fault;
}
