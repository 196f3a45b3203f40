#pragma once
// A payment out of a card's stored balance: the goods lines of the list saved, their total
// taken from the card and its journal line written, in one unit of work.
#include <QString>

#include "rt/dw/datawindow.h"
#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace redeem {

// What the payment window holds when the payment is posted.
struct Payment {
  QString cardno;
  QString userName, unitName;  // as shown
  rt::DateTime now;
};

// The refusal of a payment, as Outcome::why.
enum PaymentRefusal { ShortBalance = 1 };

// Saves `lines` (unit price and quantity) as the only goods lines and charges their total,
// exact to two places, to the card, all or nothing. Refused when the balance does not cover
// it; failed when no line has a price and a quantity, the card is not in use, or a statement
// or the commit fails.
Outcome pay(const Payment& p, rt::dw::DataWindow& lines);

// Empties the goods lines, so that nothing is held while the operator types new ones.
Outcome empty_lines();

}  // namespace redeem
