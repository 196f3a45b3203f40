#pragma once
// Faults of the file system and of the process, for the roads that write database files: a
// rename that fails, and a process that ends itself (as a kill would) at the K-th step.
//
// The steps counted are the file calls that change files (SQLite's writes and truncations,
// flushes, renames and removals, by this process's code and SQLite's alike) and the start of
// every SQL statement on any connection.

#include <QString>

namespace testsupport {

// While the object lives, the `nth` rename of this process (and every one after it when
// `all`) fails with EIO, changing nothing.
class FailingRename {
 public:
  explicit FailingRename(long nth = 1, bool all = true);
  // Every rename of a file below the folder `below` (its path as given) fails.
  explicit FailingRename(const QString& below);
  ~FailingRename();
  FailingRename(const FailingRename&) = delete;
  FailingRename& operator=(const FailingRename&) = delete;
};

// While the object lives, every unlink of a file below the folder `below` (its path as given)
// fails with EIO, changing nothing.
class FailingUnlink {
 public:
  explicit FailingUnlink(const QString& below);
  ~FailingUnlink();
  FailingUnlink(const FailingUnlink&) = delete;
  FailingUnlink& operator=(const FailingUnlink&) = delete;
};

// While the object lives, every flush (fsync, fdatasync) of a file of this process below
// `folder` takes `ms` milliseconds more: a slow medium such as a USB stick.
class SlowFolder {
 public:
  SlowFolder(const QString& folder, int ms);
  ~SlowFolder();
  SlowFolder(const SlowFolder&) = delete;
  SlowFolder& operator=(const SlowFolder&) = delete;
  // Flushes that were slowed so far.
  static long slowed();
};

// While the object lives, every read (pread) of the file `file`, by this process's code and
// SQLite's alike and whatever name or descriptor it is read through, that reaches `from` bytes or
// beyond fails with EIO: a disk that gives the first sectors of a file and no more.
class FailingReads {
 public:
  FailingReads(const QString& file, long long from);
  ~FailingReads();
  FailingReads(const FailingReads&) = delete;
  FailingReads& operator=(const FailingReads&) = delete;
  // Reads that failed so far.
  static long failed();
};

// While the object lives, the next look (lstat) at the name `file` (its path as given), by this
// process's code and SQLite's alike, fails with EIO: a disk that fails a read of its folder once.
class FailingLook {
 public:
  explicit FailingLook(const QString& file);
  ~FailingLook();
  FailingLook(const FailingLook&) = delete;
  FailingLook& operator=(const FailingLook&) = delete;
  // Looks that failed so far.
  static long failed();
};

// While the object lives, a change of the mode (fchmod) of the file `file`, through any
// descriptor, says it was made and changes nothing: a disk that keeps its files' modes.
class KeptModes {
 public:
  explicit KeptModes(const QString& file);
  ~KeptModes();
  KeptModes(const KeptModes&) = delete;
  KeptModes& operator=(const KeptModes&) = delete;
};

// While the object lives, the file calls of this thread are held to the files' permission bits
// also when the tests run as root (its rights to pass over them are set aside), so that a folder
// without write permission refuses new files, and a file without read permission its reading,
// as they do for an operator.
class PermissionBitsHold {
 public:
  PermissionBitsHold();
  ~PermissionBitsHold();
  PermissionBitsHold(const PermissionBitsHold&) = delete;
  PermissionBitsHold& operator=(const PermissionBitsHold&) = delete;

 private:
  bool dropped_ = false;
};

// From now on the process ends itself with `_exit(kKilledExit)` at the k-th step.
void killAtStep(long k);
// Stops counting; the number of steps counted since killAtStep.
long stopCounting();
constexpr int kKilledExit = 77;

}  // namespace testsupport
