#include "varnel/cardmgmt/card_state.h"

#include <optional>

#include "rt/decimal.h"
#include "rt/sql.h"

namespace cardmgmt {
namespace {

// The closed card's balance into the journal: the amount shown must be a number and the stored
// balance less it must come to exactly 0.
bool emptyBalance(rt::Transaction& t, const StateChange& c) {
  const QString amountText = rt::Trim(c.amountText);
  if (!rt::IsNumber(amountText)) return false;
  const rt::Decimal fse = rt::Dec(amountText);
  std::optional<rt::Decimal> stored;
  if (t.SelectInto("select ye from sell_user where id =?", {c.id}, {stored}) != 0 || !stored) return false;
  const rt::Decimal ye = *stored - fse;
  if (!ye.isZero()) return false;
  if (t.Exec("update sell_user SET scye =ye , ye =? WHERE sell_user.id =?", {ye, c.id}) != 0 || t.SQLNRows == 0)
    return false;
  return t.Exec(
             "INSERT INTO lsz ( rq , user_id , tsncode , user_name , user_dw , fse , ye , bz ) "
             "VALUES ( ? , ? , '5' , ? , ? , ? , ? , 0 )",
             {rt::String(c.when, "yyyy-mm-dd hh:mm:ss"), c.id, c.name, c.cphm, fse, ye}) == 0;
}

}  // namespace

Outcome changeState(const StateChange& c) {
  const bool closing = c.bz == 3;
  rt::Transaction& t = rt::sqlca();
  // another station held the database, or its file went: told as every writer tells it, never
  // as the change's own error
  auto failed = [&](const Outcome& own) {
    const Outcome why = Outcome::fail(t);
    return why.busy || why.gone ? why : own;
  };
  const Outcome notChanged =
      Outcome::refuse(StateNotChanged, "错误!", closing ? "销户处理错误!" : "修改卡状态错误!", rt::Icon::StopSign);
  rt::Unit unit(t);
  // the card must still exist and not be closed when the change is written
  if (unit.open()) t.Exec("update sell_user set bz =? where id =? and coalesce(bz, 0) <> 3", {c.bz, c.id});
  if (!unit.open() || t.SQLCode != 0 || t.SQLNRows == 0) return failed(notChanged);
  if (closing && (!emptyBalance(t, c) || unit.commit() != 0))
    return failed(Outcome::refuse(CloseFailed, "错误", "销户失败!", rt::Icon::StopSign));
  // committed before success is shown
  if (!closing && unit.commit() != 0) return failed(notChanged);
  return Outcome::post();
}

Outcome recycleClosedCards() {
  const Outcome none = Outcome::refuse(NoneClosed, "提示！", "系统中没有销户的积分卡！无需回收！");
  rt::Transaction& t = rt::sqlca();
  long long closed = 0;
  // a count that failed is no "none": told as the failure it is
  if (t.Lookup("select count ( *) from sell_user where bz =3 ", {}, {closed}) == rt::Found::Failed)
    return Outcome::fail(t);
  if (closed <= 0) return none;
  rt::Unit unit(t);
  if (!unit.open() || t.Exec("delete from sell_user where bz =3 ") != 0) return Outcome::fail(t);
  // gone meanwhile: nothing was recycled
  if (t.SQLNRows == 0) return none;
  if (unit.commit() != 0) return Outcome::fail(t);
  return Outcome::post();
}

}  // namespace cardmgmt
