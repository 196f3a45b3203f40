// The issue of a new card: one customer row and its opening journal row in one
// unit of work, and the stripe write on request. When the stripe is wanted the
// unit stays open (in a savepoint of its own) until the write's outcome arrives
// in vg_w_flag: written, it is committed; not written, nothing of the issue is
// kept.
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
#include "varnel/issue/w_sellcard.h"

namespace {
const rt::Date kNoDate(1900, 1, 1);

QString salesperson(const QString& text) {
  const QString t = rt::Trim(text);
  return t.isEmpty() ? QStringLiteral("无") : rt::Left(t, 6);
}
}  // namespace

void w_sellcard::p_2_clicked() { issue(false); }

int w_sellcard::card_sell() {
  const QString dgy = salesperson(ddlb_xyyg->text());
  const QString cphm = ddlb_cphm->text() + sle_cphm->text();
  const rt::DateTime rq = rt::Now();
  rt::sqlca().Exec(
      "INSERT INTO lsz ( rq, user_id, tsncode, user_name, "
      "user_dw, user_cphm, fse, ye, bz, dgy, beiyong1 ) "
      "VALUES ( ?, ?, '6', ?, ?, ?, 0.00, 0.00, 0, ?, ? )",
      {rt::dbText(rq), sle_1->text(), sle_2->text(), sle_dwdh->text(), cphm, dgy, g_name});
  return rt::sqlca().SQLCode == 0 ? 0 : -1;
}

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
  if (!recheck_fields()) return;
  issuing_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{issuing_};

  const rt::DateTime now = rt::Now();
  const QString m = ddlb_4->text(), d = ddlb_5->text();
  const QString year = rt::String(rt::Today(), "yyyy");
  // both lists empty: no birthday (1900-01-01)
  const bool noBirthday = rt::Len("1980-" + m + "-" + d) == 6;
  if (sle_4->text().isEmpty()) sle_4->SetText("0");

  // The birth date: a real day of 1980, with month and day both chosen.
  rt::Date shengri = kNoDate;
  if (!noBirthday) {
    bool okM = false, okD = false;
    const int mm = m.toInt(&okM), dd = d.toInt(&okD);
    shengri = okM && okD ? rt::Date(1980, mm, dd) : rt::Date();
    if (!shengri.isValid()) {
      rt::MessageBox("错误!", "出生日期输入有误!", rt::Icon::StopSign);
      ddlb_4->setFocus();
      return;
    }
  }

  const QString srlx = cbx_1->isChecked() ? QStringLiteral("农历") : QStringLiteral("公历");
  rt::Date changshengri = kNoDate;
  if (!noBirthday) {
    const int y = year.toInt();
    if (srlx == "公历") {
      changshengri = birthday_in_year(shengri, y);
    } else {
      // lunar numbers: a lunar 29 February exists whatever the solar year
      const rt::Date asDate(y, shengri.month(), shengri.day());
      const rt::Date back =
          asDate.isValid() ? rt::DateOf(of_day_to_solar(asDate)) : lunar_to_solar(y, shengri.month(), shengri.day());
      changshengri = back.isValid() ? back : kNoDate;
    }
  }

  const bool withValid = rt::ProfileString(ini_file, "SHOW", "Valid", "") == "1";
  const rt::DateTime valid(withValid ? dp_1->date() : kNoDate, QTime(0, 0, 0));
  const QString yxyg = salesperson(ddlb_xyyg->text());
  const QString cphm = ddlb_cphm->text() + sle_cphm->text();

  // Field checks, before any work begins: the age stands as a whole number, as the
  // database takes it; the plate with its province fits its column.
  static const QRegularExpression wholeNumber("^\\s*[+-]?\\d{1,9}\\s*$");
  if (!wholeNumber.match(sle_4->text()).hasMatch()) {
    rt::MessageBox("错误!", "年龄必须为整数!", rt::Icon::StopSign);
    sle_4->setFocus();
    sle_4->selectAll();
    return;
  }
  if (const int n = column_length("sell_user", "cphm"); n > 0 && rt::Len(cphm) > n) {
    rt::MessageBox("错误!", "车牌号码不能超过" + QString::number(n) + "个字!", rt::Icon::StopSign);
    sle_cphm->setFocus();
    return;
  }

  rt::Transaction& t = rt::sqlca();
  auto failInsert = [&] {
    if (busy_rollback(hold_)) {
      p_1->setFocus();
      return;
    }
    hold_.forget();
    if (!byEnter) sql_error();
    rt::MessageBox("错误!", "输入信息不全、格式有误或数据库错误!", rt::Icon::StopSign);
    p_1->setFocus();
  };
  auto failJournal = [&] {
    if (busy_rollback(hold_)) {
      p_1->setFocus();
      return;
    }
    hold_.forget();
    rt::MessageBox("错误!", "磁卡发售错误!", rt::Icon::StopSign);
    p_1->setFocus();
  };

  if (!hold_.begin()) return failInsert();
  // The number is checked again inside the unit of work that adds it.
  long long used = 0;
  if (t.SelectInto("select count(*) from sell_user where id = ?", {sle_1->text()}, {used}) != 0) return failInsert();
  if (used > 0) {
    hold_.forget();
    rt::MessageBox("错误!", "该卡号已使用!", rt::Icon::StopSign);
    sle_1->setSelection(0, 10);
    sle_1->setFocus();
    return;
  }
  const long long nl = sle_4->text().trimmed().toLongLong();
  t.Exec(
      " INSERT INTO sell_user  ( id, name, xb, nl, zz, cphm,  gddh, shouji, "
      "shengri,"
      "  yxyg, jfcs, scye, ye, khrq, scfsrq, valid, bz, zjlx, zjhm, srlx, "
      "changshengri, jyklx, khlx) "
      " VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0.00, 0.00, 0.00, ?, ?, ?, "
      "0, ?, ?, ?, ?, ?, ? )",
      {sle_1->text(), sle_2->text(), ddlb_3->text(), nl, ddlb_zz->text(), cphm, sle_dwdh->text(), sle_shouji->text(),
       rt::dbText(shengri), yxyg, rt::dbText(now), rt::dbText(now), rt::dbText(valid), ddlb_7->text(), sle_3->text(),
       srlx, rt::dbText(changshengri), ddlb_klx->text(), ddlb_cllx->text()});
  if (t.SQLCode != 0) return failInsert();

  if (card_sell() == -1) return failJournal();

  auto commitNow = [&]() -> bool {
    if (hold_.end(true) == rt::SavepointHold::End::Kept) return true;
    failJournal();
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

w_sellcard::Settled w_sellcard::settle(bool written) {
  switch (hold_.end(written)) {
    case rt::SavepointHold::End::NotHeld:
      return Settled::None;
    case rt::SavepointHold::End::Kept:
      return Settled::Committed;
    case rt::SavepointHold::End::Undone:
      return Settled::RolledBack;
    case rt::SavepointHold::End::Failed:
      break;
  }
  return Settled::Failed;
}
