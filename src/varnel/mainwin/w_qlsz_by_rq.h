#pragma once
// The period picker of the journal list: first and last day from two month calendars.
#include <QCalendarWidget>

#include "rt/controls.h"
#include "rt/window.h"

class w_qlsz_by_rq : public rt::Window {
  Q_OBJECT
 public:
  w_qlsz_by_rq();

  rt::StaticText* st_1;
  rt::PictureButton* p_5;
  rt::SingleLineEdit* sle_7;
  rt::PictureButton* p_6;
  rt::SingleLineEdit* sle_8;
  rt::StaticText* st_2;
  rt::CommandButton* cb_1;
  rt::CommandButton* cb_2;
  QCalendarWidget* mc_3;
  QCalendarWidget* mc_4;
  rt::GroupBox* gb_1;

  // The picker's date form: year, then month and day with two digits.
  static QString date_text(const QDate& d);

  void p_5_clicked();
  void p_6_clicked();
  void mc_3_datepicked(const QDate& d);
  void mc_4_datepicked(const QDate& d);
  void cb_1_clicked();
  void cb_2_clicked();
};
