#pragma once
// Whether a connected file is a sound database of this system.
#include <QString>

namespace rt {
class Transaction;
}

enum class DbFault { None, Damaged, NotOurs, Busy };
// What is wrong with a connected database: damaged (SQLite's quick check, or the full
// integrity check when not `quick`), not one of this system (a core table missing), or
// unknown because another station held it past the busy timeout (Busy: nothing is wrong with
// the file as far as the check knows). `why` says what. A transaction the check opens is ended.
DbFault databaseFault(rt::Transaction& t, bool quick, QString* why = nullptr);
