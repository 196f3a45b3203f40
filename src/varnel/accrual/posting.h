#pragma once
// The posting of a fuel sale to a VIP card: the checks before the operator confirms, and the
// write that credits the card and adds the journal row in one unit of work.
#include <QString>
#include <optional>

#include "rt/decimal.h"
#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace accrual {

// What the accrual window holds when OK is pressed.
struct Sale {
  QString cardno;
  QString cardType;      // the card's fuel card type
  QString amount;        // the amount as typed
  QString points;        // the points to credit
  QString discount;      // the discount as typed ("" for none)
  QString salesperson;   // the salesperson list's text
  QString product;       // the product list's text
  QString productName;   // the product's name as listed
  rt::Decimal price;     // the product's price per litre
  QString shownBalance;  // the card's total points as shown
  QString userName, plate, remark;
  QString operatorName;
  std::optional<rt::Decimal> petrolLimit, dieselLimit;  // the day's limits (null: none)
  rt::DateTime now;
};

// The refusals of a sale, as Outcome::reason.
enum SaleRefusal { OverDayLimit = 1, WrongCardType, DiscountNotNumber, DiscountWithoutSalesperson, AmountNotNumber };

// Checks made before the operator confirms: the day's limit of the card's fuel, the card type,
// the discount and its salesperson, the amount. Failed when the day's total cannot be read.
Outcome check_sale(const Sale& s);

// Credits the card and writes the journal row (row: its number), all or nothing. Inside the unit it checks again
// the day's limit (refused as check_sale does) and that the card exists, is usable and unexpired,
// and that the balance read back is the shown one plus the points (failed otherwise).
Outcome post_sale(const Sale& s);

// The salesperson written to the journal: "无" for none, else the list text cut to 6 bytes.
QString journal_salesperson(const QString& listText);
// The product name written to the journal: the name between ". " and the price's blanks of the
// list text, the listed name when it fills its column, "" for no product.
QString journal_product(const QString& listText, const QString& listedName);

}  // namespace accrual
