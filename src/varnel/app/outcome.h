#pragma once
// What a rule that moves money, points or cards came to: posted; refused, with the box the
// operator is shown; or failed, its work rolled back, with the database's text.
#include <QString>

#include "rt/ui.h"

namespace rt {
class Transaction;
}

struct Outcome {
  enum Kind { Posted, Refused, Failed };
  Kind kind = Posted;
  int why = 0;  // which refusal, in the rule's own terms
  QString title, text;
  rt::Icon icon = rt::Icon::Information;
  QString error;      // a failure's text; empty: failed without a box (the work was undone)
  bool busy = false;  // failed because another station held the database
  bool gone = false;  // failed because the database file was removed or replaced under the station
  long long row = 0;  // the journal number a posted write produced, where the rule says so

  bool posted() const { return kind == Posted; }
  bool refused(int w) const { return kind == Refused && why == w; }

  static Outcome post() { return {}; }
  static Outcome refuse(int why, const QString& title, const QString& text, rt::Icon icon = rt::Icon::Information) {
    return {Refused, why, title, text, icon, {}, false};
  }
  // The failure of the last statement of `t` (a negative SQLCode); `fallback` when the
  // statement did not fail but did not do its work (no row changed). Read before the work is
  // rolled back: the rollback keeps the statement's outcome unless it fails itself.
  static Outcome fail(const rt::Transaction& t, const char* fallback = "");
};

// Shows a refusal's box, the busy text of a failure because another station held the
// database, or a failure's text as a database error; nothing for a posted outcome or a failure
// without text. Leaves sqlca telling the failure, as the statement did.
void show_outcome(const Outcome& o);
// Shows a failure's text as a database error, the busy text too; nothing when it has none.
void show_database_error(const QString& error);
// Shows a failure in the given box; the busy text when another station held the database, and
// a database error saying so when the database file was removed or replaced.
void show_failure(const Outcome& o, const QString& title, const QString& text, rt::Icon icon = rt::Icon::StopSign);
