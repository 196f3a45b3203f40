#pragma once
// Database files of this system: the check that a file is one of ours, the copies the windows
// write, and how the operator is told about a copy.
#include <QString>

#include "rt/dbcopy.h"
#include "varnel/app/dbcheck.h"
#include "varnel/app/outcome.h"

namespace settings {

// How long a connection of its own waits for another station, as the station's own does.
constexpr int kBusyMs = 5000;

// Whether a file the program did not make (a backup the operator chose) is a sound database
// of this system, read alone (nothing beside it is looked at): it can be read, passes the
// integrity check and holds the core tables (names compared without case). A failure names
// the file and says why: it cannot be read (Unreadable, `err` the reason where known), it is
// damaged or was being written while read (Damaged), or it is no database of this system
// (NotOurs: no SQLite database, or one without those tables).
rt::DbResult checkDatabaseFile(const QString& path);
// The same as a yes or no; `why` says what failed.
bool isSystemDatabase(const QString& path, QString* why = nullptr);
// A copy of the committed database into `target` (a file of that name is replaced in one
// step); the working database file itself is refused.
rt::DbResult copyDatabase(const QString& target);
// Tells the operator how a copy went, under `title`: the success or the failure text.
void tellCopy(const QString& title, const rt::DbResult& r, const QString& success, const QString& failure);
// A copy's failure alone, in an information box under `title`: the failure text, followed by
// why where it is known (another station held the database, the target is the database in
// use, the temporary folder would not take the copy, and what is wrong with it).
void tellFailure(const QString& title, const rt::DbResult& r, const QString& failure);
// The same for the failure of a step after the copy: the failure text, why (another station,
// the database file gone, the database's own reason) and what was stored (`o.stored`) in one box.
void tellFailure(const QString& title, const Outcome& o, const QString& failure);
// The reason told after a copy's failure text; empty when none is known.
QString copyFailureReason(const rt::DbResult& r);
// A name beside `path` that no file has yet, nor its work file or SQLite's files beside it:
// path + "_" + stamp (+ ".n").
QString freeNameBeside(const QString& path, const QString& stamp);

}  // namespace settings
