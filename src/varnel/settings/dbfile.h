#pragma once
// Database files of this system: consistent copies, the check that a file is one of ours,
// and replacing a file in one step.
#include <QString>

#include "varnel/app/dbcheck.h"

namespace rt {
class Transaction;
}

namespace settings {

// Connects `t` to the file for reading only, outside any transaction (checks, copies,
// compaction). `why` says what failed.
bool openReadOnly(rt::Transaction& t, const QString& path, QString* why = nullptr);
// Connects sqlca again; the start-up's connection failure is shown when it does not succeed.
bool reconnect();

// Whether two paths name the same existing file.
bool sameFile(const QString& a, const QString& b);
// Whether the file is a sound database of this system: it opens, passes the integrity
// check and holds the core tables (names compared without case). `why` says what failed.
bool isSystemDatabase(const QString& path, QString* why = nullptr);
// A consistent copy of the database file `source` (opened read-only) into `target`,
// written beside the target first and then put in its place. True on success.
bool copyDatabaseFile(const QString& source, const QString& target, QString* why = nullptr);
// A consistent copy of the open connection's committed data into `target`, written beside
// it first and then put in its place (an existing file of that name is replaced).
bool backupConnection(const QString& target, QString* why = nullptr);
// Renames `from` onto `to`, replacing it in one step. True on success.
bool replaceFile(const QString& from, const QString& to);
// A name beside `path` that no file has yet: path + "_" + stamp (+ ".n").
QString freeNameBeside(const QString& path, const QString& stamp);

}  // namespace settings
