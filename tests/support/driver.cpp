/*
 * Turns named actions into QTest key and mouse events on a window. Controls are looked up by
 * objectName, with misses and unreachable controls reported through gtest. Keys always go to the
 * current focus widget through keyTarget, so actions that aim at a control call focus() first.
 * Every wait goes through waitUntil, which handles events in 5 ms slices until its condition
 * holds, and most actions end with spin() so the handlers of their events run before the next
 * step.
 */
#include "support/driver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

#include "rt/dw/view.h"
#include "rt/window.h"

namespace testsupport {

namespace {
// Handles the events a user's action left waiting.
void spin() { QCoreApplication::processEvents(); }
}  // namespace

// The condition is polled before any event is handled, so one that already holds returns true at
// once; the clock is only read after a poll that failed.
bool waitUntil(const QString& what, const std::function<bool()>& done, int limitMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > limitMs) {
      ADD_FAILURE() << "waited " << limitMs << " ms in vain for " << what.toStdString();
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void anotherWindowTakesTheFocus(QWidget* window) {
  // The other window lives on the stack and is destroyed on return, after the focus went back.
  QWidget elsewhere;
  elsewhere.setObjectName("elsewhere");
  elsewhere.resize(200, 100);
  elsewhere.show();
  elsewhere.activateWindow();
  // Each wait fails the test with its own message when the switch has not happened within the
  // default 10 s.
  waitUntil("another window to be the active one", [&] { return QApplication::activeWindow() == &elsewhere; });
  window->activateWindow();
  waitUntil("the window to be the active one again", [&] { return QApplication::activeWindow() == window; });
  spin();
}

Driver::Driver(QWidget* window) : window_(window) {
  if (!window_->isVisible()) window_->show();
  QApplication::setActiveWindow(window_);
  spin();
}

QWidget* Driver::control(const QString& name) const {
  QWidget* w = find<QWidget>(name);
  if (w) {
    // A control that exists but is disabled or hidden is still returned, so the action goes on and
    // the test carries the failure; visibility is judged relative to the window, not the screen.
    EXPECT_TRUE(w->isEnabled() && w->isVisibleTo(window_)) << name.toStdString() << " cannot be reached";
  }
  return w;
}

QWidget* Driver::focus(QWidget* w) {
  // A control in another top-level window, a box say, has that window made active first, so that
  // the application's focus widget can become the control.
  if (QApplication::activeWindow() != w->window()) QApplication::setActiveWindow(w->window());
  // The wait compares against the end of the proxy chain, because that is the widget
  // QApplication::focusWidget reports.
  QWidget* target = w;  // a control that hands its focus on: the one that takes it
  while (target->focusProxy()) target = target->focusProxy();
  if (QApplication::focusWidget() != target) {
    // MouseFocusReason is the reason a click would give, so the control reacts as it does to a
    // user's click.
    w->setFocus(Qt::MouseFocusReason);
    waitUntil("the focus on " + w->objectName(), [&] { return QApplication::focusWidget() == target; });
  }
  // Returns what holds the focus now, which after a failed wait may not be the target.
  return QApplication::focusWidget();
}

QWidget* Driver::keyTarget() {
  QWidget* w = QApplication::focusWidget();
  // Callers send nothing when this is null; the check records the failure.
  EXPECT_NE(w, nullptr) << "nothing has the focus: the key goes nowhere";
  return w;
}

void Driver::keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  if (QWidget* w = keyTarget()) QTest::keyClick(w, key, modifiers);
}

void Driver::typeText(const QString& text) {
  for (const QChar ch : text) {
    QWidget* w = keyTarget();
    if (!w) return;
    // ASCII characters go through keyClick(char), which gives them a key code; others are sent as
    // events that carry only their text.
    if (ch.unicode() < 0x80) {
      QTest::keyClick(w, char(ch.unicode()));
    } else {
      // a character an input method gives: a key event that carries the text alone
      QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
  }
}

void Driver::type(const QString& field, const QString& text) {
  QWidget* w = control(field);
  if (!w) return;
  focus(w);
  // Ctrl+A selects everything the field holds so the typed text replaces it; for an empty text
  // typeText sends nothing, so Delete clears the selection.
  keyClick(Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) keyClick(Qt::Key_Delete);
  typeText(text);
}

void Driver::enter(const QString& field, const QString& text) {
  type(field, text);
  // leave looks the field up and focuses it again, which changes nothing when typing kept the
  // focus there.
  leave(field);
}

void Driver::leave(const QString& field) {
  QWidget* w = control(field);
  if (!w) return;
  focus(w);
  keyClick(Qt::Key_Tab);
  spin();
}

void Driver::choose(const QString& list, const QString& item) {
  auto* box = qobject_cast<QComboBox*>(control(list));
  // ASSERT_* in a void function returns from it on failure, so no event is sent to a missing list.
  ASSERT_NE(box, nullptr) << list.toStdString() << " is no drop-down list";
  // Exact and case-sensitive: "paid" does not find "Paid" and fails the test.
  const int i = box->findText(item, Qt::MatchExactly);
  ASSERT_GE(i, 0) << item.toStdString() << " is not in " << list.toStdString();
  focus(box);
  box->showPopup();
  QAbstractItemView* view = box->view();
  if (!waitUntil("the list " + list + " to open", [&] { return view->isVisible(); })) return;
  // on the open list: the item taken with the arrow keys and Enter (a mouse release right after
  // the list opened is ignored by the list, as it is for a user's opening click)
  const QModelIndex at = view->model()->index(i, box->modelColumn(), view->rootIndex());
  view->scrollTo(at);
  // Making the item current on the open view is what the arrow keys do; Return then takes it as a
  // user's Enter does.
  view->setCurrentIndex(at);
  waitUntil("the focus on the list " + list, [&] { return QApplication::focusWidget() == view; });
  keyClick(Qt::Key_Return);
  // Closing is awaited so the next action finds the popup gone and the focus back on the box.
  waitUntil("the list " + list + " to close", [&] { return !view->isVisible(); });
}

void Driver::click(const QString& control_) {
  QWidget* w = control(control_);
  if (!w) return;
  // The centre of the control's own rect, in its own coordinates, as QTest::mouseClick expects.
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
  spin();
}

void Driver::press(const QString& control_, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* w = control(control_);
  if (!w) return;
  focus(w);
  keyClick(key, modifiers);
  spin();
}

// Rows count from 1: row 1 is model row 0. `at` must point to an index; it is written even when
// the column was not found.
QTableView* Driver::gridCell(const QString& grid, long row, const QString& column, QModelIndex* at) const {
  auto* dw = qobject_cast<rt::dw::DataWindowControl*>(control(grid));
  EXPECT_NE(dw, nullptr) << grid.toStdString() << " is no list";
  auto* table = dw ? qobject_cast<QTableView*>(dw->itemView()) : nullptr;
  EXPECT_NE(table, nullptr) << grid.toStdString() << " shows no grid";
  if (!table) return nullptr;
  const int section = dw->model()->sectionOf(column);
  EXPECT_GE(section, 0) << "no column " << column.toStdString() << " in " << grid.toStdString();
  *at = table->model()->index(int(row - 1), section);
  EXPECT_TRUE(at->isValid()) << "no row " << row << " in " << grid.toStdString();
  if (!at->isValid()) return nullptr;
  // Scrolling first makes visualRect give a rect within the viewport, where the callers click.
  table->scrollTo(*at);
  return table;
}

void Driver::clickCell(const QString& grid, long row, const QString& column) {
  QModelIndex at;
  QTableView* table = gridCell(grid, row, column, &at);
  if (!table) return;
  // The click goes to the viewport, since the cell's rect is in viewport coordinates.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(at).center());
  spin();
}

void Driver::typeCell(const QString& grid, long row, const QString& column, const QString& text) {
  QModelIndex cell;
  QTableView* table = gridCell(grid, row, column, &cell);
  if (!table) return;
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  // Types over the focused line edit only when it sits in this table's viewport and its centre
  // falls inside this cell, so an editor open on another cell is not typed into.
  if (editor && editor->isVisible() && table->viewport()->isAncestorOf(editor) &&
      table->visualRect(cell).contains(editor->mapTo(table->viewport(), editor->rect().center()))) {
    // the cell's editor is open still (a refused value keeps it): typed over
    editor->selectAll();
    typeText(text);
    return;
  }
  const QPoint at = table->visualRect(cell).center();
  // The single click makes the cell current; the double click then opens its editor.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  if (!waitUntil("the editor of " + grid + "'s cell to open", [&] {
        // The lambda keeps the editor it found in `editor`, which is used after the wait.
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return editor && table->isAncestorOf(editor);
      }))
    return;
  editor->selectAll();
  if (text.isEmpty()) keyClick(Qt::Key_Delete);
  else typeText(text);
}

