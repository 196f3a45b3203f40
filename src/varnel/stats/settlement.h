#pragma once
// The settlement of the day: the accounts (sell_js) from the balances (sell_kmye) and the
// unsettled journal lines, and the day state set to ended, in one unit of work.
#include <functional>

#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace stats {

// `progress` hears the percentage done (10, 40, 70, 80, 100) as the work goes on. The day state
// in g_srtx follows the table, after a failure too.
Outcome settle(const rt::DateTime& day, const std::function<void(int)>& progress);

}  // namespace stats
