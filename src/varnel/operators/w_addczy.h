#pragma once
// The plain add-operator form: code, name, level code and password, without rights
// (the login writes the level's defaults at the first login).
#include "rt/controls.h"
#include "rt/window.h"

class w_addczy : public rt::Window {
  Q_OBJECT
 public:
  w_addczy();
  void onOpen() override;

  rt::GroupBox* gb_1;
  rt::StaticText* st_1;
  rt::StaticText* st_2;
  rt::StaticText* st_3;
  rt::StaticText* st_4;
  rt::StaticText* st_5;
  rt::SingleLineEdit* sle_1;  // code
  rt::SingleLineEdit* sle_2;  // name
  rt::SingleLineEdit* sle_3;  // level code
  rt::SingleLineEdit* sle_4;  // password
  rt::SingleLineEdit* sle_5;  // password again
  rt::PictureButton* p_2;     // OK
  rt::PictureButton* p_1;     // exit

  void sle_1_modified();
  void sle_3_getfocus();
  void sle_3_modified();
  void p_2_clicked();
  void p_1_clicked();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool checkLevel(bool exact);
  void refocus(rt::SingleLineEdit* e, bool select);
  bool quietFocus_ = false;  // focus put back by this window: no level hint
};
