#include "support/no_unnamed_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

#include "support/child.h"

namespace testsupport {

namespace {
constexpr long kFuseMagic = 0x65735546;

// Whether `folder` is served by FUSE now.
bool onFuse(const QString& folder) {
  struct statfs fs = {};
  return ::statfs(QFile::encodeName(folder).constData(), &fs) == 0 && long(fs.f_type) == kFuseMagic;
}

// This process's ends of its lines to watchers. A child forked here closes its copies at once:
// a watcher sees this process end, also while a child of it lives on.
std::mutex g_linesLock;
std::vector<int> g_lines;

void closeLinesInChild() {
  for (const int line : g_lines) ::close(line);
  g_lines.clear();
  g_linesLock.unlock();
}

// A new line to a watcher, `line[0]` this process's end; false when none could be made.
bool newLine(int line[2]) {
  static const bool closedInChildren =
      ::pthread_atfork([] { g_linesLock.lock(); }, [] { g_linesLock.unlock(); }, closeLinesInChild) == 0;
  if (!closedInChildren) return false;
  const std::lock_guard<std::mutex> hold(g_linesLock);
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0) return false;
  g_lines.push_back(line[0]);
  return true;
}

void closeLine(int line) {
  const std::lock_guard<std::mutex> hold(g_linesLock);
  g_lines.erase(std::remove(g_lines.begin(), g_lines.end(), line), g_lines.end());
  ::close(line);
}
}  // namespace

bool fuseMountOn(const char* folder) {
  struct statfs fs = {};
  if (::statfs(folder, &fs) == 0) return long(fs.f_type) == kFuseMagic;
  return errno == ENOTCONN;
}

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
  // Root mounts for everyone, and auto_unmount has the folder unmounted when bindfs ends, even
  // killed. Another user may not open the mount to others (allow_other) unless /etc/fuse.conf
  // says user_allow_other, so it mounts for itself alone; fusermount3 then cannot look into the
  // mount to unmount it automatically, so a watcher of this process's own does.
  const bool root = ::geteuid() == 0;
  QStringList arguments = {"-f"};
  if (root) {
    arguments.append({"-o", "auto_unmount"});
  } else {
    // fusermount3 opens the device as the user
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      why =
          "FUSE is closed to this user: /dev/fuse is not open to it for reading and writing (Debian makes it 0666; "
          "scripts/install-deps does where no udev did)";
      return;
    }
    fusermount_ = QStandardPaths::findExecutable("fusermount3");
    if (fusermount_.isEmpty()) {
      why = "fusermount3 is not installed (scripts/install-deps installs fuse3)";
      return;
    }
    if (!watch()) {
      why = "the watcher that unmounts " + mountPoint + " after this process could not be started";
      return;
    }
    arguments << "--no-allow-other";
  }
  arguments << source << mountPoint;
  // in the foreground, a child of this process that ends with it: the folder is unmounted when
  // bindfs ends, also when this process is ended midway
  bindfs_.setProgram(program);
  bindfs_.setArguments(arguments);
  bindfs_.setProcessChannelMode(QProcess::ForwardedOutputChannel);  // what it says when it fails is kept
  dieWithThisProcess(bindfs_, SIGTERM);
  bindfs_.start();
  // a bindfs that cannot mount ends at once
  const QDeadlineTimer deadline(20000);
  while (!onFuse(mountPoint) && bindfs_.state() != QProcess::NotRunning && !deadline.hasExpired())
    bindfs_.waitForFinished(10);
  if (!onFuse(mountPoint)) {
    bindfsEnded = bindfs_.state() == QProcess::NotRunning && !deadline.hasExpired();
    const QString said = QString::fromLocal8Bit(bindfs_.readAllStandardError()).simplified();
    why = "bindfs could not mount " + mountPoint + (bindfsEnded ? QString() : " in 20 s") +
          (said.isEmpty() ? QString() : ": " + said);
    unmount();
    return;
  }
  if (makesUnnamedFiles(mountPoint)) why = "bindfs makes unnamed files (O_TMPFILE) on this machine";
}

// A process in a session of its own (a kill of this process's group or tree does not reach
// it) that waits on a line from this process: at its end without the word "done" it unmounts
// the folder.
bool BindfsFolder::watch() {
  int line[2];
  if (!newLine(line)) return false;
  const int theirs = line[1];
  QProcess starter;
  starter.setProgram(QStandardPaths::findExecutable("setsid"));
  starter.setArguments(
      {"-f", "sh", "-c", R"(read -r word; [ "$word" = done ] || exec "$1" -u -z "$0")", mountPoint_, fusermount_});
  starter.setStandardOutputFile(QProcess::nullDevice());
  starter.setStandardErrorFile(QProcess::nullDevice());
  starter.setChildProcessModifier([theirs] { ::dup2(theirs, STDIN_FILENO); });
  starter.start();
  const bool started =
      starter.waitForFinished(10000) && starter.exitStatus() == QProcess::NormalExit && starter.exitCode() == 0;
  ::close(theirs);
  if (!started) {
    closeLine(line[0]);
    return false;
  }
  watcher_ = line[0];
  return true;
}

void BindfsFolder::unmount() {
  if (bindfs_.state() != QProcess::NotRunning) {
    bindfs_.terminate();  // bindfs unmounts as it ends
    if (!bindfs_.waitForFinished(20000)) {
      bindfs_.kill();
      bindfs_.waitForFinished(5000);
    }
  }
  if (fuseMountOn(QFile::encodeName(mountPoint_).constData())) {
    if (fusermount_.isEmpty()) ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
    else QProcess::execute(fusermount_, {"-u", "-z", mountPoint_});
  }
  if (watcher_ >= 0) {
    // a mount still there is left to the watcher
    if (!fuseMountOn(QFile::encodeName(mountPoint_).constData())) ::send(watcher_, "done\n", 5, MSG_NOSIGNAL);
    closeLine(watcher_);
    watcher_ = -1;
  }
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
