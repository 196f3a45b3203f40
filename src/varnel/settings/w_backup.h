#pragma once
// Backup of the database into a chosen folder, and restore from a chosen copy.
#include "rt/controls.h"
#include "rt/window.h"

class w_backup : public rt::Window {
  Q_OBJECT
 public:
  w_backup();

  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_2;
  rt::CommandButton *cb_1, *cb_2;
  rt::PictureButton* p_1;

  void cb_1_clicked();
  void cb_2_clicked();
  void p_1_clicked();
};
