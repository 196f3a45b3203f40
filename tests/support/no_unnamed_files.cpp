#include "support/no_unnamed_files.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstring>

namespace testsupport {

namespace {
constexpr long kFuseMagic = 0x65735546;

// Whether `folder` is served by FUSE now.
bool onFuse(const QString& folder) {
  struct statfs fs = {};
  return ::statfs(QFile::encodeName(folder).constData(), &fs) == 0 && long(fs.f_type) == kFuseMagic;
}
}  // namespace

bool makesUnnamedFiles(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

BindfsFolder::BindfsFolder(const QString& source, const QString& mountPoint) : mountPoint_(mountPoint) {
  const QString program = QStandardPaths::findExecutable("bindfs");
  if (program.isEmpty()) {
    why = "bindfs is not installed (scripts/install-deps installs it)";
    return;
  }
  if (!QFileInfo::exists("/dev/fuse")) {
    why = "the machine has no FUSE (/dev/fuse)";
    return;
  }
  // in the foreground, a child of this process that ends with it: the folder is unmounted when
  // bindfs ends, also when this process is ended midway
  bindfs_.setProgram(program);
  bindfs_.setArguments({"-f", "-o", "auto_unmount", source, mountPoint});
  bindfs_.setProcessChannelMode(QProcess::ForwardedChannels);
  bindfs_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  bindfs_.start();
  const QDeadlineTimer deadline(20000);
  while (!onFuse(mountPoint) && bindfs_.state() != QProcess::NotRunning && !deadline.hasExpired()) QThread::msleep(10);
  if (!onFuse(mountPoint)) {
    why = "bindfs could not mount " + mountPoint + " (no right to mount FUSE file systems?)";
    unmount();
    return;
  }
  if (makesUnnamedFiles(mountPoint)) why = "bindfs makes unnamed files (O_TMPFILE) on this machine";
}

void BindfsFolder::unmount() {
  if (bindfs_.state() == QProcess::NotRunning) return;
  bindfs_.terminate();
  if (!bindfs_.waitForFinished(20000)) {
    bindfs_.kill();
    bindfs_.waitForFinished(5000);
  }
  if (onFuse(mountPoint_)) ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
}

BindfsFolder::~BindfsFolder() { unmount(); }

SmallDisk::SmallDisk(const QString& folder, int kib) : folder_(folder) {
  const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
  if (::mount("points-test", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              options.constData()) != 0) {
    why = "no tmpfs can be mounted on " + folder + ": " + QString::fromLocal8Bit(std::strerror(errno)) +
          " (the tests run as root to make one)";
    folder_.clear();
  }
}

SmallDisk::~SmallDisk() {
  if (!folder_.isEmpty()) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallDisk::makeReadOnly() {
  return !folder_.isEmpty() && ::mount(nullptr, QFile::encodeName(folder_).constData(), nullptr,
                                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

bool SmallDisk::fill(const QString& filler, qint64 leave) {
  QFile file(filler);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
  const QByteArray block(4096, 'x');
  for (;;) {
    struct statvfs fs = {};
    if (::statvfs(QFile::encodeName(folder_).constData(), &fs) != 0) return false;
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    if (free <= leave) return true;
    if (file.write(block.constData(), std::min<qint64>(block.size(), free - leave)) <= 0) return free <= leave + 4096;
  }
}

}  // namespace testsupport
