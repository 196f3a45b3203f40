#include "varnel/redeem/payment.h"

#include <optional>

#include "rt/decimal.h"
#include "rt/sql.h"

namespace redeem {
namespace {

// The total of the saved lines with a price and a quantity: each price times its quantity,
// summed, to two places; nothing when there is no such line or it cannot be read.
std::optional<rt::Decimal> linesTotal(rt::Transaction& t) {
  long long count = 0;
  t.SelectInto("select count ( *) from sell_temp where sell_num <> 0 and unitprice <> 0.00 ", {}, {count});
  if (t.SQLCode != 0 || count <= 0) return std::nullopt;
  rt::Cursor lines(t, "select unitprice , sell_num from sell_temp where sell_num <> 0.00 and unitprice <> 0.00 ");
  if (lines.Open() != 0) return std::nullopt;
  rt::Decimal total, price, num;
  long rc;
  while ((rc = lines.Fetch({price, num})) == 0) total += price * num;
  lines.Close();
  if (rc != 100) return std::nullopt;
  return total.round(2);
}

// The journal line, the new balance, and the balance read back as the one written.
bool charge(rt::Transaction& t, const Payment& p, const rt::Decimal& total, const rt::Decimal& balance) {
  const rt::Decimal newBalance = balance - total;
  t.Exec(QString("INSERT INTO lsz ( rq , user_id , tsncode , user_name , user_dw , fse , ye , bz ) "
                 "VALUES ( ? , ? , '%1' , ? , ? , ? , ? , 0 ) ")
             .arg(total >= rt::Decimal(0) ? "1" : "3"),
         {rt::String(p.now, "yyyy-mm-dd hh:mm:ss"), p.cardno, p.userName, p.unitName, total, newBalance});
  if (t.SQLCode != 0) return false;
  t.Exec("update sell_user set scye = ? , ye = ? where id = ? and bz = 0 ", {balance, newBalance, p.cardno});
  if (t.SQLCode != 0 || t.SQLNRows == 0) return false;
  std::optional<rt::Decimal> readBack;
  t.SelectInto("select ye from sell_user where id = ? and bz = 0 ", {p.cardno}, {readBack});
  return t.SQLCode == 0 && readBack && *readBack == newBalance;
}

}  // namespace

Outcome pay(const Payment& p, rt::dw::DataWindow& lines) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  // only these lines are charged, whatever another station left in the table
  if (!unit.open() || t.Exec("delete from sell_temp") != 0) return Outcome::fail(t);
  if (lines.Update() != 1) return Outcome::fail(t);
  const std::optional<rt::Decimal> total = linesTotal(t);
  if (!total) return Outcome::fail(t);
  std::optional<rt::Decimal> balance;
  t.SelectInto("select ye from sell_user where id = ? and bz = 0 ", {p.cardno}, {balance});
  if (t.SQLCode != 0 || !balance) return Outcome::fail(t);
  if (*balance - *total < rt::Decimal(0))
    return Outcome::refuse(ShortBalance, "提示信息", "余额不足!帐户余额为" + rt::String(*balance) + "元");
  if (!charge(t, p, *total, *balance) || unit.commit() != 0) return Outcome::fail(t);
  return Outcome::post();
}

Outcome empty_lines() {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open() || t.Exec("delete from sell_temp") != 0 || unit.commit() != 0) return Outcome::fail(t);
  return Outcome::post();
}

}  // namespace redeem
