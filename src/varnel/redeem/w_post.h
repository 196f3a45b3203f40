#pragma once
// The stored-value payment window: goods lines in money paid out of a card's balance.
#include "rt/controls.h"
#include "rt/dw/view.h"
#include "rt/window.h"

class w_post : public rt::Window {
  Q_OBJECT
 public:
  w_post();
  void onOpen() override;

  // number of the last goods line
  int v_number = 0;

  rt::PictureButton* p_2;
  rt::PictureButton* p_1;
  rt::dw::DataWindowControl* dw_1;
  rt::StaticText *st_4, *st_3, *st_2, *st_1;
  rt::SingleLineEdit *sle_4, *sle_3, *sle_2, *sle_1;
  rt::GroupBox *gb_1, *gb_2;

  // the card lookup
  void get_user_msg();
  // the posting: 0 committed, -1 refused or failed
  int insert_sell_temp();

  long dw_1_enterkey();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // the Tab stroke inside the list: next editable cell
  void dw_1_tab();
  void moveCell(long row, int col);
  bool inLookup_ = false;
};
