#pragma once
// Another station on the start folder's database: it writes through a connection of its own
// and can keep its work open, so that the run's units wait the busy timeout and fail as busy.
#include <QString>

struct sqlite3;

namespace testsupport {

class OtherStation {
 public:
  // Opens the database file; sqlca is connected again with a busy timeout of `busyMs`.
  explicit OtherStation(const QString& dbPath, int busyMs = 200);
  // Puts sqlca's busy timeout back as it was, on its connection too.
  ~OtherStation();
  OtherStation(const OtherStation&) = delete;
  OtherStation& operator=(const OtherStation&) = delete;

  // Runs statements on the other station's connection; true when they succeeded.
  bool exec(const char* sql);
  // Begins writing and keeps the work open (another station's unit in progress).
  bool hold() { return exec("BEGIN IMMEDIATE"); }
  // Begins writing its journal out: no one reads until it ends.
  bool holdAll() { return exec("BEGIN EXCLUSIVE"); }
  // Ends the work it holds, keeping nothing.
  void release();

 private:
  sqlite3* db_ = nullptr;
  int savedBusyMs_ = 0;
};

}  // namespace testsupport
