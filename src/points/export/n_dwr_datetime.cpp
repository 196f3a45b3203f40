/*
 * Calendar helpers over QDate, QTime and QDateTime. Each function first checks its input through
 * of_isvalid, which also rejects 31 December 1904 and years before 1. Null input answers null (an
 * empty optional or an invalid value), and valid-but-rejected input mostly answers -1 or the date
 * unchanged. Serial day numbers go one way by subtracting kDay0 from Qt's Julian day, and back by
 * splitting off 400-year, 100-year and 4-year cycles. Interval functions order their dates first
 * and carry the sign back, and relative dates clamp the day down until the date is valid.
 */
#include "points/export/n_dwr_datetime.h"

#include <cmath>

#include "rt/values.h"

namespace {
constexpr qint64 kDay0 = 1721426 - 366;  // Julian day of 1 January of year 0 (proleptic)

bool leap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Rebuilds the date-time as UTC with the same date and clock time, so adding seconds crosses no
// daylight-saving gap; of_relativedatetime turns the result back into local wall time.
QDateTime utc(const QDateTime& dt) { return QDateTime(dt.date(), dt.time(), Qt::UTC); }
// Two dates earlier first, with the sign of the span they make in the given order.
struct Ordered {
  QDate s, e;
  long mult;
};
// For example ordered(5 March, 1 March) gives s 1 March, e 5 March, mult -1.
Ordered ordered(const QDate& a, const QDate& b) { return a > b ? Ordered{b, a, -1} : Ordered{a, b, 1}; }
}  // namespace

QDate n_dwr_datetime::of_gregorian(std::optional<long> al_julian) const {
  if (!al_julian) return QDate();
  long j = *al_julian;
  if (j < 0) return QDate();  // before year 0
  static const int daysinmonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const long cent = 36524, quad = 1461;
  // Whole 400-year cycles of 146097 days go first, e.g. j 146100 gives numqc 1, year 400, j 3.
  const long numqc = j / 146097;
  long year = numqc * 400;
  j -= numqc * 146097;
  long numc = 0;
  // Past the first century, which has 36525 days because its year 0 is leap, the rest splits into
  // 36524-day centuries; a nonzero numc then marks a century whose first year is not leap.
  if (j > cent + 1) {
    j -= 36525;
    year += 100;
    numc = j / cent;
    year += numc * 100;
    j -= numc * cent;
    ++numc;
  }
  // In such a century the first four-year group has only 1460 days, so it is taken off whole
  // before the regular 1461-day groups.
  if (numc > 0 && j > quad - 1) {
    j -= 1460;
    year += 4;
  }
  const long numq = j / quad;
  year += numq * 4;
  j -= numq * quad;
  // In a leap year day index 59 is 29 February; later days move back one so the common-year month
  // table fits.
  if (leap(year)) {
    if (j >= 366) {
      j -= 366;
      ++year;
    } else if (j == 59) {
      return year == 0 ? QDate() : QDate(int(year), 2, 29);
    } else if (j > 59) {
      j -= 1;
    }
  }
  while (j >= 365) {
    j -= 365;
    ++year;
  }
  int month = 0;
  // For example j 40 in a common year: January's 31 days are taken, month 1, j 9, giving 10
  // February.
  while (month < 12 && daysinmonth[month] <= j) {
    j -= daysinmonth[month];
    ++month;
  }
  if (year == 0) return QDate();  // the date type has no year 0
  return QDate(int(year), month + 1, int(j) + 1);
}

std::optional<bool> n_dwr_datetime::of_isleapyear(const QDate& d) const {
  if (!of_isvalid(d)) return std::nullopt;
  return leap(d.year());
}

std::optional<long> n_dwr_datetime::of_days(std::optional<long> s) const {
  if (!s) return std::nullopt;
  // Negative seconds answer -1; otherwise whole days truncated, e.g. 100000 s gives 1.
  if (*s < 0) return -1;
  return long(std::trunc(double(*s) / 3600.0 / 24.0));
}

