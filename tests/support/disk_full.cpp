#include "support/disk_full.h"

#include <csignal>

namespace testsupport {

// A file may not grow at all: a write past its end fails with EFBIG instead of raising SIGXFSZ.
DiskFull::DiskFull() {
  getrlimit(RLIMIT_FSIZE, &saved_);
  savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit none = saved_;
  none.rlim_cur = 0;
  setrlimit(RLIMIT_FSIZE, &none);
}

DiskFull::~DiskFull() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, savedSignal_);
}

}  // namespace testsupport
