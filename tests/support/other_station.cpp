/*
 * Opens a raw SQLite connection beside sqlca so a test can hold locks as another station would.
 * The constructor shortens sqlca's busy timeout and reconnects it, and the destructor rolls back
 * held work, closes the connection and puts the timeout back.
 */
#include "support/other_station.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "rt/sql.h"

namespace testsupport {

OtherStation::OtherStation(const QString& dbPath, int busyMs) : savedBusyMs_(rt::sqlca().busyTimeout()) {
  rt::sqlca().setBusyTimeout(busyMs);
  EXPECT_EQ(rt::sqlca().Connect(), 0) << rt::sqlca().SQLErrText.toStdString();
  EXPECT_EQ(sqlite3_open(dbPath.toUtf8().constData(), &db_), SQLITE_OK);
}

OtherStation::~OtherStation() {
  release();
  sqlite3_close(db_);
  rt::sqlca().setBusyTimeout(savedBusyMs_);
  // No Connect follows here, so the saved timeout is also set directly on the live handle.
  if (sqlite3* db = rt::sqlca().handle()) sqlite3_busy_timeout(db, savedBusyMs_);
}

bool OtherStation::exec(const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
  sqlite3_free(error);
  return rc == SQLITE_OK;
}

void OtherStation::release() {
  // Autocommit off means a BEGIN is still open, and the rollback frees its lock.
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace testsupport
