// The issue of a new card: one customer row and its opening journal row in one
// unit of work, and the stripe write on request. When the stripe is wanted the
// unit is held open (rt::HeldUnit) while the station waits for the write's
// outcome in vg_w_flag: written, it is committed; not written, nothing of the
// issue is kept.
#include <QRegularExpression>

#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/app/varnel.h"
#include "varnel/calendar/lunar.h"
#include "varnel/issue/check_sfzh.h"
#include "varnel/calendar/birthday.h"
#include "varnel/issue/issue_card.h"
#include "varnel/issue/w_sellcard.h"

namespace {
// The new card as the form holds it.
issue::NewCard screenCard(const w_sellcard& w) {
  return {w.sle_1->text(),
          w.sle_2->text(),
          w.ddlb_3->text(),
          w.sle_4->text(),
          w.ddlb_zz->text(),
          w.ddlb_cphm->text() + w.sle_cphm->text(),
          w.sle_dwdh->text(),
          w.sle_shouji->text(),
          w.ddlb_4->text(),
          w.ddlb_5->text(),
          w.cbx_1->isChecked(),
          rt::ProfileString(ini_file, "SHOW", "Valid", "") == "1",
          w.dp_1->date(),
          w.ddlb_xyyg->text(),
          w.ddlb_7->text(),
          w.sle_3->text(),
          w.ddlb_klx->text(),
          w.ddlb_cllx->text(),
          rt::Now(),
          g_name};
}
}  // namespace

void w_sellcard::p_2_clicked() { issue(false); }

// The field checks of the form, run again on the values about to be written.
bool w_sellcard::recheck_fields() {
  const QString id = sle_1->text();
  if (!rt::IsDigits(id)) {
    rt::MessageBox("错误!", "卡号必须为数字!", rt::Icon::StopSign);
    sle_1->setSelection(0, 10);
    p_1->setFocus();
    return false;
  }
  if (sle_2->text().isEmpty()) {
    rt::MessageBox("错误!", "必须输入姓名!", rt::Icon::StopSign);
    sle_2->setFocus();
    return false;
  }
  // an untouched empty mobile or document number is allowed, as it always was
  const QString mobile = rt::Trim(sle_shouji->text());
  if (!mobile.isEmpty() && (mobile.size() != 11 || !rt::IsDigits(mobile))) {
    rt::MessageBox("提示！", mobile.size() != 11 ? "输入手机号必须为11位！" : "输入手机号必须为数字！");
    sle_shouji->setFocus();
    sle_shouji->setSelection(0, (int)mobile.size());
    return false;
  }
  if (rt::Trim(ddlb_7->text()) == "身份证" && !sle_3->text().isEmpty()) {
    const QString rc = check_sfzh(sle_3->text());
    if (rc != "1") {
      rt::MessageBox(" 提示！", rc);
      sle_3->setFocus();
      sle_3->selectAll();
      return false;
    }
  }
  return true;
}

void w_sellcard::issue(bool byEnter) {
  // one issue at a time; a held issue first waits for its stripe write
  if (issuing_ || hold_.held()) return;
  if (rt::Len(sle_1->text()) != 6) return;
  // a type list whose read failed gives nothing to store: this press reads it again and the
  // operator, seeing what it holds, presses again to issue
  if (owed_ != Owed::None) {
    QWidget* shown = owed_ == Owed::CardTypes ? static_cast<QWidget*>(ddlb_klx) : ddlb_cllx;
    if (read_types()) shown->setFocus();
    return;
  }
  if (!recheck_fields()) return;
  issuing_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{issuing_};

  if (sle_4->text().isEmpty()) sle_4->SetText("0");
  const issue::NewCard card = screenCard(*this);
  if (const Outcome o = issue::checkNewCard(card); !o.posted()) {
    if (o.failed()) return issue_failed(issue::InsertFailed, byEnter);
    show_outcome(o);
    QWidget* field = o.refused(issue::BadBirthday)   ? static_cast<QWidget*>(ddlb_4)
                     : o.refused(issue::AgeNotWhole) ? static_cast<QWidget*>(sle_4)
                                                     : sle_cphm;
    field->setFocus();
    if (o.refused(issue::AgeNotWhole)) sle_4->selectAll();
    return;
  }
  const Outcome added = issue::addNewCard(card, hold_);
  if (added.refused(issue::NumberUsed)) {
    show_outcome(added);
    sle_1->setSelection(0, 10);
    sle_1->setFocus();
    return;
  }
  if (!added.posted()) return issue_failed(added.why, byEnter);
  issue_held(byEnter);
}

void w_sellcard::issue_held(bool byEnter) {
  auto commitNow = [&]() -> bool {
    if (hold_.end(true) == rt::HeldUnit::End::Kept) return true;
    issue_failed(issue::JournalFailed, byEnter);
    return false;
  };

  if (g_hkbz != "0") {
    if (!commitNow()) return;
    rt::MessageBox("提示!", "磁卡发售成功!");
    sle_1->SetText("");
    sle_2->SetText("无");
    ddlb_4->SelectItem(0);
    ddlb_5->SelectItem(0);
    sle_1->setFocus();
    return;
  }

  // Swiped cards: the unit stays open while the operator decides on the stripe.
  if (rt::MessageBox("提示！", "是否写卡信息？", rt::Icon::Question, rt::Buttons::YesNo, 1) != 1) {
    if (!commitNow()) return;
    rt::MessageBox("提示!", "磁卡发售成功!");
    sle_1->setFocus();
    return;
  }
  vg_w_flag = 0;
  writeAsked_ = true;
  rt::OpenWithParm("w_writecard", sle_1->text());
  // The dialog has closed. Its outcome decides the unit at once, before any
  // other window's work can commit or roll it back; the timer reports it.
  if (!hold_.held()) {
    if (vg_w_flag == 0) writeAsked_ = false;
    return;
  }
  if (vg_w_flag != 0) {
    settled_ = settle(vg_w_flag == 1);
    return;
  }
  // closed without writing
  writeAsked_ = false;
  settle(false);
  rt::MessageBox("错误!", "磁卡发售失败!", rt::Icon::StopSign);
}

void w_sellcard::issue_failed(int why, bool byEnter) {
  // the held work is undone before anything is shown
  const Outcome failure = Outcome::fail(rt::sqlca());
  hold_.forget();
  if (failure.busy) {
    show_failure(failure);
    p_1->setFocus();
    return;
  }
  if (why == issue::InsertFailed) {
    if (!byEnter) sql_error();
    rt::MessageBox("错误!", "输入信息不全、格式有误或数据库错误!", rt::Icon::StopSign);
  } else {
    rt::MessageBox("错误!", "磁卡发售错误!", rt::Icon::StopSign);
  }
  p_1->setFocus();
}

w_sellcard::Settled w_sellcard::settle(bool written) {
  switch (hold_.end(written)) {
    case rt::HeldUnit::End::NotHeld:
      return Settled::None;
    case rt::HeldUnit::End::Kept:
      return Settled::Committed;
    case rt::HeldUnit::End::Undone:
      return Settled::RolledBack;
    case rt::HeldUnit::End::Failed:
      break;
  }
  return Settled::Failed;
}
