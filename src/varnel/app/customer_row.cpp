/*
 * Turns sell_user column values into the texts and dates the card windows show, and reads one
 * card's customer row. Null values give an empty text or an invalid date, and so do date texts
 * that rt::parseDate cannot read.
 */
#include "varnel/app/customer_row.h"

#include "rt/sql.h"

namespace customer {

QString numberText(const rt::Value& v) {
  if (v.isNull()) return QString();
  // Numbers go through rt::String of their decimal with no format; other values show their stored
  // text.
  if (v.isNumber()) return rt::String(v.toDecimal());
  return v.toString();
}

QString dateText(const rt::Value& v) {
  if (v.isNull()) return QString();
  const rt::Date d = rt::parseDate(v.toString());
  return d.isValid() ? rt::String(d, "yyyy-mm-dd") : QString();
}

QString validText(const rt::Value& v) {
  if (v.isNull()) return QString();
  const rt::Date d = rt::parseDate(v.toString());
  return d.isValid() && !rt::isNoDate(d) ? rt::String(d, "yyyy-mm-dd") : QString();
}

rt::Date birthDate(const rt::Value& v) {
  if (v.isNull()) return {};
  const rt::Date d = rt::parseDate(v.toString());
  // The year 1900 counts as no birth date, like the no-date value.
  if (!d.isValid() || d.year() == 1900 || rt::isNoDate(d)) return {};
  return d;
}

rt::Date birthdayDate(const QString& text) {
  const rt::Date d = rt::parseDate(text);
  if (d.isValid()) return d;
  const QStringList parts = text.split('-');
  // Fallback for 29 February of a common year: "2023-2-29" splits into 2023, 2 and 29, and since
  // 2023 is no leap year it gives 2023-02-28.
  if (parts.size() == 3 && rt::Trim(parts[1]) == "2" && rt::Trim(parts[2]) == "29") {
    bool ok = false;
    const int y = parts[0].toInt(&ok);
    if (ok && !QDate::isLeapYear(y)) return rt::Date(y, 2, 28);
  }
  return {};
}

rt::Found selectRow(const QString& id, Row& r) {
  // Columns fill the into list in order, so a column added to the SELECT needs its field at the
  // same place.
  return rt::sqlca().Lookup(
      "SELECT name, xb, nl, zz, dw, cphm, gddh, shouji, shengri, qtxx, yxyg, jfcs, scye, ye, khrq, scfsrq, valid, "
      "bz, zjlx, zjhm, srlx, changshengri, jyklx, khlx, bm FROM sell_user WHERE id = ?",
      {id}, {r.name, r.xb,   r.nl,   r.zz,           r.dw,    r.cphm, r.gddh,   r.shouji, r.shengri,
             r.qtxx, r.yxyg, r.jfcs, r.scye,         r.ye,    r.khrq, r.scfsrq, r.valid,  r.bz,
             r.zjlx, r.zjhm, r.srlx, r.changshengri, r.jyklx, r.khlx, r.bm});
}

}  // namespace customer
