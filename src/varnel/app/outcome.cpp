#include "varnel/app/outcome.h"

#include "rt/dbcopy.h"
#include "rt/sql.h"

Outcome Outcome::fail(const rt::Transaction& t, const char* fallback) {
  Outcome o;
  o.kind = Failed;
  o.busy = t.busy();
  o.gone = t.SQLCode < 0 && rt::databaseGone(t.SQLDBCode);
  o.error = t.SQLCode < 0 ? t.SQLErrText : QString::fromUtf8(fallback ? fallback : "");
  return o;
}

void show_failure(const Outcome& o, const std::optional<rt::Notice>& box) {
  if (o.busy) rt::Show({"错误", rt::Transaction::busyText(), rt::Icon::StopSign});
  else if (o.gone) rt::Show({"数据库错误", rt::databaseGoneText(), rt::Icon::StopSign});
  else if (box) rt::Show(*box);
  else if (!o.error.isEmpty()) rt::Show({"数据库错误", o.error, rt::Icon::Information});
}

void show_outcome(const Outcome& o) {
  if (o.kind == Outcome::Refused) rt::Show(o.notice);
  else if (o.kind == Outcome::Failed) show_failure(o);
}
