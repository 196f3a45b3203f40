#pragma once
// Points clearing: a batch of cards chosen by open date, card-number range or last
// transaction date has its current points (with a journal row per card) or its cumulative
// points set to zero.
#include <QFrame>

#include "rt/controls.h"
#include "rt/window.h"
#include "varnel/stats/points_clearing.h"

class w_jfql : public rt::Window {
  Q_OBJECT
 public:
  w_jfql();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::RadioButton* rb_1;
  rt::SingleLineEdit* sle_1;
  rt::StaticText* st_1;
  rt::SingleLineEdit* sle_2;
  rt::RadioButton* rb_2;
  rt::SingleLineEdit* sle_3;
  rt::StaticText* st_2;
  rt::SingleLineEdit* sle_4;
  rt::RadioButton* rb_3;
  rt::SingleLineEdit* sle_5;
  rt::CommandButton* cb_1;
  rt::CommandButton* cb_2;
  rt::CommandButton* cb_3;
  QFrame* ln_1;

  void rb_1_clicked();
  void rb_2_clicked();
  void rb_3_clicked();
  void sle_2_getfocus();
  void sle_4_getfocus();
  void cb_1_clicked();  // current points
  void cb_2_clicked();  // cumulative points
  void cb_3_clicked();

 private:
  // What the selected mode's fields hold, for the clearing rule.
  stats::Clearing clearing(int mode, bool current) const;
  void clear(bool current);
};
