#pragma once
// The accrual window: loads one VIP card, works out the litres and points of a fuel sale,
// posts it to the card and the journal and prints its receipt.
#include "rt/controls.h"
#include "rt/decimal.h"
#include "rt/dw/view.h"
#include "rt/window.h"
#include "varnel/accrual/posting.h"
#include "varnel/app/customer_row.h"

#include <QStringList>
#include <optional>
#include <vector>

class w_addvalue : public rt::Window {
  Q_OBJECT
 public:
  w_addvalue();
  ~w_addvalue() override;
  void onOpen() override;
  void onTimer() override;

  // customer group
  rt::GroupBox* gb_1;
  rt::StaticText *st_1, *st_5, *st_2, *st_6, *st_4, *st_12, *st_7, *st_3, *st_8, *st_22, *st_23, *st_11, *st_14, *st_21,
      *st_yxyg, *st_24;
  rt::SingleLineEdit *sle_1, *sle_8, *sle_2, *sle_9, *sle_3, *sle_4, *sle_11, *sle_cphm, *sle_7, *sle_jyklx, *sle_khlx,
      *sle_12, *sle_13, *sle_16, *sle_yxyg, *sle_17;
  // data entry group
  rt::GroupBox* gb_2;
  rt::StaticText *st_9, *st_unit, *st_20, *st_13, *st_16, *st_17, *st_18;
  rt::SingleLineEdit *sle_10, *sle_beizhu, *sle_youhui;
  rt::DropDownList *ddlb_2, *ddlb_xyyg;
  rt::PictureButton *p_3, *p_5;
  // points group
  rt::GroupBox* gb_3;
  rt::StaticText *st_15, *st_25, *st_26;
  rt::SingleLineEdit* sle_jf;
  // bottom row
  rt::CheckBox* cbx_1;
  rt::PictureButton *p_2, *p_1;
  rt::CommandButton* cb_1;
  // the receipt print engine, never shown
  rt::dw::DataWindowControl* dw_1;
  // hidden entries
  rt::StaticText* st_19;
  rt::PictureButton* p_7;
  rt::CheckBox* cbx_2;

  long long iv_jfspid = 0;
  QString iv_jyklx;
  rt::Decimal id_petrolprice;

  // events
  void sle_1_modified();
  void sle_10_losefocus();
  void ddlb_2_selectionchanged(int index);
  int p_2_clicked();
  void p_1_clicked();
  void p_3_clicked();
  void p_5_clicked();
  void cb_1_clicked();
  void cbx_1_clicked();
  void cbx_2_clicked();
  void st_19_clicked();
  void p_7_clicked();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  enum LoadResult { Loaded, Expired, Refused, Closed };
  // the fields whose text goes to the journal stop at its columns' lengths; false once a
  // failed read of them has been told
  bool wf_limit_fields();
  LoadResult wf_load(bool typed);
  // a refused card: a read card closes the window, a typed one stops the sale and puts the
  // focus on `focus`
  LoadResult wf_refuse(bool typed, QWidget* focus);
  // a typed card that could not be read: no sale, the number field ready for another try
  LoadResult wf_unread();
  void wf_show(const customer::Row& r, bool typed);
  // one item of the fuel list: its text and the product's name
  struct FuelItem {
    QString text, name;
  };
  // the lists' rows as read; nullopt once a failed read has been told
  std::optional<std::vector<FuelItem>> wf_read_jfsp();
  std::optional<QStringList> wf_read_dgy();
  // the list emptied and filled with these items, its first chosen
  void wf_fill_jfsp(const std::vector<FuelItem>& items, const QString& separator);
  void wf_fill_dgy(const QStringList& items);
  void wf_sale_entry(bool on);
  void wf_discount_gate();
  // price look-up and litres into sle_jf and st_26; false after the message of a price that
  // cannot be read
  bool wf_litres();
  void wf_rule_points();
  // the points of the card type's conversion rule for the amount shown; nullopt after a message
  std::optional<QString> wf_rule_value();
  // OK's own price, litres and points from the product and amount shown; false after a message
  bool wf_recompute();
  // the chosen product's price; false once the operator was told why there is none
  bool wf_price(rt::Decimal& price);
  // what the screen holds for a posting
  accrual::Sale wf_sale() const;
  // the points field holds the rule's points (the last computation was the rule's)
  bool ruled_ = false;
  // a typed card is being loaded
  bool loading_ = false;
  QMetaObject::Connection focusConn_;
};
