#pragma once
// The start-folder fixture: a temporary start folder with the delivered toll.ini and a fresh
// copy of the delivered database, the working folder and the path globals set there,
// sqlca connected, the clock fixed, a scripted rt::ui() and a fake printer list installed.
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

#include "support/commit_failure.h"
#include "support/fakes/fake_reader.h"
#include "support/fake_printers.h"
#include "support/scripted_ui.h"
#include "support/writes.h"

namespace testsupport {

// Where the sources are (resources/, tests/): POINTS_SOURCE_DIR, or the checkout built from.
QString sourceDir();
// The delivered database: POINTS_DELIVERED_DB, or the one in the build folder.
QString deliveredDb();

class StartFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a statement on the fixture database in a unit of work and commits it.
  void sql(const QString& statement);
  // First column of the first row of a query, as text ("" when no row; "<null>" for null).
  QString scalar(const QString& query);
  // A query on the committed state of the database, read by a second connection that waits
  // for another station's commit as a station does.
  QString committed(const QString& query);
  // After a failed write: no unit of work is left open on sqlca and another connection can
  // write at once (nothing holds the database).
  void expectNothingHeld();
  // Every expected box was shown and the last one is the busy text under "错误".
  void expectLastBoxBusy();
  // Expects the database error box a COMMIT refused for a full disk gives.
  void expectDiskFullBox() { ui->expect("数据库错误", "磁盘已满，数据不能写入！"); }
  QString path(const QString& relative) const;
  // The database file is moved away under the open connection (it is gone for the station),
  // and put back with sqlca connected to it again.
  void moveDatabaseAway();
  void putDatabaseBack();

  QTemporaryDir dir;
  QString oldCwd;
  ScriptedUi* ui = nullptr;
  // The card reader: a fake that records calls and returns scripted results.
  cardreader::FakeReader* reader = nullptr;
  // The printers: none installed until the test adds some; jobs become PDF files here.
  FakePrinters* printers = nullptr;
  bool connect = true;  // set false before SetUp to skip the connection
};

// Fails the test when sqlca has a transaction or a unit of work open.
void expectNoOpenTransaction(const char* when);
// Another window's unit of work begun and ended (kept or undone) while work is held open: it
// is a part of the held work and ends nothing of it.
void anotherWindowsUnit(bool keep);
// Closes every window left open and lets deferred deletes run.
void closeAllWindows();
// Runs the event loop for a while (timers fire). For a test's own polling; a check after a
// window acted waits with pumpUntil, or settle when nothing is to happen.
void pump(int milliseconds);
// Handles the events already waiting (queued focus moves, deferred deletes), no time passing.
void settle();
// Runs the event loop until `done` holds (a window's timer has acted), at most `limitMs`;
// true when it holds. Waits for the event, not for a guessed time, so a busy machine only
// makes it slower.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 30000);

}  // namespace testsupport
