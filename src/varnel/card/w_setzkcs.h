#pragma once
// Card-making settings: shop code and batch number in toll.ini [CARD]; the validity
// (VAL_DATE) is carried through unchanged in lists that are never shown.
#include "rt/controls.h"
#include "rt/window.h"

class w_setzkcs : public rt::Window {
  Q_OBJECT
 public:
  w_setzkcs();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_2, *st_3, *st_4, *st_5, *st_6, *st_7, *st_8, *st_9;
  rt::SingleLineEdit *sle_1, *sle_2;
  rt::DropDownList *ddlb_1, *ddlb_2;
  rt::PictureButton *p_2, *p_1;

  void p_2_clicked();
  void p_1_clicked();
};
