/*
 * Checks the runtime's value helpers: exact decimal arithmetic and rounding, strict number
 * parsing, normalising accepted date forms into database text, the no-date rule, the string
 * functions, number and date formatting, and the settable clock. Most tests are case tables that
 * stream the input on failure, so a failing row names itself. The clock test sets shared state and
 * must reset it to nullopt before ending.
 */
#include <gtest/gtest.h>

#include "rt/decimal.h"
#include "rt/values.h"

using rt::Decimal;

// 100 minus 100.01 is exactly -0.01, and 0.1 plus 0.2 equals 0.3, which binary doubles would miss.
TEST(Decimal, ArithmeticIsExact) {
  Decimal a = *Decimal::parse("100"), b = *Decimal::parse("100.01");
  EXPECT_EQ(a - b, *Decimal::parse("-0.01"));
  EXPECT_EQ((a - b).toString(), "-0.01");
  EXPECT_EQ(*Decimal::parse("0.1") + *Decimal::parse("0.2"), *Decimal::parse("0.3"));
  EXPECT_EQ((*Decimal::parse("1.5") * *Decimal::parse("-2.25")).toString(), "-3.375");
  EXPECT_EQ(Decimal::divide(Decimal(1), Decimal(3)).round(2).toString(2), "0.33");
  bool ok = true;
  // The flag starts true so the test can see the divide by zero clear it; the quotient comes back
  // as zero.
  EXPECT_TRUE(Decimal::divide(Decimal(1), Decimal(0), &ok).isZero());
  EXPECT_FALSE(ok);
}

