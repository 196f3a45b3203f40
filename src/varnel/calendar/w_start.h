#pragma once
// Yearly birthday recompute: at the first login of a year every customer's birthday
// of the year is worked out again, then the main window opens.
#include <QLabel>
#include <QProgressBar>

#include "rt/controls.h"
#include "rt/window.h"

class w_start : public rt::Window {
  Q_OBJECT
 public:
  w_start();
  void onOpen() override;
  void onTimer() override;

  // Stores this year's birthday of every customer with a birth date; a failure is shown after.
  void recompute();

  rt::StaticText* st_1;
  QProgressBar* hpb_1;
  QLabel* p_1;
};
