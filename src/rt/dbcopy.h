#pragma once
// Copies of the database made by SQLite itself: a copy written into a file, a copy put into
// the open database, and compaction in place. Nothing here renames or removes a database file
// a station may have open: SQLite's locks order every step against the other stations.
#include <QString>

#include "rt/workfiles.h"

namespace rt {

class Transaction;

// What a database-file operation came to.
struct DbResult {
  // What a failure was about, where the operator is told more than the failure text. Eight are
  // about a file read (`file`): it cannot be read (`err` says why where known), it is damaged or
  // was being written while read, it is no database of this system (a caller's check), its
  // committed content is not all in it: part lies in its WAL log beside it, its log beside it is
  // empty (a program may hold it), or a writer that ended mid-transaction left a hot journal
  // beside it; another program held it to write past the wait; the log or journal beside it
  // (`file`) cannot be read (`err`). The folder of marks (`file`) would not
  // take the mark a copy writes before it makes a name empty (`err` says why), or is not the
  // user's own or others may write it; a file in the copy's way (`file`), of another user's or a
  // leftover of this program's, could not be read or removed (`err`).
  enum class Cause {
    Other,
    TargetIsDatabase,
    ScratchNotWritten,
    NameTaken,
    DiskFull,
    Unreadable,
    Damaged,
    NotOurs,
    LogBeside,
    EmptyLog,
    HotJournal,
    WrittenByOther,
    BesideUnreadable,
    MarksNotWritten,
    MarksNotOwn,
    InTheWay
  };
  bool ok = true;
  int code = 0;  // the SQLite result code of a failure; 0 for a failed file call
  QString text;  // why, for logs and tests; the operator is shown the caller's own text
  Cause cause = Cause::Other;
  int err = 0;               // the errno of a failed file call
  QString file = QString();  // NameTaken: the file of someone else's in the copy's way; DiskFull: the file not
                             // written; Unreadable ... WrittenByOther: the file read;
                             // BesideUnreadable: its log or journal; MarksNotWritten,
                             // MarksNotOwn: the folder of marks; InTheWay: the file in the way
  // Another station held the database past the busy timeout.
  bool busy() const;
  static DbResult failure(int code, const QString& text) { return {false, code, text}; }
  // A failure about the file `file`, for `cause`, with the errno of its file call where known.
  static DbResult about(const QString& file, Cause cause, const QString& text, int err = 0) {
    DbResult r = failure(0, text);
    r.cause = cause;
    r.err = err;
    r.file = file;
    return r;
  }
  // Another station held the file.
  static DbResult held(const QString& text);
};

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
// openAlone reads it: nothing beside it is opened, made, written or removed. The caller holds
// the file at one committed state meanwhile (ReadHold). The target is a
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

// Whether an SQLite result code says that the open database file was removed or replaced
// under the connection; the text the operator is given for it.
bool databaseGone(long code);
QString databaseGoneText();

}  // namespace rt
