#pragma once
// Salesperson statistics: openings, accruals and redemptions per salesperson of the journal,
// over the whole journal or a period, into the work table dgtj; list exported on request.
#include <QCalendarWidget>

#include "rt/controls.h"
#include "rt/dw/view.h"
#include "rt/window.h"

class w_tjdgy : public rt::Window {
  Q_OBJECT
 public:
  w_tjdgy();
  void onOpen() override;

  rt::PictureButton* p_1;
  QCalendarWidget* mc_4;
  QCalendarWidget* mc_3;
  rt::CommandButton* cb_2;
  rt::RadioButton* rb_2;
  rt::SingleLineEdit* sle_8;
  rt::PictureButton* p_6;
  rt::PictureButton* p_5;
  rt::SingleLineEdit* sle_7;
  rt::RadioButton* rb_4;
  rt::dw::DataWindowControl* dw_1;
  rt::CommandButton* cb_1;
  rt::GroupBox* gb_1;

  // year, then month and day with two digits
  static QString date_text(const QDate& d);

  void rb_2_clicked();
  void rb_4_clicked();
  void p_5_clicked();
  void p_6_clicked();
  void mc_3_dateselected(const QDate& d);
  void mc_4_dateselected(const QDate& d);
  void p_1_clicked();
  void cb_1_clicked();
  void cb_2_clicked();
};
