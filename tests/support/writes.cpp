/*
 * Writes fixture rows in one rt::Unit on `t`: it opens the unit, runs each statement with its
 * arguments, then commits. The first failure (open, statement or COMMIT) is reported through
 * ADD_FAILURE with the engine's text, and the function returns false before any later step runs.
 */
#include "support/writes.h"

#include <gtest/gtest.h>

namespace testsupport {

bool commitWrites(std::initializer_list<Write> statements, rt::Transaction& t) {
  rt::Unit unit(t);
  if (!unit.open()) {
    ADD_FAILURE() << "no unit of work: " << t.SQLErrText.toStdString();
    return false;
  }
  for (const Write& w : statements) {
    if (t.Exec(w.sql, w.args) != 0) {
      ADD_FAILURE() << w.sql.toStdString() << ": " << t.SQLErrText.toStdString();
      return false;
    }
  }
  if (unit.commit() != 0) {
    ADD_FAILURE() << "COMMIT: " << t.SQLErrText.toStdString();
    return false;
  }
  return true;
}

}  // namespace testsupport
