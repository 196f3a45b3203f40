/*
 * Lets a test run this same test program again as a second process, a "station" on the same start
 * folder, and read what it reports. The parent calls Station::start, then waitFor, lines or
 * finish, which all go through readAvailable: it appends each stdout line that begins "station: "
 * to `said`, and next_ marks where waitFor resumes. The child side calls stationParm to read its
 * parameter, startStation before postPoints, and endStation at the end, reporting with say.
 * TemporaryFolder points TMPDIR at a folder for its lifetime, and startProgramIn relies on it
 * while starting the program up to its login.
 */
#include "support/station.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include "rt/sql.h"
#include "rt/values.h"
#include "rt/window.h"
#include "support/child.h"
#include "support/driver.h"
#include "support/start_folder.h"
#include "rt/environment.h"
#include "varnel/app/varnel.h"
#include "varnel/app/globals.h"

namespace testsupport {

// A station still running when its object dies is killed, and the destructor waits up to 30 s for
// it so the child does not outlive the test.
Station::~Station() {
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(30000);
  }
}

// The child gets the whole system environment plus the one variable. Its stderr is forwarded to
// ours, while stdout stays readable for the "station: " lines.
void Station::start(const QString& filter, const char* var, const QString& parm) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(var, parm);
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  dieWithThisProcess(process);
  // Runs the same executable again; the gtest filter chooses which test acts as the station.
  process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
  // ASSERT in a void function returns at once on failure, so a station that never started fails
  // the calling test here.
  ASSERT_TRUE(process.waitForStarted(30000));
}

// canReadLine holds back a partial line until its newline arrives. Only lines with the 9-character
// "station: " prefix are kept, with the prefix cut off: "station: ready" is stored as "ready". Any
// other output is dropped.
void Station::readAvailable() {
  while (process.canReadLine()) {
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    if (line.startsWith("station: ")) said << line.mid(9);
  }
}

const QStringList& Station::lines() {
  readAvailable();
  return said;
}

// The scan starts at next_. On a match, next_ moves past the matching line, so the next waitFor
// continues after it. Lines passed over stay in `said` but are never looked at again by waitFor.
// `ms` limits each single wait for new data, not the whole call.
std::optional<QString> Station::waitFor(const QString& what, int ms) {
  while (true) {
    readAvailable();
    for (; next_ < said.size(); ++next_)
      if (said[next_].startsWith(what)) return said[next_++];
    // When the child has ended or nothing arrived within `ms`, one last read and scan picks up
    // lines that came with the exit, before giving up.
    if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(ms)) {
      readAvailable();
      for (; next_ < said.size(); ++next_)
        if (said[next_].startsWith(what)) return said[next_++];
      return std::nullopt;
    }
  }
}

int Station::finish(int ms) {
  if (process.state() != QProcess::NotRunning) process.waitForFinished(ms);
  readAvailable();
  // A crash gives -1 in place of the exit code.
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// qgetenv yields an empty array for an unset variable, so a test run on its own gets "".
QString stationParm(const char* var) { return QString::fromLocal8Bit(qgetenv(var)); }

void say(const QString& line) {
  QTextStream out(stdout);
  // Qt::endl flushes, so the parent can read the line at once. The prefix must match the one
  // readAvailable filters on.
  out << "station: " << line << Qt::endl;
}

// reset_globals runs before the path globals are set, so the reset cannot clear them. The paths
// use backslash separators. A failed Connect is reported as a test failure, but the UI is still
// returned.
ScriptedUi* startStation(const QString& folder) {
  QDir::setCurrent(folder);
  reset_globals();
  current_dir = folder;
  ini_file = current_dir + "\\toll.ini";
  g_dbname = current_dir + "\\data\\points";
  rt::setClock(QDateTime(QDate(2026, 12, 12), QTime(10, 30, 0)));
  ScriptedUi* ui = installScriptedUi();
  ui->setLenient(true);
  g_oprid = "9999";
  g_name = "系统管理员";
  g_lev = "9";
  rt::Transaction& t = rt::sqlca();
  t.DBParm = "ConnectString='DBQ=" + g_dbname + "'";
  EXPECT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
  return ui;
}

QString postPoints(ScriptedUi* ui, const QString& card, const QString& amount) {
  // This text stays as the result when the modal handler never sees a w_addvalue window.
  QString outcome = "other window not opened";
  // Cleared so that a "sell_ok" left by an earlier post is not taken for this one.
  g_message.clear();
  vg_cardno = card;
  const auto before = rt::setModalHandler([&](rt::Window* win) {
    if (win->className() != "w_addvalue") return;
    Driver d(win);
    d.enter("sle_10", amount);
    auto* products = d.find<QComboBox>("ddlb_2");
    // Every product starting with "2." gets chosen in turn, so the last such entry is the one left
    // selected.
    for (int i = 0; i < products->count(); ++i)
      if (products->itemText(i).startsWith("2.")) d.choose("ddlb_2", products->itemText(i));
    // Boxes already shown are counted first, so that only the boxes this click brings about are
    // judged.
    const size_t before = ui->shown.size();
    QElapsedTimer took;
    took.start();
    d.click("p_2");
    const qint64 ms = took.elapsed();
    // the confirmation, then at most one box of the outcome
    const std::vector<Box> after(ui->shown.begin() + long(before), ui->shown.end());
    const QString last = after.empty() ? QString() : after.back().text;
    // "ok" needs the success message and exactly one new box, the confirmation. A busy result
    // carries how long the click took in ms.
    if (g_message == "sell_ok" && after.size() == 1) outcome = "ok";
    else if (last == rt::Transaction::busyText()) outcome = QString("busy %1").arg(ms);
    else if (last == "积分充值失败!") outcome = "refused";
    else outcome = "other " + (after.empty() ? QString() : after.back().title + "|" + last);
    win->Close();
  });
  rt::Open("w_addvalue");
  // The handler that was installed before is put back, so a caller's handler survives the post.
  rt::setModalHandler(before);
  closeAllWindows();
  return outcome;
}

void endStation() {
  closeAllWindows();
  rt::sqlca().Disconnect();
  rt::setModalHandler(nullptr);
  restoreQtUi();
}

// Whether TMPDIR was set is recorded apart from its value, so the destructor can tell an unset
// variable from an empty one and restore either.
TemporaryFolder::TemporaryFolder(const QString& folder)
    : had_(qEnvironmentVariableIsSet("TMPDIR")), saved_(qgetenv("TMPDIR")) {
  qputenv("TMPDIR", QFile::encodeName(folder));
}

TemporaryFolder::~TemporaryFolder() {
  if (had_) qputenv("TMPDIR", saved_);
  else qunsetenv("TMPDIR");
}

// The program is started with no connection open, so it has to connect on its own. It must show
// w_login. The TemporaryFolder keeps TMPDIR pointed at `temp` until the function returns.
void startProgramIn(const QString& folder, const QString& temp, const QString& back) {
  TemporaryFolder tmp(temp);
  rt::setScreenWidth(1280);  // the login's screen check passes; put back after each test
  QDir::setCurrent(folder);
  rt::sqlca().Disconnect();
  varnel app;
  app.create();
  EXPECT_TRUE(app.open(""));
  EXPECT_NE(rt::findWindow("w_login"), nullptr);
  closeAllWindows();
  app.destroy();
  QDir::setCurrent(back);
}

}  // namespace testsupport
