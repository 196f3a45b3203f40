#pragma once
// Card-management hub: card counts by state, the card commands gated by level and
// rights, and the recycling of closed card numbers.
#include <QFrame>

#include "rt/controls.h"
#include "rt/window.h"
#include "varnel/operators/check_prems.h"

class w_manage : public rt::Window {
  Q_OBJECT
 public:
  w_manage();
  void onOpen() override;
  void onTimer() override;

  rt::GroupBox* gb_1;
  QFrame* r_1;
  rt::StaticText *st_1, *st_2, *st_3, *st_4, *st_5, *st_6, *st_7, *st_8, *st_9, *st_10;
  rt::SingleLineEdit *sle_1, *sle_2, *sle_3, *sle_4, *sle_5;
  rt::CommandButton *cb_2, *cb_3, *cb_4, *cb_5, *cb_6, *cb_9;
  rt::CommandButton *pb_2, *pb_3, *pb_4, *pb_5;
  rt::PictureButton* p_1;

  // Takes the five counts and shows them; false when a count failed, the fields left as they
  // were and the failure told when `tell`.
  bool count_cards(bool tell = true);
  // Click actions.
  void cb_2_clicked();
  void cb_3_clicked();
  void cb_4_clicked();
  void cb_5_clicked();
  void cb_6_clicked();
  void cb_9_clicked();
  void pb_2_clicked();
  void pb_3_clicked();
  void pb_4_clicked();
  void pb_5_clicked();
  void p_1_clicked();

 private:
  // the rights of 改积分卡信息 and 积分卡重写磁
  ButtonRight right4_{4}, right7_{7};
};
