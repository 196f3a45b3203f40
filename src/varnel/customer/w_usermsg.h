#pragma once
// Customer detail view: one card's customer row, read-only, with the ways on to the
// customer editor, points accrual and points redemption by the operator's rights.
#include "rt/controls.h"
#include "rt/window.h"
#include "varnel/app/customer_row.h"
#include "varnel/operators/check_prems.h"

class w_usermsg : public rt::Window {
  Q_OBJECT
 public:
  w_usermsg();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_5, *st_2, *st_6, *st_4, *st_12, *st_7, *st_3, *st_8, *st_9, *st_19, *st_13, *st_11, *st_14,
      *st_16, *st_17, *st_18, *st_srlx, *st_22, *st_21, *st_15, *st_20, *st_23;
  rt::SingleLineEdit *sle_1, *sle_8, *sle_2, *sle_9, *sle_3, *sle_4, *sle_11, *sle_6, *sle_7, *sle_zjlx, *sle_zjhm,
      *sle_5, *sle_12, *sle_13, *sle_15, *sle_14, *sle_10, *sle_16, *sle_yxgy, *sle_jyklx, *sle_khlx;
  rt::PictureButton *p_4, *p_6, *p_1;
  rt::CommandButton *cb_3, *cb_1, *cb_2;

  void p_1_clicked();
  void cb_3_clicked();
  void cb_2_clicked();
  void cb_1_clicked();

 private:
  void handOver(const QString& target);
  // the rights of 修改信息, 添加积分 and 使用积分
  ButtonRight right4_{4}, right1_{1}, right2_{2};
  // The card's row into the shown fields (the card number aside).
  void showRow(const customer::Row& row);
};