std::optional<long> n_dwr_datetime::of_hours(std::optional<long> s) const {
  if (!s) return std::nullopt;
  if (*s < 0) return -1;
  return long(std::trunc(double(*s) / 3600.0));
}

std::optional<long> n_dwr_datetime::of_yearafter(const QDate& a, const QDate& b) const {
  if (!of_isvalid(a) || !of_isvalid(b)) return std::nullopt;
  const auto [s, e, mult] = ordered(a, b);
  long years = e.year() - s.year();
  // Month plus day/100 orders month-day pairs: 15 March 2000 to 14 March 2002 gives ds 3.15 above
  // de 3.14, so two years become one.
  const double ds = s.month() + s.day() / 100.0, de = e.month() + e.day() / 100.0;
  if (ds > de) --years;
  return years * mult;
}

std::optional<long> n_dwr_datetime::of_weeksafter(const QDate& a, const QDate& b) const {
  if (!of_isvalid(a) || !of_isvalid(b)) return std::nullopt;
  // The dates are not ordered here; daysTo keeps the sign and truncation is toward zero, so -8
  // days gives -1 week.
  return long(std::trunc(double(a.daysTo(b)) / 7.0));
}

std::optional<long> n_dwr_datetime::of_millisecsafter(const QTime& a, const QTime& b) const {
  if (!a.isValid() || !b.isValid()) return std::nullopt;
  return long(b.msecsSinceStartOfDay()) - long(a.msecsSinceStartOfDay());
}

std::optional<int> n_dwr_datetime::of_wait(const QDateTime& target) const {
  if (!target.isValid()) return std::nullopt;
  if (!of_isvalid(target.date())) return -1;
  rt::PauseUntil(QDateTime(target.date(), target.time()));  // the wall time the clock shows
  return 1;
}

std::optional<int> n_dwr_datetime::of_wait(std::optional<unsigned long> secs) const {
  if (!secs) return std::nullopt;
  // Zero seconds answers -1 without waiting; the count is read as a signed 32-bit offset from now,
  // so 0xFFFFFFFF gives a target one second before now.
  if (*secs == 0) return -1;
  const long offset = long(qint32(quint32(*secs)));  // the 32 bits taken as a signed offset
  return of_wait(of_relativedatetime(rt::Now(), offset));
}

bool n_dwr_datetime::of_isvalid(const QDateTime& dt) const {
  if (!dt.isValid()) return false;
  return of_isvalid(dt.date());
}

QDate n_dwr_datetime::of_firstdayofmonth(const QDate& d) const {
  if (!d.isValid()) return QDate();
  if (!of_isvalid(d)) return d;
  return QDate(d.year(), d.month(), 1);
}

std::optional<bool> n_dwr_datetime::of_isweekday(const QDate& d) const {
  if (!of_isvalid(d)) return std::nullopt;
  // Valid input guarantees a value; with 1 Sunday to 7 Saturday, 2 to 6 are Monday to Friday.
  const int dow = *of_dayofweek(d);
  return dow > 1 && dow < 7;
}

std::optional<bool> n_dwr_datetime::of_isweekend(const QDate& d) const {
  const std::optional<bool> w = of_isweekday(d);
  if (!w) return std::nullopt;
  return !*w;
}

std::optional<long> n_dwr_datetime::of_julian(const QDate& d) const {
  if (!d.isValid()) return std::nullopt;
  if (!of_isvalid(d)) return -1;
  // For example 1 January of year 1 gives 366, year 0 being a leap year of 366 days.
  return long(d.toJulianDay() - kDay0);
}

std::optional<long> n_dwr_datetime::of_juliandaynumber(const QDate& d) const {
  if (!d.isValid()) return std::nullopt;
  if (!of_isvalid(d)) return -1;
  // The day of the year, 1 to 366, not a serial number.
  return d.dayOfYear();
}

QDateTime n_dwr_datetime::of_relativedatetime(const QDateTime& start, std::optional<long> offset) const {
  if (!start.isValid() || !offset) return QDateTime();
  if (!of_isvalid(start)) return QDateTime();
  const QDateTime moved = utc(start).addSecs(*offset);
  return QDateTime(moved.date(), moved.time());
}

