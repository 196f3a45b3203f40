#pragma once
// A disk that is full from now on: files already open and files created later take no more
// bytes (the write or the flush fails), as long as the object lives.
#include <sys/resource.h>

namespace testsupport {

class DiskFull {
 public:
  DiskFull();
  ~DiskFull();
  DiskFull(const DiskFull&) = delete;
  DiskFull& operator=(const DiskFull&) = delete;

 private:
  rlimit saved_{};
  void (*savedSignal_)(int) = nullptr;
};

}  // namespace testsupport
