#pragma once
// The backup prompt at the end of a run: a consistent copy of the database into a folder
// the operator chooses, or leave without one; the prompt can be silenced for a week.
#include "rt/controls.h"
#include "rt/window.h"

class w_exit : public rt::Window {
  Q_OBJECT
 public:
  w_exit();

  rt::StaticText* st_2;
  rt::StaticText* st_1;
  rt::CommandButton* cb_1;
  rt::CommandButton* cb_2;
  rt::StaticText* st_3;
  rt::CheckBox* cbx_1;
  rt::GroupBox* gb_1;

  void cbx_1_clicked();
  void cb_1_clicked();
  void cb_2_clicked();
};
