/*
 * Arms a single failing COMMIT: the hook hands back the stored code once and zeroes it, so later
 * commits succeed.
 */
#include "support/commit_failure.h"

#include <utility>

#include "rt/sql.h"

namespace testsupport {

namespace {
int g_nextFailure = 0;
int failOnce() { return std::exchange(g_nextFailure, 0); }
}  // namespace

void failNextCommit(int dbcode) {
  g_nextFailure = dbcode;
  rt::setCommitHook(dbcode ? failOnce : nullptr);
}

}  // namespace testsupport
