#pragma once
// The Chinese lunar calendar of the lunar years 1900 to 2050: the year table, the
// lengths that follow from it, and the conversions between lunar and solar dates.
#include <QString>

#include "rt/values.h"

// One entry per lunar year from 1900 (index 0) to 2050 (index 150).
// Bits 0-3: leap month (0 = none); bits 15..4: months 1..12 (set = 30 days);
// bit 16: the leap month has 30 days.
extern const long lunarinfo[151];
constexpr int kLunarFirstYear = 1900;
constexpr int kLunarLastYear = 2050;

// Lengths from the table; 0 for a year outside it (and for a leap month the year lacks).
int lunar_leap_month(int year);
int lunar_leap_days(int year);
int lunar_month_days(int year, int month);
int lunar_year_days(int year);

// The solar date of lunar year/month/day; the leap month of that number only when
// `leap` is asked for and the year has it. A day past its month's end runs on into
// the next month. Invalid for a year outside the table or a month outside 1..12.
rt::Date lunar_to_solar(int year, int month, int day, bool leap = false);

// The same for a date whose year, month and day are lunar numbers, written
// "yyyy.mm.dd"; "" when it cannot be converted.
QString of_day_to_solar(const rt::Date& ad_date, bool ab_leapmonth = false);

// The lunar text of a solar date: cyclic year and animal, then month and day, and
// the solar term on a solar-term day. "" for a date outside 1900-01-31..2051-02-10.
QString of_day_to_lunar(const rt::Date& ad_date);
