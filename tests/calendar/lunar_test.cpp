/*
 * Tests the binary-text helpers and the lunar calendar built on the year table lunarinfo, which
 * covers kLunarFirstYear to kLunarLastYear. The helpers turn numbers into digit strings and back
 * and take bitwise and/or; the table tests read each year's entry through them and through direct
 * bit operations and expect the month lengths the lunar_* functions give. Conversions are checked
 * both ways: of_day_to_solar and lunar_to_solar from lunar parts to a solar date, of_day_to_lunar
 * from a solar date to a text of year, month, day and solar term. A walk over every lunar day and
 * month tables for corrected years tie the two directions together.
 */
#include "varnel/calendar/lunar.h"

#include <gtest/gtest.h>

#include <QDate>
#include <iterator>

#include "varnel/calendar/bithelpers.h"

// ---- binary texts ----
TEST(BinaryText, DecimalToBinaryAndBack) {
  struct Case {
    long n;
    const char* bin;
  } cases[] = {
      {0, "00"}, {1, "01"}, {2, "10"}, {3, "11"}, {6, "110"}, {19416, "100101111011000"}, {65536, "10000000000000000"}};
  for (auto& c : cases) {
    EXPECT_EQ(of_dectobin(c.n), c.bin) << c.n;
    EXPECT_EQ(of_bintodec(c.bin), c.n) << c.bin;
  }
  EXPECT_EQ(of_bintodec(""), 0);
  EXPECT_EQ(of_bintodec("0110"), 6);
}

TEST(BinaryText, FittingPadsOrDropsLeadingDigits) {
  // Pads with zeros or keeps only the rightmost digits: 65536 is 1 and sixteen zeros, so all
  // sixteen kept digits are 0, and 84835 = 65536 + 19299 loses its top bit.
  EXPECT_EQ(of_dectobin_fixlen(1, 16), QString(15, '0') + "1");
  EXPECT_EQ(of_dectobin_fixlen(65536, 16), QString(16, '0'));
  EXPECT_EQ(of_dectobin_fixlen(19416, 16), "0100101111011000");
  EXPECT_EQ(of_dectobin_fixlen(84835, 16), "0100101101100011");  // bit 16 dropped
  EXPECT_EQ(of_bintofixlen("110", 3), "110");
  // of_bintofixlen likewise keeps the rightmost digits.
  EXPECT_EQ(of_bintofixlen("110", 2), "10");
  // outside the callers' domain: nothing breaks
  EXPECT_EQ(of_bintofixlen("110", 0), "");
  EXPECT_EQ(of_dectobin(-5), "00");
}

TEST(BinaryText, BitAndOr) {
  struct Case {
    long a, b, andv, orv;
  } cases[] = {{84835, 15, 3, 84847}, {84835, 65536, 65536, 84835},
               {19416, 15, 8, 19423}, {1, 1, 1, 1},
               {0, 5, 0, 5},          {6, 3, 2, 7},
               {1, 4, 0, 5},          {0, 0, 0, 0},
               {32768, 1, 0, 32769}};
  for (auto& c : cases) {
    EXPECT_EQ(of_bitand(c.a, c.b), c.andv) << c.a << " and " << c.b;
    EXPECT_EQ(of_bitor(c.a, c.b), c.orv) << c.a << " or " << c.b;
  }
}

