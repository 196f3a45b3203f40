#pragma once
// A unit of work held open while the station waits for something outside the database (a
// card's stripe being written): kept or undone by that outcome.
#include <QString>
#include <utility>

#include "rt/sql.h"

namespace rt {

class SavepointHold {
 public:
  // What ending the hold does with the transaction around it.
  enum class Outer {
    IfBegun,  // ended only when the hold began it; what was open before is its owner's
    Always,   // the held work and the transaction are one unit, ended with the hold
  };
  // How an end went.
  enum class End {
    NotHeld,  // no hold was open
    Kept,     // stored (or released into the work open before it)
    Undone,   // rolled back
    Failed,   // the COMMIT failed: the held work was rolled back, SQLCode says why
  };

  explicit SavepointHold(QString name, Outer outer = Outer::IfBegun, Transaction& t = sqlca())
      : name_(std::move(name)), outer_(outer), t_(t), unit_(Unit::deferred(t)) {}
  // Opens the hold unless it is open already; false when it cannot be opened.
  bool begin() { return unit_.begin(); }
  // Ends an open hold: kept (true) or undone.
  End end(bool keep);
  // Undoes an open hold (the work failed before its outcome was asked for).
  void forget() { unit_.rollback(); }
  bool held() const { return unit_.open(); }
  const QString& name() const { return name_; }

 private:
  QString name_;
  Outer outer_;
  Transaction& t_;
  Unit unit_;
};

}  // namespace rt
