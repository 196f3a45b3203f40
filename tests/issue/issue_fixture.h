#pragma once
// The issuing window on a fresh database with a few catalogue rows; the window
// is opened as the main window opens it (a response window) and driven inside
// its modal run.
#include <QApplication>
#include <QTest>
#include <functional>

#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"
#include "varnel/issue/w_sellcard.h"

namespace issuetest {

// A scripted form that lets a test act while a box is up (a timer tick arriving
// meanwhile).
class HookUi : public testsupport::ScriptedUi {
 public:
  std::function<void()> whileShown;
  int messageBox(const QString& title, const QString& text, rt::Icon icon, rt::Buttons buttons,
                 int defaultButton) override {
    if (auto f = whileShown) f();
    return ScriptedUi::messageBox(title, text, icon, buttons, defaultButton);
  }
};

class Issue : public testsupport::StartFolder {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens w_sellcard and runs `body` while it is open; the stripe-write dialog,
  // when the window opens it, is handed to `writer` (the real dialog writes
  // through the fake reader when no writer is set).
  void run(const std::function<void(w_sellcard*)>& body);
  std::function<void(rt::Window*)> writer;
  HookUi* hook = nullptr;

  void setShow(const char* key, const QString& value) {
    ASSERT_EQ(rt::SetProfileString(ini_file, "SHOW", key, value), 1);
  }
  QStringList boxes() const;
  static QStringList items(const rt::DropDownList* l);

  // Fills the form with a complete customer.
  static void fill(w_sellcard* w, const QString& cardno);
  // Types into a field and confirms with Enter, as the operator does.
  static void typeEnter(QWidget* edit, const QString& text);
  static void press(QWidget* w, Qt::Key key) { QTest::keyClick(w, key); }
  static QWidget* focused() { return QApplication::focusWidget(); }
};

}  // namespace issuetest
