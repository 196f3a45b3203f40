#pragma once
// Spending a card's points on a redemption good: the checks before the operator confirms and
// the write that takes the points, adds the journal row and counts the good, in one unit.
#include <QString>
#include <optional>

#include "rt/decimal.h"
#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace redeem {

// What the redemption window holds when OK is pressed.
struct Redemption {
  QString cardno;
  QString points;        // the points to spend (negative: a use reversal)
  QString shownBalance;  // the card's points as shown
  QString goods;         // the good's name
  QString userName, plate;
  QString operatorName;
  rt::DateTime now;
};

// The refusals of a redemption, as Outcome::reason.
enum RedemptionRefusal { ZeroPoints = 1, OverBalance, SoldOut, Expired };

// A good's points price and the points of a quantity of it; nullopt when the good has no row
// or cannot be read (sqlca's SQLCode is negative then).
struct GoodsPoints {
  rt::Decimal price, points;
};
std::optional<GoodsPoints> goods_points(const QString& goods, const rt::Decimal& quantity);

// Checks made before the operator confirms: points not zero, not more than the shown balance
// by over 0.01, the good not sold out (a limit of 0 refuses every redemption); failed when the
// good's stock cannot be read.
Outcome check_redemption(const Redemption& r);

// Takes the points from the card, writes the journal row (row: its number) and counts the good,
// all or nothing. Refused inside the unit when the card has expired or the good sold out
// meanwhile; failed when the card is gone or not in the normal state, or its balance read back
// is not the shown one less the points.
Outcome redeem_points(const Redemption& r);

// Makes `who` the chosen guide of the guide list (added when new), the others not chosen.
Outcome choose_guide(const QString& who);

}  // namespace redeem
