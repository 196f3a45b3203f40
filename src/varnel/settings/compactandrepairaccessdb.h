#pragma once
// Compacts a database file: a compacted copy into the work file "temp.mdb" of the temporary
// folder, which then takes the file's place. 0 done; -1 no such file; -2 the compaction,
// or putting the copy in place, failed (the file is as it was).
#include <QString>

int compactandrepairaccessdb(const QString& as_mdb);
