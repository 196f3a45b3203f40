#pragma once
// A unit of work held open while the station waits for something outside the database (a
// card's stripe being written): a savepoint of its own, kept or undone by that outcome.
#include <QString>
#include <utility>

#include "rt/sql.h"

namespace rt {

class SavepointHold {
 public:
  // What ending the hold does with the transaction around its savepoint.
  enum class Outer {
    IfBegun,  // ended only when the hold began it; what was open before is its owner's
    Always,   // the held work and the transaction are one unit, ended with the hold
  };
  // How an end went.
  enum class End {
    NotHeld,  // no hold was open
    Kept,     // released, and committed where the hold ends the transaction
    Undone,   // rolled back to the savepoint, and rolled back where the hold ends the transaction
    Failed,   // released, but the COMMIT failed: the transaction is left open, SQLCode says why
    Lost,     // the savepoint was gone: other work ended the transaction meanwhile. With
              // IfBegun the transaction the hold began is still ended as asked; with Always
              // nothing more is done (the caller finds out what is stored)
  };

  explicit SavepointHold(QString savepoint, Outer outer = Outer::IfBegun, Transaction& t = sqlca())
      : savepoint_(std::move(savepoint)), outer_(outer), t_(t) {}
  // Opens the savepoint unless it is open already; false when it cannot be opened.
  bool begin();
  // Ends an open hold: kept (true) or undone.
  End end(bool keep);
  // Forgets an open hold whose whole transaction the caller has rolled back.
  void forget() { held_ = ownsOuter_ = false; }
  bool held() const { return held_; }

 private:
  QString savepoint_;
  Outer outer_;
  Transaction& t_;
  bool held_ = false;       // the savepoint is open
  bool ownsOuter_ = false;  // and it began the transaction
};

}  // namespace rt
