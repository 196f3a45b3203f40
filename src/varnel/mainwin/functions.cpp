/*
 * Helpers for the main window: today's weekday name, a pause scaled from a pass count, two
 * database reads that report failure to the caller without a box, and yyyy-mm-dd texts that bound
 * the journal filter.
 */
#include "varnel/mainwin/functions.h"

#include <algorithm>
#include <optional>

#include "rt/sql.h"
#include "rt/values.h"

QString now_week() {
  rt::Date d = rt::DateOf(rt::String(rt::Today(), "yyyy-mm-dd"));
  switch (rt::DayNumber(d)) {
    case 1:
      return "星期天";
    case 2:
      return "星期一";
    case 3:
      return "星期二";
    case 4:
      return "星期三";
    case 5:
      return "星期四";
    case 6:
      return "星期五";
    case 7:
      return "星期六";
  }
  return QString();
}

// The pause is one millisecond per 200 passes, capped at 2000: 20000 passes give 100 ms, 30000
// give 150.
int myyield_ms(long long in_tield) {
  if (in_tield < 1) return 0;
  return (int)std::min<long long>(in_tield / 200, 2000);
}

void myyield(long long in_tield) {
  if (in_tield < 1) return;
  rt::Pause(myyield_ms(in_tield));
}

// A negative at_most counts every successful row; otherwise LIMIT stops the inner select at
// at_most rows, so a list of 50 rows counts at most 50.
std::optional<long long> get_ljrc(long long at_most) {
  long long lsz_ljrc = 0;
  rt::Transaction& t = rt::sqlca();
  const rt::Found f =
      at_most < 0 ? t.Lookup("SELECT count ( *) FROM lsz WHERE bz =0", {}, {lsz_ljrc})
                  : t.Lookup("SELECT count(*) FROM (SELECT 1 FROM lsz WHERE bz = 0 LIMIT ?)", {at_most}, {lsz_ljrc});
  if (f == rt::Found::Failed) return std::nullopt;
  return lsz_ljrc;
}

bool get_jfkkhs_ye(long long& count, rt::Decimal& balance) {
  long long n = 0;
  std::optional<rt::Decimal> sum;
  if (rt::sqlca().Lookup("select count ( *), sum ( ye ) from sell_user where bz <> 3", {}, {n, sum}) ==
      rt::Found::Failed)
    return false;
  count = n;
  balance = sum ? *sum : rt::Decimal();
  return true;
}

QString period_start(const QString& item, const rt::Date& today) {
  QString s = rt::String(today, "yyyy-mm-dd");
  if (item == lsz_period::year) return rt::Left(s, 4) + "-01-01";
  // Weeks start on Monday: DayNumber gives 1 for Sunday, so Sunday goes back 6 days and Wednesday
  // (4) goes back 2.
  if (item == lsz_period::week) {
    int d = rt::DayNumber(today);
    return rt::String(rt::RelativeDate(today, d == 1 ? -6 : 2 - d), "yyyy-mm-dd");
  }
  if (item == lsz_period::month) return rt::Left(s, 7) + "-01";
  if (item == lsz_period::today) return s;
  return QString();
}

QString day_after(const rt::Date& d) {
  if (!d.isValid()) return QString();
  return rt::String(rt::RelativeDate(d, 1), "yyyy-mm-dd");
}

QString date_text(const QString& typed) {
  rt::Date d = rt::DateOf(typed);
  return d.isValid() ? rt::String(d, "yyyy-mm-dd") : QString();
}
