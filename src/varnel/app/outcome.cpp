/*
 * Builds failure outcomes from a transaction's last statement and shows failures and refusals in
 * one order of precedence. The card and look-up helpers go through show_failure, so every failed
 * read is told the same way.
 */
#include "varnel/app/outcome.h"

#include "rt/dbcopy.h"
#include "rt/sql.h"

Outcome Outcome::fail(const rt::Transaction& t, const char* fallback) {
  Outcome o;
  o.kind = Failed;
  o.busy = t.busy();
  // A vanished file is judged only from a statement that failed, by its database code.
  o.gone = t.SQLCode < 0 && rt::databaseGone(t.SQLDBCode);
  // Without a failed statement the fallback is the text, e.g. for an update that changed no row.
  o.error = t.SQLCode < 0 ? t.SQLErrText : QString::fromUtf8(fallback ? fallback : "");
  return o;
}

void show_failure(const Outcome& o, const std::optional<rt::Notice>& box) {
  const QString after = o.stored.isEmpty() ? QString() : "\r\n" + o.stored;
  // Busy wins over a vanished file, which wins over the caller's box and then over the database
  // text.
  if (o.busy) rt::Show({"错误", rt::Transaction::busyText() + after, rt::Icon::StopSign});
  else if (o.gone) rt::Show({"数据库错误", rt::databaseGoneText() + after, rt::Icon::StopSign});
  else if (box) rt::Show({box->title, box->text + after, box->icon});
  else if (!o.error.isEmpty()) rt::Show({"数据库错误", o.error + after, rt::Icon::Information});
}

void show_outcome(const Outcome& o) {
  if (o.kind == Outcome::Refused) rt::Show(o.notice);
  else if (o.kind == Outcome::Failed) show_failure(o);
}

void show_read_failure(const rt::Transaction& t, const QString& stored) {
  show_failure(Outcome::fail(t, "读取数据库失败！").with_stored(stored));
}

bool show_card_read_failure(const rt::Transaction& t) {
  const Outcome o = Outcome::fail(t);
  show_failure(o);
  // When the database was busy or vanished, the caller may give the same number again, so no
  // second box is shown.
  const bool held = o.busy || o.gone;
  if (!held) rt::MessageBox("错误", "数据库操作错!");
  return held;
}

rt::Found look_up(const QString& sql, const rt::Args& args, const rt::Intos& into, const QString& stored) {
  rt::Transaction& t = rt::sqlca();
  const rt::Found f = t.Lookup(sql, args, into);
  if (f == rt::Found::Failed) show_read_failure(t, stored);
  return f;
}
