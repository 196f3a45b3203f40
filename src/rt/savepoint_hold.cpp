#include "rt/savepoint_hold.h"

namespace rt {

SavepointHold::End SavepointHold::end(bool keep) {
  if (!unit_.open()) return End::NotHeld;
  const bool nested = !unit_.outermost();
  if (!keep) {
    unit_.rollback();
    // the work open before goes with it when both are one unit
    if (nested && outer_ == Outer::Always && t_.openUnits() == 0) t_.Rollback();
    return End::Undone;
  }
  if (unit_.commit() != 0) return End::Failed;
  if (nested && outer_ == Outer::Always && t_.openUnits() == 0 && t_.Commit() != 0) return End::Failed;
  return End::Kept;
}

}  // namespace rt
