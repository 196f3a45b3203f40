#pragma once
// Lost-card replacement: the customer and the balance move from the lost card to a free new
// number. The check runs before the operator confirms; the write checks again inside its
// unit of work what guards it.
#include <QString>

#include "rt/values.h"
#include "varnel/app/outcome.h"
#include "varnel/customer/customer.h"

namespace cardmgmt {

struct Replacement {
  QString lost;    // the lost card's number as typed
  QString loaded;  // the number whose row the screen shows (empty: none)
  QString fresh;   // the new number
  rt::DateTime when;
  QString operatorName;
};

enum ReplacementRefusal { LostUnknown = 1, NotSixDigits, NotDigits, NumberTaken, LostGone };

// Before the question: the lost card shown, a six-digit new number that is free.
Outcome checkReplacement(const Replacement& r);
// The replacement in one unit of work: the lost card emptied and closed, its stored row under
// the new number, the two journal lines. `lostRow` gets the lost card's stored row when it was
// read (`read` true).
Outcome replaceCard(const Replacement& r, customer::Row& lostRow, bool& read);

}  // namespace cardmgmt
