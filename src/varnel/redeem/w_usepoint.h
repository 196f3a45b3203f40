#pragma once
// The redemption window: shows one card's customer, takes a redemption good and a
// quantity, and spends the card's points on it in one transaction.
#include "rt/controls.h"
#include "rt/decimal.h"
#include "rt/dw/view.h"
#include "rt/window.h"
#include "varnel/app/customer_row.h"

class w_usepoint : public rt::Window {
  Q_OBJECT
 public:
  w_usepoint();
  void onOpen() override;
  void onTimer() override;

  // points price of one unit of the good selected in ddlb_1
  rt::Decimal vs_points;

  // customer block
  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_5, *st_2, *st_6, *st_4, *st_12, *st_7, *st_3, *st_8, *st_22, *st_23, *st_11, *st_14, *st_21,
      *st_15, *st_24, *st_srlx;
  rt::SingleLineEdit *sle_1, *sle_8, *sle_2, *sle_9, *sle_3, *sle_4, *sle_11, *sle_cphm, *sle_7, *sle_jyklx, *sle_khlx,
      *sle_12, *sle_13, *sle_khrq, *sle_yxyg, *sle_17;
  rt::PictureButton *p_4, *p_6;
  // entry block
  rt::GroupBox* gb_2;
  rt::StaticText *st_20, *st_13, *st_9;
  rt::DropDownList* ddlb_1;
  rt::PictureButton* p_3;
  rt::SingleLineEdit *sle_num, *sle_10;
  // buttons
  rt::CheckBox* cbx_1;
  rt::PictureButton *p_2, *p_1;
  rt::CommandButton* cb_1;
  // hidden
  rt::dw::DataWindowControl* dw_1;
  rt::StaticText* st_19;
  rt::DropDownList* ddlb_2;
  rt::PictureButton* p_5;

  // events
  void p_1_clicked();
  void p_2_clicked();
  void sle_1_modified();
  void ddlb_1_modified();
  void sle_num_input_num();
  void sle_num_getfocus();
  void cbx_1_clicked();
  void p_3_clicked();
  void ddlb_2_modified();
  void p_5_clicked();
  void cb_1_clicked();

 private:
  enum class Lookup { Shown, NotFound, ReadFailed, Expired, BadState };
  // Reads the card of vg_cardno, checks expiry and state and shows the customer.
  // typed: the typed-card variant (commits instead of rolling back, keeps the window open).
  Lookup lookup(bool typed);
  // a refused card: a read card closes the window, a typed one stops the redemption and puts
  // the focus on `focus`
  void refuseCard(bool typed, QWidget* focus);
  void showCustomer(const customer::Row& r);
  // Fills the goods list from the catalogue (reload: the timer's, after the editor's word);
  // false once a failed read has been told, the list then as it was.
  bool loadGoods(bool reload);
  void setEntryEnabled(bool on);
  // The redemption; byEnter: the Enter key on p_2 (its own confirmation text and extra commit).
  void redeem(bool byEnter);
};
