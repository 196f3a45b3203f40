#pragma once
// Another station as a process of its own (this test program run again): it opens the
// database and, on request, holds it as a station at work does, until it is told to let go.
#include <QString>

#include "support/station.h"

namespace testsupport {

class HoldingStation {
 public:
  // The ways it holds: its work being written out (no one reads until it ends), the file kept
  // by its locking mode after such work, or a writer begun (others read on).
  static constexpr const char* kExclusive = "BEGIN EXCLUSIVE";
  static constexpr const char* kLockingMode = "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT";
  static constexpr const char* kImmediate = "BEGIN IMMEDIATE";

  // Starts the process on the database file; it holds nothing yet.
  explicit HoldingStation(const QString& dbPath);
  // Lets go and ends the process.
  ~HoldingStation();
  HoldingStation(const HoldingStation&) = delete;
  HoldingStation& operator=(const HoldingStation&) = delete;

  // Runs `how` on the process's connection; true once the process holds the database.
  bool hold(const char* how);
  // Returns once the process holds nothing.
  void release();

 private:
  bool ask(const QString& command, const QString& answer);
  Station station_;
};

}  // namespace testsupport
