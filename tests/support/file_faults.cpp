#include "support/file_faults.h"

#include <dlfcn.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "rt/sql.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_steps{0};
std::atomic<long> g_killAt{0};

std::atomic<long> g_renames{0};
std::atomic<long> g_failRenameAt{0};  // 0: none
std::atomic<bool> g_failRenameAll{false};
// A folder below which a file call fails; none while empty.
class FailingBelow {
 public:
  void set(const QString& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    below_ = QFile::encodeName(folder + "/").toStdString();
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    below_.clear();
  }
  bool holds(const char* path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return !below_.empty() && std::string(path).rfind(below_, 0) == 0;
  }

 private:
  std::mutex mutex_;
  std::string below_;
};
FailingBelow g_renamesBelow, g_unlinksBelow;

std::mutex g_slowMutex;
std::string g_slowFolder;  // empty: none
std::atomic<int> g_slowMs{0};
std::atomic<long> g_slowed{0};

// The file whose reads fail from an offset on (its device and inode), the offset; none when 0.
std::atomic<dev_t> g_failReadDev{0};
std::atomic<ino_t> g_failReadIno{0};
std::atomic<long long> g_failReadFrom{0};
std::atomic<long> g_failedReads{0};

// The name whose next look fails; none while empty.
std::mutex g_lookMutex;
std::string g_failingLook;
std::atomic<long> g_failedLooks{0};

bool lookFails(const char* path) {
  std::lock_guard<std::mutex> lock(g_lookMutex);
  if (g_failingLook.empty() || g_failingLook != path) return false;
  g_failingLook.clear();
  ++g_failedLooks;
  return true;
}

// The file whose mode stays (its device and inode); none when 0.
std::atomic<dev_t> g_keptModeDev{0};
std::atomic<ino_t> g_keptModeIno{0};

bool modeKept(int fd) {
  if (g_keptModeIno.load() == 0) return false;
  struct stat st = {};
  return fstat(fd, &st) == 0 && st.st_ino == g_keptModeIno.load() && st.st_dev == g_keptModeDev.load();
}

// A read of `n` bytes at `at` of `fd` that is to fail now.
bool readFails(int fd, size_t n, off_t at) {
  if (g_failReadIno.load() == 0 || n == 0 || at + off_t(n) <= g_failReadFrom.load()) return false;
  struct stat st = {};
  if (fstat(fd, &st) != 0 || st.st_ino != g_failReadIno.load() || st.st_dev != g_failReadDev.load()) return false;
  ++g_failedReads;
  return true;
}

// A flush of a file below the slow folder waits first.
void slowFlush(int fd) {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(g_slowMutex);
    folder = g_slowFolder;
  }
  if (folder.empty()) return;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return;
  target[n] = 0;
  if (std::string(target).rfind(folder, 0) != 0) return;
  ++g_slowed;
  std::this_thread::sleep_for(std::chrono::milliseconds(g_slowMs.load()));
}

// One step of the counted road; ends the process at the chosen one.
void step() {
  if (!g_counting.load()) return;
  if (++g_steps == g_killAt.load()) _exit(testsupport::kKilledExit);
}

// A rename (of the file `from`) that is to fail now.
bool renameFails(const char* from) {
  if (g_renamesBelow.holds(from)) return true;
  if (g_failRenameAt.load() == 0) return false;
  const long n = ++g_renames;
  return n == g_failRenameAt.load() || (g_failRenameAll.load() && n > g_failRenameAt.load());
}

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// A look at a name (lstat under `call`, one of its names), failing where it is to fail.
template <class Stat>
int look(const char* call, const char* path, Stat* st) {
  if (lookFails(path)) {
    errno = EIO;
    return -1;
  }
  static auto f = real<int (*)(const char*, Stat*)>(call);
  return f(path, st);
}

