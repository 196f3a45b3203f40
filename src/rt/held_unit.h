#pragma once
// A unit of work held open while the station waits for something outside the database (a
// card's stripe being written): kept or undone by that outcome.
#include "rt/sql.h"

namespace rt {

class HeldUnit {
 public:
  // How an end went.
  enum class End {
    NotHeld,  // no hold was open
    Kept,     // stored (or released into the unit open before it)
    Undone,   // rolled back
    Failed,   // the COMMIT failed: the held work was rolled back, SQLCode says why
  };

  explicit HeldUnit(Transaction& t = sqlca()) : unit_(Unit::deferred(t)) {}
  // Opens the hold unless it is open already; false when it cannot be opened.
  bool begin() { return unit_.begin(); }
  // Ends an open hold: kept (true) or undone.
  End end(bool keep);
  // Undoes an open hold (the work failed before its outcome was asked for).
  void forget() { unit_.rollback(); }
  bool held() const { return unit_.open(); }

 private:
  Unit unit_;
};

}  // namespace rt
