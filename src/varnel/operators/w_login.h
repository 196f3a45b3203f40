#pragma once
// The login: operator id and password against oper, lock-out at the fourth failure,
// the level's default rights at the first login, then the main window (or the yearly
// birthday recompute first when the business year is not this year).
#include <QLabel>

#include "rt/controls.h"
#include "rt/window.h"

class w_login : public rt::Window {
  Q_OBJECT
 public:
  w_login();
  void onOpen() override;

  rt::SingleLineEdit* sle_1;  // operator id
  rt::SingleLineEdit* sle_2;  // password
  rt::CommandButton* cb_1;    // log in
  rt::CommandButton* cb_2;    // leave
  QLabel* p_bg;               // background picture

  int v_try = 0;  // failed attempts since the window was created

  int function_login();
  void cb_1_clicked();
  void cb_2_clicked();

 private:
  void countFailure();
};
