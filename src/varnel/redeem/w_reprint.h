#pragma once
// Reprints the receipt of an accrual (w_reprint) by its journal number.
#include "rt/controls.h"
#include "rt/dw/view.h"
#include "rt/window.h"

class w_reprint : public rt::Window {
  Q_OBJECT
 public:
  w_reprint();
  void onOpen() override;

  rt::dw::DataWindowControl* dw_1;
  rt::PictureButton* p_2;
  rt::PictureButton* p_1;
  rt::SingleLineEdit* sle_1;
  rt::StaticText* st_1;
  rt::GroupBox* gb_1;

  void p_2_clicked();
  void p_1_clicked();

 protected:
  // What tells the two reprint windows apart.
  struct Kind {
    const char* className;
    const char* title;
    const char* codes;  // the transaction codes the lookup accepts
    const char* notFound;
    bool choosePrinter;  // [PRINT] PRINTER selects the printer
    bool redemption;     // redemption layout and SELECT
    int fieldX;
  };
  explicit w_reprint(const Kind& kind);

 private:
  Kind kind_;
};
