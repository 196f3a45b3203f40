#pragma once
// Fixture rows written as the program writes them: in a unit of work that is committed.
#include <QString>
#include <initializer_list>

#include "rt/sql.h"

namespace testsupport {

// A statement with its values.
struct Write {
  QString sql;
  rt::Args args = {};
};

// Runs the statements in one unit of work on `t` and commits it. A statement or a COMMIT
// that fails fails the test (naming the statement and the engine's text) and stores nothing;
// true when all is stored.
bool commitWrites(std::initializer_list<Write> statements, rt::Transaction& t = rt::sqlca());
inline bool commitWrites(const QString& sql, const rt::Args& args = {}, rt::Transaction& t = rt::sqlca()) {
  return commitWrites({Write{sql, args}}, t);
}

}  // namespace testsupport
