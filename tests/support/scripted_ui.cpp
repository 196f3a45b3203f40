/*
 * ScriptedUi stands in for rt::Ui. messageBox records each box, checks it against an ordered queue
 * of expected boxes and against any transaction open on sqlca, and returns the scripted answer.
 * The file and folder dialogs pop their answers from queues, while programs, documents, beeps and
 * pauses are only recorded. installScriptedUi hands a fresh one to rt and gives the test a pointer
 * to script it.
 */
#include "support/scripted_ui.h"

#include "rt/values.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "rt/sql.h"
#include "support/mid_work_boxes.h"

namespace testsupport {

void ScriptedUi::expect(const QString& title, const QString& text, int answer) {
  expected_.push_back({title, text, answer, {}});
}

void ScriptedUi::expect(const QString& title, const QString& text, int answer, std::function<void()> meanwhile) {
  expected_.push_back({title, text, answer, std::move(meanwhile)});
}

namespace {
// A transaction (reads or written work) open on the run's connection.
bool transactionOpen() {
  rt::Transaction& t = rt::sqlca();
  if (!t.isConnected()) return false;
  // A unit counted by rt counts as open, and so does a transaction SQLite itself reports on the
  // handle, such as a read not yet finished.
  return t.openUnits() > 0 || sqlite3_txn_state(t.handle(), nullptr) != SQLITE_TXN_NONE;
}

// The window of that class is open.
bool windowOpen(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qstrcmp(w->metaObject()->className(), name) == 0 || w->objectName() == QLatin1String(name)) return true;
  return false;
}

bool midWork(const QString& text) {
  for (const MidWorkBox& b : midWorkBoxes())
    if (text == QString::fromUtf8(b.text) && windowOpen(b.window)) return true;
  return false;
}
}  // namespace

int ScriptedUi::messageBox(const QString& title, const QString& text, rt::Icon icon, rt::Buttons buttons,
                           int defaultButton) {
  // Recorded before any check, so shown also holds the boxes that fail the test.
  shown.push_back({title, text, icon, buttons, defaultButton});
  if (transactionOpen() && !midWork(text) &&
      std::find(heldTexts_.begin(), heldTexts_.end(), text) == heldTexts_.end()) {
    ADD_FAILURE() << "box shown while a transaction is open: [" << title.toStdString() << "] " << text.toStdString();
  }
  if (expected_.empty()) {
    if (!lenient_) {
      ADD_FAILURE() << "unexpected box: [" << title.toStdString() << "] " << text.toStdString();
    }
    // With nothing expected, the box is answered with button 1, lenient or not.
    return 1;
  }
  Expect e = expected_.front();
  expected_.pop_front();
  EXPECT_EQ(title.toStdString(), e.title.toStdString()) << "box text: " << text.toStdString();
  // An expectation with empty text checks only the title.
  if (!e.text.isEmpty()) {
    EXPECT_EQ(text.toStdString(), e.text.toStdString());
  }
  // Runs after the checks and before the answer returns, while the caller still waits on the box.
  if (e.meanwhile) e.meanwhile();
  return e.answer;
}

namespace {
rt::FileDialogResult take(std::deque<QString>& q) {
  rt::FileDialogResult r;
  // An empty queue and an empty queued path both give the default result, read as cancel; only a
  // non-empty path sets rc to 1 and fills path and name.
  if (q.empty()) return r;
  QString p = q.front();
  q.pop_front();
  if (p.isEmpty()) return r;
  r.rc = 1;
  r.path = p;
  r.name = QFileInfo(p).fileName();
  return r;
}
}  // namespace

rt::FileDialogResult ScriptedUi::saveFileName(const QString&, const QString& initialPath, const QString&,
                                              const QString&) {
  saveStarts.push_back(initialPath);
  return take(saveFiles);
}
rt::FileDialogResult ScriptedUi::openFileName(const QString&, const QString&, const QString&, const QString&) {
  return take(openFiles);
}
int ScriptedUi::folderName(const QString&, QString& folder) {
  // An empty entry is used up and reported as cancel (0). An empty queue also cancels, with
  // nothing popped.
  if (folders.empty() || folders.front().isEmpty()) {
    if (!folders.empty()) folders.pop_front();
    return 0;
  }
  folder = folders.front();
  folders.pop_front();
  return 1;
}
int ScriptedUi::run(const QString& program, const QStringList& args) {
  opened.push_back(program + (args.isEmpty() ? "" : " " + args.join(' ')));
  return 1;
}
int ScriptedUi::openDocument(const QString& path) {
  opened.push_back(path);
  // The path is recorded either way; -1 is returned when viewers is false.
  return viewers ? 1 : -1;
}
void ScriptedUi::wait(int ms) {
  waited += ms;
  // The total is counted, and the pause still really happens through rt::Pause.
  rt::Pause(ms);
}

ScriptedUi* installScriptedUi() {
  auto u = std::make_unique<ScriptedUi>();
  ScriptedUi* p = u.get();
  // rt owns the object from here; the returned pointer does not own it.
  rt::setUi(std::move(u));
  return p;
}
void restoreQtUi() { rt::setUi(nullptr); }

}  // namespace testsupport