// Every entry of the year table read through the text helpers gives the lengths the
// conversions use.
TEST(LunarTable, TextHelpersReadEveryEntryAlike) {
  // Each entry is lunarinfo[year - 1900]: the low four bits hold the leap month (0 for none), bit
  // 16 its length (30 when set, else 29), and bits 15 down to 4 the lengths of months 1 to 12.
  for (int y = kLunarFirstYear; y <= kLunarLastYear; ++y) {
    long e = lunarinfo[y - 1900];
    long leap = of_bitand(e, 15);
    EXPECT_EQ(leap, lunar_leap_month(y)) << y;
    if (leap > 0) {
      EXPECT_EQ(of_bitand(e, 65536) ? 30 : 29, lunar_leap_days(y)) << y;
    }
    // Twelve months of 29 days make 348; each set month bit adds one.
    int days = 348;
    QString bin = of_dectobin_fixlen(e, 16);
    // right(k + 4).left(1) reads bit k + 3 of the 16-digit text, so k = 1 to 12 covers bits 4 to
    // 15; only their sum is used here.
    for (int k = 1; k <= 12; ++k) days += bin.right(k + 4).left(1).toInt();
    if (leap > 0) days += of_bitand(e, 65536) ? 30 : 29;
    EXPECT_EQ(days, lunar_year_days(y)) << y;
    for (int m = 1; m <= 12; ++m) {
      // of_dectobin(65536) has 17 digits; keeping the left 17 - m gives a single 1 at bit 16 - m,
      // e.g. m = 1 gives 32768 and m = 12 gives 16.
      long mask = of_bintodec(of_dectobin(65536).left(17 - m));
      EXPECT_EQ(of_bitand(e, mask) > 0 ? 30 : 29, lunar_month_days(y, m)) << y << "-" << m;
    }
  }
  // and the bit fields themselves, read directly
  for (int y = kLunarFirstYear; y <= kLunarLastYear; ++y) {
    const long e = lunarinfo[y - 1900];
    EXPECT_EQ(lunar_leap_month(y), e & 15) << y;
    EXPECT_EQ(lunar_leap_days(y), (e & 15) == 0 ? 0 : (e & 0x10000) ? 30 : 29) << y;
    int days = (e & 15) == 0 ? 0 : (e & 0x10000) ? 30 : 29;
    for (int m = 1; m <= 12; ++m) {
      EXPECT_EQ(lunar_month_days(y, m), (e >> (16 - m)) & 1 ? 30 : 29) << y << "-" << m;
      days += lunar_month_days(y, m);
    }
    EXPECT_EQ(lunar_year_days(y), days) << y;
  }
  // 1900 has a leap month, so 13 months and 384 days; 2024 has none and 354.
  EXPECT_EQ(lunar_year_days(1900), 384);
  EXPECT_EQ(lunar_year_days(2024), 354);
  EXPECT_EQ(lunar_leap_month(2023), 2);
  EXPECT_EQ(lunar_leap_month(2024), 0);
}

// ---- lunar to solar ----
TEST(LunarToSolar, Dates) {
  // Lunar year, month and day go in as the parts of a QDate and come back as yyyy.MM.dd text; leap
  // picks the leap month only when the year's leap month is m.
  struct Case {
    int y, m, d;
    bool leap;
    const char* solar;
  } cases[] = {
      {1900, 1, 1, false, "1900.01.31"},
      {2023, 1, 1, false, "2023.01.22"},
      {2024, 1, 1, false, "2024.02.10"},
      // the ordinary month unless the leap month is asked for
      {2023, 2, 1, false, "2023.02.20"},
      {2023, 2, 1, true, "2023.03.22"},
      {2023, 3, 1, false, "2023.04.20"},
      {2020, 4, 1, false, "2020.04.23"},
      {2020, 4, 1, true, "2020.05.23"},
      {2020, 5, 1, false, "2020.06.21"},
      {2050, 3, 1, false, "2050.03.23"},
      {2050, 3, 1, true, "2050.04.21"},
      {2050, 4, 1, false, "2050.05.21"},
      {2050, 12, 29, false, "2051.02.10"},
      // a month without a leap month of its number: the leap flag changes nothing
      {2024, 5, 5, true, "2024.06.10"},
      // a day past the month's end runs on (month 1 of 2024 has 29 days)
      {2024, 1, 30, false, "2024.03.10"},
      {2024, 2, 1, false, "2024.03.10"},
      // well-known days
      {2025, 5, 5, false, "2025.05.31"},
      {2025, 8, 15, false, "2025.10.06"},
      {2026, 8, 15, false, "2026.09.25"},
      {2000, 1, 1, false, "2000.02.05"},
      {1976, 1, 1, false, "1976.01.31"},
  };
  // QDate(2024, 1, 30) is a valid solar date though lunar month 1 of 2024 has 29 days, so it runs
  // on to the same day as lunar 2024-2-1.
  for (auto& c : cases)
    EXPECT_EQ(of_day_to_solar(QDate(c.y, c.m, c.d), c.leap), c.solar)
        << c.y << "-" << c.m << "-" << c.d << (c.leap ? " leap" : "");
}

