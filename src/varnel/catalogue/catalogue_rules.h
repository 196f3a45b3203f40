#pragma once
// The writes of the catalogue windows, each in its own unit of work.
#include <QString>

#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace rt::dw {
class DataWindow;
}

namespace catalogue {

// Deletes the rows of `table` numbered `key`; failed when none was there.
Outcome delete_rows(const QString& table, const rt::Value& key);

// Empties a pick list and leaves its placeholder row: both statements, or neither.
Outcome clear_list(const QString& deleteSql, const QString& insertSql);

// Saves the grid's changes; they stay pending in the grid until the COMMIT has gone through.
// A failure's why is the database's error code (SQLITE_CONSTRAINT_UNIQUE: a repeated number).
Outcome save_rows(rt::dw::DataWindow& dw);

}  // namespace catalogue
