#pragma once
// Customer editor: one card's customer row in a form. Opened with a card number it loads
// that card; opened with "updcard" or "rwrite" the operator types the number. The save
// writes the row back, or in "rwrite" has the stripe written, the timer reporting the result.
#include "rt/controls.h"
#include "rt/held_unit.h"
#include "rt/window.h"
#include "varnel/app/customer_row.h"
#include "varnel/customer/record.h"

class w_updusermsg : public rt::Window {
  Q_OBJECT
 public:
  w_updusermsg();
  ~w_updusermsg() override;
  void onOpen() override;
  void onTimer() override;
  void onClose() override;

  QString g_stringparm;
  int flag_cardno = 0;

  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_5, *st_2, *st_6, *st_4, *st_12, *st_7, *st_3, *st_8, *st_9, *st_19, *st_13, *st_11, *st_14,
      *st_16, *st_17, *st_18, *st_21, *st_20, *st_15, *st_22, *st_23;
  rt::SingleLineEdit *sle_1, *sle_8, *sle_2, *sle_9, *sle_4, *sle_11, *sle_cphm, *sle_7, *sle_zjhm, *sle_5, *sle_12,
      *sle_13, *sle_16, *sle_10;
  rt::DropDownList *sle_3, *sle_zjlx, *sle_15, *sle_14, *ddlb_xyyg, *ddlb_klx, *ddlb_cllx;
  rt::CheckBox* cbx_1;
  rt::PictureButton *p_5, *p_7, *p_6, *p_2, *p_1;

  void sle_1_modified();
  void sle_zjhm_modified();
  void ddlb_klx_selectionchanged();
  void p_1_clicked();
  void p_2_clicked();

  // The card whose data the form holds ("" when none).
  const QString& loadedCard() const { return loaded_; }
  // True while a stripe write of this window waits for its result.
  bool writePending() const { return hold_.held(); }

 private:
  // One card's row into the form; false when the load stopped early.
  bool load(const QString& v_userid, bool typed);
  // The card's row, read and checked; false (told, focus moved) when it is not loaded.
  bool readCard(const QString& v_userid, customer::Row& row);
  void showRow(const QString& v_userid, const customer::Row& row);
  // What the form holds, for the save.
  customer::Record record() const;
  // The stripe write of the card, this window holding the work until its result arrives.
  void start_rewrite(const QString& id);
  // The customer types of the fuel-card type chosen, none chosen; false (told) when the read
  // failed: the list is then empty and the save stores nothing until it is read again.
  bool readCarClasses();
  // A focus move of a handler; a pending Enter-Tab no longer applies.
  void moveFocus(QWidget* w);
  bool end_write(bool written);  // true when the held work was stored
  QString loaded_;
  bool carClassesOwed_ = false;  // the customer types of the type chosen are still to be read
  rt::HeldUnit hold_;            // the stripe write waiting for its result
};
