/*
 * Holds a savepoint around a stripe write: end(true) keeps the changes and end(false) undoes them,
 * and either also ends the whole transaction when begin found none open.
 */
#include "rt/sql.h"
#include "varnel/card/card.h"

bool StripeWriteHold::begin() {
  if (held_) return true;
  rt::Transaction& t = rt::sqlca();
  ownsOuter_ = !t.inTransaction();
  if (t.Savepoint(savepoint_) != 0) return false;
  held_ = true;
  return true;
}

void StripeWriteHold::end(bool written) {
  if (!held_) return;
  held_ = false;
  rt::Transaction& t = rt::sqlca();
  if (written) {
    t.ReleaseSavepoint(savepoint_);
    if (ownsOuter_) t.Commit();
  } else {
    t.RollbackToSavepoint(savepoint_);
    if (ownsOuter_) t.Rollback();
  }
  ownsOuter_ = false;
}
