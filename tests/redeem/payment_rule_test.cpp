// The payment out of a card's balance, on a start-folder database, with the goods lines in a
// plain list of the payment's definition.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "redeem_fixture.h"
#include "support/refusal.h"
#include "varnel/redeem/payment.h"

using redeemtest::RedeemFolder;

namespace {

// Tests redeem::pay, which charges card 000001's balance for the goods lines in a d_price
// DataWindow, saves those lines into sell_temp and writes one lsz entry. SetUp seeds the card with
// balance 100 and a stray 9x9 sell_temp line, so tests can see that a successful payment replaces
// it while a failed or refused one leaves it. card() reports ye|scye|bz and saved() the sell_temp
// lines as price x number in row order.
class PaymentRule : public RedeemFolder {
 protected:
  void SetUp() override {
    RedeemFolder::SetUp();
    addCard("000001", "100");
    // a line another station left behind
    sql("INSERT INTO sell_temp (unitprice, sell_num) VALUES (9, 9)");
    lines.setDataObject("d_price");
    lines.SetTransObject(rt::sqlca());
  }
  void add(const char* price, const char* num) {
    // The saved order asserted below follows the order of the add calls.
    const long row = lines.InsertRow(0);
    lines.SetItem(row, "unitprice", rt::Value(rt::Dec(price)));
    lines.SetItem(row, "sell_num", rt::Value(rt::Dec(num)));
  }
  static redeem::Payment payment() { return {"000001", "李四", "运输公司", rt::Now()}; }
  QString card() { return scalar("SELECT ye || '|' || scye || '|' || bz FROM sell_user WHERE id = '000001'"); }
  QString saved() { return scalar("SELECT group_concat(unitprice || 'x' || sell_num, ' ') FROM sell_temp"); }
  rt::dw::DataWindow lines;
};

TEST_F(PaymentRule, SavesTheLinesAndChargesTheirTotal) {
  add("10", "2");
  add("0.3333", "3");
  add("0", "4");  // an unpriced line is saved but not charged
  const Outcome o = redeem::pay(payment(), lines);
  ASSERT_TRUE(o.posted()) << o.error.toStdString();
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(saved(), "10x2 0.3333x3 0x4");
  EXPECT_EQ(lines.ModifiedCount(), 0);
  // Worked total: 10×2 + 0.3333×3 = 20.9999, stored as fse 21, so the balance goes 100 − 21 = 79
  // with tsncode 1.
  EXPECT_EQ(scalar("SELECT rq || '|' || user_id || '|' || tsncode || '|' || user_name || '|' || user_dw || '|' || "
                   "fse || '|' || ye FROM lsz"),
            "2026-12-12 10:30:00|000001|1|李四|运输公司|21|79");
  // scye ends at 100, the balance before the payment, whereas the refused case shows it unchanged
  // at 500.
  EXPECT_EQ(card(), "79|100|0");
}

TEST_F(PaymentRule, ANegativeTotalIsAReversal) {
  add("-20", "1");
  ASSERT_TRUE(redeem::pay(payment(), lines).posted());
  // A total of −20 is recorded with tsncode 3 and raises the balance, 100 + 20 = 120.
  EXPECT_EQ(scalar("SELECT tsncode || '|' || fse || '|' || ye FROM lsz"), "3|-20|120");
}

TEST_F(PaymentRule, ABalanceShortOfTheTotalIsRefused) {
  // 100.01 is one cent above the balance of 100, which is enough to be refused.
  add("100.01", "1");
  const Outcome o = redeem::pay(payment(), lines);
  ASSERT_NO_FATAL_FAILURE(testsupport::expectRefused(o, redeem::ShortBalance, "提示信息", "余额不足!帐户余额为100元",
                                                     rt::Icon::Information));
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(card(), "100|500|0");
  EXPECT_EQ(saved(), "9x9");
  EXPECT_EQ(scalar("SELECT count(*) FROM lsz"), "0");
}

TEST_F(PaymentRule, AFailureKeepsEverythingAsItWas) {
  struct Case {
    const char* name;
    const char* price;  // nullptr: no line
    QString arrange;    // run before the payment ("" for none)
    bool commitFails;
  } cases[] = {
      {"no line", nullptr, "", false},
      {"only an unpriced line", "0", "", false},
      {"card frozen since", "1", "UPDATE sell_user SET bz = 1", false},
      {"card gone since", "1", "DELETE FROM sell_user", false},
      {"commit fails", "1", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.Reset();
    if (c.price) add(c.price, "1");
    if (!c.arrange.isEmpty()) sql(c.arrange);
    const QString before = card();
    // One commit is made to fail with SQLITE_FULL; failNextCommit(0) is called after every payment
    // so no case leaves it armed.
    if (c.commitFails) testsupport::failNextCommit(SQLITE_FULL);
    const Outcome o = redeem::pay(payment(), lines);
    testsupport::failNextCommit(0);
    EXPECT_EQ(o.kind, Outcome::Failed);
    // Only the commit failure carries an error text; the other failures come back with an empty
    // one.
    EXPECT_EQ(!o.error.isEmpty(), c.commitFails) << o.error.toStdString();
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(card(), before);
    EXPECT_EQ(saved(), "9x9");
    EXPECT_EQ(scalar("SELECT count(*) FROM lsz"), "0");
    // The card is recreated so the next case starts with an unfrozen card holding 100.
    sql("DELETE FROM sell_user");
    addCard("000001", "100");
  }
}

}  // namespace
