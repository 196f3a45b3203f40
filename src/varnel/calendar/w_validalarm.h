#pragma once
// Cards whose validity ends within a month, nearest first.
#include "rt/controls.h"
#include "rt/dw/view.h"
#include "rt/window.h"

class w_validalarm : public rt::Window {
  Q_OBJECT
 public:
  w_validalarm();
  void onOpen() override;

  rt::StaticText* st_1;
  rt::dw::DataWindowControl* dw_1;
  rt::CommandButton* cb_1;

  void cb_1_clicked();

 protected:
  void resizeEvent(QResizeEvent* e) override;
};
