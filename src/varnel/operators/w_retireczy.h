#pragma once
// Operator retirement: sets an operator's state to retired ("2").
#include "rt/controls.h"
#include "rt/window.h"

class w_retireczy : public rt::Window {
  Q_OBJECT
 public:
  w_retireczy();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::StaticText* st_1;
  rt::SingleLineEdit* sle_1;  // code of the operator to retire
  rt::PictureButton* p_2;     // OK
  rt::PictureButton* p_1;     // exit

  void sle_1_modified();
  void p_2_clicked();
  void p_1_clicked();

 private:
  // The code check; false after its refusal box.
  bool checkCode(const QString& code);
};
