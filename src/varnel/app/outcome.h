#pragma once
// What a rule of a subsystem did with what the screen gave it: done, refused with the box the
// operator sees, or failed in the database (its work rolled back). The window shows it.
#include <QString>

#include "rt/ui.h"

struct Outcome {
  enum class Kind { Done, Refused, Failed };
  Kind kind = Kind::Done;
  // a refusal's box
  QString title, text;
  rt::Icon icon = rt::Icon::Information;
  // which refusal it is, in the rule's own numbering (0 for none)
  int reason = 0;
  // a failure's database error, and whether another station held the database
  QString error;
  bool busy = false;
  // the journal number of the row the rule wrote, where the rule says so
  long long row = 0;

  static Outcome done() { return {}; }
  static Outcome refused(const QString& title, const QString& text, rt::Icon icon = rt::Icon::Information,
                         int reason = 0);
  // The failure of the last statement of sqlca.
  static Outcome failed();
  bool ok() const { return kind == Kind::Done; }
  bool isRefused() const { return kind == Kind::Refused; }
  bool isFailed() const { return kind == Kind::Failed; }
};

// Shows a refusal's box.
void show_refusal(const Outcome& o);
// Shows a failure: the busy text when another station held the database, the given box otherwise.
void show_failure(const Outcome& o, const QString& title, const QString& text, rt::Icon icon = rt::Icon::StopSign);
