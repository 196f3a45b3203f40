// The date service: serial day numbers, leap years, intervals, relative dates, weeks and
// month names, with null and the invalid-date marker refused as the results say.
#include <gtest/gtest.h>

#include "points/export/n_dwr_datetime.h"
#include "rt/values.h"

namespace {

using std::nullopt;
// One const service instance serves every test below; each call made on it in this file compiles
// against a const object.
const n_dwr_datetime S;
// Qt gives an invalid QDate for an impossible triple, so D(2023, 2, 29) yields a date that
// isValid() rejects rather than a rolled-over one.
QDate D(int y, int m, int d) { return QDate(y, m, d); }
QDateTime DT(int y, int m, int d, int h, int mi, int s) { return QDateTime(D(y, m, d), QTime(h, mi, s)); }
// The tests treat this one day as the service's invalid-date marker; each method refuses it in its
// own way: -1, nullopt, "!", an unchanged date or an invalid result.
const QDate kMarker(1904, 12, 31);

// of_gregorian turns a day number into a date and of_julian turns it back. Day 366 is 0001-01-01,
// so year 0 spans days 0 to 365. Each 400-year cycle is 146097 days, so 400-01-01 is 146097 and
// 2000-01-01 is 5 x 146097 = 730485. Then 730485 + 59 is 2000-02-29 and 730485 + 365 is
// 2000-12-31.
TEST(DateService, SerialDayNumbersBothWays) {
  struct {
    long day;
    QDate date;
  } cases[] = {{366, D(1, 1, 1)},        {36524, D(99, 12, 31)},   {36525, D(100, 1, 1)},    {73048, D(199, 12, 31)},
               {73049, D(200, 1, 1)},    {146096, D(399, 12, 31)}, {146097, D(400, 1, 1)},   {730485, D(2000, 1, 1)},
               {730544, D(2000, 2, 29)}, {730545, D(2000, 3, 1)},  {730850, D(2000, 12, 31)}};
  for (auto& c : cases) {
    EXPECT_EQ(S.of_gregorian(c.day), c.date) << c.day;
    EXPECT_EQ(S.of_julian(c.date), c.day) << c.day;
  }
  // Every day around the marker must round-trip. The marker itself is skipped because of_julian
  // gives -1 for it rather than a day number.
  for (QDate d = D(1899, 12, 1); d < D(1905, 3, 1); d = d.addDays(1)) {
    if (d == kMarker) continue;
    EXPECT_EQ(S.of_gregorian(*S.of_julian(d)), d) << d.toString().toStdString();
  }
  // A prime step of 97 days samples roughly 9,400 dates over 2,500 years, across all weekdays.
  for (QDate d = D(1, 1, 1); d < D(2500, 1, 1); d = d.addDays(97))
    EXPECT_EQ(S.of_gregorian(*S.of_julian(d)), d) << d.toString().toStdString();
  // The date-returning side signals refusal with an invalid QDate, while of_julian returns nullopt
  // for a null date.
  EXPECT_FALSE(S.of_gregorian(nullopt).isValid());
  EXPECT_FALSE(S.of_gregorian(59).isValid());  // year 0 has no date here
  EXPECT_EQ(S.of_julian(QDate()), nullopt);
  // The marker maps to -1, kept apart from the nullopt that a null date gets.
  EXPECT_EQ(S.of_julian(kMarker), -1);
}

TEST(DateService, DaysOfYearLeapYearsAndCounts) {
  // of_juliandaynumber returns the day within the year: 1 for January 1, and 366 for December 31
  // of the leap year 2000.
  EXPECT_EQ(S.of_juliandaynumber(D(2001, 1, 1)), 1);
  EXPECT_EQ(S.of_juliandaynumber(D(2000, 12, 31)), 366);
  EXPECT_EQ(S.of_juliandaynumber(D(2001, 12, 31)), 365);
  EXPECT_EQ(S.of_juliandaynumber(kMarker), -1);
  // Only the year of the date matters. 1900 is divisible by 100 but not by 400, so it is not leap;
  // 2000 is divisible by 400, so it is.
  for (auto [y, l] : {std::pair{1900, false}, {2000, true}, {2004, true}, {2003, false}})
    EXPECT_EQ(S.of_isleapyear(D(y, 6, 1)), l) << y;
  EXPECT_EQ(S.of_isleapyear(QDate()), nullopt);
  // Each row gives seconds, then the expected whole days and whole hours. 86399 s is 0 days but 23
  // hours. A negative -1 s gives -1 from both, not the 0 that truncation toward zero would give.
  struct {
    std::optional<long> secs, days, hours;
  } counts[] = {
      {0, 0, 0}, {86399, 0, 23}, {86400, 1, 24}, {3599, 0, 0}, {7200, 0, 2}, {-1, -1, -1}, {nullopt, nullopt, nullopt}};
  for (auto& c : counts) {
    EXPECT_EQ(S.of_days(c.secs), c.days);
    EXPECT_EQ(S.of_hours(c.secs), c.hours);
  }
}

TEST(DateService, YearsWeeksMonthsAndMillisecondsBetween) {
  // Only whole years count. From 2000-02-29 the 29th is not reached by 2001-02-28, so that is 0;
  // 2001-03-01 is past it, so that is 1.
  EXPECT_EQ(S.of_yearafter(D(2000, 2, 29), D(2001, 2, 28)), 0);
  EXPECT_EQ(S.of_yearafter(D(2000, 2, 29), D(2001, 3, 1)), 1);
  EXPECT_EQ(S.of_yearafter(D(2001, 1, 1), D(2000, 1, 1)), -1);
  EXPECT_EQ(S.of_yearafter(D(2001, 1, 1), D(2001, 1, 1)), 0);
  EXPECT_EQ(S.of_yearafter(QDate(), D(2001, 1, 1)), nullopt);
  // Only whole weeks count. Jan 1 to Jan 7 is 6 days, so 0; to Jan 8 is 7 days, so 1. Jan 14 back
  // to Jan 1 is -13 days and gives -1, so negative spans truncate toward zero.
  EXPECT_EQ(S.of_weeksafter(D(2024, 1, 1), D(2024, 1, 7)), 0);
  EXPECT_EQ(S.of_weeksafter(D(2024, 1, 1), D(2024, 1, 8)), 1);
  EXPECT_EQ(S.of_weeksafter(D(2024, 1, 14), D(2024, 1, 1)), -1);
  // A month counts only once the end day reaches the start day. Jan 31 to Feb 29 is one calendar
  // month, but 29 < 31, so 0. Jan 15 to Mar 14 is 2 - 1 = 1. Unlike the marker's -1 elsewhere,
  // here it gives nullopt.
  struct {
    QDate a, b;
    std::optional<long> months;
  } m[] = {{D(2024, 1, 31), D(2024, 2, 29), 0},  {D(2024, 1, 15), D(2024, 3, 15), 2},
           {D(2024, 1, 15), D(2024, 3, 14), 1},  {D(2024, 3, 15), D(2024, 1, 15), -2},
           {D(2023, 11, 30), D(2024, 1, 30), 2}, {D(2024, 5, 5), D(2024, 5, 5), 0},
           {kMarker, D(2024, 1, 1), nullopt}};
  for (auto& c : m) EXPECT_EQ(S.of_monthsafter(c.a, c.b), c.months);
  // The result is the signed difference within one day, with no wrap past midnight. From 00:00 to
  // 23:59:59.999 it is 86,399,999 ms.
  EXPECT_EQ(S.of_millisecsafter(QTime(10, 0, 0, 250), QTime(10, 0, 1)), 750);
  EXPECT_EQ(S.of_millisecsafter(QTime(10, 0, 1), QTime(10, 0, 0, 250)), -750);
  EXPECT_EQ(S.of_millisecsafter(QTime(0, 0), QTime(23, 59, 59, 999)), 86399999);
  EXPECT_EQ(S.of_millisecsafter(QTime(), QTime(1, 0)), nullopt);
}

// Each case is checked both ways, so of_secondsafter(start, result) must return the offset
// exactly. For example, -90000 s is one day plus one hour, which takes 2024-01-01 10:00 back to
// 2023-12-31 09:00.
TEST(DateService, RelativeDateTimesAndSecondsAcrossMidnight) {
  struct {
    QDateTime start;
    long offset;
    QDateTime result;
  } cases[] = {{DT(2024, 1, 1, 23, 59, 30), 40, DT(2024, 1, 2, 0, 0, 10)},
               {DT(2024, 1, 2, 0, 0, 20), -30, DT(2024, 1, 1, 23, 59, 50)},
               {DT(2024, 1, 2, 10, 0, 0), 0, DT(2024, 1, 2, 10, 0, 0)},
               {DT(2024, 1, 2, 10, 0, 0), 86400, DT(2024, 1, 3, 10, 0, 0)},
               {DT(2024, 1, 2, 10, 0, 0), -86401, DT(2024, 1, 1, 9, 59, 59)},
               {DT(2024, 1, 1, 10, 0, 0), -90000, DT(2023, 12, 31, 9, 0, 0)},
               {DT(2024, 1, 1, 23, 59, 59), 1, DT(2024, 1, 2, 0, 0, 0)},
               {DT(2024, 1, 2, 0, 0, 0), -1, DT(2024, 1, 1, 23, 59, 59)},
               {DT(2024, 1, 1, 23, 59, 30), 29, DT(2024, 1, 1, 23, 59, 59)},
               {DT(2024, 1, 1, 23, 59, 30), 30, DT(2024, 1, 2, 0, 0, 0)},
               {DT(2024, 1, 1, 0, 0, 20), -20, DT(2024, 1, 1, 0, 0, 0)},
               {DT(2024, 3, 31, 1, 30, 0), 3600, DT(2024, 3, 31, 2, 30, 0)}};
  for (auto& c : cases) {
    EXPECT_EQ(S.of_relativedatetime(c.start, c.offset), c.result) << c.offset;
    EXPECT_EQ(S.of_secondsafter(c.start, c.result), c.offset);
  }
  // A null start or an absent offset yields an invalid QDateTime, not nullopt.
  EXPECT_FALSE(S.of_relativedatetime(QDateTime(), 1).isValid());
  EXPECT_FALSE(S.of_relativedatetime(DT(2024, 1, 1, 0, 0, 0), nullopt).isValid());
  EXPECT_EQ(S.of_secondsafter(DT(2024, 1, 1, 23, 59, 50), DT(2024, 1, 2, 0, 0, 10)), 20);
  EXPECT_EQ(S.of_secondsafter(DT(2024, 1, 2, 0, 0, 10), DT(2024, 1, 1, 23, 59, 50)), -20);
  EXPECT_EQ(S.of_secondsafter(DT(2024, 1, 1, 0, 0, 0), DT(2024, 1, 3, 0, 0, 0)), 2 * 86400);
  // A marker in the date part refuses the whole date-time with nullopt.
  EXPECT_EQ(S.of_secondsafter(QDateTime(kMarker, QTime(1, 0)), DT(2024, 1, 1, 0, 0, 0)), nullopt);
}

// The day is clamped to the target month's length. Jan 31 plus one month is Feb 29 in 2024 and Feb
// 28 in 2023. December 2024 plus 25 months is month 37, which is January 2027. A landing on the
// marker day gives the day before it, 1904-12-30, for months and for years alike.
TEST(DateService, RelativeMonthsAndYearsKeepTheDayInTheMonth) {
  struct {
    QDate d;
    long n;
    QDate result;
  } months[] = {{D(2024, 1, 31), 1, D(2024, 2, 29)},   {D(2023, 1, 31), 1, D(2023, 2, 28)},
                {D(2024, 3, 31), -1, D(2024, 2, 29)},  {D(2024, 1, 15), -1, D(2023, 12, 15)},
                {D(2024, 12, 15), 25, D(2027, 1, 15)}, {D(2024, 5, 15), -13, D(2023, 4, 15)},
                {D(2024, 5, 15), 0, D(2024, 5, 15)},   {D(1904, 10, 31), 2, D(1904, 12, 30)}},
    years[] = {{D(2024, 2, 29), 1, D(2025, 2, 28)},
               {D(2024, 2, 29), 4, D(2028, 2, 29)},
               {D(2024, 7, 10), -24, D(2000, 7, 10)},
               {D(1903, 12, 31), 1, D(1904, 12, 30)}};
  for (auto& c : months) EXPECT_EQ(S.of_relativemonth(c.d, c.n), c.result) << c.n;
  for (auto& c : years) EXPECT_EQ(S.of_relativeyear(c.d, c.n), c.result) << c.n;
  // The marker comes back unchanged rather than as an invalid date.
  EXPECT_EQ(S.of_relativemonth(kMarker, 1), kMarker);
  EXPECT_EQ(S.of_relativeyear(kMarker, 1), kMarker);
  EXPECT_FALSE(S.of_relativemonth(QDate(), 1).isValid());
  EXPECT_FALSE(S.of_relativeyear(D(2024, 1, 1), nullopt).isValid());
}

// Weeks run Sunday to Saturday, and week 1 ends on the first Saturday. 2022-01-01 is a Saturday,
// so week 1 is that day alone. 2000 starts on a Saturday and has 366 days, which puts Sunday Dec
// 31 in week 54.
TEST(DateService, WeeksDaysOfWeekAndMonthNames) {
  struct {
    QDate d;
    long week;
  } weeks[] = {{D(2023, 1, 7), 1}, {D(2023, 1, 8), 2}, {D(2022, 1, 1), 1},    {D(2022, 1, 2), 2},
               {D(2024, 1, 6), 1}, {D(2024, 1, 7), 2}, {D(2000, 12, 31), 54}, {D(2024, 12, 31), 53}};
  for (auto& c : weeks) EXPECT_EQ(S.of_weeknumber(c.d), c.week) << c.d.toString().toStdString();
  EXPECT_EQ(S.of_weeknumber(QDate()), nullopt);
  EXPECT_EQ(S.of_weeknumber(kMarker), -1);
  // Days are numbered Sunday 1 through Saturday 7, so Monday 2024-01-01 gives 2.
  EXPECT_EQ(S.of_dayofweek(D(2023, 1, 1)), 1);
  EXPECT_EQ(S.of_dayofweek(D(2023, 1, 7)), 7);
  EXPECT_EQ(S.of_dayofweek(D(2024, 1, 1)), 2);
  EXPECT_EQ(S.of_dayofweek(QDate()), nullopt);
  EXPECT_EQ(S.of_dayofweek(kMarker), -1);
  for (int d = 1; d <= 7; ++d) {  // 2023-01-01 is a Sunday
    const QDate day = D(2023, 1, d);
    EXPECT_EQ(S.of_isweekday(day), d > 1 && d < 7);
    EXPECT_EQ(S.of_isweekend(day), !(d > 1 && d < 7));
  }
  EXPECT_EQ(S.of_isweekday(kMarker), nullopt);
  EXPECT_EQ(S.of_isweekend(QDate()), nullopt);
  // All twelve valid months share one result. Any month out of range, or absent, gets "!". The
  // QDate overload below follows the same split and also refuses the marker and a null date.
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(S.of_monthname(m), "");
  for (std::optional<int> m :
       {std::optional<int>(0), std::optional<int>(13), std::optional<int>(-1), std::optional<int>()})
    EXPECT_EQ(S.of_monthname(m), "!");
  EXPECT_EQ(S.of_monthname(D(2024, 5, 1)), "");
  EXPECT_EQ(S.of_monthname(kMarker), "!");
  EXPECT_EQ(S.of_monthname(QDate()), "!");
  // The year and month are kept and the day is set to 1; the marker is returned as it is.
  EXPECT_EQ(S.of_firstdayofmonth(D(2004, 2, 29)), D(2004, 2, 1));
  EXPECT_EQ(S.of_firstdayofmonth(kMarker), kMarker);
}

TEST(DateService, Validity) {
  // Only the one marker day is refused around it, not its neighbours. Year -1 is refused even
  // though QDate itself accepts negative years.
  EXPECT_FALSE(S.of_isvalid(QDate()));
  EXPECT_FALSE(S.of_isvalid(kMarker));
  EXPECT_TRUE(S.of_isvalid(D(1904, 12, 30)));
  EXPECT_TRUE(S.of_isvalid(D(1905, 1, 1)));
  EXPECT_FALSE(S.of_isvalid(D(-1, 6, 1)));
  EXPECT_FALSE(S.of_isvalid(QDateTime()));
  EXPECT_FALSE(S.of_isvalid(QDateTime(kMarker, QTime(12, 0))));
  EXPECT_TRUE(S.of_isvalid(DT(2024, 1, 1, 0, 0, 0)));
  EXPECT_FALSE(S.of_isvalid(QTime()));
  EXPECT_TRUE(S.of_isvalid(QTime(0, 0, 0)));
  EXPECT_TRUE(S.of_isvalid(QTime(23, 59, 59)));
}

// With the clock fixed by rt::setClock, the checks after each wait show rt::Now() moved exactly to
// its target. A wait of 0 seconds gives -1, and a moment in the past returns 1 without moving the
// clock.
TEST(DateService, WaitingUntilAMoment) {
  const QDateTime start = DT(2026, 12, 12, 10, 30, 0);
  rt::setClock(start);
  EXPECT_EQ(S.of_wait(std::optional<unsigned long>(0)), -1);
  EXPECT_EQ(S.of_wait(std::optional<unsigned long>()), nullopt);
  EXPECT_EQ(S.of_wait(QDateTime()), nullopt);
  EXPECT_EQ(S.of_wait(QDateTime(kMarker, QTime(1, 0))), -1);
  EXPECT_EQ(S.of_wait(DT(2000, 1, 1, 0, 0, 0)), 1);  // in the past
  EXPECT_EQ(rt::Now(), start);
  EXPECT_EQ(S.of_wait(std::optional<unsigned long>(4294967295UL)), 1);  // -1 second: at once
  EXPECT_EQ(rt::Now(), start);
  EXPECT_EQ(S.of_wait(std::optional<unsigned long>(90)), 1);
  EXPECT_EQ(rt::Now(), start.addSecs(90));
  EXPECT_EQ(S.of_wait(DT(2026, 12, 13, 0, 0, 0)), 1);
  EXPECT_EQ(rt::Now(), DT(2026, 12, 13, 0, 0, 0));
  // This clears the fixed clock so its moment does not carry into later tests.
  rt::setClock(std::nullopt);
}

}  // namespace
