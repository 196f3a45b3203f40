#pragma once
// The swipe dialog: reads one card on its first tick, closes itself, checks the stripe
// and hands the card number over in vg_cardno to the window vg_open_flag names.
#include "rt/window.h"

class w_readcard : public rt::Window {
  Q_OBJECT
 public:
  w_readcard();
  void onOpen() override;
  void onTimer() override;

  QWidget* ole_1;  // the animation's place

  // Checks the text read and opens the following window; runs after the dialog is gone.
  static void hand_over(const QString& v_cardno);

 private:
  bool acted_ = false;
};
