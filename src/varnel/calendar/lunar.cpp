#include "varnel/calendar/lunar.h"

#include <array>

#include "varnel/calendar/bithelpers.h"

const long lunarinfo[151] = {
    0x04bd8, 0x04ae0, 0x0a570, 0x054d5, 0x0d260, 0x0d950, 0x16554, 0x056a0, 0x09ad0, 0x055d2,  // 1900
    0x04ae0, 0x0a5b6, 0x0a4d0, 0x0d250, 0x1d255, 0x0b540, 0x0d6a0, 0x0ada2, 0x095b0, 0x14977,  // 1910
    0x04970, 0x0a4b0, 0x0b4b5, 0x06a50, 0x06d40, 0x1ab54, 0x02b60, 0x09570, 0x052f2, 0x04970,  // 1920
    0x06566, 0x0d4a0, 0x0ea50, 0x16a95, 0x05ad0, 0x02b60, 0x186e3, 0x092e0, 0x1c8d7, 0x0c950,  // 1930
    0x0d4a0, 0x1d8a6, 0x0b550, 0x056a0, 0x1a5b4, 0x025d0, 0x092d0, 0x0d2b2, 0x0a950, 0x0b557,  // 1940
    0x06ca0, 0x0b550, 0x15355, 0x04da0, 0x0a5b0, 0x14573, 0x052b0, 0x0a9a8, 0x0e950, 0x06aa0,  // 1950
    0x0aea6, 0x0ab50, 0x04b60, 0x0aae4, 0x0a570, 0x05260, 0x0f263, 0x0d950, 0x05b57, 0x056a0,  // 1960
    0x096d0, 0x04dd5, 0x04ad0, 0x0a4d0, 0x0d4d4, 0x0d250, 0x0d558, 0x0b540, 0x0b6a0, 0x195a6,  // 1970
    0x095b0, 0x049b0, 0x0a974, 0x0a4b0, 0x0b27a, 0x06a50, 0x06d40, 0x0af46, 0x0ab60, 0x09570,  // 1980
    0x04af5, 0x04970, 0x064b0, 0x074a3, 0x0ea50, 0x06b58, 0x05ac0, 0x0ab60, 0x096d5, 0x092e0,  // 1990
    0x0c960, 0x0d954, 0x0d4a0, 0x0da50, 0x07552, 0x056a0, 0x0abb7, 0x025d0, 0x092d0, 0x0cab5,  // 2000
    0x0a950, 0x0b4a0, 0x0baa4, 0x0ad50, 0x055d9, 0x04ba0, 0x0a5b0, 0x15176, 0x052b0, 0x0a930,  // 2010
    0x07954, 0x06aa0, 0x0ad50, 0x05b52, 0x04b60, 0x0a6e6, 0x0a4e0, 0x0d260, 0x0ea65, 0x0d530,  // 2020
    0x05aa0, 0x076a3, 0x096d0, 0x04afb, 0x04ad0, 0x0a4d0, 0x1d0b6, 0x0d250, 0x0d520, 0x0dd45,  // 2030
    0x0b5a0, 0x056d0, 0x055b2, 0x049b0, 0x0a577, 0x0a4b0, 0x0aa50, 0x1b255, 0x06d20, 0x0ada0,  // 2040
    0x14b63,                                                                                   // 2050
};

namespace {

// The day before lunar 1900-01-01.
const QDate kEpoch(1900, 1, 30);

bool inTable(int year) { return year >= kLunarFirstYear && year <= kLunarLastYear; }

// What a year's entry says, read from its bit fields through the binary-text helpers.
struct LunarYear {
  int leapMonth = 0;                // 0: none
  int leapDays = 0;                 // 0 when there is no leap month
  std::array<int, 13> monthDays{};  // ordinary months 1..12
  int days = 0;
};

LunarYear readEntry(long info) {
  LunarYear y;
  y.leapMonth = int(of_bitand(info, 15));
  if (y.leapMonth > 0) y.leapDays = of_bitand(info, 65536) != 0 ? 30 : 29;
  // month i: the mask 65536 halved i times, made from the binary text of 65536
  const QString top = of_dectobin(65536);
  for (int m = 1; m <= 12; ++m) y.monthDays[m] = of_bitand(info, of_bintodec(top.left(17 - m))) > 0 ? 30 : 29;
  // 348 days and one more for each 30-day month: bits 4..15 of the 16-digit text
  const QString bin = of_dectobin_fixlen(info, 16);
  y.days = 348 + y.leapDays;
  for (int k = 1; k <= 12; ++k) y.days += bin.right(k + 4).left(1) == QLatin1String("1") ? 1 : 0;
  return y;
}

// The table read once: every conversion looks its years up here.
const LunarYear& lunarYear(int y) {
  static const std::array<LunarYear, 151> years = [] {
    std::array<LunarYear, 151> t;
    for (int i = 0; i < 151; ++i) t[i] = readEntry(lunarinfo[i]);
    return t;
  }();
  return years[y - kLunarFirstYear];
}

// Day number (from the epoch) of the first day of each lunar year 1900..2051.
const std::array<int, 152>& yearStarts() {
  static const std::array<int, 152> starts = [] {
    std::array<int, 152> s{};
    s[0] = 1;
    for (int y = kLunarFirstYear; y <= kLunarLastYear; ++y)
      s[y - kLunarFirstYear + 1] = s[y - kLunarFirstYear] + lunar_year_days(y);
    return s;
  }();
  return starts;
}

}  // namespace

