#pragma once
// Helpers shared by the card-management windows.

namespace rt {
class Unit;
}

// Rolls back the unit of work and then shows the error of the statement that failed
// (as sql_error does), so nothing is reported before the rollback. `fallback` is shown when
// the failure was no database error (a statement that changed no row); with an empty
// fallback such a failure is rolled back without a box.
void rollback_and_report(rt::Unit& unit, const char* fallback);
