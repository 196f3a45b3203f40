/*
 * Rolls back when not kept; otherwise commits, and a nonzero commit result means Failed.
 */
#include "rt/held_unit.h"

namespace rt {

HeldUnit::End HeldUnit::end(bool keep) {
  if (!unit_.open()) return End::NotHeld;
  if (!keep) {
    unit_.rollback();
    return End::Undone;
  }
  return unit_.commit() == 0 ? End::Kept : End::Failed;
}

}  // namespace rt
