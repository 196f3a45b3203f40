#pragma once
// The per-card statistic of a period: every customer's accruals, points and last balance of
// the period, written to the statistic's table in one unit of work.
#include <QDate>

#include "varnel/app/outcome.h"

namespace query {

// A failure's cause, as Outcome::why: the statistic's table could not be made.
enum CardFiguresFailure { TableNotMade = 1 };

// Makes the statistic's table anew and fills it with one row per customer for the journal rows
// from `start` up to the end of `end`; nothing of it stays when a statement fails.
Outcome card_figures(const QDate& start, const QDate& end);

}  // namespace query