// SQLite's own writes go through its table of system calls: counted there, so that no other
// code's writes are.
using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
using Write = ssize_t (*)(int, const void*, size_t);
using Ftruncate = int (*)(int, off_t);
Pwrite g_pwrite, g_pwrite64;
Write g_write;
Ftruncate g_ftruncate;

ssize_t countedPwrite(int fd, const void* b, size_t n, off_t at) {
  step();
  return g_pwrite(fd, b, n, at);
}
ssize_t countedPwrite64(int fd, const void* b, size_t n, off_t at) {
  step();
  return g_pwrite64(fd, b, n, at);
}
ssize_t countedWrite(int fd, const void* b, size_t n) {
  step();
  return g_write(fd, b, n);
}
int countedFtruncate(int fd, off_t size) {
  step();
  return g_ftruncate(fd, size);
}

template <class F>
void swapCall(sqlite3_vfs* vfs, const char* name, F* saved, F counted, bool on) {
  if (on) {
    *saved = reinterpret_cast<F>(vfs->xGetSystemCall(vfs, name));
    if (*saved) vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(counted));
  } else if (*saved) {
    vfs->xSetSystemCall(vfs, name, nullptr);
  }
}

void countSqliteWrites(bool on) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (!vfs || !vfs->xSetSystemCall) return;
  swapCall(vfs, "pwrite", &g_pwrite, &countedPwrite, on);
  swapCall(vfs, "pwrite64", &g_pwrite64, &countedPwrite64, on);
  swapCall(vfs, "write", &g_write, &countedWrite, on);
  swapCall(vfs, "ftruncate", &g_ftruncate, &countedFtruncate, on);
}

// Every statement of every connection opened from now on, and of those open already.
int traceStatement(unsigned, void*, void*, void*) {
  step();
  return 0;
}
void traceConnection(sqlite3* db) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traceStatement, nullptr); }
int onOpen(sqlite3* db, const char**, const sqlite3_api_routines*) {
  traceConnection(db);
  return SQLITE_OK;
}

}  // namespace

// The file calls of this process that change files, and SQLite's (its library calls them).
extern "C" {
int rename(const char* from, const char* to) noexcept {
  step();
  if (renameFails(from)) {
    errno = EIO;
    return -1;
  }
  static auto f = real<int (*)(const char*, const char*)>("rename");
  return f(from, to);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
  step();
  if (renameFails(from)) {
    errno = EIO;
    return -1;
  }
  static auto f = real<int (*)(int, const char*, int, const char*)>("renameat");
  return f(fromDir, from, toDir, to);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
  step();
  if (renameFails(from)) {
    errno = EIO;
    return -1;
  }
  static auto f = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return f(fromDir, from, toDir, to, flags);
}
int unlink(const char* path) noexcept {
  step();
  if (g_unlinksBelow.holds(path)) {
    errno = EIO;
    return -1;
  }
  static auto f = real<int (*)(const char*)>("unlink");
  return f(path);
}
// A read at an offset, under both of its names (the header may give one for the other).
ssize_t failingPread(int fd, void* buf, size_t n, off_t at) __asm__("pread");
ssize_t failingPread64(int fd, void* buf, size_t n, off_t at) __asm__("pread64");
ssize_t failingPread(int fd, void* buf, size_t n, off_t at) {
  if (readFails(fd, n, at)) {
    errno = EIO;
    return -1;
  }
  static auto f = real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return f(fd, buf, n, at);
}
ssize_t failingPread64(int fd, void* buf, size_t n, off_t at) {
  if (readFails(fd, n, at)) {
    errno = EIO;
    return -1;
  }
  static auto f = real<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
  return f(fd, buf, n, at);
}
// A look at a name, under both of its names.
int failingLstat(const char* path, struct stat* st) __asm__("lstat");
int failingLstat64(const char* path, struct stat64* st) __asm__("lstat64");
int failingLstat(const char* path, struct stat* st) { return look("lstat", path, st); }
int failingLstat64(const char* path, struct stat64* st) { return look("lstat64", path, st); }
int fchmod(int fd, mode_t mode) noexcept {
  if (modeKept(fd)) return 0;
  static auto f = real<int (*)(int, mode_t)>("fchmod");
  return f(fd, mode);
}
int fsync(int fd) {
  step();
  slowFlush(fd);
  static auto f = real<int (*)(int)>("fsync");
  return f(fd);
}
int fdatasync(int fd) {
  step();
  slowFlush(fd);
  static auto f = real<int (*)(int)>("fdatasync");
  return f(fd);
}
}

