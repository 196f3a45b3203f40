/*
 * Ends the hold's unit: commits it, or rolls it back, and reports which.
 */
#include "rt/savepoint_hold.h"

namespace rt {

SavepointHold::End SavepointHold::end(bool keep) {
  if (!unit_.open()) return End::NotHeld;
  if (!keep) {
    unit_.rollback();
    return End::Undone;
  }
  return unit_.commit() == 0 ? End::Kept : End::Failed;
}

}  // namespace rt
