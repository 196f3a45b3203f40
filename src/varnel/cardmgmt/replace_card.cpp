/*
 * Checks and carries out a lost-card replacement. checkReplacement validates the typed numbers and
 * ends with a free-number lookup. replaceCard repeats that lookup inside its unit of work, reads
 * the lost card's stored row, and closes and empties that card. moveRow then writes the row under
 * the new number, with two journal lines. Any failing step returns before the commit, and `read`
 * tells whether lostRow was filled.
 */
#include "varnel/cardmgmt/replace_card.h"

#include <algorithm>

#include "rt/sql.h"

namespace cardmgmt {
namespace {

// SelectInto code 0 means a row holds the number, so it is taken; 100 means no row, so it is free;
// any other code is a database failure.
Outcome numberFree(rt::Transaction& t, const QString& fresh) {
  QString name, cphm;
  const long rc = t.SelectInto("SELECT name , cphm FROM sell_user WHERE id =?", {fresh}, {name, cphm});
  if (rc == 0) return Outcome::refuse(NumberTaken, "提示", "卡号已经存在!");
  if (rc != 100) return Outcome::fail(t);
  return Outcome::post();
}

// Rewrites a stored date-time as yyyy-mm-dd hh:mm:ss for the insert; a null stays null, and text
// that does not parse passes through unchanged.
rt::Value storedDateTime(const rt::Value& v) {
  if (v.isNull()) return rt::Value();
  const rt::DateTime dt = rt::parseDateTime(v.toString());
  return dt.isValid() ? rt::Value(rt::String(dt, "yyyy-mm-dd hh:mm:ss")) : v;
}

// The lost card's row under the new number, and the two journal lines.
bool moveRow(rt::Transaction& t, const Replacement& r, const customer::Row& u) {
  const rt::Decimal ye = u.ye.toDecimal();
  if (t.Exec(" INSERT INTO sell_user  ( id, name, xb, nl, zz, cphm,  gddh, shouji, shengri,"
             "  yxyg, jfcs, scye, ye, khrq, scfsrq, valid, bz, zjlx, zjhm, srlx, changshengri, jyklx, khlx) "
             " VALUES ( ? , ? , ? , ? , ? , ? , ? , ? , ? , ? , ? , ? , ? , ? , ? , ? , 0, ? , ? , ? , ? , ? , ? ) ",
             {r.fresh,
              u.name,
              u.xb,
              u.nl,
              u.zz,
              u.cphm,
              u.gddh,
              u.shouji,
              u.shengri,
              u.yxyg,
              u.jfcs,
              u.scye,
              u.ye,
              storedDateTime(u.khrq),
              storedDateTime(u.scfsrq),
              u.valid,
              u.zjlx,
              u.zjhm,
              u.srlx,
              u.changshengri,
              u.jyklx,
              u.khlx}) != 0)
    return false;
  const QString name = u.name.toString(), cphm = u.cphm.toString();
  // The lost card's line has tsncode 8: the balance leaves as -ye and the balance after is 0.00.
  // For example, ye 35.50 gives fse -35.50.
  if (t.Exec("INSERT INTO lsz ( rq , user_id , tsncode , user_name , user_dw , fse , ye , bz , dgy , beiyong1 ) "
             "VALUES ( ? , ? , '8' , ? , ? , ? , 0.00 , 0 , ? , ? )",
             {r.when, r.lost, name, cphm, -ye, u.yxyg, r.operatorName}) != 0)
    return false;
  // The new card's line has tsncode 9, with ye as both amount and balance, so the two lines'
  // amounts sum to zero.
  return t.Exec(
             "INSERT INTO lsz ( rq , user_id , tsncode , user_name , user_dw , fse , ye , bz , dgy , beiyong1 ) "
             "VALUES ( ? , ? , '9' , ? , ? , ? , ? , 0 , ? , ? )",
             {r.when, r.fresh, name, cphm, ye, ye, u.yxyg, r.operatorName}) == 0;
}

}  // namespace

Outcome checkReplacement(const Replacement& r) {
  // The typed lost number must equal the number the screen has loaded; with nothing loaded it is
  // always refused.
  if (r.loaded.isEmpty() || r.lost != r.loaded) return Outcome::refuse(LostUnknown, "提示", "卡号不存在!");
  if (rt::Len(r.fresh) != 6) return Outcome::refuse(NotSixDigits, "错误!", "卡号必须为六位!", rt::Icon::StopSign);
  // Only ASCII digits pass, so six characters such as 12a456 are refused here.
  if (!std::all_of(r.fresh.begin(), r.fresh.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
    return Outcome::refuse(NotDigits, "错误!", "卡号必须为数字!", rt::Icon::StopSign);
  return numberFree(rt::sqlca(), r.fresh);
}

Outcome replaceCard(const Replacement& r, customer::Row& lostRow, bool& read) {
  read = false;
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open()) return Outcome::fail(t);
  // the new number still free, the lost card still there: its stored row is what moves
  if (Outcome free = numberFree(t, r.fresh); !free.posted()) return free;
  const rt::Found f = customer::selectRow(r.lost, lostRow);
  if (f == rt::Found::None) return Outcome::refuse(LostGone, "提示", "卡号不存在!");
  if (f == rt::Found::Failed) return Outcome::fail(t);
  read = true;
  // Exactly one row must change; 0 rows means the lost card vanished after the read, and that is
  // reported as a failure with this text.
  if (t.Exec("update sell_user SET ye =0.00 , scfsrq =? , bz ='3' WHERE sell_user.id =?", {r.when, r.lost}) != 0 ||
      t.SQLNRows != 1)
    return Outcome::fail(t, "卡号不存在!");
  if (!moveRow(t, r, lostRow)) return Outcome::fail(t);
  // the four statements become permanent together before anything is reported
  if (unit.commit() != 0) return Outcome::fail(t);
  return Outcome::post();
}

}  // namespace cardmgmt
