#pragma once
// A start folder for the settings windows: boxes as "title|text", settings keys,
// and driving response windows.
#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/start_folder.h"
#include "support/station.h"
#include "varnel/app/globals.h"

namespace settings_test {

// Another station on a database file (the start folder's when none is named): a connection of
// its own that reads in autocommit and can hold the database as a writer does.
class OtherStation {
 public:
  explicit OtherStation(const QString& file = QString());
  // Begins a write and keeps it open, so that the database is held until release().
  bool hold();
  void release() { held_.reset(); }
  rt::Transaction t;

 private:
  std::optional<rt::Unit> held_;
};

using TemporaryFolder = testsupport::TemporaryFolder;

class SettingsFolder : public testsupport::StartFolder {
 protected:
  QStringList boxes() const {
    QStringList out;
    for (const auto& b : ui->shown) out << b.title + "|" + b.text;
    return out;
  }
  QString key(const QString& section, const QString& k) { return rt::ProfileString(ini_file, section, k, "<none>"); }
  void setKey(const QString& section, const QString& k, const QString& v) {
    ASSERT_EQ(rt::SetProfileString(ini_file, section, k, v), 1);
  }
  // Opens a response window and runs f on it while it is open.
  template <class W>
  void drive(const QString& name, std::function<void(W*)> f) {
    rt::setModalHandler([f](rt::Window* w) { f(static_cast<W*>(w)); });
    rt::Open(name);
    rt::setModalHandler(nullptr);
  }
  // Opens a window that does not block and returns it.
  template <class W>
  W* openPlain(const QString& name) {
    EXPECT_EQ(rt::Open(name), 1);
    return static_cast<W*>(rt::findWindow(name));
  }
  // Makes the settings file impossible to write (a folder in its place).
  void breakSettingsFile();
  // A file's bytes (empty when it cannot be read).
  static QByteArray bytes(const QString& file);
  // The first column of the first row of a query on a database file, read (or, `writing`, run)
  // by a connection of its own that waits for a writer as a station does ("" when no row,
  // "<error>" when it fails).
  static QString valueIn(const QString& file, const QString& query, bool writing = false);
  // Which file a path names (its inode; 0 when there is none): a file renamed into the path is
  // another one.
  static std::uintmax_t fileId(const QString& file);
};

}  // namespace settings_test
