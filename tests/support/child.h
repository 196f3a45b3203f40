#pragma once
// Children that end with the test process however it ends, killed alone too (a crash, a
// debugger's kill): the kernel sends each a signal when its parent ends.
#include <sys/types.h>

#include <csignal>

class QProcess;

namespace testsupport {

// Called in a child just forked by `parent`: the child gets `signal` when `parent` ends, and
// ends at once when `parent` ended before the signal was set. The signal comes when the thread
// that forked ends, so fork on the main thread; a change of the child's user or group clears
// it, so call this after one. Safe between fork and exec.
void dieWithParent(pid_t parent, int signal = SIGKILL);

// Every process `process` starts dies with this process in the same way. Start it on the main
// thread.
void dieWithThisProcess(QProcess& process, int signal = SIGKILL);

}  // namespace testsupport
