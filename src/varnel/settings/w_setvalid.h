#pragma once
// Default validity of new cards (years and months in toll.ini [SHOW]).
#include "rt/controls.h"
#include "rt/window.h"

class w_setvalid : public rt::Window {
  Q_OBJECT
 public:
  w_setvalid();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_3, *st_2;
  rt::DropDownList *ddlb_1, *ddlb_2;
  rt::PictureButton* p_2;

  void ddlb_1_selectionchanged(int index);
  void ddlb_2_selectionchanged(int index);
  void p_2_clicked();
};
