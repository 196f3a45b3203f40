#pragma once
// The operator management hub: opens the operator list, the editor in add or modify
// mode and the retirement window.
#include <QLabel>

#include "rt/controls.h"
#include "rt/window.h"

class w_magopr : public rt::Window {
  Q_OBJECT
 public:
  w_magopr();

  rt::GroupBox* gb_1;
  rt::CommandButton* cb_3;  // 查看操作员
  rt::CommandButton* cb_1;  // 增加操作员
  rt::CommandButton* cb_4;  // 修改操作员
  rt::CommandButton* cb_2;  // 停用操作员
  rt::PictureButton* p_2;   // exit
  QLabel* p_1;              // decoration

  void cb_3_clicked();
  void cb_1_clicked();
  void cb_4_clicked();
  void cb_2_clicked();
  void p_2_clicked();
};
