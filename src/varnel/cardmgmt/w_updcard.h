#pragma once
// Card-state window: freezes a card, reports it lost, lifts either, or closes its account
// (balance moved out with a journal row of code 5). The mode word comes in StringParm.
#include "rt/controls.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "varnel/app/customer_row.h"

class w_updcard : public rt::Window {
  Q_OBJECT
 public:
  w_updcard();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_2, *st_3, *st_4, *st_5, *st_6, *st_7, *st_8;
  rt::SingleLineEdit *sle_1, *sle_2, *sle_3, *sle_4, *sle_5, *sle_7, *sle_8, *sle_9;
  rt::PictureButton *p_2, *p_1;

  void sle_1_modified();
  void p_2_clicked();
  void p_1_clicked();

  // The card whose data the fields show (empty when none was loaded).
  const QString& loadedCard() const { return card_.loaded; }

 private:
  void refuse(const QString& text);
  // Reads the card and shows it; a failed read is told and leaves the fields as they were.
  rt::Found load(QString id);  // a copy: the read clears what names it
  customer::ReadCard card_;
};
