#pragma once
// Network backup settings: server, login, password and remote folder in toll.ini [FTP Setup].
#include "rt/controls.h"
#include "rt/window.h"

class w_setftp : public rt::Window {
  Q_OBJECT
 public:
  w_setftp();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_2, *st_3, *st_4;
  rt::SingleLineEdit *sle_1, *sle_2, *sle_3, *sle_4;
  rt::PictureButton *p_2, *p_1;

  void p_2_clicked();
  void p_1_clicked();
};
