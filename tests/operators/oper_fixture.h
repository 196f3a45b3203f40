#pragma once
// Shared pieces of the operator window tests: a start folder with operator rows,
// window activation for focus, and fake neighbours opened by name.
#include <QApplication>
#include <QTest>
#include <functional>
#include <optional>

#include "rt/sql.h"
#include "rt/window.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"

namespace opertest {

class Operators : public testsupport::StartFolder {
 protected:
  // An operator row; a null prems or flag is written as NULL.
  void addOper(const QString& id, const QString& name, const QString& passwd, const QString& lev,
               std::optional<QString> flag = QString("0"), std::optional<QString> prems = std::nullopt) {
    ASSERT_TRUE(testsupport::commitWrites(
        "INSERT INTO oper (id, name, passwd, kkdate, lev, flag, prems) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {id, name, passwd, QString("2020-01-01 00:00:00"), lev, rt::Value(flag), rt::Value(prems)}));
  }
  QString row(
      const QString& id,
      const QString& cols = "name || '|' || passwd || '|' || lev || '|' || flag || '|' || ifnull(prems, '<null>')") {
    return scalar("SELECT " + cols + " FROM oper WHERE id = '" + id + "'");
  }
};

inline void activate(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  QApplication::processEvents();
}

// Opens a response window by name and drives it; returns after it has closed.
template <class W>
void drive(const QString& name, const std::optional<QString>& parm, std::function<void(W*)> f) {
  rt::setModalHandler([f](rt::Window* w) {
    activate(w);
    f(static_cast<W*>(w));
  });
  if (parm) rt::OpenWithParm(name, *parm);
  else rt::Open(name);
  rt::setModalHandler(nullptr);
}

// Types into a field as the user does and confirms with Enter.
inline void typeEnter(QWidget* edit, const QString& text) {
  edit->setFocus();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace opertest
