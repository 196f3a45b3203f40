/*
 * StartFolder gives each test a fresh temporary start folder holding copies of toll.ini and the
 * delivered database. It points the program's globals at that folder, installs the scripted UI,
 * fake printers and a fake card reader, and connects sqlca when connect is set. TearDown checks
 * that no work is left open, closes the windows and disconnects, and the per-test listener resets
 * the seams. Helpers read results through sqlca or through a second, independent SQLite
 * connection, and the free functions drive the Qt event loop for the windows under test.
 */
#include "support/start_folder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>
#include <sqlite3.h>

#include "rt/controls.h"
#include "rt/dw/datawindow.h"
#include "rt/paths.h"
#include "rt/sql.h"
#include "rt/values.h"
#include "rt/window.h"
#include "varnel/app/globals.h"

namespace testsupport {

QString sourceDir() {
  QByteArray env = qgetenv("POINTS_SOURCE_DIR");
  // An environment value wins over the path built in at compile time.
  return env.isEmpty() ? QString(POINTS_SOURCE_DIR) : QString::fromLocal8Bit(env);
}
QString deliveredDb() {
  QByteArray env = qgetenv("POINTS_DELIVERED_DB");
  return env.isEmpty() ? QString(POINTS_DELIVERED_DB) : QString::fromLocal8Bit(env);
}

void StartFolder::SetUp() {
  ASSERT_TRUE(dir.isValid());
  oldCwd = QDir::currentPath();
  QDir(dir.path()).mkpath("data");
  // Unlike the database copy, this copy is not asserted, so SetUp goes on without an ini.
  QFile::copy(sourceDir() + "/resources/toll.ini", dir.path() + "/toll.ini");
  // Owner read-write, so the tests can write the copy even when the source was read-only.
  QFile(dir.path() + "/toll.ini").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ASSERT_TRUE(QFile::copy(deliveredDb(), dir.path() + "/data/points")) << "no delivered database";
  QFile(dir.path() + "/data/points").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QDir::setCurrent(dir.path());
  reset_globals();
  rt::message() = rt::Message();
  rt::clearKeyState();
  current_dir = dir.path();
  // These globals use backslash separators. Second builds its own path from current_dir with
  // slashes.
  ini_file = current_dir + "\\toll.ini";
  g_dbname = current_dir + "\\data\\points";
  // A fixed clock gives the same dates and times on every run.
  rt::setClock(QDateTime(QDate(2026, 12, 12), QTime(10, 30, 0)));
  ui = installScriptedUi();
  printers = installFakePrinters(dir.path());
  {
    auto fake = std::make_unique<cardreader::FakeReader>();
    reader = fake.get();
    cardreader::setReader(std::move(fake));
  }
  if (connect) {
    // The connect string names the fixture database through g_dbname.
    rt::sqlca().DBParm = "ConnectString='driver=Microsoft Access Driver (*.mdb);DBQ=" + g_dbname + "'";
    ASSERT_EQ(rt::sqlca().Connect(), 0) << rt::sqlca().SQLErrText.toStdString();
  }
}

void StartFolder::TearDown() {
  // the windows under test are idle now: whatever they read or wrote is ended
  expectNoOpenTransaction("after the test");
  closeAllWindows();
  if (ui) {
    EXPECT_TRUE(ui->allShown()) << "expected boxes were not shown";
  }
  rt::sqlca().Disconnect();
  // the seams go back after each test, in one place (support/seams)
  ui = nullptr;
  reader = nullptr;
  printers = nullptr;
  QDir::setCurrent(oldCwd);
}

void StartFolder::expectLastBoxBusy() {
  // Every expected box must have been shown, and the last box shown must be the busy error with a
  // stop sign.
  EXPECT_TRUE(ui->allShown());
  ASSERT_FALSE(ui->shown.empty());
  EXPECT_EQ(ui->shown.back().title, "错误");
  EXPECT_EQ(ui->shown.back().text, rt::Transaction::busyText());
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
}

void StartFolder::sql(const QString& statement) { ASSERT_TRUE(commitWrites(statement)); }

QString StartFolder::scalar(const QString& query) {
  rt::Value v;
  // SelectInto's 100 (no row) gives an empty string. Any other failure gives "<error: ...>" with
  // the SQL error text, and a null value gives "<null>".
  const long rc = rt::sqlca().SelectInto(query, {}, {v});
  if (rc == 100) return QString();
  if (rc != 0) return "<error: " + rt::sqlca().SQLErrText + ">";
  return v.isNull() ? QString("<null>") : v.toString();
}

namespace {
// A second connection on the fixture database, waiting up to `busyMs` for another station;
// closed with the object.
struct Second {
  sqlite3* db = nullptr;
  // When the open fails, the handle SQLite may still return is closed and db is left null, so
  // callers test db.
  explicit Second(int flags, int busyMs = 0) {
    if (sqlite3_open_v2((current_dir + "/data/points").toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db);
      db = nullptr;
    }
    if (db) sqlite3_busy_timeout(db, busyMs);
  }
  // sqlite3_close_v2 on a null handle does nothing, so a failed open ends here too.
  ~Second() { sqlite3_close_v2(db); }
};
}  // namespace

QString StartFolder::committed(const QString& query) {
  // another station committing meanwhile is waited for, as the stations wait
  Second second(SQLITE_OPEN_READONLY, 5000);
  if (!second.db) return "<error>";
  // Only the first column of the first row is read. No row gives an empty string, and a failed
  // prepare or step gives "<error>".
  QString out = "<error>";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(second.db, query.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString("<null>");
    } else if (rc == SQLITE_DONE) {
      out = QString();
    }
  }
  // Finalizing a null statement does nothing, so the failed-prepare path also reaches this.
  sqlite3_finalize(st);
  return out;
}

