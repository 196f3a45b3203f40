#pragma once
// The settlement of the day: the accounts (sell_js) from the balances (sell_kmye) and the
// unsettled journal lines, and the day state set to ended, in one unit of work; and the
// posting of a settled day, in one unit of its own.
#include <functional>

#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace stats {

// `progress` hears the percentage done (10, 40, 70, 80, 100) as the work goes on. The day state
// in g_srtx follows the table, after a failure too.
Outcome settle(const rt::DateTime& day, const std::function<void(int)>& progress);

// The posting: the settled accounts carried forward (sell_kmye) and added to their history
// (sell_kmmxz), the whole journal archived (his_lsz), the day state set to posted ("f") and
// read back. `progress` hears 30, 60 and 80 as the steps are reached. g_srtx becomes "f" when
// the posting is stored and is left as it was otherwise.
Outcome post_day(const std::function<void(int)>& progress);

}  // namespace stats
