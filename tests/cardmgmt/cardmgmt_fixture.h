#pragma once
// Card management on a fresh database: operators and cards made to measure, a scripted
// form that can act while a box is up, and stand-ins that record the windows opened.
#include <QStringList>
#include <QLineEdit>
#include <functional>

#include "rt/sql.h"
#include "rt/window.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"

namespace cardmgmt_test {

// Windows of other subsystems opened by the hub, recorded as "name|StringParm".
QStringList& opened();
void registerStandIns();

class HookUi : public testsupport::ScriptedUi {
 public:
  std::function<void()> whileShown;
  int messageBox(const QString& title, const QString& text, rt::Icon icon, rt::Buttons buttons,
                 int defaultButton) override {
    if (whileShown) {
      auto f = whileShown;
      whileShown = nullptr;  // once: a box inside the hook must not run it again
      f();
    }
    return ScriptedUi::messageBox(title, text, icon, buttons, defaultButton);
  }
};

class CardMgmt : public testsupport::StartFolder {
 protected:
  void SetUp() override;
  void TearDown() override;

  void login(const QString& lev, const QString& prems = "1111111");
  // One card; texts go in as given ("null" for a null).
  void addCard(const QString& id, int bz, const QString& ye = "0", const QString& scye = "0",
               const QString& name = "张三", const QString& cphm = "冀A12345");
  // The boxes shown so far as "title|text".
  QStringList boxes() const;
  // A box title and text, the icon and buttons checked too.
  void expectBox(const QString& title, const QString& text, int answer = 1) { ui->expect(title, text, answer); }

  // Types into a field as the operator does (replacing its text) and presses Enter.
  static void typeInto(QLineEdit* e, const QString& text);

  HookUi* hook = nullptr;
};

}  // namespace cardmgmt_test
