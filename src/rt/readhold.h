#pragma once
// A database file the program reads but did not make (a backup the operator chose), held at one
// committed state while it is read. Two proofs, each seeing what the other cannot:
// - SQLite's own shared lock on that one file, taken by an open file description of its own (a
//   close of the file elsewhere in the process does not drop it): no station commits to the
//   file while it is held. A file system without such locks (some shares) gives none; there
//   the second proof stands alone.
// - The file as it was when the hold began (its change counter, size and change time), found
//   again through a fresh open after the reads; a commit, or any write, meanwhile shows there
//   (within the file system's clock: one that keeps change times in whole seconds or coarser
//   does not see a write in the same tick that leaves the counter and size as they were).
// A file whose committed content is not all in it, or may not be, is refused: a WAL file whose
// log lies beside it, or its log emptied by a checkpoint (a program that holds the file keeps it
// there, and a checkpoint may change nothing a coarse clock shows), a file beside a hot journal
// (a writer ended mid-transaction), a file beside a log or journal that cannot be read. What lies
// beside the file is only looked at (its type, size and first bytes), never opened through
// SQLite, made, written or removed; a link there is the operator's.
#include <sys/types.h>

#include <QByteArray>
#include <QString>

#include "rt/dbcopy.h"

namespace rt {

class ReadHold {
 public:
  ReadHold() = default;
  ~ReadHold();
  ReadHold(const ReadHold&) = delete;
  ReadHold& operator=(const ReadHold&) = delete;

  // Opens `path` and takes the file's shared lock, waiting up to `busyMs` for a program that
  // commits (WrittenByOther after that; never a blocking wait), notes the file as it is, and
  // checks that its committed content is all in it. A failure names the file and says why
  // (Unreadable, WrittenByOther, LogBeside, EmptyLog, HotJournal) or names the log or journal
  // beside it that cannot be read (BesideUnreadable); nothing is held then.
  DbResult begin(const QString& path, int busyMs);
  // After the reads: the file is as it was at begin (else Damaged: written while read) and its
  // committed content is still all in it.
  DbResult unchanged() const;
  // Lets the lock go.
  void release();

 private:
  // What the file is now, through `fd`.
  struct State {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long ctimeSec = 0, ctimeNsec = 0;
    QByteArray counter;  // header bytes 24-27
    bool operator==(const State&) const = default;
  };
  static bool stateOf(int fd, State& out);
  DbResult allCommittedIn() const;

  QString path_;
  int fd_ = -1;
  State before_;
  QByteArray head_;  // the first 100 bytes at begin
};

// Whether the hold takes file locks where the file system gives them; off, it takes the road of
// a file system that gives none. For tests.
void setReadLocks(bool on);
// Every lock call of the hold fails with `err` (0: none), as a file system would. For tests.
void setLockFault(int err);

}  // namespace rt
