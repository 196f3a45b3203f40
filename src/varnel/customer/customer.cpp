/*
 * Turns nullable column values of a customer row into form text, with numbers as decimal text and
 * dates as yyyy-mm-dd. A null or unparsable value gives an empty string, and birthDate gives an
 * invalid date instead.
 */
#include "varnel/customer/customer.h"

namespace customer {

QString numberText(const rt::Value& v) {
  if (v.isNull()) return QString();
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
  // A parsed year of 1900 also counts as no birthday, so callers get an invalid date for it.
  if (!d.isValid() || d.year() == 1900 || rt::isNoDate(d)) return {};
  return d;
}

}  // namespace customer
