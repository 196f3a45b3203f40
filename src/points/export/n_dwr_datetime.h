#pragma once
// Calendar arithmetic on the runtime's dates, times and date-times: serial day numbers (days
// since 1 January of year 0), leap years, intervals, relative dates, weeks and month names.
// Null is observable: a null date, time or date-time is an invalid QDate/QTime/QDateTime, a
// null number or boolean an empty optional. 31 December 1904 counts as an invalid date.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <array>
#include <optional>

class n_dwr_datetime {
 public:
  std::array<QString, 12> is_month{};  // month names; never filled

  // serial day number -> date; null for a day of year 0 (the date type has no year 0)
  QDate of_gregorian(std::optional<long> al_julian) const;
  std::optional<bool> of_isleapyear(const QDate& ad_source) const;
  std::optional<long> of_days(std::optional<long> al_seconds) const;
  std::optional<long> of_hours(std::optional<long> al_seconds) const;
  std::optional<long> of_yearafter(const QDate& ad_start, const QDate& ad_end) const;
  std::optional<long> of_weeksafter(const QDate& ad_start, const QDate& ad_end) const;
  std::optional<long> of_millisecsafter(const QTime& atm_start, const QTime& atm_end) const;
  // Waits, keeping the user interface alive, until the runtime's clock reaches the target.
  std::optional<int> of_wait(const QDateTime& adtm_target) const;
  std::optional<int> of_wait(std::optional<unsigned long> al_seconds) const;
  bool of_isvalid(const QDateTime& adtm_source) const;
  QDate of_firstdayofmonth(const QDate& ad_source) const;
  std::optional<bool> of_isweekday(const QDate& ad_source) const;
  std::optional<bool> of_isweekend(const QDate& ad_source) const;
  std::optional<long> of_julian(const QDate& ad_source) const;
  std::optional<long> of_juliandaynumber(const QDate& ad_source) const;

  // null for a null or invalid start
  QDateTime of_relativedatetime(const QDateTime& adtm_start, std::optional<long> al_offset) const;
  std::optional<long> of_secondsafter(const QDateTime& adtm_start, const QDateTime& adtm_end) const;
  QDate of_relativemonth(const QDate& ad_source, std::optional<long> al_month) const;
  QDate of_relativeyear(const QDate& ad_source, std::optional<long> al_years) const;
  std::optional<long> of_weeknumber(const QDate& ad_source) const;
  std::optional<int> of_dayofweek(const QDate& ad_source) const;  // 1 Sunday .. 7 Saturday
  std::optional<long> of_monthsafter(const QDate& ad_start, const QDate& ad_end) const;
  QString of_monthname(std::optional<int> ai_monthnumber) const;
  QString of_monthname(const QDate& ad_source) const;
  bool of_isvalid(const QTime& atm_source) const;
  bool of_isvalid(const QDate& ad_source) const;
};
