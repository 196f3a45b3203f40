#pragma once
// Upcoming birthdays: the customers of the birthday work table, nearest first.
#include "rt/controls.h"
#include "rt/dw/view.h"
#include "rt/window.h"

class w_birthdaybook : public rt::Window {
  Q_OBJECT
 public:
  w_birthdaybook();
  void onOpen() override;

  rt::StaticText* st_1;
  rt::CommandButton* cb_1;
  rt::dw::DataWindowControl* dw_1;
  rt::GroupBox* gb_1;

  void cb_1_clicked();
};