TEST(LunarToSolar, OutsideTheTableGivesNothing) {
  // An invalid QDate, a year before the table or a year past 2050 gives empty text; lunar_to_solar
  // returns an invalid QDate for month 13.
  EXPECT_EQ(of_day_to_solar(QDate()), "");
  EXPECT_EQ(of_day_to_solar(QDate(1899, 12, 1)), "");
  EXPECT_EQ(of_day_to_solar(QDate(2051, 1, 1)), "");
  EXPECT_FALSE(lunar_to_solar(2024, 13, 1).isValid());
}

// ---- solar to lunar ----
TEST(SolarToLunar, Texts) {
  // The text is 农历: with the year's name and animal, a space and CRLF, then month and day, and a
  // third 节气: line only on the days listed with one. A leap month reads as its plain month name,
  // so 2023-03-22 is 二月初一, and the year name turns at the lunar new year, between 2025-01-28 and
  // 01-29.
  struct Case {
    QDate d;
    const char* text;
  } cases[] = {
      {QDate(1900, 1, 31), "农历:庚子年(鼠) \r\n一月初一"},
      {QDate(2023, 1, 22), "农历:癸卯年(兔) \r\n一月初一"},
      {QDate(2023, 2, 19), "农历:癸卯年(兔) \r\n一月廿九\r\n节气:雨水"},
      {QDate(2023, 2, 20), "农历:癸卯年(兔) \r\n二月初一\r\n节气:雨水"},
      {QDate(2023, 3, 21), "农历:癸卯年(兔) \r\n二月三十\r\n节气:春分"},
      {QDate(2023, 3, 22), "农历:癸卯年(兔) \r\n二月初一\r\n节气:春分"},  // first day of the leap month
      {QDate(2020, 5, 23), "农历:庚子年(鼠) \r\n四月初一"},
      {QDate(2024, 2, 3), "农历:癸卯年(兔) \r\n十二月廿四"},
      {QDate(2024, 2, 4), "农历:癸卯年(兔) \r\n十二月廿五\r\n节气:立春"},
      {QDate(2024, 2, 5), "农历:癸卯年(兔) \r\n十二月廿六\r\n节气:立春"},
      {QDate(2024, 2, 6), "农历:癸卯年(兔) \r\n十二月廿七"},
      {QDate(2025, 1, 28), "农历:甲辰年(龙) \r\n十二月廿九"},
      {QDate(2025, 1, 29), "农历:乙巳年(蛇) \r\n一月初一"},
      {QDate(2025, 10, 6), "农历:乙巳年(蛇) \r\n八月十五"},
      {QDate(2024, 2, 19), "农历:甲辰年(龙) \r\n一月初十\r\n节气:雨水"},
      {QDate(2024, 2, 29), "农历:甲辰年(龙) \r\n一月二十"},
      {QDate(2051, 2, 10), "农历:庚午年(马) \r\n十二月廿九"},
  };
  for (auto& c : cases)
    EXPECT_EQ(of_day_to_lunar(c.d), QString::fromUtf8(c.text)) << c.d.toString("yyyy-MM-dd").toStdString();
}

TEST(SolarToLunar, OutsideTheTableGivesNothing) {
  // Solar days before 1900-01-31 (lunar 1900-1-1) or after 2051-02-10 (the last day of lunar 2050)
  // give empty text.
  EXPECT_EQ(of_day_to_lunar(QDate()), "");
  EXPECT_EQ(of_day_to_lunar(QDate(1900, 1, 30)), "");
  EXPECT_EQ(of_day_to_lunar(QDate(2051, 2, 11)), "");
}

