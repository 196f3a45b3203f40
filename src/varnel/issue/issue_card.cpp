/*
 * This file decides on and writes a new card. checkNewCard tests the form before any work begins.
 * addNewCard then begins the held unit, counts the id again inside it, and inserts the sell_user
 * row and then its lsz journal line. Each outcome carries the refusal or failure code. Birthdays
 * are kept in 1980, a leap year, so 29 February is valid. A card with no birthday stores
 * 1900-01-01 for both birthday columns.
 */
#include "varnel/issue/issue_card.h"

#include <QRegularExpression>

#include "rt/held_unit.h"
#include "rt/sql.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/calendar/birthday.h"
#include "varnel/calendar/lunar.h"

namespace issue {
namespace {

const rt::Date kNoDate(1900, 1, 1);

// With month and day both empty the text is "1980--", which is six characters. Choosing either one
// makes it longer.
bool noBirthday(const NewCard& c) { return rt::Len("1980-" + c.month + "-" + c.day) == 6; }

// The birth date: a real day of 1980, with month and day both chosen (invalid otherwise).
rt::Date birthDate(const NewCard& c) {
  if (noBirthday(c)) return kNoDate;
  bool okM = false, okD = false;
  const int mm = c.month.toInt(&okM), dd = c.day.toInt(&okD);
  return okM && okD ? rt::Date(1980, mm, dd) : rt::Date();
}

// This year's solar day of the birthday.
rt::Date birthdayThisYear(const NewCard& c, const rt::Date& birth) {
  if (noBirthday(c)) return kNoDate;
  const int y = c.now.date().year();
  if (!c.lunar) return birthday_in_year(birth, y);
  // lunar numbers: a lunar 29 February exists whatever the solar year
  const rt::Date asDate(y, birth.month(), birth.day());
  const rt::Date back =
      asDate.isValid() ? rt::DateOf(of_day_to_solar(asDate)) : lunar_to_solar(y, birth.month(), birth.day());
  return back.isValid() ? back : kNoDate;
}

bool writeCard(rt::Transaction& t, const NewCard& c) {
  const rt::Date birth = birthDate(c);
  // A card without a validity date stores 1900-01-01 00:00:00.
  const rt::DateTime valid(c.withValid ? c.valid : kNoDate, QTime(0, 0, 0));
  // Both balances and jfcs start at 0.00. khrq and scfsrq both take the issue time, and srlx
  // records which calendar the birthday uses.
  return t.Exec(
             " INSERT INTO sell_user  ( id, name, xb, nl, zz, cphm,  gddh, shouji, shengri,"
             "  yxyg, jfcs, scye, ye, khrq, scfsrq, valid, bz, zjlx, zjhm, srlx, changshengri, jyklx, khlx) "
             " VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0.00, 0.00, 0.00, ?, ?, ?, 0, ?, ?, ?, ?, ?, ? )",
             {c.id, c.name, c.xb, c.age.trimmed().toLongLong(), c.zz, c.cphm, c.dwdh, c.shouji, rt::dbText(birth),
              salesperson(c.salesperson), rt::dbText(c.now), rt::dbText(c.now), rt::dbText(valid), c.zjlx, c.zjhm,
              c.lunar ? "农历" : "公历", rt::dbText(birthdayThisYear(c, birth)), c.jyklx, c.khlx}) == 0;
}

bool writeJournal(rt::Transaction& t, const NewCard& c) {
  return t.Exec(
             "INSERT INTO lsz ( rq, user_id, tsncode, user_name, user_dw, user_cphm, fse, ye, bz, dgy, beiyong1 ) "
             "VALUES ( ?, ?, '6', ?, ?, ?, 0.00, 0.00, 0, ?, ? )",
             {rt::dbText(c.now), c.id, c.name, c.dwdh, c.cphm, salesperson(c.salesperson), c.operatorName}) == 0;
}

}  // namespace

QString salesperson(const QString& text) {
  const QString t = rt::Trim(text);
  // The text is cut to its first six characters: "1002 张三" gives "1002 张".
  return t.isEmpty() ? QStringLiteral("无") : rt::Left(t, 6);
}

Outcome checkNewCard(const NewCard& c) {
  if (!birthDate(c).isValid()) return Outcome::refuse(BadBirthday, "错误!", "出生日期输入有误!", rt::Icon::StopSign);
  // the age stands as a whole number, as the database takes it
  static const QRegularExpression wholeNumber("^\\s*[+-]?\\d{1,9}\\s*$");
  if (!wholeNumber.match(c.age).hasMatch())
    return Outcome::refuse(AgeNotWhole, "错误!", "年龄必须为整数!", rt::Icon::StopSign);
  // a length that cannot be read decides nothing: the issue stops there
  const std::optional<int> n = column_length("sell_user", "cphm");
  if (!n) return Outcome::fail(rt::sqlca());
  // A length of zero or less sets no limit. With a length of 10, an 11-character plate is refused
  // with "车牌号码不能超过10个字!".
  if (*n > 0 && rt::Len(c.cphm) > *n)
    return Outcome::refuse(PlateTooLong, "错误!", "车牌号码不能超过" + QString::number(*n) + "个字!",
                           rt::Icon::StopSign);
  return Outcome::post();
}

Outcome addNewCard(const NewCard& c, rt::HeldUnit& hold) {
  rt::Transaction& t = rt::sqlca();
  auto failed = [&](int why) {
    Outcome o = Outcome::fail(t);
    o.why = why;
    return o;
  };
  if (!hold.begin()) return failed(InsertFailed);
  // the number is checked again inside the unit of work that adds it
  long long used = 0;
  // A failed count is reported as InsertFailed and leaves the hold open for its owner to undo.
  if (t.SelectInto("select count(*) from sell_user where id = ?", {c.id}, {used}) != 0) return failed(InsertFailed);
  if (used > 0) {
    hold.forget();
    return Outcome::refuse(NumberUsed, "错误!", "该卡号已使用!", rt::Icon::StopSign);
  }
  // The card row is written before its journal line. After either failure, whatever has already
  // been written stays inside the hold.
  if (!writeCard(t, c)) return failed(InsertFailed);
  if (!writeJournal(t, c)) return failed(JournalFailed);
  // Posted commits nothing. The owner decides once the stripe write is known.
  return Outcome::post();
}

}  // namespace issue
