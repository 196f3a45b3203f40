#include "varnel/redeem/redemption.h"

#include "rt/sql.h"

namespace redeem {
namespace {

bool expired(const rt::DateTime& valid) {
  return valid.isValid() && !rt::isNoDate(valid.date()) && rt::DaysAfter(rt::Today(), valid.date()) <= 0;
}

Outcome soldOut() { return Outcome::refuse(SoldOut, " 错误", "积分商品已经兑换完 ", rt::Icon::StopSign); }

// The card's expiry as read; nullopt when it cannot be read. A card without a row is left to
// the debit, which finds no row to change.
std::optional<bool> cardExpired(const QString& cardno) {
  rt::DateTime valid;
  const rt::Found f = rt::sqlca().Lookup("SELECT valid FROM sell_user WHERE id = ?", {cardno}, {valid});
  if (f == rt::Found::Failed) return std::nullopt;
  return f == rt::Found::Row && expired(valid);
}

// Takes the points from a card that still exists in the normal state; the balance read back
// must be the shown one less the points.
std::optional<rt::Decimal> debit(const Redemption& r) {
  rt::Transaction& t = rt::sqlca();
  const rt::Decimal points = rt::Dec(r.points);
  if (points >= rt::Decimal(0))
    t.Exec("UPDATE sell_user SET ye = ye - ?, scfsrq = ? WHERE sell_user.id = ? AND sell_user.bz = 0",
           {points, rt::String(r.now, "yyyy-mm-dd hh:mm:ss"), r.cardno});
  else
    t.Exec("UPDATE sell_user SET ye = ye - ?, jfcs = jfcs - 1 WHERE sell_user.id = ? AND sell_user.bz = 0",
           {points, r.cardno});
  if (t.SQLCode != 0 || t.SQLNRows == 0) return std::nullopt;
  std::optional<rt::Decimal> ye;
  t.SelectInto("SELECT ye FROM sell_user WHERE id = ?", {r.cardno}, {ye});
  if (t.SQLCode != 0 || !ye || !(*ye == rt::Dec(r.shownBalance) - points)) return std::nullopt;
  return ye;
}

// The journal row; its number, or nullopt.
std::optional<long long> journal(const Redemption& r, const rt::Decimal& balance) {
  rt::Transaction& t = rt::sqlca();
  const rt::Decimal points = rt::Dec(r.points);
  t.Exec(QString("INSERT INTO lsz (rq, user_id, tsncode, user_name, user_dw, fse, ye, bz, dgy, jfsp, beiyong1) "
                 "VALUES (?, ?, '%1', ?, ?, ?, ?, 0, '无', ?, ?)")
             .arg(points >= rt::Decimal(0) ? "1" : "3"),
         {rt::String(r.now, "yyyy-mm-dd hh:mm:ss"), r.cardno, r.userName, r.plate, points, balance, r.goods,
          r.operatorName});
  if (t.SQLCode != 0) return std::nullopt;
  long long lsh = 0;
  if (t.SelectInto("SELECT last_insert_rowid()", {}, {lsh}) != 0) return std::nullopt;
  return lsh;
}

}  // namespace

std::optional<GoodsPoints> goods_points(const QString& goods, const rt::Decimal& quantity) {
  rt::Decimal price;
  if (rt::sqlca().SelectInto("select points from jfdhsp where jfdhsp = ?", {goods}, {price}) != 0) return std::nullopt;
  return GoodsPoints{price, price * quantity};
}

Outcome check_redemption(const Redemption& r) {
  const rt::Decimal points = rt::Dec(r.points);
  const rt::Decimal over = points - rt::Dec(r.shownBalance);
  const rt::Decimal tiny = rt::Decimal::fromMantissa(1, 5);
  if ((points < rt::Decimal(0) ? -points : points) < tiny)
    return Outcome::refuse(ZeroPoints, "错误！", "要使用的积分不能为零！", rt::Icon::Information);
  if (over > rt::Decimal::fromMantissa(1, 2))
    return Outcome::refuse(OverBalance, "错误！", "要使用的积分不能大于原有的积分！差额" + rt::String(over) + "分",
                           rt::Icon::Information);
  std::optional<long long> limit = 0, used = 0;
  // a good without a row has a limit of 0; a stock that cannot be read decides nothing
  if (rt::sqlca().Lookup("SELECT limter, userd FROM jfdhsp WHERE jfdhsp = ?", {r.goods}, {limit, used}) ==
      rt::Found::Failed)
    return Outcome::fail(rt::sqlca());
  // an empty redeemed count counts from 0
  if (limit && used.value_or(0) >= *limit) return soldOut();
  return Outcome::post();
}

Outcome redeem_points(const Redemption& r) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open()) return Outcome::fail(rt::sqlca());
  // a card that expired while the window was open is refused inside the unit
  const std::optional<bool> expiredNow = cardExpired(r.cardno);
  if (!expiredNow) return Outcome::fail(rt::sqlca());
  if (*expiredNow) return Outcome::refuse(Expired, "错误!", "该VIP卡已过期!", rt::Icon::StopSign);
  const std::optional<rt::Decimal> balance = debit(r);
  if (!balance) return Outcome::fail(rt::sqlca());
  const std::optional<long long> lsh = journal(r, *balance);
  if (!lsh) return Outcome::fail(rt::sqlca());
  // the stock is checked again where it is counted: another station may have taken the last
  t.Exec(
      "UPDATE jfdhsp SET userd = coalesce(userd, 0) + 1 WHERE jfdhsp = ? AND "
      "(limter IS NULL OR coalesce(userd, 0) < limter)",
      {r.goods});
  if (t.SQLCode != 0) return Outcome::fail(rt::sqlca());
  if (t.SQLNRows == 0) return soldOut();
  if (unit.commit() != 0) return Outcome::fail(rt::sqlca());
  Outcome posted = Outcome::post();
  posted.row = *lsh;
  return posted;
}

Outcome choose_guide(const QString& who) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open() || t.Exec("update dgy set frist =0 where 1 =1") != 0) return Outcome::fail(t);
  QString found;
  if (t.SelectInto("select dgy from dgy where dgy = ?", {who}, {found}) < 0) return Outcome::fail(t);
  if (t.SQLCode == 100) t.Exec("INSERT INTO dgy ( dgy , frist ) VALUES ( ? , '1' )", {who});
  else t.Exec("update dgy set frist =1 where dgy = ?", {who});
  if (t.SQLCode != 0 || unit.commit() != 0) return Outcome::fail(t);
  return Outcome::post();
}

}  // namespace redeem
