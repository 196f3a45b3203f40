#include "varnel/accrual/posting.h"

#include "rt/sql.h"
#include "varnel/accrual/accrual.h"

namespace accrual {
namespace {

// The card's fuel amounts of the sale's day: a row stamped at midnight belongs to the day it starts.
std::optional<rt::Decimal> dayTotal(const Sale& s) {
  const rt::DateTime start(s.now.date(), QTime(0, 0)), end(s.now.date().addDays(1), QTime(0, 0));
  std::optional<rt::Decimal> sum;
  rt::sqlca().SelectInto("select sum ( petrolfse ) from lsz where user_id = ? and rq >= ? and rq < ?",
                         {s.cardno, rt::dbText(start), rt::dbText(end)}, {sum});
  if (rt::sqlca().SQLCode < 0) return std::nullopt;
  return sum.value_or(rt::Decimal(0));
}

// The day's limit of the card's fuel; a null limit lets every sale through.
const std::optional<rt::Decimal>& dayLimit(const Sale& s) {
  return rt::Trim(s.cardType).contains("汽油") ? s.petrolLimit : s.dieselLimit;
}

// Refused when the sale takes the card's fuel of the day over its limit; failed when the day's
// total cannot be read. Without a limit nothing is read.
std::optional<Outcome> overLimit(const Sale& s) {
  const std::optional<rt::Decimal>& limit = dayLimit(s);
  if (!limit) return std::nullopt;
  const std::optional<rt::Decimal> total = dayTotal(s);
  if (!total) return Outcome::fail(rt::sqlca());
  if (!(*total + rt::Dec(s.amount) > *limit)) return std::nullopt;
  return Outcome::refuse(OverDayLimit, "错误", "当日加油金额超过" + rt::String(*limit) + "元！", rt::Icon::StopSign);
}

// The card exists, is usable and has not expired.
bool cardUsable(const Sale& s) {
  rt::Value bz;
  rt::DateTime valid;
  if (rt::sqlca().SelectInto("select bz , valid from sell_user where id = ?", {s.cardno}, {bz, valid}) != 0)
    return false;
  if (bz.isNull() || bz.toString() != "0") return false;
  return rt::isNoDate(valid.date()) || rt::DaysAfter(rt::Today(), valid.date()) >= 1;
}

// Credits the points; a reversal takes one from the count and leaves the last date. The balance
// read back must be the shown one plus the points.
std::optional<rt::Decimal> credit(const Sale& s) {
  rt::Transaction& t = rt::sqlca();
  const rt::Decimal points = rt::Dec(s.points);
  if (rt::Dec(s.amount) >= rt::Decimal(0))
    t.Exec("update sell_user SET scye =scye + ? , ye =ye + ? , jfcs =jfcs + 1 , scfsrq = ? WHERE sell_user.id = ?",
           {points, points, rt::dbText(s.now), s.cardno});
  else
    t.Exec("update sell_user SET scye =scye + ? , ye =ye + ? , jfcs =jfcs - 1 WHERE sell_user.id = ?",
           {points, points, s.cardno});
  if (t.SQLCode != 0 || t.SQLNRows == 0) return std::nullopt;
  std::optional<rt::Decimal> ye;
  if (t.SelectInto("select ye from sell_user where id = ?", {s.cardno}, {ye}) != 0) return std::nullopt;
  const auto shown = rt::Decimal::parse(s.shownBalance);
  if (!ye || !shown || !(*ye == points + *shown)) return std::nullopt;
  return ye;
}

// The journal row; its number, or nullopt.
std::optional<long long> journal(const Sale& s, const rt::Decimal& balance) {
  const rt::Decimal amount = rt::Dec(s.amount);
  const rt::Decimal litres = s.price > rt::Decimal(0) ? rt::Decimal::divide(amount, s.price).round(4) : rt::Decimal(0);
  const QString tsncode = amount >= rt::Decimal(0) ? "2" : "4";
  const rt::Decimal discount = s.discount.isEmpty() ? rt::Decimal(0) : rt::Dec(s.discount);
  rt::Transaction& t = rt::sqlca();
  t.Exec(
      "insert into lsz ( rq , user_id , tsncode , user_name , user_cphm , petrolfse , petrolliters , "
      "petrolPrice , fse , ye , bz , jfsp , dgy , yhje , beiyong1 , beiyong2 ) values ( ? , ? , '" +
          tsncode + "' , ? , ? , ? , ? , ? , ? , ? , 0 , ? , ? , ? , ? , ? )",
      {rt::dbText(s.now), s.cardno, s.userName, s.plate, amount, litres, s.price, rt::Dec(s.points), balance,
       journal_product(s.product, s.productName), journal_salesperson(s.salesperson), discount, s.operatorName,
       s.remark});
  if (t.SQLCode != 0) return std::nullopt;
  long long lsh = 0;
  if (t.SelectInto("SELECT last_insert_rowid()", {}, {lsh}) != 0) return std::nullopt;
  return lsh;
}

}  // namespace

QString journal_salesperson(const QString& listText) {
  return rt::Trim(listText).isEmpty() ? QString("无") : ansi_left(listText, 6);
}

QString journal_product(const QString& listText, const QString& listedName) {
  if (listText.isEmpty()) return QString();
  const long long start = rt::Pos(listText, ". "), end = rt::Pos(listText, "  ");
  if (start > 0 && end > start) return rt::Mid(listText, start + 2, end - start - 2);
  return listedName;  // a name that fills its column
}

Outcome check_sale(const Sale& s) {
  const QString type = rt::Trim(s.cardType);
  if (!type.contains("汽油") && !type.contains("柴油"))
    return Outcome::refuse(WrongCardType, "错误", "加油卡类型错误！", rt::Icon::StopSign);
  if (auto stop = overLimit(s)) return *stop;
  if (!s.discount.isEmpty()) {
    if (!rt::IsAmount(s.discount))
      return Outcome::refuse(DiscountNotNumber, "提示！", "优惠金额必须为数字！", rt::Icon::StopSign);
    if (rt::Trim(s.salesperson).isEmpty())
      return Outcome::refuse(DiscountWithoutSalesperson, "提示！", "有优惠金额的交易必须要有对应的营销员工！",
                             rt::Icon::StopSign);
  }
  if (!rt::IsAmount(s.amount)) return Outcome::refuse(AmountNotNumber, "错误", "输入必须是数字!", rt::Icon::StopSign);
  return Outcome::post();
}

Outcome post_sale(const Sale& s) {
  rt::Unit unit(rt::sqlca());
  if (!unit.open()) return Outcome::fail(rt::sqlca());
  // the day's total again, inside the unit: another station may have posted meanwhile
  if (auto stop = overLimit(s)) return *stop;
  if (!cardUsable(s)) return Outcome::fail(rt::sqlca());
  const std::optional<rt::Decimal> balance = credit(s);
  if (!balance) return Outcome::fail(rt::sqlca());
  const std::optional<long long> lsh = journal(s, *balance);
  if (!lsh) return Outcome::fail(rt::sqlca());
  if (unit.commit() != 0) return Outcome::fail(rt::sqlca());
  Outcome posted = Outcome::post();
  posted.row = *lsh;
  return posted;
}

}  // namespace accrual
