// The field handlers of the issuing form: card number, name, document and
// mobile numbers, the Enter moves, the type lists, the validity box and the
// small pictures.
#include <QApplication>
#include <algorithm>

#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/app/varnel.h"
#include "varnel/card/card.h"
#include "varnel/issue/check_sfzh.h"
#include "varnel/issue/w_sellcard.h"

namespace {
bool enterOrRight() { return rt::KeyDown(rt::vk::Enter) || rt::KeyDown(rt::vk::Right); }
}  // namespace

// ---- card number ----

void w_sellcard::sle_1_modified() {
  flag_cardno = 0;
  cardno_unread.clear();
  sle_1->SetText(chg_cardno(sle_1->text()));
  const QString v_id_tmp = sle_1->text();
  auto refuse = [&](const char* text, QWidget* focus) {
    rt::MessageBox("错误!", QString::fromUtf8(text), rt::Icon::StopSign);
    sle_1->setSelection(0, 10);
    focus->setFocus();
  };
  if (rt::Len(v_id_tmp) != 6) return refuse("卡号必须为六位!", p_1);
  // only digits make a card number
  if (!rt::IsDigits(v_id_tmp)) return refuse("卡号必须为数字!", p_1);
  // a read that failed is told and passes nothing: Enter checks the number again (the issue
  // checks it again in its own unit of work)
  auto unread = [&] {
    cardno_unread = v_id_tmp;
    sle_1->setSelection(0, 10);
    sle_1->setFocus();
  };
  // in use when any row has it
  long long v_id_tmp1 = 0;
  const rt::Found read = look_up("select count(*) from sell_user where id = ?", {v_id_tmp}, {v_id_tmp1});
  if (read == rt::Found::Failed) return unread();
  if (v_id_tmp1 > 0) return refuse("该卡号已使用!", sle_1);
  // the number's types read again: a 6 is a petrol card, an 8 a diesel card
  const QString first = v_id_tmp.left(1);
  if (first == "6" || first == "8") {
    klxFilter_ = first == "6" ? "汽油" : "柴油";
    klxPick_ = first == "6" ? "汽油卡" : "柴油卡";
    owed_ = Owed::CardTypes;
  } else {
    owed_ = std::max(owed_, Owed::CarTypes);
  }
  if (!read_types()) return unread();
  flag_cardno = 1;
}

bool w_sellcard::sle_1_enterdown() {
  if (enterOrRight() && flag_cardno != 1 && !cardno_unread.isEmpty() && sle_1->text() == cardno_unread)
    sle_1_modified();
  if (enterOrRight() && flag_cardno == 1) {
    sle_2->setFocus();
    return true;
  }
  sle_1->setFocus();
  return false;
}

// ---- name ----

void w_sellcard::sle_2_modified() {
  if (sle_2->text().isEmpty()) {
    rt::MessageBox("错误!", "必须输入姓名!", rt::Icon::StopSign);
    sle_2->setFocus();
  }
}

bool w_sellcard::sle_2_enterdown() { return tab_on_enter(); }

bool w_sellcard::tab_on_enter() {
  if (!enterOrRight()) return false;
  rt::postTab();
  return true;
}

// ---- document number ----

void w_sellcard::sle_3_modified() {
  flag_cardno = 0;
  if (rt::Trim(ddlb_7->text()) != "身份证") {
    flag_cardno = 1;
    return;
  }
  const QString rc = check_sfzh(sle_3->text());
  if (rc == "1") {
    flag_cardno = 1;
    return;
  }
  rt::MessageBox(" 提示！", rc);
  sle_3->setFocus();
  sle_3->selectAll();
}

bool w_sellcard::sle_3_enterdown() {
  if (enterOrRight() && flag_cardno == 1) {
    ddlb_cphm->setFocus();
    return true;
  }
  return false;
}

// ---- mobile number ----

void w_sellcard::sle_shouji_modified() {
  const QString s = rt::Trim(sle_shouji->text());
  if (s.size() != 11 && !s.isEmpty()) {
    rt::MessageBox("提示！", "输入手机号必须为11位！");
    flag_cardno = 0;
    return;
  }
  if (!rt::IsDigits(s)) {
    rt::MessageBox("提示！", "输入手机号必须为数字！");
    flag_cardno = 0;
    return;
  }
  flag_cardno = 1;
}

bool w_sellcard::sle_shouji_enterdown() {
  bool moved = false;
  if (enterOrRight() && flag_cardno == 1) {
    ddlb_zz->setFocus();  // leaving a changed number runs its check now
    moved = true;
  }
  if (enterOrRight() && flag_cardno != 1) {
    sle_shouji->setFocus();
    sle_shouji->setSelection(0, (int)rt::Trim(sle_shouji->text()).size());
    moved = false;
  }
  return moved;
}

// ---- lists, validity, pictures ----

void w_sellcard::ddlb_klx_selectionchanged() {
  ddlb_cllx->clear();
  sql_error();
  // a type chosen from the list was read: its customer types are owed until read
  owed_ = Owed::CarTypes;
  read_types();
}

void w_sellcard::cbx_2_clicked() {
  const bool on = cbx_2->isChecked();
  // the issue reads the file: a switch the file did not take shows what the file holds
  if (!store_setting("SHOW", "Valid", on ? "1" : "0", [this](const QString& held) {
        cbx_2->setChecked(held == "1");
        dp_1->setEnabled(held == "1");
      }))
    return;
  if (on) rt::Open("w_setvalid");
  dp_1->setEnabled(on);
}

void w_sellcard::p_4_clicked() {
  rt::callFunction("clear_zz");
  ddlb_zz->clear();
  ddlb_zz->AddItem("无");
  ddlb_zz->SelectItem(1);
}

void w_sellcard::p_5_clicked() { rt::Open("w_setyuangong"); }
void w_sellcard::p_6_clicked() { rt::Open("w_setcarclass"); }
void w_sellcard::p_7_clicked() { rt::Open("w_setcardclass"); }

// ---- exit ----

void w_sellcard::p_1_clicked() { CloseWithReturn("sell_ok"); }
