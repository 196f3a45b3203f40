#pragma once
// Drives a window as the operator does: controls are found by their objectName, and text is
// typed, items chosen, fields left, pictures and buttons clicked and keys pressed through
// QTest, so every event takes the road a user's keys and clicks take. Every key goes to the
// widget that has the focus, wherever the driver aimed.
#include <QModelIndex>
#include <QString>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

class QTableView;

namespace testsupport {

// Handles events until `done` holds, at most `limitMs`; when it has not come true by then the
// test fails, naming `what` it waited for. A window that closed meanwhile is not deleted here:
// the test may still look at it. Every wait of the driver goes through here.
bool waitUntil(const QString& what, const std::function<bool()>& done, int limitMs = 10000);

// Another window becomes the active one, then `window` again: the operator looks at a window
// behind and comes back, or a box is up and closes.
void anotherWindowTakesTheFocus(QWidget* window);

class Driver {
 public:
  // Shows the window and makes it the active one.
  explicit Driver(QWidget* window);

  // The control named `name` below the window; fails the test when there is none.
  template <class T = QWidget>
  T* find(const QString& name) const {
    T* w = window_->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << "no control " << name.toStdString() << " in " << window_->objectName().toStdString();
    return w;
  }

  // Gives the field the focus, selects what it holds and types `text` over it.
  void type(const QString& field, const QString& text);
  // Types and leaves the field with Tab.
  void enter(const QString& field, const QString& text);
  // Moves the focus out of the field with Tab (a field that had not the focus gets it first).
  void leave(const QString& field);
  // Opens the drop-down list and takes the item with this text from it.
  void choose(const QString& list, const QString& item);
  // A left click in the middle of the control.
  void click(const QString& control);
  // A key pressed on the control, which gets the focus first.
  void press(const QString& control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Double-clicks the cell of the list `grid` (row from 1, column by name), which opens its
  // editor, and types `text` over what it holds; the editor stays open with the focus.
  void typeCell(const QString& grid, long row, const QString& column, const QString& text);
  // A left click on the cell of the list `grid` (row from 1, column by name).
  void clickCell(const QString& grid, long row, const QString& column);
  // A key pressed on whatever has the focus.
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Text typed on whatever has the focus, one key a character.
  void keys(const QString& text);
  // The control that has the focus now ("" when none).
  QString focused() const;
  // Waits while the window's own timer fires `ticks` times; it returns when the window has
  // handled the last of them.
  void tick(int ticks = 1);

 private:
  QWidget* control(const QString& name) const;
  // The grid of the list and its cell, scrolled into sight; null when there is none.
  QTableView* gridCell(const QString& grid, long row, const QString& column, QModelIndex* at) const;
  // Gives the control the focus as a click does; returns what took it.
  QWidget* focus(QWidget* w);
  // Every key goes where the focus is, as a keyboard's does.
  static QWidget* keyTarget();
  static void keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  static void typeText(const QString& text);
  QWidget* window_;
};

}  // namespace testsupport