// Over the whole table the two conversions agree day by day: every lunar day, leap
// months included, follows the one before on the next solar day, and reads back as
// its own month and day.
TEST(LunarCalendar, BothWaysAgreeOver1900To2050) {
  const char* months[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};
  // Starts at the solar date of lunar 1900-1-1; each lunar day must land on the day after the
  // previous one.
  QDate expected(1900, 1, 31);
  for (int y = kLunarFirstYear; y <= kLunarLastYear; ++y) {
    for (int m = 1; m <= 12; ++m) {
      // Trying false before true places each leap month right after the ordinary month of its
      // number, in calendar order.
      for (bool leap : {false, true}) {
        if (leap && lunar_leap_month(y) != m) continue;
        const int len = leap ? lunar_leap_days(y) : lunar_month_days(y, m);
        for (int d = 1; d <= len; ++d) {
          QDate solar = lunar_to_solar(y, m, d, leap);
          // ASSERT stops at the first mismatch, since every later day would then be off too.
          ASSERT_EQ(solar, expected) << y << "-" << m << "-" << d << (leap ? " leap" : "");
          // The second line holds month and day; its month name must match m whether the month is
          // leap or not.
          QString line2 = of_day_to_lunar(solar).section("\r\n", 1, 1);
          ASSERT_TRUE(line2.startsWith(QString::fromUtf8(months[m - 1]) + "月"))
              << solar.toString("yyyy-MM-dd").toStdString() << " " << line2.toStdString();
          if (d == 1) {
            ASSERT_TRUE(line2.endsWith("月初一")) << line2.toStdString();
          }
          expected = expected.addDays(1);
        }
      }
    }
  }
  // One day past the last lunar day of 2050.
  EXPECT_EQ(expected, QDate(2051, 2, 11));
}

