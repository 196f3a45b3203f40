#pragma once
// Totals over the whole journal and the day-state letters of the settlement.
#include <QString>
#include <optional>

#include "rt/decimal.h"

// Sum of fse over the successful use-points rows (codes 1 and 3); -1 when there are none or a
// statement fails; null when the database gives a null sum.
std::optional<rt::Decimal> lsz_ljje();
// The same over the successful add-points rows (codes 2 and 4).
std::optional<rt::Decimal> get_czje();

// The text of a business-day state letter of xtcs.jdbz: "0" "准备中...", "p" "营业中...",
// "o" "工作结束", "j" "结账中...", "f" "备份中...", anything else "状态错！".
QString get_jdbz(const QString& in_jdbz);
