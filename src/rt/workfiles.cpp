#include "rt/workfiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "rt/dbcopy.h"

namespace rt {

namespace {
// Whether files are made unnamed first where the file system can (tests take the other road).
std::atomic<bool> g_unnamedFiles{true};
// Whether renames are asked to refuse a taken name (tests take the road of FUSE).
std::atomic<bool> g_refusingRenames{true};
std::atomic<StepHook> g_stepHook{nullptr};

// Whether the open file `fd` is the one `path` names now (a sweep may have removed it).
bool stillNames(int fd, const QString& path) {
  struct stat opened = {};
  struct stat named = {};
  return ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Whether `path` still gives the open file `fd`, for a step that publishes it: false with errno
// EEXIST when the name is gone or gives another file (another station's doing), else with the
// errno of the look that failed (the disk's).
bool givesFile(int fd, const QString& path) {
  struct stat opened = {};
  struct stat named = {};
  if (::fstat(fd, &opened) != 0) return false;
  if (::lstat(QFile::encodeName(path).constData(), &named) != 0) {
    if (errno == ENOENT) errno = EEXIST;
    return false;
  }
  if (opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) return true;
  errno = EEXIST;
  return false;
}

// Closes `fd` keeping errno; -1.
int closeKeepingErrno(int fd) {
  const int e = errno;
  ::close(fd);
  errno = e;
  return -1;
}

// The first 16 bytes of every SQLite database file; no export or text begins with them.
const char kDatabaseHeader[] = "SQLite format 3";
static_assert(sizeof kDatabaseHeader == 16);

// Whether the open file is an SQLite database (its header).
bool holdsDatabase(int fd) {
  char head[sizeof kDatabaseHeader];
  return ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) &&
         std::memcmp(head, kDatabaseHeader, sizeof head) == 0;
}

// Whether the open file holds nothing written: empty, or the first bytes of a database's header
// only (a seed cut short).
bool unwritten(int fd) {
  struct stat st = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size == 0) return true;
  if (st.st_size >= off_t(sizeof kDatabaseHeader)) return false;
  char head[sizeof kDatabaseHeader] = {};
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  return n == st.st_size && std::memcmp(head, kDatabaseHeader, size_t(n)) == 0;
}

bool writeAll(int fd, const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return false;
    done += w;
  }
  return true;
}

QByteArray readFile(const char* path) {
  QFile f(QFile::decodeName(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}
}  // namespace

bool workfiles::walLogMagic(const QByteArray& head) {
  return head.size() >= 4 && head.startsWith("\x37\x7f\x06") && (quint8(head[3]) == 0x82 || quint8(head[3]) == 0x83);
}

bool workfiles::journalMagic(const QByteArray& head) {
  static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
  return head.startsWith(magic);
}

void workfiles::step(const char* call) {
  if (StepHook hook = g_stepHook.load()) hook(call);
}

using workfiles::step;

void setUnnamedFiles(bool on) { g_unnamedFiles = on; }
void setRefusingRenames(bool on) { g_refusingRenames = on; }
void setStepHook(StepHook hook) { g_stepHook = hook; }

QString workfiles::randomPart() {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString out;
  for (int i = 0; i < 6; ++i) out += QChar(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
  return out;
}

using workfiles::randomPart;

// ---- Marks ----
//
// A name a copy makes empty first is marked before it exists: a symbolic link in the folder of
// marks (made whole in one call, so a mark is never empty) whose text names the process that
// makes the file and the file. The mark goes once the file has its content or is gone. A mark
// whose process has ended names a file that may be left empty: that file goes when it is still
// empty, no station holds it and no running process has marked the name. The folder is the
// user's alone: marks in a folder of another's, or one that others may write, prove nothing.

QString markFolder() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
    // without HOME, the user's home as the system knows it (Qt would give the root folder)
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
      if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir) home = QFile::decodeName(user->pw_dir);
    state = (home.isEmpty() ? QDir::homePath() : home) + "/.local/state";
  }
  return QDir::cleanPath(state + "/points/marks");
}

