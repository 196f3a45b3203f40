#pragma once
// Reader settings: port, speed, track and reader family in toll.ini [CARD].
#include "rt/controls.h"
#include "rt/window.h"

class w_sethkq : public rt::Window {
  Q_OBJECT
 public:
  w_sethkq();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_2, *st_3, *st_4;
  rt::DropDownList *ddlb_1, *ddlb_2, *ddlb_3, *ddlb_4;
  rt::PictureButton *p_2, *p_1;

  void p_2_clicked();
  void p_1_clicked();
};
