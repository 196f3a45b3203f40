#include "varnel/cardmgmt/card_data.h"

#include "rt/sql.h"
#include "varnel/calendar/birthday.h"
#include "varnel/calendar/lunar.h"
#include "varnel/customer/customer.h"

namespace cardmgmt {
namespace {

const QString kNoDate = QStringLiteral("1899-12-31");

struct Birthday {
  QString stored, solar, calendar;
};

// The stored birthday (in 1980), this year's solar day of it and its calendar's name.
Birthday birthdayOf(const CardData& d) {
  Birthday b;
  QString thisYear;
  if (rt::Trim(d.month).isEmpty() || rt::Trim(d.day).isEmpty()) {
    b.stored = thisYear = kNoDate;
  } else {
    b.stored = "1980-" + d.month + "-" + d.day;
    thisYear = rt::String(d.today, "yyyy") + "-" + d.month + "-" + d.day;
  }
  b.calendar = d.lunar ? "农历" : "公历";
  b.solar = thisYear;
  if (!d.lunar || b.stored == kNoDate) return b;
  const rt::Date lunar = rt::parseDate(thisYear);
  QString solarText;
  if (lunar.isValid()) {
    solarText = of_day_to_solar(lunar);
  } else {
    // a lunar day that no solar month has (2/30): counted by the lunar table itself
    const rt::Date s = lunar_to_solar(d.today.year(), rt::Trim(d.month).toInt(), rt::Trim(d.day).toInt());
    if (s.isValid()) solarText = rt::String(s, "yyyy.mm.dd");
  }
  const rt::Date solar = rt::parseDate(solarText);
  b.solar = solar.isValid() ? rt::String(solar, "yyyy-mm-dd") : kNoDate;
  return b;
}

}  // namespace

Outcome saveCardData(const CardData& d) {
  const Birthday b = birthdayOf(d);
  bool withValid = false;
  if (rt::IsDate(d.validText)) {
    withValid = d.validText != "1899-12-31" && d.validText != "1900-01-01";
  } else if (!rt::Trim(d.validText).isEmpty()) {
    return Outcome::refuse(BadValidity, "错误!", "输入卡有效期有误或格式错误!\r应按如下格式：yyyy-mm-dd",
                           rt::Icon::StopSign);
  }
  // Dates are stored in the one stored form; texts that make no date, and an age that is no
  // whole number, are refused as the database refused them.
  const rt::Date birth = customer::birthdayDate(b.stored), solar = customer::birthdayDate(b.solar);
  const QString age = rt::Trim(d.age);
  bool ageOk = false;
  const long long ageValue = age.toLongLong(&ageOk);
  if (!birth.isValid() || !solar.isValid() || (!age.isEmpty() && !ageOk))
    return Outcome::refuse(NotSaved, "错误!", "改写卡信息资料失败!", rt::Icon::StopSign);
  rt::Args args = {d.name,
                   d.xb,
                   age.isEmpty() ? rt::Value() : rt::Value(ageValue),
                   d.dw,
                   d.gddh,
                   d.shouji,
                   rt::dbText(birth),
                   d.qtxx,
                   d.zz,
                   d.zjlx,
                   d.zjhm,
                   b.calendar,
                   rt::dbText(solar)};
  QString sql =
      "update sell_user set name =? , xb =? , nl =? , dw =? , gddh =? , shouji =? , shengri =? , "
      "qtxx =? , zz =? , zjlx =? , zjhm =? , srlx =? , changshengri =? ";
  if (withValid) {
    sql += ", valid =? ";
    args.push_back(rt::DateTime(rt::parseDate(d.validText), QTime(0, 0, 0)));
  }
  // the card must still exist and be open when it is written
  sql += "where id =? and coalesce(bz, 0) <> 3";
  args.push_back(d.id);
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open() || t.Exec(sql, args) != 0 || t.SQLNRows == 0 || unit.commit() != 0) return Outcome::fail(t);
  return Outcome::post();
}

}  // namespace cardmgmt
