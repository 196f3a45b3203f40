#pragma once
// Customer windows on a fresh database: an operator, cards made to measure, catalogue rows,
// and a modal driver that runs a body while a window is open.
#include <QLineEdit>
#include <QStringList>
#include <functional>
#include <map>

#include "rt/sql.h"
#include "rt/window.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"

namespace customer_test {

class Customer : public testsupport::StartFolder {
 protected:
  void SetUp() override;
  void TearDown() override;

  void login(const QString& lev, const std::optional<QString>& prems = QString("1111111"));
  // One card with full data; columns overridden by `set` ("col = value, ...") afterwards.
  void addCard(const QString& id, const QString& set = QString());
  // Runs `body` while the window opened by name with `parm` is open; other response
  // windows opened meanwhile are recorded ("name|parm") and handled by `others`. The window's
  // timer runs as it does for the operator.
  void drive(const QString& name, const QString& parm, const std::function<void(rt::Window*)>& body);
  // Types into a field as the operator does and presses Enter.
  static void typeInto(QLineEdit* e, const QString& text);
  QStringList boxes() const;

  QStringList opened;
  bool timerWasActive = false;  // the window timer when the body started
  bool bodyRan = false;
  std::map<QString, std::function<void(rt::Window*)>> others;
};

}  // namespace customer_test