void StartFolder::expectNothingHeld() {
  expectNoOpenTransaction("after the failed write");
  // Opened with a busy timeout of 0.
  Second second(SQLITE_OPEN_READWRITE);
  ASSERT_NE(second.db, nullptr);
  // no busy wait: a lock still held shows at once
  EXPECT_EQ(sqlite3_exec(second.db, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK)
      << "another connection cannot write: " << sqlite3_errmsg(second.db);
}

QString StartFolder::path(const QString& relative) const { return dir.path() + "/" + relative; }

// Renamed, not deleted, so putDatabaseBack can restore it; sqlca is not disconnected here.
void StartFolder::moveDatabaseAway() { ASSERT_TRUE(QFile::rename(path("data/points"), path("data/points.kept"))); }

void StartFolder::putDatabaseBack() {
  // Disconnecting first makes the reconnect open the restored file.
  rt::sqlca().Disconnect();
  ASSERT_TRUE(QFile::rename(path("data/points.kept"), path("data/points")));
  ASSERT_EQ(rt::sqlca().Connect(), 0);
}

void expectNoOpenTransaction(const char* when) {
  rt::Transaction& t = rt::sqlca();
  EXPECT_EQ(t.openUnits(), 0) << "a unit of work is left open " << when;
  EXPECT_FALSE(t.inTransaction()) << "a transaction is left open " << when << (t.writing() ? " (a writing unit)" : "");
  // a read stepped but not finished holds the file as a transaction would
  if (!t.handle()) return;
  // Walks every prepared statement on sqlca's handle; one that was stepped but not reset or
  // finalized still counts as busy.
  for (sqlite3_stmt* st = sqlite3_next_stmt(t.handle(), nullptr); st; st = sqlite3_next_stmt(t.handle(), st))
    EXPECT_FALSE(sqlite3_stmt_busy(st)) << "a statement is left running " << when << ": " << sqlite3_sql(st);
}

void anotherWindowsUnit(bool keep) {
  rt::Transaction& t = rt::sqlca();
  // Precondition: the window under test holds an open transaction. The new unit must then be
  // nested inside it, and neither its commit nor its rollback may end the held transaction.
  ASSERT_TRUE(t.inTransaction()) << "no work is held";
  rt::Unit other(t);
  ASSERT_TRUE(other.open()) << t.SQLErrText.toStdString();
  EXPECT_FALSE(other.outermost()) << "another window's unit ends the held work";
  EXPECT_EQ(keep ? other.commit() : other.rollback(), 0) << t.SQLErrText.toStdString();
  EXPECT_TRUE(t.inTransaction()) << "the held work was ended by another window's unit";
}

void closeAllWindows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* rw = qobject_cast<rt::Window*>(w)) {
      // Windows already closing are left to finish on their own.
      if (!rw->isClosing()) {
        rw->Timer(0);
        rw->hide();
        rw->deleteLater();
      }
    }
  }
  // Deferred deletes are delivered at once, so the windows are gone before the caller goes on.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

void pump(int ms) {
  QElapsedTimer t;
  t.start();
  // Runs for real elapsed time, with each pass waiting at most 5 ms for events, and also flushes
  // the deferred deletes that processEvents leaves.
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void settle() {
  // Three passes let events posted while handling events run too, with deferred deletes flushed on
  // each pass.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

bool pumpUntil(const std::function<bool()>& done, int limitMs) {
  QElapsedTimer t;
  t.start();
  // done is checked before each pass, so a condition already true returns true without pumping.
  // False comes only once more than limitMs has elapsed.
  while (!done()) {
    if (t.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

}  // namespace testsupport