// Month by month, the years whose months were once a day (2033: a month) off: the
// first day of each month, leap months included, as the new moons and solar terms of
// China's standard time give it, and the first month of the following year.
TEST(LunarCalendar, MonthsOfTheCorrectedYearsFollowTheAstronomicalCalendar) {
  struct Month {
    int y, m;
    bool leap;
    const char* first;
  } months[] = {
      {1933, 1, false, "1933-01-26"},  {1933, 2, false, "1933-02-24"},  {1933, 3, false, "1933-03-26"},
      {1933, 4, false, "1933-04-25"},  {1933, 5, false, "1933-05-24"},  {1933, 5, true, "1933-06-23"},
      {1933, 6, false, "1933-07-23"},  {1933, 7, false, "1933-08-21"},  {1933, 8, false, "1933-09-20"},
      {1933, 9, false, "1933-10-19"},  {1933, 10, false, "1933-11-18"}, {1933, 11, false, "1933-12-17"},
      {1933, 12, false, "1934-01-15"}, {1934, 1, false, "1934-02-14"},

      {1954, 1, false, "1954-02-03"},  {1954, 2, false, "1954-03-05"},  {1954, 3, false, "1954-04-03"},
      {1954, 4, false, "1954-05-03"},  {1954, 5, false, "1954-06-01"},  {1954, 6, false, "1954-06-30"},
      {1954, 7, false, "1954-07-30"},  {1954, 8, false, "1954-08-28"},  {1954, 9, false, "1954-09-27"},
      {1954, 10, false, "1954-10-27"}, {1954, 11, false, "1954-11-25"}, {1954, 12, false, "1954-12-25"},
      {1955, 1, false, "1955-01-24"},

      {1956, 1, false, "1956-02-12"},  {1956, 2, false, "1956-03-12"},  {1956, 3, false, "1956-04-11"},
      {1956, 4, false, "1956-05-10"},  {1956, 5, false, "1956-06-09"},  {1956, 6, false, "1956-07-08"},
      {1956, 7, false, "1956-08-06"},  {1956, 8, false, "1956-09-05"},  {1956, 9, false, "1956-10-04"},
      {1956, 10, false, "1956-11-03"}, {1956, 11, false, "1956-12-02"}, {1956, 12, false, "1957-01-01"},
      {1957, 1, false, "1957-01-31"},

      {1978, 1, false, "1978-02-07"},  {1978, 2, false, "1978-03-09"},  {1978, 3, false, "1978-04-07"},
      {1978, 4, false, "1978-05-07"},  {1978, 5, false, "1978-06-06"},  {1978, 6, false, "1978-07-05"},
      {1978, 7, false, "1978-08-04"},  {1978, 8, false, "1978-09-03"},  {1978, 9, false, "1978-10-02"},
      {1978, 10, false, "1978-11-01"}, {1978, 11, false, "1978-11-30"}, {1978, 12, false, "1978-12-30"},
      {1979, 1, false, "1979-01-28"},

      {1996, 1, false, "1996-02-19"},  {1996, 2, false, "1996-03-19"},  {1996, 3, false, "1996-04-18"},
      {1996, 4, false, "1996-05-17"},  {1996, 5, false, "1996-06-16"},  {1996, 6, false, "1996-07-16"},
      {1996, 7, false, "1996-08-14"},  {1996, 8, false, "1996-09-13"},  {1996, 9, false, "1996-10-12"},
      {1996, 10, false, "1996-11-11"}, {1996, 11, false, "1996-12-11"}, {1996, 12, false, "1997-01-09"},
      {1997, 1, false, "1997-02-07"},

      {2033, 1, false, "2033-01-31"},  {2033, 2, false, "2033-03-01"},  {2033, 3, false, "2033-03-31"},
      {2033, 4, false, "2033-04-29"},  {2033, 5, false, "2033-05-28"},  {2033, 6, false, "2033-06-27"},
      {2033, 7, false, "2033-07-26"},  {2033, 8, false, "2033-08-25"},  {2033, 9, false, "2033-09-23"},
      {2033, 10, false, "2033-10-23"}, {2033, 11, false, "2033-11-22"}, {2033, 11, true, "2033-12-22"},
      {2033, 12, false, "2034-01-20"}, {2034, 1, false, "2034-02-19"},
  };
  const char* names[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};
  for (size_t i = 0; i < std::size(months); ++i) {
    const Month& c = months[i];
    const QDate first = QDate::fromString(c.first, "yyyy-MM-dd");
    // Each month's first day must convert both ways.
    EXPECT_EQ(lunar_to_solar(c.y, c.m, 1, c.leap), first) << c.y << "-" << c.m << (c.leap ? " leap" : "");
    EXPECT_TRUE(of_day_to_lunar(first).section("\r\n", 1, 1) == QString::fromUtf8(names[c.m - 1]) + "月初一")
        << c.first << " " << of_day_to_lunar(first).toStdString();
    // Length checks need the next entry in the same lunar year, so each year's twelfth month and
    // each following-year entry are checked only for their first day.
    if (i + 1 == std::size(months) || months[i + 1].y != c.y) continue;
    // the month's last day is the day before the next month begins
    const QDate next = QDate::fromString(months[i + 1].first, "yyyy-MM-dd");
    const int len = c.leap ? lunar_leap_days(c.y) : lunar_month_days(c.y, c.m);
    // The month's length is the day count from its first day to the next entry's.
    EXPECT_EQ(first.daysTo(next), len) << c.y << "-" << c.m << (c.leap ? " leap" : "");
    EXPECT_EQ(lunar_to_solar(c.y, c.m, len, c.leap), next.addDays(-1)) << c.y << "-" << c.m;
  }
  // The leap months in the table above: 1933 repeats month 5 and 2033 month 11; the other
  // corrected years have none.
  EXPECT_EQ(lunar_leap_month(2033), 11);
  EXPECT_EQ(lunar_leap_month(1933), 5);
  for (int y : {1954, 1956, 1978, 1996}) EXPECT_EQ(lunar_leap_month(y), 0) << y;
}
