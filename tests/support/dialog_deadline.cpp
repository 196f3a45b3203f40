/*
 * Polls every 200 ms for the active modal message box or file dialog and keeps one clock for each
 * dialog seen up. A dialog still up past the limit on a later poll is named in `closed`, reported
 * as a test failure and rejected. Each poll first drops entries whose dialog was deleted or
 * hidden, so a dialog seen hidden starts a fresh clock when it comes up again.
 */
#include "support/dialog_deadline.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <algorithm>

namespace testsupport {

QWidget* dialogUp() {
  QWidget* w = QApplication::activeModalWidget();
  if (!w || !w->isVisible() || !(qobject_cast<QMessageBox*>(w) || qobject_cast<QFileDialog*>(w))) return nullptr;
  return w;
}

QString dialogName(QWidget* dialog) {
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) return "the box " + box->windowTitle() + " / " + box->text();
  return "the file dialog " + dialog->windowTitle();
}

DialogDeadline::DialogDeadline(int limitMs) : limitMs_(limitMs) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
  timer_.start(200);
}

void DialogDeadline::look() {
  up_.erase(std::remove_if(up_.begin(), up_.end(), [](const Up& u) { return !u.dialog || !u.dialog->isVisible(); }),
            up_.end());
  QWidget* dialog = dialogUp();
  if (!dialog) return;
  auto it = std::find_if(up_.begin(), up_.end(), [&](const Up& u) { return u.dialog == dialog; });
  if (it == up_.end()) {
    // The first poll that sees a dialog only starts its clock; the age check starts from the next
    // poll.
    up_.push_back({dialog, {}});
    up_.back().since.start();
    return;
  }
  // Age is only checked on polls, so a dialog is closed up to one 200 ms period after its limit
  // passes.
  if (!it->since.hasExpired(limitMs_)) return;
  const QString name = dialogName(dialog);
  closed << name;
  // Integer seconds: 90000 ms reads "90 s", 1500 ms reads "1 s".
  ADD_FAILURE() << name.toStdString() << " was still up " << limitMs_ / 1000 << " s after it came up: closed from code";
  up_.erase(it);
  qobject_cast<QDialog*>(dialog)->reject();
}

}  // namespace testsupport
