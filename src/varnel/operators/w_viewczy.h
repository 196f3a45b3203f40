#pragma once
// The operator list, for viewing only.
#include "rt/controls.h"
#include "rt/dw/view.h"
#include "rt/window.h"

class w_viewczy : public rt::Window {
  Q_OBJECT
 public:
  w_viewczy();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::dw::DataWindowControl* dw_1;
  rt::PictureButton* p_1;  // close

  void p_1_clicked();
};
