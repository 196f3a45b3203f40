#include "rt/readhold.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace rt {

namespace {
std::atomic<bool> g_readLocks{true};
std::atomic<int> g_lockFault{0};

// SQLite's lock bytes in a database file: a writer about to commit holds the pending byte, a
// writer the reserved one; readers hold the shared range, which a commit takes whole.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

int lockRange(int fd, short type, off_t start, off_t len) {
  if (const int err = g_lockFault.load()) return err;
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

// SQLite's shared lock, taken as SQLite takes it: through the pending byte, so that a writer
// waiting to commit goes first. 0, or why not (EAGAIN/EACCES: a writer holds the file).
int takeShared(int fd) {
  if (const int rc = lockRange(fd, F_RDLCK, kPendingByte, 1)) return rc;
  const int rc = lockRange(fd, F_RDLCK, kSharedFirst, kSharedSize);
  lockRange(fd, F_UNLCK, kPendingByte, 1);
  return rc;
}

// A file system that gives no such locks.
bool noLocks(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL || err == ENOSYS; }

// Whether a station holds the file's reserved lock (it is writing its journal). Where that cannot
// be told, no station is known to.
bool reservedHeld(int fd) {
  if (!g_readLocks) return false;
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kReservedByte;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// What lies under one of SQLite's names beside the file, only looked at, opened so that neither a
// link nor a device is followed or waited on: whether it is a regular file, its first bytes, or
// why it is there but could not be read (a link, the operator's, is as no file).
struct Companion {
  bool regular = false;
  QByteArray head;
  int err = 0;
};
Companion companion(const QString& path, int bytes) {
  Companion c;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) c.err = errno;
    return c;
  }
  struct stat st = {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    c.regular = true;
    c.head.resize(bytes);
    const ssize_t n = ::pread(fd, c.head.data(), size_t(bytes), 0);
    if (n < 0) c.err = errno;
    c.head.resize(n > 0 ? qsizetype(n) : 0);
  }
  ::close(fd);
  return c;
}

quint32 bigEndian(const QByteArray& bytes, int at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
  return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}
}  // namespace

void setReadLocks(bool on) { g_readLocks = on; }
void setLockFault(int err) { g_lockFault = err; }

ReadHold::~ReadHold() { release(); }

void ReadHold::release() {
  // closing the description ends its locks
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool ReadHold::stateOf(int fd, State& out) {
  struct stat st = {};
  if (::fstat(fd, &st) != 0) return false;
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  out.size = st.st_size;
  out.ctimeSec = st.st_ctim.tv_sec;
  out.ctimeNsec = st.st_ctim.tv_nsec;
  out.counter.resize(4);
  const ssize_t n = ::pread(fd, out.counter.data(), 4, 24);
  if (n < 0) return false;
  out.counter.resize(qsizetype(n));
  return true;
}

DbResult ReadHold::begin(const QString& path, int busyMs) {
  release();
  path_ = path;
  fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return DbResult::about(path, DbResult::Cause::Unreadable, "open " + path, errno);
  struct stat st = {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = ::fstat(fd_, &st) != 0 ? errno : EISDIR;
    release();
    return DbResult::about(path, DbResult::Cause::Unreadable, "no file " + path, err);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyMs);
  while (g_readLocks) {
    const int rc = takeShared(fd_);
    if (rc == 0) break;
    if (noLocks(rc)) break;
    if (rc != EAGAIN && rc != EACCES) {
      release();
      return DbResult::about(path, DbResult::Cause::Unreadable, "lock " + path, rc);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      release();
      return DbResult::about(path, DbResult::Cause::WrittenByOther, "another program is writing " + path);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  head_.resize(100);
  const ssize_t n = ::pread(fd_, head_.data(), size_t(head_.size()), 0);
  if (n < 0 || !stateOf(fd_, before_)) {
    const int err = errno;
    release();
    return DbResult::about(path, DbResult::Cause::Unreadable, "read " + path, err);
  }
  head_.resize(qsizetype(n));
  if (DbResult r = allCommittedIn(); !r.ok) {
    release();
    return r;
  }
  return {};
}

DbResult ReadHold::allCommittedIn() const {
  // no database header: what the file is, its check tells
  if (head_.size() < 100) return {};
  // a WAL file's commits lie in its log until they are copied into it; a program that holds
  // the file keeps the log there, empty after a checkpoint (which changes nothing a coarse
  // clock shows)
  if (head_[18] == 2 && head_[19] == 2) {
    const QString name = path_ + "-wal";
    const Companion wal = companion(name, 4);
    if (wal.err) return DbResult::about(name, DbResult::Cause::BesideUnreadable, "read " + name, wal.err);
    if (wal.regular && workfiles::walLogMagic(wal.head))
      return DbResult::about(path_, DbResult::Cause::LogBeside, "a WAL log lies beside " + path_);
    if (wal.regular && wal.head.isEmpty())
      return DbResult::about(path_, DbResult::Cause::EmptyLog, "an empty WAL log lies beside " + path_);
  }
  // a writer that ended mid-transaction left part of its change in the file and the rest to
  // undo in its journal: SQLite's header with the file's page size, no station writing it; a
  // journal that cannot be read may be one
  const quint32 pageSize = quint32(quint8(head_[16])) << 8 | quint8(head_[17]);
  const QString name = path_ + "-journal";
  const Companion journal = companion(name, 28);
  if (journal.err) return DbResult::about(name, DbResult::Cause::BesideUnreadable, "read " + name, journal.err);
  if (journal.head.size() == 28 && workfiles::journalMagic(journal.head) &&
      bigEndian(journal.head, 24) == (pageSize == 1 ? 65536u : pageSize) && !reservedHeld(fd_))
    return DbResult::about(path_, DbResult::Cause::HotJournal, "a hot journal lies beside " + path_);
  return {};
}

DbResult ReadHold::unchanged() const {
  if (fd_ < 0) return DbResult::failure(0, "not held");
  const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return DbResult::about(path_, DbResult::Cause::Unreadable, "open " + path_, errno);
  State now;
  const bool read = stateOf(fd, now);
  const int err = errno;
  ::close(fd);
  if (!read) return DbResult::about(path_, DbResult::Cause::Unreadable, "read " + path_, err);
  if (!(now == before_)) return DbResult::about(path_, DbResult::Cause::Damaged, "written while read: " + path_);
  return allCommittedIn();
}

}  // namespace rt
