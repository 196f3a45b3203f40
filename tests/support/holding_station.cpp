#include "support/holding_station.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <iostream>
#include <string>

#include "support/held_from.h"

namespace testsupport {
namespace {

const char* kDatabaseVar = "POINTS_HOLDING_STATION";

// Nothing held: its work undone and the file's lock let go (a locking mode lets go at the next
// read once it is normal again).
void letGo(sqlite3* db) {
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA locking_mode = NORMAL; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
}

}  // namespace

HoldingStation::HoldingStation(const QString& dbPath) {
  station_.start("HoldingStationProcess.HoldsOnRequest", kDatabaseVar, dbPath);
  EXPECT_TRUE(station_.waitFor("ready")) << "the holding station did not start";
}

HoldingStation::~HoldingStation() {
  ask("quit", "done");
  station_.finish();
}

// here, so that only the programs that start this station carry its side
HeldFrom::HeldFrom(HoldingStation& other, const char* how, const QString& from, bool onlyWhile)
    : HeldFrom([&other, how] { return other.hold(how); }, [&other] { other.release(); }, from, onlyWhile) {}

bool HoldingStation::hold(const char* how) { return ask(QString("hold ") + how, "held"); }

void HoldingStation::release() { ask("release", "released"); }

bool HoldingStation::ask(const QString& command, const QString& answer) {
  station_.process.write((command + "\n").toUtf8());
  station_.process.waitForBytesWritten(30000);
  const std::optional<QString> said = station_.waitFor(QString());  // its next line
  const bool done = said && *said == answer;
  EXPECT_TRUE(done) << command.toStdString() << ": " << said.value_or("nothing").toStdString();
  return done;
}

}  // namespace testsupport

// The holding station's side: reads "hold <sql>", "release" and "quit" from its input and says
// "held", "released" and "done" once each is done. Skipped unless started by HoldingStation.
TEST(HoldingStationProcess, HoldsOnRequest) {
  const QString path = testsupport::stationParm(testsupport::kDatabaseVar);
  if (path.isEmpty()) GTEST_SKIP() << "run by HoldingStation only";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  testsupport::say("ready");
  std::string line;
  while (std::getline(std::cin, line) && line != "quit") {
    if (line.rfind("hold ", 0) == 0) {
      char* error = nullptr;
      const int rc = sqlite3_exec(db, line.c_str() + 5, nullptr, nullptr, &error);
      testsupport::say(rc == SQLITE_OK ? QString("held") : QString("failed ") + (error ? error : ""));
      sqlite3_free(error);
    } else if (line == "release") {
      testsupport::letGo(db);
      testsupport::say("released");
    }
  }
  testsupport::letGo(db);
  sqlite3_close(db);
  testsupport::say("done");
}
