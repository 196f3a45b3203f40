#pragma once
// The operator editor: adds ("oper_add") or changes ("oper_upd") an operator's code,
// name, password, level and the seven rights of its rights string.
#include "rt/controls.h"
#include "rt/window.h"

class w_prems : public rt::Window {
  Q_OBJECT
 public:
  w_prems();
  void onOpen() override;

  rt::GroupBox* gb_1;  // 操作员信息
  rt::GroupBox* gb_2;  // 权限设置
  rt::GroupBox* gb_3;  // 操作员密码
  rt::StaticText* st_1;
  rt::StaticText* st_2;
  rt::StaticText* st_3;
  rt::StaticText* st_4;
  rt::StaticText* st_5;
  rt::SingleLineEdit* sle_1;  // code
  rt::SingleLineEdit* sle_2;  // name
  rt::DropDownList* ddlb_1;   // level
  rt::SingleLineEdit* sle_3;  // password
  rt::SingleLineEdit* sle_4;  // password again
  rt::CheckBox* cbx_1;
  rt::CheckBox* cbx_2;
  rt::CheckBox* cbx_3;
  rt::CheckBox* cbx_4;
  rt::CheckBox* cbx_5;
  rt::CheckBox* cbx_6;
  rt::CheckBox* cbx_7;
  rt::CommandButton* cb_1;  // OK
  rt::CommandButton* cb_2;  // leave

  QString mode() const { return mode_; }

  void ddlb_1_selectionchanged(int index);
  void sle_1_modified();
  void cb_1_clicked();
  void cb_2_clicked();

 private:
  rt::CheckBox* box(int k) const;
  // ticks the boxes from a rights string and locks or frees them
  void setBoxes(const QString& prems, bool enabled);
  QString boxesString() const;
  void refuseCode();
  QString mode_;
};
