/*
 * Clears the points of a batch of cards in three steps: check_clearing tests the typed fields of
 * the chosen mode, cards_to_clear reads the matching cards from sell_user, and clear_points passes
 * each card to clear_card. clear_card reads the card again inside its own unit, then writes a
 * journal row (current points only) and the balance update. Whether the current balance (ye) or
 * the cumulative one (scye) is cleared decides the columns read and whether a positive-balance
 * filter is applied. In the open-date and last-transaction modes an outer unit wraps every card,
 * while in a number range each card's unit stands alone.
 */
#include "varnel/stats/points_clearing.h"

#include <optional>
#include <vector>

#include "rt/sql.h"
#include "rt/values.h"

namespace stats {
namespace {

// Exactly six characters, each one 0 to 9: "00012" fails on its length and "12345a" fails on its
// last character.
bool sixDigits(const QString& s) {
  if (s.size() != 6) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

Outcome refuse(int why, const QString& text) { return Outcome::refuse(why, "错误!", text, rt::Icon::StopSign); }

const char* kDateMsg = "输入日期错误!请输入 yyyy-mm-dd 格式!";
const char* kCardMsg = "输入卡号错误!请输入6位卡号!";

// The four columns fill Card in the order id, balance, name, other: ye and cphm for current
// points, scye and dw for cumulative points.
QString columns(bool current) { return current ? "id, ye, name, cphm" : "id, scye, name, dw"; }
// Only the current mode leaves out cards with nothing to clear; in the cumulative mode a card is
// selected whatever its scye holds.
QString positive(bool current) { return current ? " AND ye > 0.00" : ""; }

void noteError(const rt::Transaction& t, QStringList& errors) {
  if (t.SQLCode < 0) errors << t.SQLErrText;
}

// The card as it stands inside the unit: 100 when it no longer holds points to clear.
long reread(rt::Transaction& t, const Clearing& c, Card& card) {
  // Returns 100 when no row matches. In the current mode that happens when the card vanished or
  // its ye is no longer above zero; in the cumulative mode it happens only when the card vanished.
  return t.SelectInto("SELECT " + columns(c.current) + " FROM sell_user WHERE id = ?" + positive(c.current), {card.id},
                      {card.id, card.balance, card.name, card.other});
}

bool write_card(rt::Transaction& t, const Clearing& c, const Card& card) {
  // The journal row uses code 7, with fse set to the points being cleared, ye set to 0 and the
  // operator name in beiyong1. It is written only for current points and before the update, so a
  // failure of either leaves the unit uncommitted.
  if (c.current && t.Exec("INSERT INTO lsz ( rq , user_id , tsncode , user_name , user_cphm , fse , ye , bz , dgy , "
                          "jfdhsp , beiyong1 ) VALUES ( ? , ? , 7 , ? , ? , ? , 0 , 0 , '无' , '无' , ? )",
                          {c.now, card.id, card.name, card.other, card.balance, c.operatorName}) != 0)
    return false;
  const long rc =
      c.current ? t.Exec("UPDATE sell_user SET ye = ye - ? , scfsrq = ? WHERE id = ?", {card.balance, c.now, card.id})
                : t.Exec("UPDATE sell_user SET scye = ifnull( scye , 0 ) - ifnull( ? , 0 ) , scfsrq = ? WHERE id = ?",
                         {card.balance, c.now, card.id});
  if (rc != 0) return false;
  // An update that matched no card sets an error text, so that clear_card records it as a failure.
  if (t.SQLNRows == 0) {
    t.setError("卡号不存在：" + card.id);
    return false;
  }
  return true;
}

enum class CardEnd { Cleared, Skipped, Failed, Busy };

// One card in its own unit: cleared, skipped (nothing left to clear), failed (noted) or kept
// from its unit by another station. An unfinished unit rolls back as it ends.
CardEnd clear_card(rt::Transaction& t, const Clearing& c, Card card, QStringList& errors) {
  rt::Unit unit(t);
  // A unit that cannot open yields -1, which skips the writes and falls through to the busy and
  // failure checks.
  long rc = unit.open() ? reread(t, c, card) : -1;
  if (rc == 100) return CardEnd::Skipped;
  // The card counts as cleared only when the reread, both writes and the commit all succeed.
  if (rc == 0 && write_card(t, c, card) && unit.commit() == 0) return CardEnd::Cleared;
  if (t.busy()) return CardEnd::Busy;
  noteError(t, errors);
  return CardEnd::Failed;
}

}  // namespace

bool cards_to_clear(rt::Transaction& t, const Clearing& c, std::vector<Card>& cards) {
  QString select = "SELECT " + columns(c.current) + " FROM sell_user WHERE ";
  rt::Args args;
  if (c.mode == ByOpenDate) {
    select += "( khrq >= ? AND khrq < ? )" + positive(c.current);
    // The upper bound is the day after the end date, so rows opened on the end date itself are
    // included.
    args = {rt::DateOf(c.from), rt::RelativeDate(rt::DateOf(c.to), 1)};
  } else if (c.mode == ByNumber) {
    // Ids are compared as stored, and the loop below keeps only the six-digit ids the query
    // returns.
    select += "id >= ? AND id <= ?" + positive(c.current) + " ORDER BY id";
    args = {c.from, c.to};
  } else {
    // Cards with an empty scfsrq never match. The bound is the day after the typed date, so a card
    // whose last transaction falls on that date is included.
    select += "scfsrq < ? AND scfsrq <> ''" + positive(c.current);
    args = {rt::RelativeDate(rt::DateOf(c.from), 1)};
  }
  cards.clear();
  rt::Cursor cur(t, select);
  if (cur.Open(args) != 0) return false;
  Card card;
  long rc = 0;
  while ((rc = cur.Fetch({card.id, card.balance, card.name, card.other})) == 0)
    if (c.mode != ByNumber || sixDigits(card.id)) cards.push_back(card);
  // The fetch loop ends on 100; a negative code is a failure, and `cards` may then hold only part
  // of the selection.
  if (rc < 0) return false;
  cur.Close();
  return true;
}

Outcome check_clearing(const Clearing& c) {
  switch (c.mode) {
    case ByOpenDate:
      if (!rt::IsDate(c.from)) return refuse(BadFrom, kDateMsg);
      if (!rt::IsDate(c.to)) return refuse(BadTo, kDateMsg);
      if (rt::DaysAfter(rt::DateOf(c.from), rt::DateOf(c.to)) < 0)
        return refuse(BadTo, "输入日期错误!终止日期应该 >= 起始日期!");
      return Outcome::post();
    case ByNumber:
      // a number of six characters that are not all digits is no card number
      if (!sixDigits(c.from)) return refuse(BadFrom, kCardMsg);
      if (!sixDigits(c.to)) return refuse(BadTo, kCardMsg);
      if (c.to.toLongLong() < c.from.toLongLong()) return refuse(BadFrom, "输入错误!终止卡号应该 >= 起始卡号!");
      return Outcome::post();
    case ByLastTransaction:
      if (!rt::IsDate(c.from)) return refuse(BadFrom, kDateMsg);
      return Outcome::post();
  }
  // A mode outside the three is refused with reason 0 and no text.
  return refuse(0, {});
}

Cleared clear_points(const Clearing& c) {
  rt::Transaction& t = rt::sqlca();
  Cleared done;
  // a number range: the cards are read first, then each is cleared in its own unit
  std::optional<rt::Unit> whole;
  // The outer unit exists only outside the number-range mode; when it cannot open, no card is
  // read.
  if (c.mode != ByNumber && !whole.emplace(t).open()) return {Outcome::fail(t), 0, 0, {}};
  std::vector<Card> cards;
  if (!cards_to_clear(t, c, cards)) return {Outcome::fail(t), 0, 0, {}};
  done.selected = (long long)cards.size();
  for (const Card& card : cards) {
    const CardEnd end = clear_card(t, c, card, done.errors);
    if (end == CardEnd::Cleared) ++done.cards;
    if (end == CardEnd::Busy) {
      // another station holds the database: the run ends here, what is stored stays
      done.outcome = Outcome::fail(t);
      break;
    }
  }
  // With an outer unit, a stopped run or a failed commit leaves nothing stored, so the cleared
  // count drops to 0 while selected and errors keep their values.
  if (whole && (!done.outcome.posted() || whole->commit() != 0)) {
    if (done.outcome.posted()) done.outcome = Outcome::fail(t);
    done.cards = 0;
  }
  return done;
}

}  // namespace stats
