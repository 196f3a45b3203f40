/*
 * Provides helpers for the settings tests: a second connection that can keep a write open on the
 * same database, a settings file made unwritable, a file's bytes, a one-row SQLite query on a
 * connection of its own, and a file's inode.
 */
#include "settings/settings_fixture.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

namespace settings_test {

OtherStation::OtherStation(const QString& file) {
  // An empty name reuses the main connection's DBParm, so this station opens the start folder's
  // own database.
  t.DBParm = file.isEmpty() ? rt::sqlca().DBParm : "ConnectString='DBQ=" + file + "'";
  EXPECT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
}

bool OtherStation::hold() {
  held_.emplace(t);
  // Updating a column to itself changes nothing but makes the unit on t a writer, so the database
  // stays held until release() resets held_.
  return held_->open() && t.Exec("update xtcs set name = name") == 0;
}

void SettingsFolder::breakSettingsFile() {
  QFile::remove(path("toll.ini"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("toll.ini"));
}

QByteArray SettingsFolder::bytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString SettingsFolder::valueIn(const QString& file, const QString& query, bool writing) {
  sqlite3* db = nullptr;
  QString out = "<error>";
  const int flags = writing ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr) == SQLITE_OK) {
    // A locked database is retried for up to 5000 ms instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
      const int rc = sqlite3_step(st);
      // Only SQLITE_ROW and SQLITE_DONE replace "<error>"; any other step result, or a failed open
      // or prepare, returns it unchanged.
      if (rc == SQLITE_ROW) out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      else if (rc == SQLITE_DONE) out.clear();
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  return out;
}

std::uintmax_t SettingsFolder::fileId(const QString& file) {
  struct stat st {};
  return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? std::uintmax_t(st.st_ino) : 0;
}

}  // namespace settings_test
