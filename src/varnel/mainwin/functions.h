#pragma once
// Global functions of the main window: the weekday text, the pause, the journal
// totals and the period bounds of the journal list.
#include <QString>
#include <optional>

#include "rt/decimal.h"
#include "rt/values.h"

// Today's weekday: "星期一" .. "星期六", and "星期天" for Sunday.
QString now_week();

// A short pause that keeps the window messages flowing; `in_tield` is the pass
// count and sets the length (5 microseconds a pass). Nothing happens below 1.
void myyield(long long in_tield);
// Length of that pause in milliseconds.
int myyield_ms(long long in_tield);

// Successful journal rows; nothing, without a box, when the count could not be read. With
// at_most given, counting stops there: enough to scroll a list of that many rows to its end
// without reading the whole journal.
std::optional<long long> get_ljrc(long long at_most = -1);
// The number and the points balance of the cards not closed, from one statement; false,
// without a box and leaving both as they were, when they could not be read.
bool get_jfkkhs_ye(long long& count, rt::Decimal& balance);

// The period items of the list, in their order.
namespace lsz_period {
inline const QString today = QStringLiteral("本日交易");
inline const QString week = QStringLiteral("本周交易");
inline const QString month = QStringLiteral("本月交易");
inline const QString year = QStringLiteral("本年交易");
inline const QString all = QStringLiteral("全部时间段");
inline const QString custom = QStringLiteral("自定义周期");
inline const QString all_operators = QStringLiteral("所有操作员");
}  // namespace lsz_period

// First day of a fixed period item ("yyyy-mm-dd"), or "" for any other text.
QString period_start(const QString& item, const rt::Date& today);
// The day after `d` as "yyyy-mm-dd"; "" when `d` is no date.
QString day_after(const rt::Date& d);
// A typed date text in the stored form "yyyy-mm-dd"; "" when it is no date.
QString date_text(const QString& typed);
