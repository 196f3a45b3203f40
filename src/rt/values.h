#pragma once
// Values of the runtime: null-aware variant, dates and times, the clock,
// and the conversion and string functions the windows use.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <variant>

#include "rt/decimal.h"

namespace rt {

using Date = QDate;
using Time = QTime;
using DateTime = QDateTime;

// ---- clock ----
// Now() and Today() come from here; tests fix it.
DateTime Now();
Date Today();
// nullopt: the system clock; returns the clock set before
std::optional<DateTime> setClock(std::optional<DateTime> fixed);
// A pause that keeps the event loop running (timers, repaints). With a fixed clock no real
// time passes: the clock moves on by the pause and the events waiting are handled.
void Pause(int milliseconds);
// Pauses until Now() has reached `moment`; at once when it has.
void PauseUntil(const DateTime& moment);

// ---- the null-aware value used by SQL and DataWindow buffers ----
struct Null {
  friend bool operator==(Null, Null) { return true; }
};
class Value {
 public:
  using V = std::variant<Null, long long, Decimal, double, QString, Date, Time, DateTime>;
  Value() = default;
  Value(Null) {}
  Value(int v) : v_((long long)v) {}
  Value(long v) : v_((long long)v) {}
  Value(long long v) : v_(v) {}
  Value(bool v) : v_((long long)(v ? 1 : 0)) {}
  Value(const Decimal& v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(const QString& v) : v_(v) {}
  Value(const char* v) : v_(QString::fromUtf8(v)) {}
  Value(const Date& v) {
    if (v.isValid()) v_ = v;
  }
  Value(const Time& v) {
    if (v.isValid()) v_ = v;
  }
  Value(const DateTime& v) {
    if (v.isValid()) v_ = v;
  }
  template <class T>
  Value(const std::optional<T>& o) {
    if (o) *this = Value(*o);
  }

  bool isNull() const { return std::holds_alternative<Null>(v_); }
  bool isNumber() const {
    return std::holds_alternative<long long>(v_) || std::holds_alternative<Decimal>(v_) ||
           std::holds_alternative<double>(v_);
  }
  bool isString() const { return std::holds_alternative<QString>(v_); }
  bool isDateLike() const {
    return std::holds_alternative<Date>(v_) || std::holds_alternative<DateTime>(v_) || std::holds_alternative<Time>(v_);
  }
  const V& raw() const { return v_; }

  // Conversions; a null gives the empty/zero/invalid value.
  QString toString() const;
  long long toLong() const;
  Decimal toDecimal() const;
  double toDouble() const;
  Date toDate() const;
  DateTime toDateTime() const;
  Time toTime() const;

  friend bool operator==(const Value& a, const Value& b);
  // Ordering for sorts: null first; numbers by value; text without case; dates by time.
  static int compare(const Value& a, const Value& b);

 private:
  V v_;
};

// ---- dates ----
// Accepts "2011-5-1", "2011.05.01", "2011/5/1", "20110501", with an optional time;
// returns an invalid DateTime when the text is no date.
DateTime parseDateTime(const QString& text);
Date parseDate(const QString& text);
Time parseTime(const QString& text);
// The stored form "yyyy-mm-dd hh:mm:ss" (a date alone gets 00:00:00).
QString dbText(const DateTime& dt);
QString dbText(const Date& d);
// Dates that mean "no date": null, 1899-12-31 and 1900-01-01.
bool isNoDate(const Date& d);

// ---- conversion and string functions ----
bool IsNumber(const QString& s);
// A number a currency column holds exactly (see fitsAmount); typed amounts are checked with it.
bool IsAmount(const QString& s);
// Only the digits 0-9, at least one.
bool IsDigits(const QString& s);
bool IsDate(const QString& s);
bool IsTime(const QString& s);
int Integer(const QString& s);     // 0 when no number
long long Long(const QString& s);  // 0 when no number
Decimal Dec(const QString& s);     // 0 when no number
double Real(const QString& s);
Date DateOf(const QString& s);   // invalid when no date
QString Trim(const QString& s);  // blanks at both ends (only spaces)
QString LeftTrim(const QString& s);
QString RightTrim(const QString& s);
QString Left(const QString& s, long long n);
QString Right(const QString& s, long long n);
QString Mid(const QString& s, long long start, long long length = -1);      // start counts from 1
long long Pos(const QString& s, const QString& find, long long start = 1);  // 0 when absent
long long Len(const QString& s);
QString Upper(const QString& s);
QString Lower(const QString& s);
// Longest text Space and Fill make; a longer request gives the empty text.
constexpr long long kMaxText = 1 << 20;
QString Space(long long n);
QString Fill(const QString& chars, long long n);
QString Replace(const QString& s, long long start, long long n, const QString& with);
long long DaysAfter(const Date& a, const Date& b);
Date RelativeDate(const Date& d, long long days);
long long SecondsAfter(const Time& a, const Time& b);
int DayNumber(const Date& d);  // 1 Sunday .. 7 Saturday

// String(value, format): the display formats the windows use
// ("yyyy-mm-dd", "hh:mm:ss", "0.00", "#,##0.00", "00", "[general]", ...).
QString String(const Value& v, const QString& format = QString());
QString String(const Decimal& d, const QString& format = QString());
QString String(const Date& d, const QString& format = QString());
QString String(const DateTime& d, const QString& format = QString());
QString String(const Time& t, const QString& format = QString());
QString String(long long n, const QString& format = QString());
QString String(int n, const QString& format = QString());
QString String(const QString& s, const QString& format = QString());
// Number formats: "0.00", "#,##0.00", "0", "00", "0.0%" ... (sections after ';' for negatives/zero).
QString formatNumber(const Decimal& d, const QString& format);
QString formatDateTime(const DateTime& dt, const QString& format);

}  // namespace rt
