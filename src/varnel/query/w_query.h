#pragma once
// The query window: card-file search, whole-file list, journals of one card or of all
// cards over a period, the per-card points statistic of a period, header sort, export
// and the salesperson statistics entry.
#include <QString>

#include "rt/controls.h"
#include "rt/window.h"

class QCalendarWidget;
namespace rt::dw {
class DataWindowControl;
class DataWindow;
}  // namespace rt::dw

class w_query : public rt::Window {
  Q_OBJECT
 public:
  w_query();
  ~w_query() override;
  void onOpen() override;
  void onTimer() override;

  short i_notes = 0;  // ticks since the sort hint last started to blink

  rt::GroupBox *gb_1, *gb_2, *gb_3, *gb_4;
  rt::RadioButton *rb_1, *rb_2, *rb_3, *rb_4, *rb_5, *cbx_1;
  rt::SingleLineEdit *sle_1, *sle_2, *sle_3, *sle_4;
  rt::StaticText *st_1, *st_3, *st_5, *st_notes;
  rt::DropDownList* ddlb_1;
  rt::CommandButton* cb_1;
  rt::PictureButton *p_1, *p_2, *p_3, *p_4, *p_7;
  QCalendarWidget *mc_1, *mc_2, *mc_3, *mc_4;
  rt::dw::DataWindowControl* dw_1;

  // ---- options ----
  void rb_1_clicked();
  void rb_2_clicked();
  void rb_3_clicked();
  void rb_5_clicked();
  void cbx_1_clicked();
  void rb_4_clicked();
  void rb_3_losefocus();
  // ---- fields ----
  int sle_2_modified();
  int sle_1_on_keydown();
  void sle_1_losefocus();
  // ---- dates ----
  void p_3_clicked();
  void p_4_clicked();
  void mc_dateselected(QCalendarWidget* mc, rt::SingleLineEdit* field, const QDate& picked);
  // ---- queries ----
  void p_2_clicked();     // the find button
  long p_2_on_keydown();  // Enter on the focused find button
  // The per-card points statistic of the period in sle_3 .. sle_4 (both already checked).
  bool tj_cardmsg_byrq();
  // ---- list ----
  void dw_1_uo_lclk(long row, const QString& dwo);
  void dw_1_mousemove(long row, const QString& dwo);
  void f_dwsort(rt::dw::DataWindow& fdw_dw, const QString& fdwo_dwo);
  // ---- buttons ----
  int p_7_clicked();
  void cb_1_clicked();
  void p_1_clicked();

 private:
  enum class Run { Done, Stopped };
  // The steps shared by the click and the Enter query.
  Run card_search(long& rc);
  void whole_file_notice();
  // The period checks; false (after the message) when the period is refused.
  bool period_ok(QDate& start, QDate& end);
  // The journal of the card in sle_2 or of all cards; withType adds ddlb_1's type.
  Run journal(bool oneCard, bool withType);
  void hide_calendars();
  // Reads dw_1 from the database; false once its failure has been told (the busy text when
  // another station holds the database), the list keeping the rows it had.
  bool retrieve();
  QObject* watches_[2] = {};  // the focus watches of rb_3 and sle_1
};
