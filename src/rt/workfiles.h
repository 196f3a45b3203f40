#pragma once
// The files copies of the database work under: made so that they are known as this program's
// from the moment they have a name, held while they are written, and removed only when they are
// proven this program's. A name proves nothing: a work file is known by its content (an SQLite
// database), and a name a copy has to make empty first (where the file system makes no unnamed
// files, or cannot refuse a taken name in a rename) by a mark written before it: a symbolic link
// in the station's own folder of marks, naming the file and the process that makes it.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rt {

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
  // What a station ended midway left under that name (an SQLite database no station holds, or
  // the empty file a mark of an ended station names) is replaced. False with errno set:
  // EWOULDBLOCK when a running station still holds it, EEXIST when a file with other content
  // has the name (an empty one too, when no mark names it and it stays empty and not held for
  // half a second: it stays), else why it could not be made; nothing of it is left then. A file
  // in the way that cannot be read, or a leftover of a copy's that cannot be removed (it keeps
  // its mark), ends it at once: workfiles::lastFault() names that file.
  bool create(const QString& path, const QByteArray& seed);
  // Takes over `fd`, an open file that this object now holds, when it still names `path`.
  bool adopt(int fd, const QString& path);
  // Removes the held file, when `path` still names it, with what SQLite keeps beside it (files
  // under its journals' names holding what SQLite writes there), and lets it go.
  void remove(const QString& path);
  int fd() const { return fd_; }
  // Whether `path` still gives the held file: false with errno EEXIST when another station took
  // the name (it is gone or gives another file), else with the errno of the look that failed.
  bool names(const QString& path) const;
  void release();

 private:
  int fd_ = -1;
};

// The folder where copies are read into first (the machine's temporary folder).
QString scratchFolder();
// The folder of this user's marks on this machine ($XDG_STATE_HOME/points/marks).
QString markFolder();

// Removes what copies ended midway (a killed station) left behind and no running station still
// writes: this program's scratch copies in the temporary folder, and beside the database file
// `database` the incoming copies of restores and the work files of kept copies and backups,
// each with the files SQLite keeps beside it, and what a sweep cut short had moved aside; and
// in both folders the empty files that marks of ended stations name. A name proves nothing:
// only a file that is an SQLite database (its header) goes, a file under a journal's name
// beside it only when it holds what SQLite writes there, and an empty file only where a mark
// names it; a file of the same name with other content stays. Only the file checked is
// removed: it is moved under a private name first, and put back when another file took its
// name meanwhile.
void removeLeftovers(const QString& database);
// The same in the folder of the work file `work` of a copy about to be written there (a backup
// folder, which no start sweeps): what earlier copies into it left under that work file's names.
void removeLeftoversOf(const QString& work);

// Whether no file has the name `path`, nor a name beside it that a copy into it writes (its
// work file, .part) or SQLite gives the files it keeps beside it (-journal, -wal, -shm).
bool nameFree(const QString& path);

// Whether copies make their files unnamed first where the file system can; off, they take the
// road of a file system that cannot (FAT, a network share) everywhere. For tests.
void setUnnamedFiles(bool on);
// Whether a rename may be asked to refuse a taken name where the file system can; off, names
// are made as on a file system that cannot (FUSE, a network share) everywhere. For tests.
void setRefusingRenames(bool on);
// Called before each file call that copies, sweeps and marks make of their own, with the
// call's name; for tests that cut them short at every step. Null: none.
using StepHook = void (*)(const char* call);
void setStepHook(StepHook hook);

namespace workfiles {
// Six letters or digits, for a name no other file has.
QString randomPart();
// Gives the file `from` the name `to` only where no file has that name; false with errno
// (EEXIST: the name is taken, and nothing changed).
bool renameNoReplace(const QByteArray& from, const QByteArray& to);
// The new file `path`, held by this process and holding `seed` from the moment it has its name;
// -1 with errno (EEXIST: the name is taken).
int createSeeded(const QString& path, const QByteArray& seed);
// A name for a new scratch file in the scratch folder.
QString newScratchName();
// The step hook, before a file call.
void step(const char* call);
// Whether a file's first bytes are the magic of SQLite's WAL log, of its rollback journal.
bool walLogMagic(const QByteArray& head);
bool journalMagic(const QByteArray& head);

// Where the last failure of this thread's createSeeded, renameNoReplace or HeldFile::create lay
// when it was not in the file asked for: the folder of marks would not take a mark (or is not
// the user's own, or others may write it), or a file in the way could not be read or removed.
struct Fault {
  enum class Place { None, Marks, MarksNotOwn, InTheWay };
  Place place = Place::None;
  int err = 0;   // the errno of the failed call
  QString file;  // the folder of marks, or the file in the way
};
Fault lastFault();
}  // namespace workfiles

// Marks written by hand, and the machine that marks are made and judged on. For tests.
namespace testing {
// A process that makes marks: its machine's host name, boot and id, its number and when it
// started (clock ticks since the boot).
struct Maker {
  QByteArray host, boot, machine;
  qint64 pid = 0, started = 0;
};
// This process, as its marks name it.
Maker thisProcess();
// Writes a mark of `maker` on the name `path` into the folder of marks as a copy does (in the
// earlier form, without the machine's id, when `machine` is empty); false when it could not.
bool writeMark(const Maker& maker, const QString& path);
// The host name and machine id that marks are made and judged with; empty: the machine's.
void setHostName(const QByteArray& name);
void setMachineId(const QByteArray& id);
}  // namespace testing

}  // namespace rt
