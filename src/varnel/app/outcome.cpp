#include "varnel/app/outcome.h"

#include "rt/sql.h"

Outcome Outcome::refused(const QString& title, const QString& text, rt::Icon icon, int reason) {
  Outcome o;
  o.kind = Kind::Refused;
  o.title = title;
  o.text = text;
  o.icon = icon;
  o.reason = reason;
  return o;
}

Outcome Outcome::failed() {
  Outcome o;
  o.kind = Kind::Failed;
  o.error = rt::sqlca().SQLErrText;
  o.busy = rt::sqlca().busy();
  return o;
}

void show_refusal(const Outcome& o) { rt::MessageBox(o.title, o.text, o.icon); }

void show_failure(const Outcome& o, const QString& title, const QString& text, rt::Icon icon) {
  if (o.busy) rt::MessageBox("错误", rt::Transaction::busyText(), rt::Icon::StopSign);
  else rt::MessageBox(title, text, icon);
}