namespace testsupport {

FailingRename::FailingRename(long nth, bool all) {
  g_renames = 0;
  g_failRenameAll = all;
  g_failRenameAt = nth;
}

FailingRename::FailingRename(const QString& below) { g_renamesBelow.set(below); }

FailingRename::~FailingRename() {
  g_failRenameAt = 0;
  g_renamesBelow.clear();
}

FailingUnlink::FailingUnlink(const QString& below) { g_unlinksBelow.set(below); }
FailingUnlink::~FailingUnlink() { g_unlinksBelow.clear(); }

SlowFolder::SlowFolder(const QString& folder, int ms) {
  std::lock_guard<std::mutex> lock(g_slowMutex);
  g_slowFolder = QFile::encodeName(QFileInfo(folder).canonicalFilePath() + "/").toStdString();
  g_slowMs = ms;
  g_slowed = 0;
}

SlowFolder::~SlowFolder() {
  std::lock_guard<std::mutex> lock(g_slowMutex);
  g_slowFolder.clear();
}

long SlowFolder::slowed() { return g_slowed.load(); }

FailingReads::FailingReads(const QString& file, long long from) {
  struct stat st = {};
  if (stat(QFile::encodeName(file).constData(), &st) != 0) return;
  g_failedReads = 0;
  g_failReadFrom = from;
  g_failReadDev = st.st_dev;
  g_failReadIno = st.st_ino;
}

FailingReads::~FailingReads() { g_failReadIno = 0; }

long FailingReads::failed() { return g_failedReads.load(); }

FailingLook::FailingLook(const QString& file) {
  std::lock_guard<std::mutex> lock(g_lookMutex);
  g_failingLook = QFile::encodeName(file).toStdString();
  g_failedLooks = 0;
}

FailingLook::~FailingLook() {
  std::lock_guard<std::mutex> lock(g_lookMutex);
  g_failingLook.clear();
}

long FailingLook::failed() { return g_failedLooks.load(); }

KeptModes::KeptModes(const QString& file) {
  struct stat st = {};
  if (stat(QFile::encodeName(file).constData(), &st) != 0) return;
  g_keptModeDev = st.st_dev;
  g_keptModeIno = st.st_ino;
}

KeptModes::~KeptModes() { g_keptModeIno = 0; }

namespace {
// Sets or clears the rights to pass over permission bits (to write, and to read) in this
// thread's effective set; false when they were not there to clear or could not be changed.
bool overrideRight(bool on) {
  __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &head, data) != 0) return false;
  const unsigned bit = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  if (!on && (data[0].effective & bit) != bit) return false;
  data[0].effective = on ? data[0].effective | bit : data[0].effective & ~bit;
  return syscall(SYS_capset, &head, data) == 0;
}
}  // namespace

PermissionBitsHold::PermissionBitsHold() : dropped_(overrideRight(false)) {}
PermissionBitsHold::~PermissionBitsHold() {
  if (dropped_) overrideRight(true);
}

void killAtStep(long k) {
  static const bool traced = [] {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&onOpen));
    return true;
  }();
  (void)traced;
  // the station's own connection was opened before
  if (sqlite3* db = rt::sqlca().handle()) traceConnection(db);
  g_steps = 0;
  g_killAt = k;
  countSqliteWrites(true);
  g_counting = true;
}

long stopCounting() {
  g_counting = false;
  countSqliteWrites(false);
  return g_steps.load();
}

}  // namespace testsupport
