#pragma once
// Copies of the database made by SQLite itself: a copy written into a file, a copy put into
// the open database, and compaction in place. Nothing here renames or removes a database file
// a station may have open: SQLite's locks order every step against the other stations.
#include <QString>

namespace rt {

class Transaction;

// What a database-file operation came to.
struct DbResult {
  // What a failure was about, where the operator is told more than the failure text. The last
  // three are about a file read (`file`): it cannot be read (`err` says why where known), it is
  // damaged or was being written while read, it is no database of this system (a caller's
  // check).
  enum class Cause { Other, TargetIsDatabase, ScratchNotWritten, NameTaken, DiskFull, Unreadable, Damaged, NotOurs };
  bool ok = true;
  int code = 0;  // the SQLite result code of a failure; 0 for a failed file call
  QString text;  // why, for logs and tests; the operator is shown the caller's own text
  Cause cause = Cause::Other;
  int err = 0;               // the errno of a failed file call
  QString file = QString();  // NameTaken: the file of someone else's in the copy's way; DiskFull: the file not
                             // written; Unreadable, Damaged, NotOurs: the file read
  // Another station held the database past the busy timeout.
  bool busy() const;
  static DbResult failure(int code, const QString& text) { return {false, code, text}; }
  // Another station held the file.
  static DbResult held(const QString& text);
};

// A file this program is writing (a work file, a scratch copy, an incoming restore), held by a
// lock of this process for as long as the object lives, so that another station's sweep leaves
// it alone. The lock dies with the process: a file a killed station left is swept, being a
// database from the moment it has its name.
class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile();
  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  // Makes `path` a new file for writing, held and holding `seed` (the head of what is to be
  // written, by which a sweep knows it) from the moment it has its name, on every file system.
  // What a station ended midway left under that name (an SQLite database no station holds) is
  // replaced. False with errno set: EWOULDBLOCK when a running station still holds it, EEXIST
  // when a file with other content has the name (an empty one too, when it stays empty and
  // not held for half a second: it stays), else why it could not be made; nothing of it is
  // left then.
  bool create(const QString& path, const QByteArray& seed);
  // Takes over `fd`, an open file that this object now holds, when it still names `path`.
  bool adopt(int fd, const QString& path);
  // Removes the held file, when `path` still names it, with what SQLite keeps beside it (files
  // under its journals' names holding what SQLite writes there), and lets it go.
  void remove(const QString& path);
  int fd() const { return fd_; }
  void release();

 private:
  int fd_ = -1;
};

// The folder where copies are read into first (the machine's temporary folder).
QString scratchFolder();
// Removes what copies ended midway (a killed station) left behind and no running station still
// writes: this program's scratch copies in the temporary folder, and beside the database file
// `database` the incoming copies of restores and the work files of kept copies and backups,
// each with the files SQLite keeps beside it. A name proves nothing: only a file that is an
// SQLite database (its header) goes, and a file under a journal's name beside it only when it
// holds what SQLite writes there; a file of the same name with other content stays. Only the
// file checked is removed: it is moved under a private name first, and put back when another
// file took its name meanwhile.
void removeLeftovers(const QString& database);

// Whether no file has the name `path`, nor a name beside it that a copy into it writes (its
// work file, .part) or SQLite gives the files it keeps beside it (-journal, -wal, -shm).
bool nameFree(const QString& path);

// Whether two paths name the same existing file.
bool sameFile(const QString& a, const QString& b);
// Whether `path` is the database file `database`, a file SQLite keeps beside it (-journal, -wal,
// -shm, a -mj master journal) or a link to one of them; other names beside it are not.
bool isDatabaseFile(const QString& database, const QString& path);

// The one way a copy of the database is written: SQLite's online backup into a scratch file
// of the machine (the database is held only while SQLite reads it), then that file written
// into a work file beside `target`, flushed, and renamed over the target in one step. An earlier file of that
// name stays whole until the rename; on failure it is as it was and the work file is gone.
// A target that is the database `from` has open is refused. Work pending on `from` is not
// part of the copy: it is read through a connection of its own then.
DbResult writeCopy(Transaction& from, const QString& target);
// The same, read from the database file `source` through a read-only connection of its own
// that waits up to `busyMs` for another station.
DbResult writeCopy(const QString& source, const QString& target, int busyMs);
// The same, read from a file the program did not make (a backup the operator chose) alone, as
// openAlone reads it: nothing beside it is opened, made, written or removed. The target is a
// new file the caller goes on using, held in `held`: a file that has the name meanwhile stays,
// and the copy fails (NameTaken). A file that could not be read is told as such (Unreadable,
// or Damaged when what was read is no whole database) with its name.
DbResult writeCopyAlone(const QString& file, const QString& target, HeldFile& held);

// Brings a database file that no station uses (a copy of ours) to the rollback journal, so that
// its content can go into a database in that mode.
DbResult useRollbackJournal(const QString& path);

// Replaces the content of the open database of `live` (holding no transaction) with the
// database file `source`, keeping what it replaces in the new file `kept` (written as
// writeCopy writes). Both happen under one hold of the write lock, so every commit of another
// station is in `kept` or comes after the new content; stations that wait meanwhile go on
// after it or get busy. A failure leaves the database as it was and no `kept` file; a file that
// has the name `kept` meanwhile stays, and the replace fails (NameTaken).
DbResult replaceKeeping(Transaction& live, const QString& source, const QString& kept);

// VACUUM of the database file through a connection of its own that waits up to `busyMs` for
// another station; the file is compacted in place or stays as it was.
DbResult vacuum(const QString& path, int busyMs);

// Whether copies make their files unnamed first where the file system can; off, they take the
// road of a file system that cannot (FAT, a network share) everywhere. For tests.
void setUnnamedFiles(bool on);

// Whether an SQLite result code says that the open database file was removed or replaced
// under the connection; the text the operator is given for it.
bool databaseGone(long code);
QString databaseGoneText();

}  // namespace rt
