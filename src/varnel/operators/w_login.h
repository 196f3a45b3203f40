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
  // Key-down events; they test the key state, not the key pressed. 1 when handled.
  int sle_1_keyenter();
  int sle_2_keyenter();
  int cb_1_keydown();
  int cb_2_keydown();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void countFailure();
};
