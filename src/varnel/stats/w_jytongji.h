#pragma once
// The period statistics sheet: shows the row the main window wrote into tongji_tmp and
// prints it as a ticket on the receipt printer.
#include "rt/controls.h"
#include "rt/dw/datawindow.h"
#include "rt/window.h"

class w_jytongji : public rt::Window {
  Q_OBJECT
 public:
  w_jytongji();
  void onOpen() override;

  rt::dw::DataWindowControl* dw_1;
  rt::dw::DataWindowControl* dw_2;
  rt::CommandButton* cb_2;
  rt::CommandButton* cb_1;
  rt::GroupBox* gb_1;

  void cb_2_clicked();
  void cb_1_clicked();
};
