#pragma once
// Points clearing: a batch of cards chosen by open date, card-number range or last transaction
// date has its current points (with a journal row per card) or its cumulative points set to zero.
#include <QString>
#include <QStringList>
#include <vector>

#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace rt {
class Transaction;
}

namespace stats {

enum ClearMode { ByOpenDate = 1, ByNumber, ByLastTransaction };

// What the screen holds for one clearing run.
struct Clearing {
  int mode = ByOpenDate;
  bool current = true;  // the current points, or the cumulative points
  QString from, to;     // the mode's fields as typed (the last-transaction date is `from`)
  QString now;          // the clearing time as stored
  QString operatorName;
};

// Which field a refused input is corrected in: the mode's first or second.
enum ClearRefusal { BadFrom = 1, BadTo };

// The input checks of the mode, before the operator is asked.
Outcome check_clearing(const Clearing& c);

// A card to clear: its number, the points to clear, its name and car number (current) or unit
// (cumulative).
struct Card {
  QString id;
  rt::Value balance, name, other;
};

// The cards the run would clear, read through `t`; false (SQLCode set) when the read failed.
bool cards_to_clear(rt::Transaction& t, const Clearing& c, std::vector<Card>& cards);

struct Cleared {
  // failed: the selection could not be read, the run's unit could not begin or be kept, or
  // another station held the database (the run stopped there; the cards counted stay cleared)
  Outcome outcome;
  long long selected = 0;  // cards the selection found
  long long cards = 0;     // cards whose clearing is stored
  QStringList errors;      // cards that failed for another reason, their database texts in order
};

// Clears the chosen cards. The open-date and last-transaction modes are one unit of work; each
// card of a number range is its own, and the range stops at the first card another station
// keeps from its unit. Each card is read again inside its unit and skipped when it no longer
// holds points to clear; its journal row and its update stand or fall together.
Cleared clear_points(const Clearing& c);

}  // namespace stats
