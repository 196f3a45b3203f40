#pragma once
// The salesperson statistic: openings, accruals and redemptions per salesperson of the
// journal, over the whole journal or a period, written anew into the work table dgtj.
#include <QString>

#include "varnel/app/outcome.h"

namespace stats {

// The period as the screen holds it: the whole journal, or the two dates as typed.
struct SalesPeriod {
  bool whole = true;
  QString start, end;
};

// Which field a refused period is corrected in.
enum SalesRefusal { BadStart = 1, BadEnd };

// The period is checked before the table is touched, so a refusal leaves the last result as it
// was; then dgtj is emptied and filled in one unit of work.
Outcome tally_salespeople(const SalesPeriod& period);

}  // namespace stats
