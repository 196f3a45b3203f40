#pragma once
// What the benchmarks that drive the program's windows share: a form whose boxes are
// answered at once, and a database of the delivered schema filled by gendata.
#include <sqlite3.h>

#include <QDir>
#include <QString>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "../tools/gendata/gendata.h"
#include "../tools/mkdb/mkdb.h"
#include "rt/ui.h"

namespace benchsupport {

// Boxes are answered with their first button, never waited for; printed when asked.
class AnswerUi : public rt::Ui {
 public:
  explicit AnswerUi(bool print) : print_(print) {}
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

// Builds <folder>/data/points from the delivered schema, fills it with gendata and runs the
// statements after; `db` gets the file's path. False, with a message naming `who`, on error.
inline bool makeDatabase(const QString& folder, long customers, long journal,
                         std::initializer_list<const char*> after, std::string& db, const char* who) {
  std::string err;
  db = (folder + "/data/points").toStdString();
  QDir(folder).mkpath("data");
  if (!mkdb::build(POINTS_SOURCE_DIR "/resources/schema", db, err)) {
    std::fprintf(stderr, "%s: %s\n", who, err.c_str());
    return false;
  }
  sqlite3* h = nullptr;
  sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
  bool ok = gendata::fill(h, customers, journal, 7, err);
  for (const char* s : after) ok = ok && gendata::exec(h, s, err);
  sqlite3_close(h);
  if (!ok) std::fprintf(stderr, "%s: %s\n", who, err.c_str());
  return ok;
}

}  // namespace benchsupport
