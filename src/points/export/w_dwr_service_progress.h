#pragma once
// The modal window an export runs in: it hands the work back to the controller once it has
// opened, shows the reported percentage and lets the operator cancel. It closes only by its
// cancel button or when the controller is done.
#include <QPointer>

#include "rt/window.h"

class QLabel;
class QProgressBar;
class QPushButton;
class n_dwr_service;

class w_dwr_service_progress : public rt::Window {
  Q_OBJECT
 public:
  w_dwr_service_progress();

  QProgressBar* uo_bar = nullptr;
  QLabel* st_remain = nullptr;
  QPushButton* cb_cancel = nullptr;
  n_dwr_service* parm = nullptr;  // the controller that opened the window; not owned

  void onOpen() override;
  bool onCloseQuery() override { return !ib_may_close; }
  bool onKey(int key, Qt::KeyboardModifiers mods) override;
  int ue_show_progress(int ai_progress);
  // The controller's close at the end of the run.
  void of_close_by_owner();
  void cb_cancel_clicked();

 private:
  bool ib_may_close = false;
};
