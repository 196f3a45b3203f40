#include "varnel/app/outcome.h"

#include "rt/dbcopy.h"
#include "rt/sql.h"
#include "varnel/app/varnel.h"

Outcome Outcome::fail(const rt::Transaction& t, const char* fallback) {
  Outcome o;
  o.kind = Failed;
  o.busy = t.busy();
  o.gone = t.SQLCode < 0 && rt::databaseGone(t.SQLDBCode);
  o.error = t.SQLCode < 0 ? t.SQLErrText : QString::fromUtf8(fallback ? fallback : "");
  return o;
}

void show_outcome(const Outcome& o) {
  if (o.kind == Outcome::Refused) {
    rt::MessageBox(o.title, o.text, o.icon);
  } else if (o.kind == Outcome::Failed && o.busy) {
    rt::MessageBox("错误", rt::Transaction::busyText(), rt::Icon::StopSign);
  } else if (o.kind == Outcome::Failed) {
    show_database_error(o.error);
  }
}

void show_database_error(const QString& error) {
  if (error.isEmpty()) return;
  rt::Transaction& t = rt::sqlca();
  t.SQLCode = -1;
  t.SQLErrText = error;
  sql_error();
}

void show_failure(const Outcome& o, const QString& title, const QString& text, rt::Icon icon) {
  if (o.busy) rt::MessageBox("错误", rt::Transaction::busyText(), rt::Icon::StopSign);
  else if (o.gone) rt::MessageBox("数据库错误", rt::databaseGoneText(), rt::Icon::StopSign);
  else rt::MessageBox(title, text, icon);
}
