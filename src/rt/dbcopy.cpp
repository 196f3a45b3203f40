#include "rt/dbcopy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QDir>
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
#include <system_error>
#include <utility>
#include <thread>

#include "rt/sql.h"

namespace rt {

DbResult DbResult::held(const QString& text) { return failure(SQLITE_BUSY, text); }

bool DbResult::busy() const {
  const int primary = code & 0xff;
  return !ok && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

bool sameFile(const QString& a, const QString& b) {
  std::error_code ec;
  return std::filesystem::equivalent(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString(), ec) && !ec;
}

bool databaseGone(long code) { return code == SQLITE_READONLY_DBMOVED; }

QString databaseGoneText() { return "数据库文件已不存在或已被替换！请退出系统后重新启动，检查数据库文件后再使用。"; }

namespace {
// Whether the open file `fd` is the one `path` names now (a sweep may have removed it).
bool stillNames(int fd, const QString& path) {
  struct stat opened = {};
  struct stat named = {};
  return ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
}  // namespace

namespace {
// Whether files are made unnamed first where the file system can (tests take the other road).
std::atomic<bool> g_unnamedFiles{true};

// Six letters or digits, for a name no other file has.
QString randomPart() {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString out;
  for (int i = 0; i < 6; ++i) out += QChar(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
  return out;
}

// Gives the file `from` the name `to` only where no file has that name; false with errno
// (EEXIST: the name is taken, and nothing changed). A file system that cannot refuse in the
// rename itself (FAT, FUSE, a network share) makes the name first as a new empty file, which
// it refuses where the name is taken, and the rename puts `from` in its place. No second link
// is made: FUSE gives a file under a second name locks of their own, though its device and
// inode numbers are the same.
bool renameNoReplace(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  const int claim = ::open(to.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (claim < 0) return false;
  const bool renamed = ::rename(from.constData(), to.constData()) == 0;
  const int e = errno;
  if (!renamed && stillNames(claim, QFile::decodeName(to))) ::unlink(to.constData());
  ::close(claim);
  errno = e;
  return renamed;
}

// Removes the file open as `fd` that `path` named when it was checked, and no other: the name is
// first moved to a private one beside it, and only when what moved is that file does it go; a
// file that took the name meanwhile is put back.
void removeChecked(int fd, const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  QByteArray moved;
  for (int tries = 0;; ++tries) {
    moved = QFile::encodeName(path + ".gone-" + randomPart());
    if (renameNoReplace(name, moved)) break;
    if (errno != EEXIST || tries == 100) return;
  }
  struct stat opened = {};
  struct stat now = {};
  if (::fstat(fd, &opened) == 0 && ::lstat(moved.constData(), &now) == 0 && opened.st_dev == now.st_dev &&
      opened.st_ino == now.st_ino) {
    ::unlink(moved.constData());
    return;
  }
  renameNoReplace(moved, name);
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
// are SQLite's beside an owner that goes.
bool writtenBySqlite(int fd, Companion kind) {
  struct stat st = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size == 0) return true;
  unsigned char head[52] = {};
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  if (n <= 0) return false;
  static const unsigned char zero[8] = {};
  static const unsigned char journal[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  switch (kind) {
    case Companion::Journal:
      return n >= 8 && (std::memcmp(head, journal, 8) == 0 || std::memcmp(head, zero, 8) == 0);
    case Companion::Wal:
      return n >= 4 && head[0] == 0x37 && head[1] == 0x7f && head[2] == 0x06 && (head[3] == 0x82 || head[3] == 0x83);
    case Companion::Shm: {
      std::uint32_t first = 0, second = 0;
      std::memcpy(&first, head, 4);
      std::memcpy(&second, head + 48, 4);
      if (n >= 52 && first == 3007000 && second == 3007000) return true;
      return std::memcmp(head, zero, size_t(std::min<ssize_t>(n, 8))) == 0;
    }
  }
  return false;
}

// Removes `path`, the file open as `fd`: a file of another's checked (`moving`) only when
// what moved under a private name is that file, one this process holds by its name.
void removeFile(int fd, const QString& path, bool moving) {
  if (moving) removeChecked(fd, path);
  else if (stillNames(fd, path)) ::unlink(QFile::encodeName(path).constData());
}

// Removes the work file open as `fd` under `path`, and what SQLite keeps beside it, the latter
// first: a file whose removal was cut short is still recognised as a work file. A file under a
// companion's name goes only when it holds what SQLite writes there.
void removeWork(int fd, const QString& path, bool moving) {
  for (const auto& c : kCompanions) {
    const QString companion = path + c.suffix;
    const int cfd = ::open(QFile::encodeName(companion).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (cfd < 0) continue;
    if (writtenBySqlite(cfd, c.kind)) removeFile(cfd, companion, moving);
    ::close(cfd);
  }
  removeFile(fd, path, moving);
}
}  // namespace

void setUnnamedFiles(bool on) { g_unnamedFiles = on; }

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

void HeldFile::remove(const QString& path) {
  if (fd_ >= 0 && stillNames(fd_, path)) removeWork(fd_, path, false);
  release();
}

namespace {
// The first 16 bytes of every SQLite database file; no export or text begins with them.
const char kDatabaseHeader[] = "SQLite format 3";
static_assert(sizeof kDatabaseHeader == 16);

// Whether the open file is an SQLite database (its header).
bool holdsDatabase(int fd) {
  char head[sizeof kDatabaseHeader];
  return ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) &&
         std::memcmp(head, kDatabaseHeader, sizeof head) == 0;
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

// Closes `fd` keeping errno; -1.
int closeKeepingErrno(int fd) {
  const int e = errno;
  ::close(fd);
  errno = e;
  return -1;
}

// Holds the open file, waiting out a sweep that holds it for a moment.
bool holdNew(int fd) {
  for (int tries = 0; ::flock(fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
    if (errno != EWOULDBLOCK || tries == 50) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The new file `path`, held by this process and holding `seed` (the head of what is to be
// written, by which a sweep knows it) from the moment it has its name: made unnamed, written,
// held and then linked into its folder. A file system that cannot make unnamed files (FAT, a
// network share) has it made under a private name beside it, held and written there, and then
// given its name where no file has it. What it made is removed when it fails. The open file is
// returned positioned at its start; -1 with errno (EEXIST: the name is taken).
int createSeeded(const QString& path, const QByteArray& seed) {
  const QByteArray name = QFile::encodeName(path);
  if (g_unnamedFiles) {
    const int unnamed =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (unnamed >= 0) {
      if (!writeAll(unnamed, seed) || ::flock(unnamed, LOCK_EX | LOCK_NB) != 0) return closeKeepingErrno(unnamed);
      char self[64];
      std::snprintf(self, sizeof self, "/proc/self/fd/%d", unnamed);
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
  QString made;
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    made = path + ".new-" + randomPart();
    fd = ::open(QFile::encodeName(made).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && (errno != EEXIST || tries == 100)) return -1;
  }
  if (!holdNew(fd) || !writeAll(fd, seed) || !renameNoReplace(QFile::encodeName(made), name)) {
    const int e = errno;
    if (stillNames(fd, made)) ::unlink(QFile::encodeName(made).constData());
    ::close(fd);
    errno = e;
    return -1;
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}
}  // namespace

bool HeldFile::create(const QString& path, const QByteArray& seed) {
  release();
  // an empty file no station holds is a station's for the moment it takes to name its file (a
  // file system that cannot refuse a taken name in a rename has the name made empty first): it
  // is someone's only when the name gives that same file, empty and not held, on every try
  // for half a second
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
      if (errno == ELOOP) errno = EEXIST;  // a link of someone's
      return false;
    }
    struct stat st = {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int e = errno;
      ::close(fd);
      if (e != EWOULDBLOCK) {
        errno = e;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (!stillNames(fd, path)) {
      ::close(fd);
      continue;
    }
    // only a database proves a copy of this program made it
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && holdsDatabase(fd)) {
      removeWork(fd, path, true);
    } else if (regular && st.st_size == 0) {
      const bool same = emptyBefore > 0 && st.st_dev == empty.st_dev && st.st_ino == empty.st_ino;
      empty = st;
      emptyTries = same ? emptyBefore + 1 : 1;
      if (emptyTries == kEmptySettled) {
        ::close(fd);
        errno = EEXIST;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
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

// The file a journal name belongs to (the name itself when it is no journal).
QString journalOwner(const QString& name) {
  for (const auto& c : kCompanions)
    if (name.endsWith(QLatin1String(c.suffix))) return name.left(name.size() - int(std::strlen(c.suffix)));
  return name;
}
}  // namespace

void removeLeftovers(const QString& database) {
  QSet<QString> found;
  const QDir scratch(scratchFolder());
  for (const QString& name :
       scratch.entryList({QString(kScratchPrefix) + "*"}, QDir::Files | QDir::Hidden | QDir::System))
    found << scratch.filePath(journalOwner(name));
  if (!database.isEmpty()) {
    const QFileInfo db(database);
    const QDir folder = db.absoluteDir();
    const QString own = db.fileName();
    // the incoming copies of restores, and the work files of copies written beside the
    // database, under their own names or the private ones they are made or removed under
    const QRegularExpression work("^" + QRegularExpression::escape(own) +
                                  "(\\.restore(\\.[0-9]+)?(\\.part)?|_.*\\.part)(\\.(new|gone)-[A-Za-z0-9]{6})?$");
    for (const QString& name :
         folder.entryList({own + ".restore*", own + "_*.part*"}, QDir::Files | QDir::Hidden | QDir::System)) {
      const QString owner = journalOwner(name);
      if (work.match(owner).hasMatch()) found << folder.filePath(owner);
    }
  }
  for (const QString& path : found) sweep(path, database);
}

namespace {

// The failure of the last call on a connection, told by that connection.
DbResult failureOf(sqlite3* db) {
  return DbResult::failure(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

// A connection of its own on a database file, closed with the object.
struct Connection {
  sqlite3* db = nullptr;
  int rc = SQLITE_OK;
  Connection(const QString& path, int flags, int busyMs) {
    rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) sqlite3_busy_timeout(db, busyMs);
  }
  // the file read alone (openAlone)
  explicit Connection(const QString& path) : rc(openAlone(path, &db)) {}
  ~Connection() { sqlite3_close_v2(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  DbResult failure() const {
    if (!db) return DbResult::failure(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    return failureOf(db);
  }
  DbResult exec(const char* sql) const {
    if (rc != SQLITE_OK) return failure();
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return failure();
    return {};
  }
};

DbResult fileFailure(const QString& what) {
  const int err = errno;
  DbResult r = DbResult::failure(0, what + ": " + QString::fromLocal8Bit(std::strerror(err)));
  r.err = err;
  return r;
}

// The whole main database of `src` into the main database of `dst`, in one step.
DbResult backup(sqlite3* dst, sqlite3* src) {
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
  if (!b) return failureOf(dst);
  const int step = sqlite3_backup_step(b, -1);
  const int finish = sqlite3_backup_finish(b);
  const int rc = step == SQLITE_DONE ? finish : step;
  if (rc == SQLITE_OK) return {};
  // a lock the source could not get is told by the source connection
  sqlite3* told = sqlite3_errcode(dst) == SQLITE_OK ? src : dst;
  return DbResult::failure(
      rc, QString::fromUtf8(sqlite3_errcode(told) == SQLITE_OK ? sqlite3_errstr(rc) : sqlite3_errmsg(told)));
}

// A rename in the folder reaches the disk; a folder that cannot be flushed changes nothing.
void syncFolder(const QString& file) {
  const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The image of an empty database: what a scratch file holds from the moment it has its name,
// so that it is known as a work file before SQLite writes into it.
const QByteArray& emptyDatabase() {
  static const QByteArray image = [] {
    QByteArray out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr) == SQLITE_OK) {
      sqlite3_int64 size = 0;
      if (unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0)) {
        out = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
        sqlite3_free(bytes);
      }
    }
    sqlite3_close_v2(db);
    return out;
  }();
  return image;
}

// A scratch file of this process in the machine's temporary folder, held while it lives and
// removed with the object.
struct Scratch {
  QString path;
  HeldFile held;
  int error = 0;  // why it could not be made
  Scratch() {
    for (int tries = 0; tries < 100 && path.isEmpty(); ++tries) {
      const QString name = scratchFolder() + "/" + kScratchPrefix + randomPart();
      // SQLite writes its journal beside it: a name whose journal names are taken is not used
      if (!nameFree(name)) continue;
      const int fd = createSeeded(name, emptyDatabase());
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) {
        error = errno;
        return;
      }
      if (held.adopt(fd, name)) path = name;
    }
    if (path.isEmpty() && !error) error = EEXIST;
  }
  ~Scratch() {
    if (!path.isEmpty()) held.remove(path);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// A failure to write into the scratch file: the temporary folder would not take the copy.
DbResult scratchFailure(DbResult r) {
  r.cause = DbResult::Cause::ScratchNotWritten;
  return r;
}

// A failure that writing a file gives (the disk full, a write or flush refused), as against one
// of reading the database.
bool writeFault(int code) {
  switch (code) {
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
    case SQLITE_IOERR_DELETE:
      return true;
    default:
      return false;
  }
}

// The content of `src` into the scratch file: fast and local, so that whatever lock `src`
// holds for the read ends soon. Nothing is flushed: the scratch only feeds a copy.
DbResult snapshot(sqlite3* src, const Scratch& scratch) {
  if (scratch.path.isEmpty()) {
    const QString what = "create a scratch file in " + scratchFolder();
    errno = scratch.error;
    return scratchFailure(fileFailure(what));
  }
  Connection dst(scratch.path, SQLITE_OPEN_READWRITE, 0);
  if (DbResult r = dst.exec("PRAGMA synchronous = OFF"); !r.ok) return scratchFailure(r);
  DbResult r = backup(dst.db, src);
  if (!r.ok && writeFault(r.code)) r = scratchFailure(r);
  return r;
}

// Writes the file `from` whole into the held file `out` (`to`, empty) and flushes it.
DbResult writeFile(const QString& from, const HeldFile& held, const QString& to) {
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fileFailure("open " + from);
  const int out = held.fd();
  DbResult r;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r = fileFailure("read " + from);
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        r = fileFailure("write " + to);
        break;
      }
      done += w;
    }
    if (!r.ok) break;
  }
  if (r.ok && ::fsync(out) != 0) r = fileFailure("fsync " + to);
  ::close(in);
  return r;
}

// The first bytes of a file (a database's header), empty when it cannot be read.
QByteArray headOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(100) : QByteArray();
}

// A failure to write the file `file`: its name is taken by a file of someone else's, or its
// disk is full.
DbResult writeFailure(DbResult r, const QString& file) {
  if (r.err == EEXIST) r.cause = DbResult::Cause::NameTaken;
  if (r.err == ENOSPC || r.err == EDQUOT || r.err == EFBIG) r.cause = DbResult::Cause::DiskFull;
  if (r.cause != DbResult::Cause::Other) r.file = file;
  return r;
}

// Writes the content of `src` into the target: read under `src`'s lock into a scratch file,
// then, with no lock held, written into the work file beside `target` and renamed over it
// (`replace`) or given its name where no file has it. A slow target (a USB stick) never holds
// the database. The work file is held while it is written; with `held` the target stays held
// afterwards. What the copy made is removed when it fails.
DbResult copyVia(sqlite3* src, const QString& target, HeldFile* held, bool replace) {
  Scratch scratch;
  if (DbResult r = snapshot(src, scratch); !r.ok) return r;
  const QString work = target + ".part";
  // one left by a station ended midway is taken over; one a running station writes is its own
  HeldFile out;
  if (!out.create(work, headOf(scratch.path))) {
    if (errno == EWOULDBLOCK) return DbResult::held("another station is writing " + work);
    return writeFailure(fileFailure("open " + work), work);
  }
  DbResult r = writeFile(scratch.path, out, work);
  if (!r.ok) r = writeFailure(r, work);
  const QByteArray from = QFile::encodeName(work), to = QFile::encodeName(target);
  if (r.ok && !(replace ? ::rename(from.constData(), to.constData()) == 0 : renameNoReplace(from, to)))
    r = writeFailure(fileFailure("rename " + work), target);
  if (!r.ok) {
    out.remove(work);
    return r;
  }
  syncFolder(target);
  if (held) *held = std::move(out);
  return r;
}

// While it lives, the connection alone holds the database's write lock: no other station
// reads or commits. The lock is taken in the normal mode, whose waits let go of the shared
// lock between tries (a station that holds its write then commits); only once held is it kept
// by the exclusive locking mode.
class WriteLockHold {
 public:
  explicit WriteLockHold(sqlite3* db) : db_(db) {
    if (sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      failure_ = failureOf(db_);
      return;
    }
    if (sqlite3_exec(db_, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      failure_ = failureOf(db_);
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      release();
      return;
    }
    held_ = true;
  }
  ~WriteLockHold() {
    if (held_) release();
  }
  WriteLockHold(const WriteLockHold&) = delete;
  WriteLockHold& operator=(const WriteLockHold&) = delete;
  const DbResult& result() const { return failure_; }

 private:
  // back to the normal mode; the next access lets the lock go
  void release() {
    sqlite3_exec(db_, "PRAGMA locking_mode = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
  }
  sqlite3* db_;
  DbResult failure_;
  bool held_ = false;
};

// The database itself, its work file, or a file SQLite keeps beside it (its journal).
DbResult refuseTarget(const QString& database, const QString& target) {
  if (isDatabaseFile(database, target) || sameFile(database, target + ".part")) {
    DbResult r = DbResult::failure(SQLITE_MISUSE, "the target is the database or one of its files");
    r.cause = DbResult::Cause::TargetIsDatabase;
    return r;
  }
  return {};
}

}  // namespace

namespace {
// The database itself or a file SQLite keeps beside it: its journal, its WAL and shared-memory
// files, a master journal (-mj and hex digits).
bool namesDatabaseFile(const QString& database, const QString& path) {
  if (sameFile(database, path)) return true;
  const QFileInfo db(database), to(path);
  if (!sameFile(db.absolutePath(), to.absolutePath())) return false;
  const QString name = to.fileName(), own = db.fileName();
  if (name == own) return true;
  if (!name.startsWith(own + "-")) return false;
  static const QRegularExpression companion("^(journal|wal|shm|mj[0-9A-Fa-f]+)$");
  return companion.match(name.mid(own.size() + 1)).hasMatch();
}
}  // namespace

bool isDatabaseFile(const QString& database, const QString& path) {
  // a link is judged by every name on its way, also one that points nowhere yet (a journal)
  QString p = path;
  for (int hops = 0; hops < 40; ++hops) {
    if (namesDatabaseFile(database, p)) return true;
    const QFileInfo link(p);
    if (!link.isSymLink()) return false;
    p = link.symLinkTarget();
  }
  return false;
}

DbResult writeCopy(const QString& source, const QString& target, int busyMs) {
  if (DbResult r = refuseTarget(source, target); !r.ok) return r;
  if (!QFileInfo(source).isFile()) return DbResult::failure(SQLITE_CANTOPEN, "no such file " + source);
  removeLeftovers(QString());
  Connection src(source, SQLITE_OPEN_READONLY, busyMs);
  if (src.rc != SQLITE_OK) return src.failure();
  return copyVia(src.db, target, nullptr, true);
}

DbResult writeCopyAlone(const QString& file, const QString& target, HeldFile& held) {
  if (DbResult r = refuseTarget(file, target); !r.ok) return r;
  // a failure of SQLite's while it read the file: what it read is no whole database, or the
  // file could not be read
  auto readFailure = [&](DbResult r, sqlite3* db) {
    const int primary = r.code & 0xff;
    r.cause =
        primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? DbResult::Cause::Damaged : DbResult::Cause::Unreadable;
    if (db) r.err = sqlite3_system_errno(db);
    r.file = file;
    return r;
  };
  if (!QFileInfo(file).isFile()) {
    errno = ENOENT;
    return readFailure(fileFailure("open " + file), nullptr);
  }
  removeLeftovers(QString());
  Connection src(file);
  if (src.rc != SQLITE_OK) return readFailure(src.failure(), src.db);
  DbResult r = copyVia(src.db, target, &held, false);
  // the copy's own failures (the scratch, the target) say so; one told by SQLite alone was its read
  if (!r.ok && r.cause == DbResult::Cause::Other && r.code != 0 && !r.busy()) r = readFailure(r, src.db);
  return r;
}

DbResult writeCopy(Transaction& from, const QString& target) {
  if (!from.isConnected()) return DbResult::failure(SQLITE_MISUSE, "not connected");
  // pending work of the connection's own is not part of the copy
  if (from.inTransaction()) return writeCopy(from.databasePath(), target, 5000);
  if (DbResult r = refuseTarget(from.databasePath(), target); !r.ok) return r;
  removeLeftovers(from.databasePath());
  return copyVia(from.handle(), target, nullptr, true);
}

DbResult useRollbackJournal(const QString& path) {
  if (!QFileInfo(path).isFile()) return DbResult::failure(SQLITE_CANTOPEN, "no such file " + path);
  Connection db(path, SQLITE_OPEN_READWRITE, 0);
  if (db.rc != SQLITE_OK) return db.failure();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.db, "PRAGMA journal_mode = DELETE", -1, &st, nullptr) != SQLITE_OK) return db.failure();
  QString mode;
  if (sqlite3_step(st) == SQLITE_ROW)
    mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  if (mode.compare("delete", Qt::CaseInsensitive) != 0)
    return mode.isEmpty() ? db.failure() : DbResult::failure(SQLITE_ERROR, "journal mode stays " + mode);
  return {};
}

DbResult replaceKeeping(Transaction& live, const QString& source, const QString& kept) {
  if (!live.isConnected()) return DbResult::failure(SQLITE_MISUSE, "not connected");
  if (live.inTransaction()) return DbResult::failure(SQLITE_MISUSE, "a transaction is open on the connection");
  if (!QFileInfo(source).isFile()) return DbResult::failure(SQLITE_CANTOPEN, "no such file " + source);
  if (sameFile(source, live.databasePath())) return DbResult::failure(SQLITE_MISUSE, "the source is the database");
  if (DbResult r = refuseTarget(live.databasePath(), kept); !r.ok) return r;
  removeLeftovers(live.databasePath());
  Connection src(source, SQLITE_OPEN_READONLY, 0);
  if (src.rc != SQLITE_OK) return src.failure();
  WriteLockHold hold(live.handle());
  if (!hold.result().ok) return hold.result();
  HeldFile keeping;
  if (DbResult r = copyVia(live.handle(), kept, &keeping, false); !r.ok) return r;
  DbResult r = backup(live.handle(), src.db);
  if (!r.ok) keeping.remove(kept);
  return r;
}

DbResult vacuum(const QString& path, int busyMs) {
  if (!QFileInfo(path).isFile()) return DbResult::failure(SQLITE_CANTOPEN, "no such file " + path);
  Connection db(path, SQLITE_OPEN_READWRITE, busyMs);
  // a file that is no database fails at its first read
  if (DbResult r = db.exec("select count(*) from sqlite_master"); !r.ok) return r;
  return db.exec("VACUUM");
}

}  // namespace rt
