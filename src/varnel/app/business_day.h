#pragma once
// The start of a business day, in one unit of work.
#include "rt/values.h"
#include "varnel/app/outcome.h"

// Stores `when` as the business date with the day state "p" (in business), empties the journal
// and starts its numbering again. Failed when `when` is no date or the settings row is missing.
Outcome start_business_day(const rt::DateTime& when);
