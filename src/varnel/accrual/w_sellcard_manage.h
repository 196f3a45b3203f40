#pragma once
// The manual top-up window: an administrator types a card number, sees the holder and
// opens the accrual window for that card.
#include "rt/controls.h"
#include "rt/window.h"

class w_sellcard_manage : public rt::Window {
  Q_OBJECT
 public:
  w_sellcard_manage();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_2, *st_3, *st_4, *st_5, *st_6, *st_7, *st_8;
  rt::SingleLineEdit *sle_1, *sle_2, *sle_3, *sle_4, *sle_5, *sle_7, *sle_8, *sle_9;
  rt::CommandButton *cb_1, *cb_2;

  QString cardno_flag;

  void sle_1_modified();
  void cb_1_clicked();
  void cb_2_clicked();

 private:
  void clearFields();
};
