#pragma once
// The stripe-write dialog: opened with a card number, it builds the stripe and writes it
// on its first tick, leaves the outcome in vg_w_flag and closes with "sell_ok".
#include "rt/controls.h"
#include "rt/window.h"

// Outcomes in vg_w_flag. 1 is written; a positive value other than 1 is the reader's own
// failure code. A write attempt never leaves 0, which the waiting windows read as no outcome.
constexpr int write_ok = 1;
constexpr int write_no_stripe = -1;       // the settings or the card number give no stripe
constexpr int write_no_reader = -2;       // [CARD] TYPE names no reader family
constexpr int write_bad_cardno = -3;      // the card number is not 6 characters
constexpr int write_reader_missing = -4;  // the reader library cannot be loaded
constexpr int write_failed = -5;          // the reader refused without a code (0)

class w_writecard : public rt::Window {
  Q_OBJECT
 public:
  w_writecard();
  void onOpen() override;
  void onTimer() override;

  rt::StaticText* st_1;

 private:
  int write(const QString& v_wcardno);
  QString parm_;
  bool acted_ = false;
};
