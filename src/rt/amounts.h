#pragma once
// Amounts in the database: every currency (NUMERIC) column holds exactly a decimal of at
// most 4 places, and SQL sums of amounts are exact.
//
// SQLite keeps a NUMERIC value as INTEGER or as the binary REAL nearest to its decimal; so
// does the sqlite3 shell, which reads and writes the file as it is. Bound decimals arrive as
// text and become that nearest REAL. What SQL computes (`ye = ye + ?`) is binary arithmetic
// and may leave a residue (0.1 + 0.2 = 0.30000000000000004); the connection therefore
// carries, for every table with NUMERIC columns, temporary triggers that round a written
// REAL to the columns' 4 places (the nearest REAL of that decimal again). They live in the
// connection only: the file keeps no trigger and no function of ours.
// sum() and total() are replaced on the connection by exact decimal sums, so that a sum of
// amounts compares equal to the amount it should make.
#include <QString>

struct sqlite3;

namespace rt {

// Places a currency column keeps.
constexpr int kAmountScale = 4;

// Registers the exact sum() and total() on a connection.
void registerExactSums(sqlite3* db);
// (Re)makes the rounding triggers of one table, or of every table when `table` is empty.
// False with the error text when a trigger cannot be made.
bool installAmountScale(sqlite3* db, const QString& table, QString* error);

}  // namespace rt
