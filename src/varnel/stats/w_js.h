#pragma once
// The settlement window: settles the day's journal into the accounts of sell_js, posts the
// settled day (snapshot, history, journal archive) and backs the database up, moving the
// business-day state in xtcs.jdbz along.
#include <QProgressBar>
#include <vector>

#include "rt/controls.h"
#include "rt/dw/view.h"
#include "rt/window.h"

class w_js : public rt::Window {
  Q_OBJECT
 public:
  w_js();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::CommandButton* cb_1;
  rt::CommandButton* cb_2;
  rt::CommandButton* cb_3;
  rt::CommandButton* cb_5;
  rt::StaticText* st_2;
  rt::StaticText* st_3;
  rt::StaticText* st_1;
  QProgressBar* hpb_1;
  rt::GroupBox* gb_2;
  rt::dw::DataWindowControl* dw_1;
  rt::PictureButton* p_1;

  // "2011 -5 -13": year, month and day of the business date without leading zeros
  static QString date_text(const rt::DateTime& d);

  int cb_1_clicked();   // settlement
  int cb_2_clicked();   // posting
  int cb_3_clicked();   // local backup
  void cb_5_clicked();  // network backup
  void p_1_clicked();

 private:
  // The steps a run reached on the progress bar, a second each (none after 100).
  void show_progress(const std::vector<int>& reached);
};
