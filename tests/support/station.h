#pragma once
// Another station on the same start folder: this test program run again as a second process,
// with a filter that picks the test acting as that station. The station tells what it does on
// lines "station: ..." of its output.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

#include "support/scripted_ui.h"

namespace testsupport {

class Station {
 public:
  ~Station();
  // Starts this program with `filter` and `parm` in the environment variable `var`.
  void start(const QString& filter, const char* var, const QString& parm);
  // The next line said that begins with `what` (lines before it are kept in `said`); none
  // when the station ended or said nothing for `ms`.
  std::optional<QString> waitFor(const QString& what, int ms = 120000);
  // Every line said so far, reading what has arrived.
  const QStringList& lines();
  // Waits until the station has ended, reading all it said; its exit code (-1 when crashed).
  int finish(int ms = 120000);

  QProcess process;
  QStringList said;

 private:
  void readAvailable();
  int next_ = 0;  // the first line of `said` waitFor has not looked at
};

// The station's side: the parameter it was started with ("" when the test runs on its own).
QString stationParm(const char* var);
// Says a line to the test that started the station.
void say(const QString& line);
// Makes this process a station on `folder` as the program starts: the working folder and the
// path globals there, the clock fixed, a lenient scripted UI (every box answered with its
// first button), the administrator logged in, and sqlca connected to the folder's database.
ScriptedUi* startStation(const QString& folder);
// Posts `amount` of fuel "2." on `card` through the accrual window as the operator does, the
// confirmation answered OK: "ok" (posted), "busy <ms>" (the busy text after waiting <ms>),
// "refused" (the window's failure text) or "other <title>|<text>" (any other last box).
QString postPoints(ScriptedUi* ui, const QString& card, const QString& amount);
// Ends the station: windows closed, disconnected, the Qt UI back.
void endStation();

// While it lives, the machine's temporary folder (where copies are read into first) is
// `folder`; the one before comes back after.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const QString& folder);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

 private:
  bool had_;
  QByteArray saved_;
};

// The program started in `folder` (the scratch copies of the machine in `temp`) up to its
// login and ended there; sqlca is left disconnected and the working folder is `back` again.
void startProgramIn(const QString& folder, const QString& temp, const QString& back);

}  // namespace testsupport
