#pragma once
// The hub that stays open for the whole run: the journal list with its period and
// operator filters and totals, the clock, the birthday indicator, the refresh on the
// signals of other windows, the entries to every function and the way out.
#include <QString>

#include "rt/controls.h"
#include "rt/values.h"
#include "rt/window.h"

namespace rt::dw {
class DataWindowControl;
class DataWindow;
}  // namespace rt::dw

class main : public rt::Window {
  Q_OBJECT
 public:
  main();
  ~main() override;
  void onOpen() override;
  void onTimer() override;

  // controls, in the order of the window's control list
  rt::PictureButton* p_10;
  rt::PictureButton* p_9;
  rt::StaticText* st_16;
  rt::StaticText* st_15;
  rt::StaticText* st_14;
  rt::StaticText* st_13;
  rt::StaticText* st_12;
  rt::StaticText* st_9;
  rt::StaticText* st_8;
  rt::StaticText* st_7;
  rt::StaticText* st_6;
  rt::PictureButton* phl_4;
  rt::PictureButton* phl_3;
  rt::DropDownList* ddlb_2;
  rt::DropDownList* ddlb_1;
  rt::PictureButton* p_8;
  rt::StaticText* st_11;
  rt::StaticText* st_10;
  rt::PictureButton* phl_2;
  rt::PictureButton* phl_1;
  rt::PictureButton* p_7;
  rt::PictureButton* p_6;
  rt::PictureButton* p_5;
  rt::PictureButton* p_4;
  rt::PictureButton* p_3;
  rt::PictureButton* p_2;
  rt::StaticText* st_2;
  rt::StaticText* st_5;
  rt::StaticText* st_4;
  rt::StaticText* st_3;
  rt::StaticText* st_1;
  rt::dw::DataWindowControl* dw_1;
  rt::PictureButton* p_1;

  // ---- list and totals ----
  // Sets the list to the period [dt_start, dt_end) and the operator text and retrieves it.
  // Retrieve's result: -1 when the list could not be read.
  long apply_filter(const QString& dt_start, const QString& dt_end, const QString& oper);
  // The open cards' number and balance; false, the figures shown left as they were, when they
  // could not be read.
  bool set_totals();
  // A list the operator asked for could not be read: told, and the list and its caption stay.
  void list_unread();
  void set_caption_standard(const QString& dt_start, const QString& dt_end, bool rangeForm);
  // Refill of the birthday work table and the indicator.
  // The birthday count and cake; the list is brought up to date first when `refresh`. A list
  // this run did not make today shows nothing: the line and the cake stay as they were.
  void birthday_refill(bool refresh = true);
  // stamps today as the business date; false when it could not be written (said in a box)
  bool stamp_business_date();
  // the settings row into the globals, the remembered list period and the operator filter
  void read_station();
  // the operator filter's choice for the operator logged in
  void select_operator();
  // the journal of the chosen period and operator, its caption and totals
  void show_first_list();
  // Drops and makes the birthday list table again; false (one box shown) when it failed.
  bool rebuild_shengri_tmp();
  void show_clock();
  bool refreshing() const { return busy_; }

  // ---- events ----
  void ddlb_1_selectionchanged(int index);
  void ddlb_2_selectionchanged(int index);
  void phl_3_clicked();  // period statistics
  void p_4_clicked();
  void p_2_clicked();
  void p_3_clicked();
  void p_5_clicked();
  void p_8_clicked();
  void p_6_clicked();
  void p_7_clicked();
  void p_10_clicked();
  void st_12_clicked();
  void phl_help_clicked();
  void phl_4_clicked();
  void dw_1_clicked(long row, const QString& object);

  void f_dwsort(rt::dw::DataWindow& fdw_dw, const QString& clicked_object);
  // Scales the window and its controls to the screen (against the 1024 x 768 design);
  // nothing calls it. Always 0.
  int rsize_control();
  int rsize_control(int ii_screenwidth, int ii_screenheight);

  // The help file opened by the help entries.
  static QString help_file();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void timer_refresh();
  QList<QWidget*> controls_;
  class QMovie* cake_ = nullptr;
  bool busy_ = false;
};
