#pragma once
// The SMS window: platform login with account and proxy settings (toll.ini [SMS Setup]),
// the balance, and three recipient pages: typed numbers, chosen customers and birthday
// customers. Every send records the platform's lists in succsms.txt and failsms.txt.
#include <QFrame>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <cstdint>

#include "rt/controls.h"
#include "rt/window.h"

// A centred static text that reacts to a click (link-style texts and hyperlinks).
class sms_link : public rt::StaticText {
  Q_OBJECT
 public:
  sms_link(QWidget* parent, const QString& name, const QString& text);
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class w_sms : public rt::Window {
  Q_OBJECT
 public:
  w_sms();
  void onOpen() override;

  // ---- the window ----
  rt::GroupBox *gb_2, *gb_3, *gb_1;
  rt::StaticText *st_2, *st_3, *st_6, *st_port, *st_prox_ip, *st_prox_user, *st_prox_pwd;
  rt::SingleLineEdit *sle_user, *sle_pwd, *sle_port, *sle_prox_ip, *sle_prox_user, *sle_prox_pwd;
  rt::CommandButton* cb_1;
  sms_link *shl_1, *shl_2;
  rt::DropDownList *ddlb_1, *ddlb_2, *ddlb_dl;
  rt::CheckBox* cbx_1;
  QFrame* r_1;
  rt::StaticText *st_8, *st_link, *st_10, *st_ye, *st_18;
  QTabWidget* tab_1;
  QWidget *tabpage_3, *tabpage_1, *tabpage_2;

  // ---- typed numbers ----
  QPlainTextEdit *ie_2, *ie_1, *mle_1;
  rt::StaticText *st_16, *st_17, *st_15;
  rt::CheckBox* cbx_4;
  rt::SingleLineEdit* sle_1;
  rt::CommandButton* cb_8;
  sms_link *st_21, *st_20;

  // ---- all customers ----
  QListWidget *lb_1, *mle_shouji;
  rt::StaticText *st_11, *st_12, *st_date;
  rt::CommandButton *cb_right, *cb_rightall, *cb_left, *cb_leftall, *cb_3;
  QPlainTextEdit* mle_sms;
  rt::CheckBox *cbx_3, *cbx_date;
  rt::SingleLineEdit* sle_date;
  sms_link *st_1, *st_7;

  // ---- birthday customers ----
  QListWidget *lb_dangri, *lb_ciri, *lb_shouji;
  rt::StaticText *st_4, *st_9, *st_5, *st_13;
  rt::CommandButton *cb_2, *cb_5, *cb_4, *cb_6, *cb_7;
  QPlainTextEdit* ie_shengrisms;
  rt::CheckBox *cbx_2, *cbx_date1;
  rt::SingleLineEdit* sle_date1;
  sms_link *st_14, *st_19;

  // ---- events ----
  void setting_changed(const QString& key, const QString& value);
  void cbx_1_clicked();
  void cb_1_clicked();
  // The reconnection routine; nothing starts it.
  void onTimer() override;
  void cb_8_clicked();
  void cb_3_clicked();
  void cb_7_clicked();
  void salutation_hint(QCheckBox* box);
  void timed_send(QCheckBox* box, rt::SingleLineEdit* field);
  void open_result(const QString& file);

  // Text of a multi-line box with its lines separated by CR LF.
  static QString boxText(const QPlainTextEdit* box);
  static void setBoxText(QPlainTextEdit* box, const QString& text);
  // Moves: the first selected item (checked: not when blank); all items.
  static void moveOne(QListWidget* from, QListWidget* to, bool checked);
  static void moveAll(QListWidget* from, QListWidget* to);

 private:
  // the platform and proxy settings into their fields
  void load_settings();
  // the customers with a mobile number into the recipient list
  void load_customers();
  // today's and tomorrow's birthdays into their lists
  void load_birthdays();
  void query_balance();
};
