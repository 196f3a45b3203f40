#pragma once
// Receipt printer binding: the installed printers, the bound one preselected (toll.ini [PRINT]).
#include "rt/controls.h"
#include "rt/window.h"

class w_setupprt : public rt::Window {
  Q_OBJECT
 public:
  w_setupprt();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::StaticText* st_1;
  rt::DropDownList* ddlb_printer;
  rt::CommandButton *cb_1, *cb_2;

  void cb_1_clicked();
  void cb_2_clicked();
};