std::optional<long> n_dwr_datetime::of_secondsafter(const QDateTime& a, const QDateTime& b) const {
  if (!of_isvalid(a) || !of_isvalid(b)) return std::nullopt;
  // Whole days times 86400 plus the clock-time difference: 23:00 to 01:00 the next day gives 86400
  // - 79200 = 7200.
  const long days = long(a.date().daysTo(b.date()));
  return days * 86400 + long(a.time().secsTo(b.time()));
}

namespace {
QDate clamp_day(const n_dwr_datetime& s, long year, long month, int day) {
  while (!s.of_isvalid(QDate(int(year), int(month), day)) && day > 0) --day;
  return QDate(int(year), int(month), day);
}
}  // namespace

QDate n_dwr_datetime::of_relativemonth(const QDate& d, std::optional<long> months) const {
  if (!d.isValid() || !months) return QDate();
  if (!of_isvalid(d)) return d;
  // Division truncates toward zero: -14 months gives adjust_months -2 and adjust_years -1; from
  // January temp is -1, which becomes month 11 one year earlier still.
  const long adjust_months = *months % 12;
  long adjust_years = *months / 12;
  const long temp = d.month() + adjust_months;
  long month = temp;
  if (temp > 12) {
    month = temp - 12;
    ++adjust_years;
  } else if (temp <= 0) {
    month = temp + 12;
    --adjust_years;
  }
  return clamp_day(*this, d.year() + adjust_years, month, d.day());
}

QDate n_dwr_datetime::of_relativeyear(const QDate& d, std::optional<long> years) const {
  if (!d.isValid() || !years) return QDate();
  if (!of_isvalid(d)) return d;
  return clamp_day(*this, d.year() + *years, d.month(), d.day());
}

std::optional<long> n_dwr_datetime::of_weeknumber(const QDate& d) const {
  if (!d.isValid()) return std::nullopt;
  if (!of_isvalid(d)) return -1;
  const QDate first(d.year(), 1, 1);
  // Week 1 holds 1 January, and a week is added once the leftover days pass Saturday: 1 January a
  // Friday (6) and 3 January give 1 week plus 1, as 6 + 2 reaches 8.
  long week = *of_weeksafter(first, d) + 1;
  const long leftover = first.daysTo(d) % 7;
  if (*of_dayofweek(first) + leftover >= 8) ++week;
  return week;
}

std::optional<int> n_dwr_datetime::of_dayofweek(const QDate& d) const {
  if (!d.isValid()) return std::nullopt;
  if (!of_isvalid(d)) return -1;
  // Qt counts Monday 1 to Sunday 7; the modulo and +1 make Sunday 1 and Saturday 7.
  return d.dayOfWeek() % 7 + 1;
}

std::optional<long> n_dwr_datetime::of_monthsafter(const QDate& a, const QDate& b) const {
  if (!of_isvalid(a) || !of_isvalid(b)) return std::nullopt;
  const auto [s, e, mult] = ordered(a, b);
  long months = (e.year() - s.year()) * 12L + e.month() - s.month();
  // A smaller day of month at the end leaves the last month unfinished, e.g. 31 January to 28
  // February gives 0.
  if (e.day() < s.day()) --months;
  return months * mult;
}

QString n_dwr_datetime::of_monthname(std::optional<int> m) const {
  // A null or out-of-range month answers "!".
  if (!m || *m < 1 || *m > 12) return QStringLiteral("!");
  return is_month[size_t(*m - 1)];
}

QString n_dwr_datetime::of_monthname(const QDate& d) const {
  if (!of_isvalid(d)) return QStringLiteral("!");
  return of_monthname(d.month());
}

bool n_dwr_datetime::of_isvalid(const QTime& t) const { return t.isValid(); }

bool n_dwr_datetime::of_isvalid(const QDate& d) const {
  if (!d.isValid()) return false;
  if (d == QDate(1904, 12, 31)) return false;  // the invalid-date marker
  // Qt allows negative years; these count as invalid here.
  return d.year() >= 1 && d.month() >= 1 && d.day() >= 1;
}