// Halves go away from zero in both signs: 2.345 becomes 2.35, -2.345 becomes -2.35, and -0.5 at
// zero places becomes -1.
TEST(Decimal, RoundsHalfAwayFromZero) {
  struct Case {
    const char* in;
    int places;
    const char* out;
  } cases[] = {
      {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"},
      {"0.5", 0, "1"},      {"-0.5", 0, "-1"},      {"1.23456", 4, "1.2346"},
  };
  for (auto& c : cases) EXPECT_EQ(Decimal::parse(c.in)->round(c.places).toString(), c.out) << c.in;
}

// Surrounding spaces, a sign, an exponent or a leading point are accepted; a thousands separator
// or sign-only text is not.
TEST(Decimal, ParseRefusesNonNumbers) {
  for (const char* s : {"", " ", "abc", "1.2.3", "-", ".", "12a", "1,000"})
    EXPECT_FALSE(Decimal::parse(s).has_value()) << s;
  for (const char* s : {"12", " 12 ", "-0.01", "+3.5", "1e2", ".5"}) EXPECT_TRUE(Decimal::parse(s).has_value()) << s;
}

TEST(Dates, AcceptedFormsNormalise) {
  struct Case {
    const char* in;
    const char* db;
  } cases[] = {
      {"2011-5-1", "2011-05-01 00:00:00"},
      {"2011.05.01", "2011-05-01 00:00:00"},
      {"2011/5/3 8:05", "2011-05-03 08:05:00"},
      {"2011-05-03 23:59:59", "2011-05-03 23:59:59"},
      {"20110503", "2011-05-03 00:00:00"},
      {"2011-5-3 8:5:3", "2011-05-03 08:05:03"},
      {" 2011-05-03", "2011-05-03 00:00:00"},
      {"2011-05-03 08:00", "2011-05-03 08:00:00"},
      {"2011-05-03 08:00:01.5", "2011-05-03 08:00:01"},
      {"2011-05-03  08:00:01", "2011-05-03 08:00:01"},
  };
  // A missing time becomes midnight and a fraction of a second is dropped, so 08:00:01.5 gives
  // 08:00:01.
  for (auto& c : cases) EXPECT_EQ(rt::dbText(rt::parseDateTime(c.in)), c.db) << c.in;
  for (const char* bad : {"2011-13-01", "2011-02-30", "abc", "", "2011-5", "2011-05-03 24:00:00", "2011-05-03 08:60:00",
                          "20111-05-03", "2011-05-031", "2011-05-03 08:00:00x"})
    EXPECT_FALSE(rt::IsDate(bad)) << bad;
}

// An invalid date, 1899-12-31 and 1900-01-01 all count as no date; 1900-01-02 does not.
TEST(Dates, NoDateValues) {
  EXPECT_TRUE(rt::isNoDate(QDate()));
  EXPECT_TRUE(rt::isNoDate(QDate(1899, 12, 31)));
  EXPECT_TRUE(rt::isNoDate(QDate(1900, 1, 1)));
  EXPECT_FALSE(rt::isNoDate(QDate(1900, 1, 2)));
}

// Positions are 1-based: Mid from 2 starts at b, and Pos searching from 4 finds the second c at 6.
TEST(Strings, OriginalFunctions) {
  EXPECT_EQ(rt::Mid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(rt::Mid("abc", 5), "");
  EXPECT_EQ(rt::Pos("abcabc", "c", 4), 6);
  EXPECT_EQ(rt::Pos("abc", "x"), 0);
  EXPECT_EQ(rt::Trim("  a b  "), "a b");
  EXPECT_EQ(rt::Left("abc", 10), "abc");
  EXPECT_EQ(rt::Right("abc", 2), "bc");
  EXPECT_EQ(rt::Fill("ab", 5), "ababa");
  EXPECT_EQ(rt::Integer("12x"), 0);
  EXPECT_TRUE(rt::IsDigits("000123"));
  // Fullwidth digits fail, as do a sign, a point, a space or empty text.
  for (const char* s : {"", "12a", "-1", "1.0", " 1", "１２"}) EXPECT_FALSE(rt::IsDigits(QString::fromUtf8(s))) << s;
  EXPECT_EQ(rt::Long("123"), 123);
  EXPECT_EQ(rt::DaysAfter(QDate(2026, 1, 1), QDate(2026, 1, 8)), 7);
  // Sunday is day 1.
  EXPECT_EQ(rt::DayNumber(QDate(2026, 12, 13)), 1);  // a Sunday
}

TEST(Formats, NumbersAndDates) {
  struct Case {
    const char* value;
    const char* fmt;
    const char* out;
  } nums[] = {
      {"1234.5", "0.00", "1234.50"},
      {"1234.5", "#,##0.00", "1,234.50"},
      {"-0.004", "0.00", "0.00"},
      {"-12.345", "0.00", "-12.35"},
      {"7", "00", "07"},
      {"0.25", "0%", "25%"},
      {"12", "[general]", "12"},
      {"-5", "0;(0)", "(5)"},
      {"5", "'第'0'条'", "第5条"},
      {"0", "0;-0;'零'", "零"},
      {"3", "\"共\"0", "共3"},
  };
  // -0.004 rounds to 0.00 with no minus sign; a second section formats negatives and a third
  // formats zero.
  for (auto& c : nums) EXPECT_EQ(rt::formatNumber(*Decimal::parse(c.value), c.fmt), c.out) << c.value << " " << c.fmt;
  QDateTime dt(QDate(2011, 5, 3), QTime(8, 4, 9));
  EXPECT_EQ(rt::formatDateTime(dt, "yyyy-mm-dd hh:mm:ss"), "2011-05-03 08:04:09");
  // mm is the month here but the minutes after hh.
  EXPECT_EQ(rt::formatDateTime(dt, "mm月dd日"), "05月03日");
  EXPECT_EQ(rt::formatDateTime(dt, "hh:mm"), "08:04");
  EXPECT_EQ(rt::String(QDate(2011, 5, 3)), "2011-05-03");
}

TEST(Clock, FixedForTests) {
  rt::setClock(QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59)));
  EXPECT_EQ(rt::Today(), QDate(2020, 2, 29));
  // nullopt hands the clock back to the system date, so later tests see the real day.
  rt::setClock(std::nullopt);
  EXPECT_EQ(rt::Today(), QDate::currentDate());
}
