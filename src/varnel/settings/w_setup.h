#pragma once
// The settings hub: one button per settings window, three of them for administrators only.
#include "rt/controls.h"
#include "rt/window.h"

class w_setup : public rt::Window {
  Q_OBJECT
 public:
  w_setup();
  void onOpen() override;

  rt::GroupBox *gb_1, *gb_2;
  rt::CommandButton *cb_2, *cb_4, *cb_3, *cb_1, *cb_7, *cb_8;
  rt::CommandButton *cb_9, *cb_10, *cb_6, *cb_11, *cb_12, *cb_13;
  rt::PictureButton* p_2;

  void p_2_clicked();
};