void Driver::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  keyClick(key, modifiers);
  spin();
}

void Driver::keys(const QString& text) {
  typeText(text);
  spin();
}

QString Driver::focused() const {
  QWidget* f = QApplication::focusWidget();
  return f ? f->objectName() : QString();
}

void Driver::tick(int ticks) {
  // the window's timer is its own child; a handler connected after the window's runs when the
  // window has handled the tick
  auto* rw = qobject_cast<rt::Window*>(window_);
  ASSERT_TRUE(rw && rw->timerActive()) << "the timer of " << window_->objectName().toStdString() << " does not run";
  // The first direct QTimer child of the window; a QPointer because the window may delete the
  // timer while the wait runs.
  QPointer<QTimer> timer = rw->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(timer, nullptr);
  int fired = 0;
  // Connected after the window's own handler, this one runs after it, so `fired` counts ticks the
  // window has handled; with the timer as context the connection goes away with it.
  const auto counting = QObject::connect(timer, &QTimer::timeout, timer, [&] { ++fired; });
  waitUntil(QString("%1 tick(s) of the timer of %2").arg(ticks).arg(window_->objectName()),
            [&] { return fired >= ticks; });
  // A deleted timer took its connections with it, so only a live one is disconnected.
  if (timer) QObject::disconnect(counting);
}

}  // namespace testsupport
