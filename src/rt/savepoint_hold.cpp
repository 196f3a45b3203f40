#include "rt/savepoint_hold.h"

namespace rt {

bool SavepointHold::begin() {
  if (held_) return true;
  Transaction& t = t_;
  ownsOuter_ = !t.inTransaction();
  if (t.Savepoint(savepoint_) != 0) return false;
  held_ = true;
  return true;
}

SavepointHold::End SavepointHold::end(bool keep) {
  if (!held_) return End::NotHeld;
  const bool endsOuter = outer_ == Outer::Always || ownsOuter_;
  held_ = ownsOuter_ = false;
  Transaction& t = t_;
  const bool found = (keep ? t.ReleaseSavepoint(savepoint_) : t.RollbackToSavepoint(savepoint_)) == 0;
  if (!found && outer_ == Outer::Always) return End::Lost;
  if (!keep) {
    if (endsOuter) t.Rollback();
    return found ? End::Undone : End::Lost;
  }
  if (endsOuter && t.Commit() != 0) return End::Failed;
  return found ? End::Kept : End::Lost;
}

}  // namespace rt
