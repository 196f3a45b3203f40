#pragma once
// Business-day start: confirms the business date, stores it with the day state "p"
// and empties the journal.
#include "rt/controls.h"
#include "rt/window.h"

class w_startwork : public rt::Window {
  Q_OBJECT
 public:
  w_startwork();
  void onOpen() override;

  rt::StaticText* st_1;
  rt::SingleLineEdit* sle_1;
  rt::PictureButton* p_2;
  rt::PictureButton* p_1;
  rt::GroupBox* gb_1;

  void sle_1_modified();
  void p_2_clicked();
  void p_1_clicked();
};
