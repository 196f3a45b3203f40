#pragma once
// System parameters (the one row of xtcs) and, behind a settings switch, the system
// initialisation that empties the journal and the card file.
#include "rt/controls.h"
#include "rt/dw/view.h"
#include "rt/window.h"

class w_updxtcs : public rt::Window {
  Q_OBJECT
 public:
  w_updxtcs();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::dw::DataWindowControl* dw_1;
  rt::CommandButton* cb_1;
  rt::PictureButton *p_1, *p_2;

  void p_1_clicked();
  void p_2_clicked();
  void cb_1_clicked();
};
