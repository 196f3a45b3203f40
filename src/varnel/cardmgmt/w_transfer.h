#pragma once
// Lost-card replacement: the lost card is looked up and held, a free new number is taken,
// and OK moves the customer and the balance to the new number in one unit of work.
#include "rt/controls.h"
#include "rt/sql.h"
#include "rt/values.h"
#include "rt/window.h"
#include "varnel/app/customer_row.h"

class w_transfer : public rt::Window {
  Q_OBJECT
 public:
  w_transfer();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_3, *st_name, *st_cphm, *st_2, *st_4;
  rt::SingleLineEdit *sle_1, *sle_2;
  rt::CommandButton *cb_1, *cb_2;

  // The lost card's values, as read (null kept as null).
  customer::Row v_user;
  QString v_user_name1, v_user_cphm1;

  void sle_1_modified();
  void sle_2_modified();
  void cb_1_clicked();
  void cb_2_clicked();

 private:
  // Reads the lost card's row into the held values and shows it; a failed read is told and
  // leaves the labels as they were.
  rt::Found read_lost(QString id);  // a copy: the read clears what names it
  customer::ReadCard lost_;         // the lost card the held values belong to
};