namespace {
// The form with the machine's id, and the earlier one without it.
const QByteArray kMarkTag = "points-mark 2";
const QByteArray kMarkTagWithoutMachine = "points-mark 1";

using Maker = testing::Maker;

thread_local workfiles::Fault t_fault;

void setFault(workfiles::Fault::Place place, int err, const QString& file) {
  t_fault = {place, err, file};
  errno = err;
}

std::mutex g_machineMutex;
QByteArray g_hostName, g_machineId;  // set by tests; empty: the machine's

// When the process `pid` started (clock ticks since the boot), 0 when there is none or it has
// ended (a zombie not yet waited for).
qint64 startedAt(qint64 pid) {
  const QByteArray stat = readFile(QByteArray("/proc/" + QByteArray::number(pid) + "/stat").constData());
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return 0;
  const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
  // after the name: the state is field 3, the start time field 22
  if (fields.size() <= 19 || fields[0] == "Z" || fields[0] == "X") return 0;
  return fields[19].toLongLong();
}

Maker self() {
  static const Maker machine = [] {
    Maker m;
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    m.host = host;
    m.boot = readFile("/proc/sys/kernel/random/boot_id");
    m.machine = readFile("/etc/machine-id");
    if (m.machine.isEmpty()) m.machine = readFile("/var/lib/dbus/machine-id");
    return m;
  }();
  // a forked process is a maker of its own
  thread_local qint64 pid = 0, started = 0;
  if (pid != ::getpid()) {
    pid = ::getpid();
    started = startedAt(pid);
  }
  Maker me = machine;
  me.pid = pid;
  me.started = started;
  std::lock_guard<std::mutex> lock(g_machineMutex);
  if (!g_hostName.isEmpty()) me.host = g_hostName;
  if (!g_machineId.isEmpty()) me.machine = g_machineId;
  return me;
}

enum class MakerState { Running, Ended, Unknown };

// A mark of this boot is this machine's, whatever host name it gives: its process tells. One of
// another boot that gives this machine's id or host name is this machine's too, and its process
// ended with that boot. Only another machine's (a home shared by machines) is not ours to judge.
MakerState stateOf(const Maker& m) {
  const Maker me = self();
  const bool thisMachine =
      (!m.machine.isEmpty() && m.machine == me.machine) || (!m.host.isEmpty() && m.host == me.host);
  // a boot that cannot be told (no boot id read) is this one only on this machine
  if (m.boot == me.boot && (!m.boot.isEmpty() || thisMachine))
    return startedAt(m.pid) == m.started ? MakerState::Running : MakerState::Ended;
  return thisMachine ? MakerState::Ended : MakerState::Unknown;
}

// The absolute path of `path` in its folder's real path: one file has one text in every mark.
QByteArray markedPath(const QString& path) {
  const QFileInfo info(path);
  QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  if (folder.isEmpty()) folder = info.absolutePath();
  return QFile::encodeName(folder + "/" + info.fileName());
}

struct MarkRead {
  QByteArray marker;  // the link's path
  QByteArray text;
  Maker maker;
  QByteArray path;  // of the file marked
};

QByteArray markText(const Maker& m, const QByteArray& path) {
  const QByteArray machine = m.machine.isEmpty() ? kMarkTagWithoutMachine + "\n" + m.host + "\n" + m.boot
                                                 : kMarkTag + "\n" + m.host + "\n" + m.boot + "\n" + m.machine;
  return machine + "\n" + QByteArray::number(m.pid) + "\n" + QByteArray::number(m.started) + "\n" + path;
}

// Why the folder of marks `folder` cannot be had: 0 when it is a folder of the user's own that
// no one else may write, kNotOwn when it is not, else the errno of the call that failed. The
// user's own folder that others may write (made under a loose umask, or copied with a home) is
// made private first, through the folder itself; one behind a link is taken as it is.
constexpr int kNotOwn = -1;
bool ownPrivate(const struct stat& st) { return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }
int folderFault(const QByteArray& folder) {
  struct stat st = {};
  if (::lstat(folder.constData(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) {
    if (::stat(folder.constData(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    return ownPrivate(st) ? 0 : kNotOwn;
  }
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (ownPrivate(st)) return 0;
  if (st.st_uid != ::geteuid()) return kNotOwn;
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? kNotOwn : errno;
  // checked on what was opened: the name may give another folder by now
  bool made = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  if (made) {
    step("chmod marks");
    made = ::fchmod(fd, 0700) == 0 && ::fstat(fd, &st) == 0 && ownPrivate(st);
  }
  ::close(fd);
  return made ? 0 : kNotOwn;
}

// Makes the folder `folder` and those missing above it, each the user's alone.
bool makeFolder(const QByteArray& folder) {
  if (::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST) return true;
  const qsizetype slash = folder.lastIndexOf('/');
  if (errno != ENOENT || slash <= 0 || !makeFolder(folder.left(slash))) return false;
  return ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST;
}

// Every mark in the folder of marks; what is no mark of ours there is passed over. None where the
// folder is not the user's own or others may write it (`trusted` false then).
std::vector<MarkRead> readMarks(bool* trusted = nullptr) {
  std::vector<MarkRead> out;
  const QByteArray folderName = QFile::encodeName(markFolder());
  const int fault = folderFault(folderName);
  if (trusted) *trusted = fault != kNotOwn;
  if (fault != 0) return out;
  std::error_code ec;
  const std::filesystem::path folder(folderName.toStdString());
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("mark-", 0) != 0) continue;
    // a mark of another user's (put there while others could write the folder) proves nothing
    struct stat st = {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) continue;
    char buf[8192];
    const ssize_t n = ::readlink(it->path().c_str(), buf, sizeof buf);
    if (n <= 0 || n == ssize_t(sizeof buf)) continue;
    MarkRead m;
    m.marker = QByteArray::fromStdString(it->path().string());
    m.text = QByteArray(buf, n);
    const QList<QByteArray> lines = m.text.split('\n');
    const int fields = lines[0] == kMarkTag ? 6 : lines[0] == kMarkTagWithoutMachine ? 5 : 0;
    if (fields == 0 || lines.size() <= fields) continue;
    int line = 1;
    m.maker.host = lines[line++];
    m.maker.boot = lines[line++];
    if (fields == 6) m.maker.machine = lines[line++];
    m.maker.pid = lines[line++].toLongLong();
    m.maker.started = lines[line++].toLongLong();
    qsizetype head = 0;
    for (int i = 0; i < line; ++i) head += lines[i].size() + 1;
    m.path = m.text.mid(head);
    out.push_back(std::move(m));
  }
  return out;
}

// Removes the mark `marker` when it still holds `text` (another sweep may have taken it). Leaves
// errno as it was: marks are dropped on the way out of calls that fail with it.
void dropMark(const QByteArray& marker, const QByteArray& text) {
  const int e = errno;
  char buf[8192];
  const ssize_t n = ::readlink(marker.constData(), buf, sizeof buf);
  if (n == text.size() && std::memcmp(buf, text.constData(), size_t(n)) == 0) {
    step("unlink mark");
    ::unlink(marker.constData());
  }
  errno = e;
}

// Writes a mark of `maker` on `path` into the folder of marks, made the user's own where it is
// missing; its link's path, or empty with errno and the fault set.
QByteArray writeMarkOf(const Maker& maker, const QString& path) {
  const QString folder = markFolder();
  const QByteArray folderName = QFile::encodeName(folder);
  const QByteArray text = markText(maker, markedPath(path));
  step("mark");
  int why = folderFault(folderName);
  if (why == ENOENT) why = makeFolder(folderName) ? folderFault(folderName) : errno;
  for (int tries = 0; why == 0 && tries < 100; ++tries) {
    const QByteArray marker = QFile::encodeName(folder + "/mark-" + randomPart());
    if (::symlink(text.constData(), marker.constData()) == 0) return marker;
    if (errno != EEXIST) why = errno;
  }
  if (why == kNotOwn) setFault(workfiles::Fault::Place::MarksNotOwn, EACCES, folder);
  else setFault(workfiles::Fault::Place::Marks, why == 0 ? EEXIST : why, folder);
  return QByteArray();
}

// A mark of this process on a name it is about to make empty, taken away with the object (or
// left for a later sweep, when the file it proves stays).
class Mark {
 public:
  Mark() = default;
  ~Mark() { drop(); }
  Mark(const Mark&) = delete;
  Mark& operator=(const Mark&) = delete;
  // False with errno when the folder of marks would not take it (the fault says so): the name is
  // not made then.
  bool make(const QString& path) {
    drop();
    const Maker me = self();
    marker_ = writeMarkOf(me, path);
    text_ = markText(me, markedPath(path));
    return !marker_.isEmpty();
  }
  bool made() const { return !marker_.isEmpty(); }
  void drop() {
    if (!marker_.isEmpty()) dropMark(marker_, text_);
    marker_.clear();
  }
  // The file it proves stays: the mark stays with it.
  void keep() { marker_.clear(); }

 private:
  QByteArray marker_, text_;
};

// What marks say of the name `path`: whether a running process (or one of another machine) has
// marked it, and the marks of ended processes; `trusted` false when the folder of marks is not
// the user's own (no mark proves anything then).
struct MarksOf {
  bool running = false;
  bool trusted = true;
  std::vector<MarkRead> ended;
};

MarksOf marksOf(const QString& path) {
  MarksOf out;
  const QByteArray name = markedPath(path);
  for (MarkRead& m : readMarks(&out.trusted)) {
    if (m.path != name) continue;
    if (stateOf(m.maker) == MakerState::Ended) out.ended.push_back(std::move(m));
    else out.running = true;
  }
  return out;
}
}  // namespace

workfiles::Fault workfiles::lastFault() { return t_fault; }

testing::Maker testing::thisProcess() { return self(); }

bool testing::writeMark(const Maker& maker, const QString& path) { return !writeMarkOf(maker, path).isEmpty(); }

void testing::setHostName(const QByteArray& name) {
  std::lock_guard<std::mutex> lock(g_machineMutex);
  g_hostName = name;
}

void testing::setMachineId(const QByteArray& id) {
  std::lock_guard<std::mutex> lock(g_machineMutex);
  g_machineId = id;
}

// ---- Renames and removals ----

namespace {
bool refusingRename(const QByteArray& from, const QByteArray& to) {
  if (!g_refusingRenames) {
    errno = EINVAL;
    return false;
  }
  step("renameat2");
  return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
}
}  // namespace

namespace {
// A file system that cannot refuse in the rename itself (FUSE, a network share) has the name
// made first as a new empty file, which it refuses where the name is taken, and the rename puts
// `from` in its place; that empty file is marked before it exists, by `mark` (made here unless
// it marks `to` already), which is left to the caller: it goes once the file it proves has its
// content or is gone. No second link is made: FUSE gives a file under a second name locks of
// their own, though its device and inode numbers are the same.
bool renameMarked(const QByteArray& from, const QByteArray& to, Mark& mark) {
  t_fault = {};
  if (refusingRename(from, to)) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  if (!mark.made() && !mark.make(QFile::decodeName(to))) return false;
  step("claim");
  const int claim = ::open(to.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (claim < 0) return false;
  step("rename");
  // the name must still give the claim: a station that took it for an ended one's may have
  // removed it and claimed the name for a copy of its own, which this rename would replace; a
  // claim that could not be looked at may still be ours, and keeps its mark
  if (!givesFile(claim, QFile::decodeName(to))) {
    if (errno != EEXIST) mark.keep();
    closeKeepingErrno(claim);
    return false;
  }
  const bool renamed = ::rename(from.constData(), to.constData()) == 0;
  const int e = errno;
  if (!renamed && stillNames(claim, QFile::decodeName(to))) {
    step("unlink claim");
    // a claim that stays keeps its mark
    if (::unlink(to.constData()) != 0) mark.keep();
  }
  ::close(claim);
  errno = e;
  return renamed;
}
}  // namespace

bool workfiles::renameNoReplace(const QByteArray& from, const QByteArray& to) {
  Mark mark;
  return renameMarked(from, to, mark);
}

using workfiles::renameNoReplace;

namespace {
// Removes the file open as `fd` that `path` named when it was checked, and no other: the name is
// first moved to a private one beside it, and only when what moved is that file does it go; a
// file that took the name meanwhile is put back. A file that only a mark proves ours (empty, or
// a seed cut short) has its private name marked before it has it, until it is gone. False with
// errno when it could not be moved aside or removed: it stays, and keeps its marks.
bool removeChecked(int fd, const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const bool markedOnly = unwritten(fd);
  Mark proof;
  QByteArray moved;
  for (int tries = 0;; ++tries) {
    moved = QFile::encodeName(path + ".gone-" + randomPart());
    if (!markedOnly) proof.drop();  // the claim's road marks each name it tries
    else if (!proof.make(QFile::decodeName(moved))) return false;
    step("move aside");
    if (renameMarked(name, moved, proof)) break;
    if (errno != EEXIST || tries == 100) return false;
  }
  struct stat opened = {};
  struct stat now = {};
  if (::fstat(fd, &opened) == 0 && ::lstat(moved.constData(), &now) == 0 && opened.st_dev == now.st_dev &&
      opened.st_ino == now.st_ino) {
    step("unlink moved");
    if (::unlink(moved.constData()) == 0) return true;
    const int e = errno;
    proof.keep();
    errno = e;
    return false;
  }
  // another file took the name meanwhile: not ours
  step("put back");
  renameNoReplace(moved, name);
  return true;
}

// The files SQLite keeps beside a database file while it writes it.
enum class Companion { Journal, Wal, Shm };
const struct {
  const char* suffix;
  Companion kind;
} kCompanions[] = {{"-journal", Companion::Journal}, {"-wal", Companion::Wal}, {"-shm", Companion::Shm}};

// Whether the open file holds what SQLite writes under the companion's name: a rollback journal
// begins with its magic or with 8 zero bytes (a header not yet synced, or zeroed); a WAL file
// with its magic; a wal-index holds its version at both headers, or nothing yet. Empty files
// are SQLite's beside an owner that goes. `proof`: only what SQLite alone writes counts (its
// magic), for a file whose owner is gone.
bool writtenBySqlite(int fd, Companion kind, bool proof = false) {
  struct stat st = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size == 0) return !proof;
  unsigned char head[52] = {};
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  if (n <= 0) return false;
  static const unsigned char zero[8] = {};
  const QByteArray bytes(reinterpret_cast<const char*>(head), qsizetype(n));
  switch (kind) {
    case Companion::Journal:
      return workfiles::journalMagic(bytes) || (!proof && n >= 8 && std::memcmp(head, zero, 8) == 0);
    case Companion::Wal:
      return workfiles::walLogMagic(bytes);
    case Companion::Shm: {
      std::uint32_t first = 0, second = 0;
      std::memcpy(&first, head, 4);
      std::memcpy(&second, head + 48, 4);
      if (n >= 52 && first == 3007000 && second == 3007000) return true;
      return !proof && std::memcmp(head, zero, size_t(std::min<ssize_t>(n, 8))) == 0;
    }
  }
  return false;
}

// Removes `path`, the file open as `fd`: a file of another's checked (`moving`) only when
// what moved under a private name is that file, one this process holds by its name. False with
// errno when it could not be removed.
bool removeFile(int fd, const QString& path, bool moving) {
  if (moving) return removeChecked(fd, path);
  if (!stillNames(fd, path)) return true;
  step("unlink");
  return ::unlink(QFile::encodeName(path).constData()) == 0;
}

// The private name a sweep moves a file under before it removes it: `<name>.gone-XXXXXX`.
const QRegularExpression& goneName() {
  static const QRegularExpression re("^(.*)\\.gone-[A-Za-z0-9]{6}$");
  return re;
}

// Removes what a sweep cut short had moved aside of the files SQLite kept beside the work file
// `path`, when it holds what SQLite writes there (`proof`: its magic only, the owner being gone).
void removeMovedCompanions(const QString& path, bool proof) {
  const QFileInfo owner(path);
  const QDir folder = owner.absoluteDir();
  for (const auto& c : kCompanions) {
    const QString companion = owner.fileName() + c.suffix;
    for (const QString& name : folder.entryList({companion + ".gone-*"}, QDir::Files | QDir::Hidden | QDir::System)) {
      if (goneName().match(name).captured(1) != companion) continue;
      const QString moved = folder.filePath(name);
      const int fd = ::open(QFile::encodeName(moved).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      // a private name of ours: removed where it is
      if (writtenBySqlite(fd, c.kind, proof)) removeFile(fd, moved, false);
      ::close(fd);
    }
  }
}

// Removes the work file open as `fd` under `path`, and what SQLite keeps beside it, the latter
// first: a file whose removal was cut short is still recognised as a work file. A file under a
// companion's name goes only when it holds what SQLite writes there. False with errno when the
// work file could not be removed.
bool removeWork(int fd, const QString& path, bool moving) {
  // a leftover's: what a sweep of it cut short had moved aside goes with it
  if (moving) removeMovedCompanions(path, false);
  for (const auto& c : kCompanions) {
    const QString companion = path + c.suffix;
    const int cfd = ::open(QFile::encodeName(companion).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (cfd < 0) continue;
    if (writtenBySqlite(cfd, c.kind)) removeFile(cfd, companion, moving);
    ::close(cfd);
  }
  return removeFile(fd, path, moving);
}

// Removes the file a mark of an ended process names when it is as that process left it: empty
// (or a seed cut short), held by no station, and marked by no running process. The mark goes
// unless a running process's mark keeps the name in question, or the file is to go and could
// not: false with errno then, the file and its mark as they were.
bool settleMark(const MarkRead& m) {
  const QString path = QFile::decodeName(m.path);
  bool keep = false;
  const int fd = ::open(m.path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    // held: a running station's file now, not the one marked
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNames(fd, path) && unwritten(fd)) {
      if (marksOf(path).running) keep = true;
      else if (!removeFile(fd, path, true)) return closeKeepingErrno(fd) == 0;
    }
    ::close(fd);
  } else if (errno != ENOENT && errno != ELOOP) {
    keep = true;  // not to be read now (a folder gone with its disk): later
  }
  if (!keep) dropMark(m.marker, m.text);
  return true;
}

// Settles the marks of ended processes that name files in one of `folders` (real paths).
void settleMarks(const QStringList& folders) {
  for (const MarkRead& m : readMarks()) {
    if (stateOf(m.maker) != MakerState::Ended) continue;
    if (folders.contains(QFileInfo(QFile::decodeName(m.path)).path())) settleMark(m);
  }
}

QString realFolder(const QString& folder) {
  const QString real = QFileInfo(folder).canonicalFilePath();
  return real.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : real;
}
}  // namespace

// ---- Held files ----

HeldFile::~HeldFile() { release(); }

HeldFile::HeldFile(HeldFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void HeldFile::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool HeldFile::adopt(int fd, const QString& path) {
  release();
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNames(fd, path)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool HeldFile::names(const QString& path) const {
  if (fd_ >= 0) return givesFile(fd_, path);
  errno = EBADF;
  return false;
}

void HeldFile::remove(const QString& path) {
  if (fd_ >= 0 && stillNames(fd_, path)) removeWork(fd_, path, false);
  release();
}

namespace {
// Holds the open file, waiting out a sweep that holds it for a moment.
bool holdNew(int fd) {
  for (int tries = 0;; ++tries) {
    step("flock");
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK || tries == 50) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
}  // namespace

// Made unnamed, written, held and then linked into its folder. A file system that cannot make
// unnamed files (FAT, a network share) has it made under a private name beside it, marked
// before it exists, held and written there, and then given its name where no file has it. What
// it made is removed when it fails. The open file is returned positioned at its start.
int workfiles::createSeeded(const QString& path, const QByteArray& seed) {
  t_fault = {};
  const QByteArray name = QFile::encodeName(path);
  if (g_unnamedFiles) {
    step("open unnamed");
    const int unnamed =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (unnamed >= 0) {
      step("seed");
      if (!writeAll(unnamed, seed) || ::flock(unnamed, LOCK_EX | LOCK_NB) != 0) return closeKeepingErrno(unnamed);
      char self[64];
      std::snprintf(self, sizeof self, "/proc/self/fd/%d", unnamed);
      step("link");
      if (::linkat(AT_FDCWD, self, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) != 0)
        return closeKeepingErrno(unnamed);
      ::lseek(unnamed, 0, SEEK_SET);
      return unnamed;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  }
  // the name is looked at first: a private name of a file whose own name is taken is not made
  struct stat st = {};
  if (::lstat(name.constData(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  Mark mark;
  QString made;
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    made = path + ".new-" + randomPart();
    if (!mark.make(made)) return -1;
    step("open private");
    fd = ::open(QFile::encodeName(made).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && (errno != EEXIST || tries == 100)) return -1;
  }
  step("seed");
  if (!holdNew(fd) || !writeAll(fd, seed) || !renameNoReplace(QFile::encodeName(made), name)) {
    const int e = errno;
    if (stillNames(fd, made)) {
      step("unlink private");
      ::unlink(QFile::encodeName(made).constData());
    }
    ::close(fd);
    errno = e;
    return -1;
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

using workfiles::createSeeded;

bool HeldFile::create(const QString& path, const QByteArray& seed) {
  release();
  // an empty file no station holds is a station's for the moment it takes to name its file (a
  // file system that cannot refuse a taken name in a rename has the name made empty first): a
  // mark of a running process says so on this machine; an unmarked one is someone's only when
  // the name gives that same file, empty and not held, on every try for half a second
  constexpr int kEmptySettled = 25;
  struct stat empty = {};  // the empty file the last tries found
  int emptyTries = 0;      // how many tries in a row found it
  // a sweep holds a file only for a moment; a station writing it holds it until it is done
  for (int tries = 0; tries < 50; ++tries) {
    const int emptyBefore = std::exchange(emptyTries, 0);
    const int made = createSeeded(path, seed);
    if (made >= 0) {
      fd_ = made;
      return true;
    }
    if (errno != EEXIST) return false;
    // the name is taken: by a running station, by what one ended midway left, or by a file of
    // someone else's, which stays
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      if (errno == ELOOP) errno = EEXIST;                             // a link of someone's
      else setFault(workfiles::Fault::Place::InTheWay, errno, path);  // not to be read (another user's)
      return false;
    }
    struct stat st = {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int e = errno;
      ::close(fd);
      if (e != EWOULDBLOCK) {
        setFault(workfiles::Fault::Place::InTheWay, e, path);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (!stillNames(fd, path)) {
      ::close(fd);
      continue;
    }
    // only a database, or a mark written before an empty file was made, proves a copy of this
    // program made it
    // what is ours and cannot be removed stops the copy at once, named
    auto notRemoved = [&] {
      const int e = errno;
      if (t_fault.place == workfiles::Fault::Place::None) setFault(workfiles::Fault::Place::InTheWay, e, path);
      errno = t_fault.err;
      return false;
    };
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && holdsDatabase(fd)) {
      if (!removeWork(fd, path, true)) {
        closeKeepingErrno(fd);
        return notRemoved();
      }
    } else if (regular && unwritten(fd)) {
      const MarksOf marks = marksOf(path);
      if (marks.running) {
        // named in a moment
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else if (!marks.ended.empty()) {
        ::close(fd);
        for (const MarkRead& m : marks.ended)
          if (!settleMark(m)) return notRemoved();
        continue;
      } else {
        const bool same = emptyBefore > 0 && st.st_dev == empty.st_dev && st.st_ino == empty.st_ino;
        empty = st;
        emptyTries = same ? emptyBefore + 1 : 1;
        if (emptyTries == kEmptySettled) {
          ::close(fd);
          // no mark proves it ours where the folder of marks is not the user's own
          if (!marks.trusted) setFault(workfiles::Fault::Place::MarksNotOwn, EACCES, markFolder());
          else errno = EEXIST;
          return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    } else {
      ::close(fd);
      errno = EEXIST;
      return false;
    }
    ::close(fd);
  }
  errno = EWOULDBLOCK;
  return false;
}

// ---- Sweeps ----

QString scratchFolder() {
  const QString temp = QDir::tempPath();
  if (!temp.isEmpty()) return temp;
  // a folder named that does not exist (Qt gives no path for it): the copy is not written there
  const QString named = qEnvironmentVariable("TMPDIR");
  return named.isEmpty() ? QString("/tmp") : QDir::cleanPath(named);
}

bool nameFree(const QString& path) {
  struct stat st = {};
  for (const char* suffix : {"", ".part", "-journal", "-wal", "-shm"})
    if (::lstat(QFile::encodeName(path + suffix).constData(), &st) == 0) return false;
  return true;
}

namespace {
const char kScratchPrefix[] = "points-copy-";
}  // namespace

QString workfiles::newScratchName() { return scratchFolder() + "/" + kScratchPrefix + randomPart(); }

namespace {

// Removes `path` (and SQLite's files beside it) when it is a work file no running station
// holds: an SQLite database by its header. A file of that name with any other content is
// someone else's and stays, as does a journal of a file that is gone.
void sweep(const QString& path, const QString& database) {
  if (!database.isEmpty() && isDatabaseFile(database, path)) return;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st = {};
  // held: a station is writing it; the lock is checked on the file the name still gives
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && holdsDatabase(fd) &&
      stillNames(fd, path))
    removeWork(fd, path, true);
  ::close(fd);
}

// A name in a folder of work files: the work file it belongs to (itself, or the one whose
// journal it is), and whether it is a journal a sweep cut short had moved aside.
struct WorkName {
  QString owner;
  bool movedCompanion = false;
};

WorkName workName(const QString& name) {
  QString base = name;
  const QRegularExpressionMatch gone = goneName().match(name);
  if (gone.hasMatch()) base = gone.captured(1);
  for (const auto& c : kCompanions)
    if (base.endsWith(QLatin1String(c.suffix)))
      return {base.left(base.size() - int(std::strlen(c.suffix))), gone.hasMatch()};
  return {name, false};
}

// Sweeps the work files among `names` in `folder` that `isWork` knows by their names, with what
// SQLite kept beside them; journals moved aside whose work file is gone go when their content
// proves them SQLite's.
template <typename IsWork>
void sweepFolder(const QDir& folder, const QStringList& names, IsWork isWork, const QString& database) {
  QSet<QString> owners, orphans;
  for (const QString& name : names) {
    const WorkName w = workName(name);
    if (!isWork(w.owner)) continue;
    owners << folder.filePath(w.owner);
    if (w.movedCompanion) orphans << folder.filePath(w.owner);
  }
  for (const QString& path : owners) sweep(path, database);
  for (const QString& path : orphans)
    if (!QFileInfo::exists(path)) removeMovedCompanions(path, true);
}
}  // namespace

void removeLeftovers(const QString& database) {
  QStringList folders;
  const QDir scratch(scratchFolder());
  folders << realFolder(scratch.path());
  sweepFolder(
      scratch, scratch.entryList({QString(kScratchPrefix) + "*"}, QDir::Files | QDir::Hidden | QDir::System),
      [](const QString& owner) { return owner.startsWith(kScratchPrefix); }, database);
  if (!database.isEmpty()) {
    const QFileInfo db(database);
    const QDir folder = db.absoluteDir();
    folders << realFolder(folder.path());
    const QString own = db.fileName();
    // the incoming copies of restores, and the work files of copies written beside the
    // database, under their own names or the private ones they are made or removed under
    const QRegularExpression work("^" + QRegularExpression::escape(own) +
                                  "(\\.restore(\\.[0-9]+)?(\\.part)?|_.*\\.part)(\\.(new|gone)-[A-Za-z0-9]{6})*$");
    sweepFolder(
        folder, folder.entryList({own + ".restore*", own + "_*.part*"}, QDir::Files | QDir::Hidden | QDir::System),
        [&](const QString& owner) { return work.match(owner).hasMatch(); }, database);
  }
  settleMarks(folders);
}

void removeLeftoversOf(const QString& work) {
  const QFileInfo info(work);
  const QDir folder = info.absoluteDir();
  const QString own = info.fileName();
  const QRegularExpression names("^" + QRegularExpression::escape(own) + "(\\.(new|gone)-[A-Za-z0-9]{6})*$");
  sweepFolder(
      folder, folder.entryList({own + "*"}, QDir::Files | QDir::Hidden | QDir::System),
      [&](const QString& owner) { return names.match(owner).hasMatch(); }, QString());
  settleMarks({realFolder(folder.path())});
}

}  // namespace rt
