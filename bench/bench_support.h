// Helpers the benchmark programs share: boxes that never wait and the bare SQLite work
// the figures are set beside.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "gendata/gendata.h"
#include "mkdb/mkdb.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"

namespace bench {

// Boxes are answered with their first button, never waited for; printed unless quiet.
class PrintUi : public rt::Ui {
 public:
  explicit PrintUi(bool print = true) : print_(print) {}
  int messageBox(const QString& title, const QString& text, rt::Icon, rt::Buttons, int) override {
    if (print_) std::fprintf(stderr, "box %s: %s\n", qPrintable(title), qPrintable(text));
    return 1;
  }
  rt::FileDialogResult saveFileName(const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  rt::FileDialogResult openFileName(const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  int folderName(const QString&, QString&) override { return 0; }
  int run(const QString&, const QStringList&) override { return 1; }
  int openDocument(const QString&) override { return 1; }
  void beep(int) override {}
  void wait(int) override {}

 private:
  bool print_;
};

// Steps a statement to its end reading every column as SQLite gives it; the rows.
inline long stepAll(sqlite3_stmt* st) {
  long rows = 0;
  long long sink = 0;
  const int cols = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int i = 0; i < cols; ++i) {
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
          sink += sqlite3_column_int64(st, i);
          break;
        case SQLITE_FLOAT:
          sink += (long long)sqlite3_column_double(st, i);
          break;
        case SQLITE_TEXT:
          sink += sqlite3_column_bytes(st, i) + *sqlite3_column_text(st, i);
          break;
        default:
          break;
      }
    }
    ++rows;
  }
  benchmark::DoNotOptimize(sink);
  return rows;
}

// One bare statement with text parameters: prepared, bound, stepped; its rows (-1 when it
// does not prepare).
inline long bare(sqlite3* db, const QString& sql, std::initializer_list<QString> params = {}) {
  sqlite3_stmt* st = nullptr;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "bare: %s: %s\n", text.constData(), sqlite3_errmsg(db));
    return -1;
  }
  int i = 0;
  for (const QString& p : params) {
    const QByteArray u = p.toUtf8();
    sqlite3_bind_text(st, ++i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
  }
  const long rows = stepAll(st);
  sqlite3_finalize(st);
  return rows;
}

// A database of the delivered schema at <folder>/data/points filled by gendata, with the
// statements `after` run on it; its path, or "" after a message.
inline std::string journalDb(const QString& folder, long customers, long journal,
                             std::initializer_list<const char*> after = {}) {
  std::string err;
  const std::string path = (folder + "/data/points").toStdString();
  QDir(folder).mkpath("data");
  bool ok = mkdb::build(POINTS_SOURCE_DIR "/resources/schema", path, err);
  if (ok) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    ok = gendata::fill(db, customers, journal, 7, err);
    for (const char* s : after) ok = ok && gendata::exec(db, s, err);
    sqlite3_close(db);
  }
  if (ok) return path;
  std::fprintf(stderr, "%s\n", err.c_str());
  return {};
}

// Works in `folder` as the program's start folder and connects sqlca to `db`; false after a
// message naming `who`.
inline bool enterStartFolder(const QString& folder, const std::string& db, const char* who) {
  QDir::setCurrent(folder);
  current_dir = folder;
  ini_file = current_dir + "\\toll.ini";
  g_dbname = current_dir + "\\data\\points";
  rt::sqlca().DBParm = "ConnectString='DBQ=" + QString::fromStdString(db) + "'";
  if (rt::sqlca().Connect() == 0) return true;
  std::fprintf(stderr, "%s: %s\n", who, qPrintable(rt::sqlca().SQLErrText));
  return false;
}

}  // namespace bench
