#pragma once
// File systems on which copies cannot make unnamed files (as on FAT or a network share): a
// folder served by bindfs over another (FUSE refuses O_TMPFILE), and a small folder of its own
// size, to be filled up. Each goes with its object, also when the test fails.
#include <QProcess>
#include <QString>

namespace testsupport {

// `mountPoint` shows the folder `source` through bindfs while the object lives. When the machine
// cannot (no bindfs, no FUSE, no right to mount, unnamed files made all the same) `why` says so.
class BindfsFolder {
 public:
  BindfsFolder(const QString& source, const QString& mountPoint);
  ~BindfsFolder();
  BindfsFolder(const BindfsFolder&) = delete;
  BindfsFolder& operator=(const BindfsFolder&) = delete;
  bool mounted() const { return why.isEmpty(); }
  QString why;

 private:
  void unmount();
  QString mountPoint_;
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

// Whether a file system makes unnamed files in `folder`.
bool makesUnnamedFiles(const QString& folder);

}  // namespace testsupport