int lunar_leap_month(int y) { return inTable(y) ? lunarYear(y).leapMonth : 0; }

int lunar_leap_days(int y) { return inTable(y) ? lunarYear(y).leapDays : 0; }

int lunar_month_days(int y, int month) {
  if (!inTable(y) || month < 1 || month > 12) return 0;
  return lunarYear(y).monthDays[month];
}

int lunar_year_days(int y) { return inTable(y) ? lunarYear(y).days : 0; }

rt::Date lunar_to_solar(int year, int month, int day, bool leap) {
  if (!inTable(year) || month < 1 || month > 12) return {};
  const int leapMonth = lunar_leap_month(year);
  const bool inLeap = leap && leapMonth == month;
  // Months before the wanted one: the ordinary months up to it, the leap month when
  // it comes before, and ordinary month `month` itself when the leap month is wanted.
  int offset = yearStarts()[year - kLunarFirstYear] - 1;
  const int lastOrdinary = inLeap ? month : month - 1;
  for (int m = 1; m <= lastOrdinary; ++m) offset += lunar_month_days(year, m);
  if (leapMonth > 0 && leapMonth < month) offset += lunar_leap_days(year);
  return kEpoch.addDays(offset + day);
}

QString of_day_to_solar(const rt::Date& ad_date, bool ab_leapmonth) {
  if (!ad_date.isValid()) return QString();
  rt::Date d = lunar_to_solar(ad_date.year(), ad_date.month(), ad_date.day(), ab_leapmonth);
  return d.isValid() ? d.toString("yyyy.MM.dd") : QString();
}

// ---- solar to lunar ----
namespace {

const char* const kGan[10] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
const char* const kZhi[12] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
const char* const kAnimals[12] = {"鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"};
const char* const kSolarTerm[24] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                                    "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                                    "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};
// Minutes of each term after the year's first term.
const long long kTermInfo[24] = {0,      21208,  42467,  63836,  85337,  107014, 128867, 150921,
                                 173149, 195551, 218072, 240693, 263343, 285989, 308563, 331033,
                                 353350, 375494, 397447, 419210, 440795, 462224, 483532, 504758};
const char* const kNum[10] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
const char* const kTens[5] = {"初", "十", "廿", "卅", "\u3000"};

QString u(const char* s) { return QString::fromUtf8(s); }

QString monthText(int m) {
  if (m == 11) return u("十一");
  if (m == 12) return u("十二");
  if (m >= 1 && m <= 10) return u(kNum[m - 1]);
  return QString();
}

QString dayText(int d) {
  if (d == 10) return u("初十");
  if (d == 20) return u("二十");
  if (d == 30) return u("三十");
  QString s;
  int q = d / 10 + 1, r = d % 10;
  if (q >= 1 && q <= 5) s += u(kTens[q - 1]);
  if (r >= 1 && r <= 9) s += u(kNum[r - 1]);
  return s;
}

// The solar term named on a date, or "". A term's moment is the first term of 1900
// (1900-01-06 00:00) plus whole mean years of 525948.76 minutes plus the term's
// offset; it names the date it falls on and the next one. Worked exactly in
// hundredths of a minute.
QString solarTerm(const QDate& d) {
  const long long perDay = 1440LL * 100;
  const long long days = QDate(1900, 1, 6).daysTo(d);
  for (int i = 0; i < 24; ++i) {
    long long moment = (d.year() - 1900LL) * 52594876LL + kTermInfo[i] * 100;
    long long diff = moment - days * perDay;
    if (diff > -perDay && diff < perDay) return u(kSolarTerm[i]);
  }
  return QString();
}

}  // namespace

QString of_day_to_lunar(const rt::Date& ad_date) {
  if (!ad_date.isValid()) return QString();
  const auto& starts = yearStarts();
  const long long offset = kEpoch.daysTo(ad_date);
  if (offset < 1 || offset >= starts[151]) return QString();
  int year = kLunarFirstYear;
  while (starts[year - kLunarFirstYear + 1] <= offset) ++year;
  int dayOfYear = int(offset - starts[year - kLunarFirstYear] + 1);

  // Months in order, the leap month right after the ordinary month it follows;
  // a date in the leap month carries that month's number.
  const int leapMonth = lunar_leap_month(year);
  int month = 0, day = 0;
  for (int m = 1; m <= 12 && month == 0; ++m) {
    int len = lunar_month_days(year, m);
    if (dayOfYear <= len) {
      month = m, day = dayOfYear;
      break;
    }
    dayOfYear -= len;
    if (m == leapMonth) {
      len = lunar_leap_days(year);
      if (dayOfYear <= len) month = m, day = dayOfYear;
      else dayOfYear -= len;
    }
  }

  const int c = (year - 1864) % 60;
  QString ret = u("农历:") + u(kGan[c % 10]) + u(kZhi[c % 12]) + u("年(") + u(kAnimals[(year - 1900) % 12]) +
                u(") \r\n") + monthText(month) + u("月") + dayText(day);
  QString term = solarTerm(ad_date);
  if (!term.isEmpty()) ret += u("\r\n节气:") + term;
  return ret;
}
