#pragma once
// The boxes and file dialogs a test answers, real ones in their own exec(): while such a dialog is
// up the test's own waits are not looked at, so a dialog that is never answered would hold the
// test for ever. A deadline closes it from code and fails the test naming it.
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace testsupport {

// How long a box or file dialog may stay up: far past what an answer takes on a loaded machine.
constexpr int kDialogDeadlineMs = 90000;

// The message box or file dialog that is the active modal widget and visible, or nullptr.
QWidget* dialogUp();
// A box by its title and text, a file dialog by its title.
QString dialogName(QWidget* dialog);

// While it lives, a box or file dialog still up `limitMs` after it came up is closed from code
// (rejected), and the test fails naming it.
class DialogDeadline {
 public:
  explicit DialogDeadline(int limitMs = kDialogDeadlineMs);
  DialogDeadline(const DialogDeadline&) = delete;
  DialogDeadline& operator=(const DialogDeadline&) = delete;
  QStringList closed;  // the dialogs it had to close, named

 private:
  void look();
  struct Up {
    QPointer<QWidget> dialog;
    QElapsedTimer since;
  };
  std::vector<Up> up_;
  QTimer timer_;
  int limitMs_;
};

}  // namespace testsupport
