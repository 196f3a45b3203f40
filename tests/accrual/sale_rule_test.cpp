/*
 * Tests the accrual sale rules without the window: check_sale for refusals raised before the
 * operator confirms, post_sale for the card update and journal row it writes, and two helpers that
 * shape product and salesperson text for the journal. The fixture subclass builds one confirmed
 * petrol sale and reads the card and journal rows back as pipe-joined strings, so each check
 * compares one string. Every test also asserts that no transaction is left open. Card 000123
 * starts as "1000|1500.5|17".
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "accrual_fixture.h"
#include "rt/sql.h"
#include "support/refusal.h"
#include "varnel/accrual/posting.h"

using accrual_test::Accrual;

namespace {

class SaleRule : public Accrual {
 protected:
  // A sale of 300 on the petrol card as the window holds it after the operator confirmed.
  accrual::Sale sale(const QString& amount = "300", const QString& points = "47.02") {
    accrual::Sale s;
    s.cardno = "000123";
    s.cardType = "汽油卡";
    s.amount = amount;
    s.points = points;
    s.salesperson = "00002 王二";
    s.product = "2. 93号汽油    6.38元/升";
    s.productName = "93号汽油";
    s.price = rt::Decimal::parse("6.38").value();
    s.shownBalance = "1000";
    s.userName = "王五";
    s.plate = "冀A12345";
    s.remark = "夜班";
    s.operatorName = "系统管理员";
    // The day limits checked against the journal: a 4800 petrol sale already on the day plus this
    // 300 makes 5100, over 5000 for a petrol card, but under 10000 for a diesel card.
    s.petrolLimit = rt::Decimal(5000);
    s.dieselLimit = rt::Decimal(10000);
    s.now = rt::Now();
    return s;
  }
  QString journal() {
    // Ten journal columns joined by '|' in a fixed order; the expected strings below depend on
    // that order.
    return scalar(
        "select tsncode || '|' || petrolfse || '|' || petrolliters || '|' || fse || '|' || ye || '|' || jfsp || '|' || "
        "dgy || '|' || yhje || '|' || beiyong1 || '|' || beiyong2 from lsz");
  }
  // Balance, the second total and the posting count, which an accrual raises by one and a reversal
  // lowers by one.
  QString card() { return scalar("select ye || '|' || scye || '|' || jfcs from sell_user where id = '000123'"); }
};

TEST_F(SaleRule, PostingCreditsTheCardAndWritesItsJournalRow) {
  const Outcome o = accrual::post_sale(sale());
  ASSERT_TRUE(o.posted()) << o.error.toStdString();
  EXPECT_FALSE(rt::sqlca().inTransaction());
  // 1000 + 47.02 = 1047.02, 1500.5 + 47.02 = 1547.52, and the count goes from 17 to 18.
  EXPECT_EQ(card(), "1047.02|1547.52|18");
  // Litres are 300 / 6.38 = 47.0219. The product is the bare name, and the salesperson is only its
  // code with the trailing space, as journal_salesperson gives.
  EXPECT_EQ(journal().toStdString(), "2|300|47.0219|47.02|1047.02|93号汽油|00002 |0|系统管理员|夜班");
  EXPECT_EQ(scalar("select scfsrq from sell_user where id = '000123'"), "2026-12-12 10:30:00");
}

TEST_F(SaleRule, AReversalTakesOneFromTheCountAndKeepsTheLastDate) {
  const Outcome o = accrual::post_sale(sale("-100", "-15.67"));
  ASSERT_TRUE(o.posted()) << o.error.toStdString();
  // 1000 − 15.67 = 984.33, 1500.5 − 15.67 = 1484.83, and the count drops from 17 to 16. The
  // journal type is 4 and the last date is not moved.
  EXPECT_EQ(card(), "984.33|1484.83|16");
  EXPECT_EQ(scalar("select tsncode from lsz"), "4");
  EXPECT_EQ(scalar("select scfsrq from sell_user where id = '000123'"), "2026-12-01 09:15:00");
}

TEST_F(SaleRule, ChecksBeforeTheConfirmationRefuseWithTheirBoxes) {
  // A same-day petrol row of 4800, so the default 300 sale breaks the 5000 petrol limit.
  sql("insert into lsz (rq, user_id, user_name, tsncode, petrolfse) "
      "values ('2026-12-12 00:00:00', '000123', 'x', '2', 4800)");
  struct Case {
    const char* name;
    std::function<void(accrual::Sale&)> change;
    int reason;
    QString title, text;
  } cases[] = {
      {"over the day's petrol limit", [](accrual::Sale&) {}, accrual::OverDayLimit, "错误", "当日加油金额超过5000元！"},
      {"diesel has its own limit", [](accrual::Sale& s) { s.cardType = "柴油卡"; }, 0, "", ""},
      {"no limit lets it through", [](accrual::Sale& s) { s.petrolLimit.reset(); }, 0, "", ""},
      {"unknown card type", [](accrual::Sale& s) { s.cardType = "会员卡"; }, accrual::WrongCardType, "错误",
       "加油卡类型错误！"},
      {"discount not a number",
       [](accrual::Sale& s) {
         s.amount = "100";
         s.discount = "五元";
       },
       accrual::DiscountNotNumber, "提示！", "优惠金额必须为数字！"},
      {"discount without salesperson",
       [](accrual::Sale& s) {
         s.amount = "100";
         s.discount = "5";
         s.salesperson = " ";
       },
       accrual::DiscountWithoutSalesperson, "提示！", "有优惠金额的交易必须要有对应的营销员工！"},
      {"amount not a number", [](accrual::Sale& s) { s.amount = "12a"; }, accrual::AmountNotNumber, "错误",
       "输入必须是数字!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    accrual::Sale s = sale();
    c.change(s);
    const Outcome o = accrual::check_sale(s);
    EXPECT_FALSE(rt::sqlca().inTransaction());
    // Reason 0 marks a sale the checks let through, reported as a posted outcome.
    if (c.reason == 0) {
      EXPECT_TRUE(o.posted());
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(testsupport::expectRefused(o, c.reason, c.title, c.text, rt::Icon::StopSign));
  }
}

TEST_F(SaleRule, TheWriteChecksTheDaysLimitAgain) {
  accrual::Sale s = sale();
  ASSERT_TRUE(accrual::check_sale(s).posted());
  // another station posts while the operator confirms
  sql("insert into lsz (rq, user_id, user_name, tsncode, petrolfse) "
      "values ('2026-12-12 08:00:00', '000123', 'x', '2', 4800)");
  const Outcome o = accrual::post_sale(s);
  ASSERT_EQ(o.kind, Outcome::Refused);
  EXPECT_EQ(o.why, accrual::OverDayLimit);
  // The refusal comes inside the write, so the card keeps its start values and only the other
  // station's row is in the journal.
  EXPECT_EQ(card(), "1000|1500.5|17");
  EXPECT_EQ(scalar("select count(*) from lsz"), "1");
  EXPECT_FALSE(rt::sqlca().inTransaction());
}

TEST_F(SaleRule, AWriteThatCannotBeStoredFailsAndLeavesTheCardAlone) {
  struct Case {
    const char* name;
    QString arrange;  // a statement run first ("" for none)
    std::function<void(accrual::Sale&)> change;
    bool commitFails;
  } cases[] = {
      {"card blocked", "update sell_user set bz = '1'", nullptr, false},
      {"card expired", "update sell_user set valid = '2026-12-12 00:00:00'", nullptr, false},
      {"balance moved since it was shown", "", [](accrual::Sale& s) { s.shownBalance = "999"; }, false},
      {"commit fails", "", nullptr, true},
      {"card gone", "delete from sell_user", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString before = card();
    if (!c.arrange.isEmpty()) sql(c.arrange);
    // The expectation is the card as arranged, not as it started, so a blocked, expired or deleted
    // card is compared with what the arranging statement left.
    const QString arranged = card();
    accrual::Sale s = sale();
    if (c.change) c.change(s);
    if (c.commitFails) testsupport::failNextCommit(SQLITE_FULL);
    const Outcome o = accrual::post_sale(s);
    // Clears the injected failure so an unused one cannot hit a later commit.
    testsupport::failNextCommit(0);
    EXPECT_EQ(o.kind, Outcome::Failed);
    EXPECT_FALSE(o.busy);
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(scalar("select count(*) from lsz"), "0");
    EXPECT_EQ(card(), arranged);
    EXPECT_EQ(before, "1000|1500.5|17");
    // Restores only the blocking and expiry columns; "card gone" is listed last because this line
    // cannot bring a deleted row back.
    sql("update sell_user set bz = '0', valid = '2030-01-01 00:00:00'");
  }
}

TEST(SaleJournalTexts, ProductAndSalespersonAsTheJournalStoresThem) {
  EXPECT_EQ(accrual::journal_product("2. 93号汽油    6.38元/升", "93号汽油"), "93号汽油");
  EXPECT_EQ(accrual::journal_product("7. 特别长的商品名称6.38元/升", "特别长的商品名称"), "特别长的商品名称");
  EXPECT_EQ(accrual::journal_product("", "x"), "");
  EXPECT_EQ(accrual::journal_salesperson("  "), "无");
  // The code and the space after it are kept and the name is dropped; a blank salesperson gives
  // "无".
  EXPECT_EQ(accrual::journal_salesperson("00002 王二"), "00002 ");
  EXPECT_EQ(accrual::journal_salesperson("0001 张三"), "0001 ");
}

}  // namespace
