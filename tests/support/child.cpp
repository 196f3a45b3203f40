/*
 * Ties test children to the test process through a kernel parent-death signal: the modifier runs
 * in each forked child and exits it with 127 if its parent has already changed.
 */
#include "support/child.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>

namespace testsupport {

void dieWithParent(pid_t parent, int signal) {
  if (::prctl(PR_SET_PDEATHSIG, signal) != 0 || ::getppid() != parent) ::_exit(127);
}

void dieWithThisProcess(QProcess& process, int signal) {
  // gettid equals getpid only on the main thread, and the parent-death signal follows the thread
  // that forked.
  if (::gettid() != ::getpid()) ADD_FAILURE() << "a child started off the main thread dies with that thread";
  const pid_t parent = ::getpid();
  process.setChildProcessModifier([parent, signal] { dieWithParent(parent, signal); });
}

}  // namespace testsupport
