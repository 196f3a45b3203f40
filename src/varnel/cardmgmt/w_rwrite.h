#pragma once
// Card data and stripe rewrite window: a card number loads the customer's data; in the
// edit mode ("updcard") the save writes them back, in the rewrite mode ("rwrite") it has
// the stripe written and the timer reports the result from vg_w_flag.
#include <QPlainTextEdit>

#include "rt/controls.h"
#include "rt/held_unit.h"
#include "rt/window.h"
#include "varnel/app/customer_row.h"

class w_rwrite : public rt::Window {
  Q_OBJECT
 public:
  w_rwrite();
  ~w_rwrite() override;
  void onOpen() override;
  void onTimer() override;
  void onClose() override;

  QString g_stringparm;

  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_2, *st_3, *st_4, *st_5, *st_6, *st_7, *st_8, *st_9, *st_11, *st_14, *st_15, *st_16, *st_19,
      *st_20, *st_21;
  rt::SingleLineEdit *sle_1, *sle_2, *sle_3, *sle_4, *sle_5, *sle_6, *sle_zjhm, *sle_12, *sle_13, *sle_16, *sle_10;
  rt::DropDownList *sle_zjlx, *ddlb_4, *ddlb_5;
  rt::CheckBox* cbx_1;
  QPlainTextEdit* mle_1;
  rt::PictureButton *p_2, *p_1;

  // card data lookup (the change event of sle_1)
  void sle_1_modified();
  // the save; byEnter: run by the Enter key on p_2 rather than a click
  void p_2_save(bool byEnter);
  void p_1_clicked();
  // the required-field checks when sle_3 or sle_4 gets the focus
  void check_required(QWidget* entered);

  // The card the form was last loaded with (empty after a refusal).
  const QString& loadedCard() const { return card_.loaded; }
  // True while a stripe write of this window waits for its result.
  bool writePending() const { return hold_.held(); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void refuse(const QString& text, bool select);
  // Ends this window's own unit of work for a stripe write: kept (true) or undone; true when
  // it was stored.
  bool end_write(bool written);
  customer::ReadCard card_;
  rt::HeldUnit hold_;  // the stripe write waiting for its result
};
