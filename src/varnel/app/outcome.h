#pragma once
// What a rule that writes came to: posted; refused, with the box the operator is shown; or
// failed, its work rolled back, with the database's text.
#include <QString>
#include <optional>

#include "rt/notice.h"
#include "rt/sql.h"

struct Outcome {
  enum Kind { Posted, Refused, Failed };
  Kind kind = Posted;
  int why = 0;        // which refusal, in the rule's own terms
  rt::Notice notice;  // a refusal's box
  QString error;      // a failure's text; empty: failed without a box (the work was undone)
  bool busy = false;  // failed because another station held the database
  bool gone = false;  // failed because the database file was removed or replaced under the station
  QString stored;     // what was and was not stored, told after a busy or vanished database
  long long row = 0;  // the journal number a posted write produced, where the rule says so

  bool posted() const { return kind == Posted; }
  bool refused(int w) const { return kind == Refused && why == w; }
  bool failed() const { return kind == Failed; }

  static Outcome post() { return {}; }
  static Outcome refuse(int why, const QString& title, const QString& text, rt::Icon icon = rt::Icon::Information) {
    Outcome o;
    o.kind = Refused;
    o.why = why;
    o.notice = {title, text, icon};
    return o;
  }
  // The failure of the last statement of `t` (a negative SQLCode); `fallback` when the
  // statement did not fail but did not do its work (no row changed). Read before the work is
  // rolled back: the rollback keeps the statement's outcome unless it fails itself.
  static Outcome fail(const rt::Transaction& t, const char* fallback = "");
  // A failure told by its text alone.
  static Outcome fail(const QString& error, bool busy = false) {
    Outcome o;
    o.kind = Failed;
    o.error = error;
    o.busy = busy;
    return o;
  }
  // The same outcome, telling what was and was not stored after its reason.
  Outcome with_stored(const QString& text) const {
    Outcome o = *this;
    o.stored = text;
    return o;
  }
};

// The one way a failure is shown: the busy text under "错误" whenever another station held
// the database; otherwise the window's own failure box when it has one, else the database's
// text under "数据库错误". Nothing for a failure without text and no box of its own. Whichever
// box is shown, its text is followed by what was and was not stored (`stored`), when the
// outcome says.
void show_failure(const Outcome& o, const std::optional<rt::Notice>& box = std::nullopt);

// A look-up whose failure is told: Row, None (nothing shown: the caller says "does not
// exist"), or Failed once show_failure has told the failed read, followed by `stored`. A
// failed look-up decides nothing and leaves the destinations as they were.
rt::Found look_up(const QString& sql, const rt::Args& args, const rt::Intos& into, const QString& stored = {});
// Tells the failure of the last read on `t` as look_up does.
void show_read_failure(const rt::Transaction& t, const QString& stored = {});
// A card's row that could not be read, told as the card windows tell it: the failure's own
// box, then "数据库操作错!" unless another station held the database or the file went away
// (their box says all). True for those two: the same number can be given again later.
bool show_card_read_failure(const rt::Transaction& t);
// A refusal's box, or the failure as show_failure tells it; nothing for a posted outcome.
void show_outcome(const Outcome& o);
