#pragma once
// The logged-in operator changes the own password.
#include "rt/controls.h"
#include "rt/window.h"

class w_chgpwd : public rt::Window {
  Q_OBJECT
 public:
  w_chgpwd();

  rt::GroupBox* gb_1;
  rt::StaticText* st_3;
  rt::StaticText* st_1;
  rt::StaticText* st_2;
  rt::SingleLineEdit* sle_3;  // old password
  rt::SingleLineEdit* sle_1;  // new password
  rt::SingleLineEdit* sle_2;  // new password again
  rt::PictureButton* p_2;     // OK
  rt::PictureButton* p_1;     // exit

  void sle_3_modified();
  void sle_1_modified();
  void sle_2_modified();
  void p_2_clicked();
  void p_1_clicked();

 private:
  bool checkOld();
  bool checkRepeat();
};
