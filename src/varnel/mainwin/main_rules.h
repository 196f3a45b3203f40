#pragma once
// What the main window writes: today as the business date when it opens, the birthday work
// table made anew, and the period statistics row of tongji_tmp. Each is one unit of work.
#include <QString>

#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace mainwin {

// Stores `today` as the business date.
Outcome stamp_business_date(const rt::Date& today);

// Drops and makes again, empty, the birthday work table and its unique index (a missing table
// is only made).
Outcome rebuild_birthday_table();

// The period statistics of the period list's item and the operator list's text (or "所有操作员")
// as the one row of tongji_tmp: the period's journal sums and counts, the open and closed cards
// and the whole journal's counts, read together with the row's write. Fails at the first
// statement that fails; nothing is stored then.
Outcome write_period_statistics(const QString& period, const QString& oper);

}  // namespace mainwin
