#pragma once
// File systems on which copies cannot make unnamed files (as on FAT or a network share): a
// folder served by bindfs over another (FUSE refuses O_TMPFILE), and a small folder of its own
// size, to be filled up. Each goes with its object, also when the test fails.
#include <QProcess>
#include <QString>

namespace testsupport {

// `mountPoint` shows the folder `source` through bindfs while the object lives, and it goes when
// this process ends however it ends. Root mounts it for everyone, another user for itself alone.
// When the machine cannot (no bindfs, no FUSE, FUSE closed to this user, unnamed files made all
// the same) `why` says so, at once.
class BindfsFolder {
 public:
  BindfsFolder(const QString& source, const QString& mountPoint);
  ~BindfsFolder();
  BindfsFolder(const BindfsFolder&) = delete;
  BindfsFolder& operator=(const BindfsFolder&) = delete;
  bool mounted() const { return why.isEmpty(); }
  // bindfs's process, for a test that ends it as a kill would
  qint64 pid() const { return bindfs_.processId(); }
  QString why;
  bool bindfsEnded = false;  // bindfs ended before the wait for the mount ran out

 private:
  bool watch();
  void unmount();
  QString mountPoint_;
  QString fusermount_;  // how a user unmounts; none for root
  int watcher_ = -1;    // this process's end of the line to the watcher
  QProcess bindfs_;
};

// `folder` (an empty folder) is a file system of `kib` KiB of its own (tmpfs) while the object
// lives; `why` says why it could not be made.
class SmallDisk {
 public:
  SmallDisk(const QString& folder, int kib);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return why.isEmpty(); }
  // Fills the disk with the file `filler` until no more than `leave` bytes are free.
  bool fill(const QString& filler, qint64 leave);
  // Makes the disk read-only: every change on it fails (EROFS).
  bool makeReadOnly();
  QString why;

 private:
  QString folder_;
};

// Whether a FUSE mount is on `folder`, served or with its server gone. Safe in a child just forked.
bool fuseMountOn(const char* folder);

// Whether a file system makes unnamed files in `folder`.
bool makesUnnamedFiles(const QString& folder);

}  // namespace testsupport
