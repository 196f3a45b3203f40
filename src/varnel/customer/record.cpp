#include "varnel/customer/record.h"

#include "rt/sql.h"
#include "varnel/calendar/lunar.h"
#include "varnel/app/customer_row.h"

namespace customer {
namespace {

const QString kNoBirthday = QStringLiteral("1900-01-01");

// The birth text (year 1980) and this year's birthday text; both "1900-01-01" for none.
struct Birthday {
  QString birth, thisYear;
};

Birthday birthday(const Record& r) {
  Birthday b{"1980-" + r.month + "-" + r.day, rt::String(r.today, "yyyy") + "-" + r.month + "-" + r.day};
  if (rt::Len(b.birth) == 6) b = {kNoBirthday, kNoBirthday};
  return b;
}

// This year's birthday in the solar calendar; invalid when the text makes no date.
rt::Date solarBirthday(const Record& r, const Birthday& b) {
  if (!r.lunar) return birthdayDate(b.thisYear);
  if (b.birth == kNoBirthday) return rt::parseDate(kNoBirthday);
  // this year's month and day read as a lunar date
  const rt::Date lunar = rt::parseDate(b.thisYear);
  return lunar.isValid() ? rt::parseDate(of_day_to_solar(lunar))
                         : lunar_to_solar(r.today.year(), r.month.toInt(), r.day.toInt());
}

// The validity typed: a date at midnight, 1900-01-01 for a blank field, nothing otherwise.
std::optional<rt::DateTime> validity(const QString& text) {
  if (rt::IsDate(text)) return rt::DateTime(rt::parseDate(text), QTime(0, 0, 0));
  if (rt::Trim(text).isEmpty()) return rt::DateTime(rt::Date(1900, 1, 1), QTime(0, 0, 0));
  return std::nullopt;
}

}  // namespace

QString employeeCode(const QString& listText) {
  const QString staff = rt::Trim(listText);
  if (staff.isEmpty()) return "无";
  const long long blank = rt::Pos(staff, " ");
  return blank > 0 ? rt::Left(staff, blank) : staff;
}

Outcome saveRecord(const Record& r) {
  rt::Transaction& t = rt::sqlca();
  bool ageOk = false;
  const long long nl = rt::Trim(r.age).toLongLong(&ageOk);
  if (!ageOk) return Outcome::refuse(AgeNotWhole, "错误!", "年龄必须为整数!", rt::Icon::StopSign);
  const Birthday b = birthday(r);
  if (!rt::IsDate(b.birth)) return Outcome::refuse(BadBirthday, "错误!", "出生日期输入有误!", rt::Icon::StopSign);
  const std::optional<rt::DateTime> valid = validity(r.validity);
  if (!valid)
    return Outcome::refuse(BadValidity, "错误!", "输入卡有效期有误或格式错误!\r应按如下格式：yyyy-mm-dd",
                           rt::Icon::StopSign);
  const rt::Date solar = solarBirthday(r, b);
  if (!solar.isValid()) {
    t.setError("本年生日 '" + b.thisYear + "' 不是日期");
    return Outcome::fail(t);
  }
  rt::Unit unit(t);
  if (!unit.open()) return Outcome::fail(t);
  // only a card that still exists and is in use is written
  if (t.Exec("UPDATE sell_user SET name = ?, xb = ?, nl = ?, zz = ?, cphm = ?, shengri = ?, gddh = ?, shouji = ?, "
             "yxyg = ?, zjlx = ?, zjhm = ?, srlx = ?, changshengri = ?, valid = ?, jyklx = ?, khlx = ? "
             "WHERE id = ? AND bz = 0",
             {r.name, r.sex, nl, r.address, r.plate, rt::dbText(rt::parseDate(b.birth)), r.area, r.mobile,
              employeeCode(r.salesperson), r.idType, r.idNumber, r.lunar ? "农历" : "公历", rt::dbText(solar),
              rt::dbText(*valid), r.cardClass, r.carClass, r.id}) != 0 ||
      t.SQLNRows == 0)
    return Outcome::fail(t);
  if (unit.commit() != 0) return Outcome::fail(t);
  return Outcome::post();
}

bool rememberAddress(const QString& address) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  QString found;
  // a list that cannot be read or written now stays as it is
  if (!unit.open() || t.SelectInto("SELECT jtzz FROM sell_zz WHERE jtzz = ?", {address}, {found}) != 100) return true;
  return t.Exec("INSERT INTO sell_zz (jtzz) VALUES (?)", {address}) == 0 && unit.commit() == 0;
}

}  // namespace customer
