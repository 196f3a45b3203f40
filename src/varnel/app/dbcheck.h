#pragma once
// Whether a connected file is a sound database of this system.
#include <QString>

namespace rt {
class Transaction;
}

enum class DbFault { None, Damaged, NotOurs };
// What is wrong with a connected database: damaged (SQLite's quick check, or the full
// integrity check when not `quick`) or not one of this system (a core table missing). `why`
// says what. A transaction the check opens is ended.
DbFault databaseFault(rt::Transaction& t, bool quick, QString* why = nullptr);
