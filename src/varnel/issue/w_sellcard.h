#pragma once
// The issuing window: the customer form of a new VIP card, the field checks,
// the issue of the card with its opening journal row, and the stripe write on
// request.
#include <QDateEdit>

#include "rt/controls.h"
#include "rt/held_unit.h"
#include "rt/values.h"
#include "rt/window.h"

class w_sellcard : public rt::Window {
  Q_OBJECT
 public:
  w_sellcard();
  void onOpen() override;
  void onTimer() override;
  void onClose() override;

  int flag_cardno = 0;
  // the card number whose check could not be read; Enter checks it again
  QString cardno_unread;

  rt::StaticText *st_1, *st_2, *st_3, *st_4, *st_5, *st_6, *st_7, *st_8, *st_9, *st_10, *st_11, *st_12, *st_13, *st_14,
      *st_16, *st_17;
  rt::SingleLineEdit* sle_1;
  rt::SingleLineEdit* sle_2;
  rt::DropDownList* ddlb_3;
  rt::SingleLineEdit* sle_4;
  rt::DropDownList* ddlb_4;
  rt::DropDownList* ddlb_5;
  rt::CheckBox* cbx_1;
  rt::DropDownList* ddlb_7;
  rt::SingleLineEdit* sle_3;
  rt::DropDownList* ddlb_cphm;
  rt::SingleLineEdit* sle_cphm;
  rt::DropDownList* ddlb_klx;
  rt::PictureButton* p_7;
  rt::DropDownList* ddlb_cllx;
  rt::PictureButton* p_6;
  rt::SingleLineEdit* sle_dwdh;
  rt::SingleLineEdit* sle_shouji;
  rt::DropDownList* ddlb_zz;
  rt::PictureButton* p_4;
  rt::DropDownList* ddlb_xyyg;
  rt::PictureButton* p_5;
  rt::CheckBox* cbx_2;
  QDateEdit* dp_1;
  rt::PictureButton* p_2;
  rt::PictureButton* p_1;
  rt::GroupBox* gb_1;
  QFrame* r_1;

  // the issue (click, and Enter on the issue picture without the database error
  // box)
  void p_2_clicked();
  // the issued card held: kept at once, or after the stripe write is decided
  void issue_held(bool byEnter);
  // a failed issue: its work undone, its boxes shown
  void issue_failed(int why, bool byEnter);

  // field handlers
  void sle_1_modified();
  bool sle_1_enterdown();
  void sle_2_modified();
  bool sle_2_enterdown();
  void sle_3_modified();
  bool sle_3_enterdown();
  void sle_shouji_modified();
  bool sle_shouji_enterdown();
  bool tab_on_enter();  // age, plate number, region
  void ddlb_klx_selectionchanged();
  void cbx_2_clicked();
  void p_4_clicked();
  void p_5_clicked();
  void p_6_clicked();
  void p_7_clicked();
  void p_1_clicked();

  // the default expiry date from [SHOW] Valid_Year and Valid_Month
  rt::Date default_valid() const;
  // an issue held open while its stripe is written
  bool issueHeld() const { return hold_.held(); }

 private:
  enum class Settled { None, Committed, RolledBack, Failed };
  // The type lists' reads still owed: none, the customer types, or the fuel-card types and
  // theirs. An owed list is shown empty and the issue stores nothing from it.
  enum class Owed { None, CarTypes, CardTypes };
  void issue(bool byEnter);
  bool recheck_fields();
  // Reads what the type lists owe; false (told once) when a read failed, the list still owed.
  bool read_types();
  bool fill_klx();   // the fuel-card types containing klxFilter_, klxPick_ chosen
  bool fill_cllx();  // the customer types of the fuel-card type chosen, the first chosen
  // The salespeople again; false (told) when the read failed, the list as last read.
  bool fill_xyyg();
  Settled settle(bool written);

  // the issue's unit of work, held open while its stripe is written
  rt::HeldUnit hold_;  // the issue waiting for its stripe write
  Settled settled_ = Settled::None;
  bool writeAsked_ = false;  // a stripe write this window asked for is still to report
  bool inTick_ = false;
  bool issuing_ = false;
  Owed owed_ = Owed::None;
  QString klxFilter_, klxPick_;
};
