/*
 * Checks the points redemption rules without a window: the points a quantity of goods costs, the
 * checks made before the operator confirms (each with the box it would show), and the write that
 * moves the card, the journal lsz and the goods' userd count together or not at all. Every test
 * starts from card 000123 holding 1000 and the good 毛巾 at 50 points with limter 3 and userd 1.
 * After each call the tests check that no transaction is left open.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "redeem_fixture.h"
#include "rt/sql.h"
#include "support/refusal.h"
#include "varnel/redeem/redemption.h"

using redeemtest::RedeemFolder;

namespace {

class RedemptionRule : public RedeemFolder {
 protected:
  void SetUp() override {
    RedeemFolder::SetUp();
    addCard("000123", "1000");
    addGoods("毛巾", "50", "3", 1);
  }
  // The third value is the balance the operator saw; "1000" matches what addCard stored, and tests
  // overwrite shownBalance to model a screen that no longer matches the card.
  redeem::Redemption redemption(const QString& points = "100", const QString& goods = "毛巾") {
    return {"000123", points, "1000", goods, "张三", "京A12345", "系统管理员", rt::Now()};
  }
  // Balance, use count and last-use time are joined into one text so that one comparison proves
  // all three moved or all three stayed.
  QString card() { return scalar("select ye || '|' || jfcs || '|' || scfsrq from sell_user where id = '000123'"); }
};

TEST_F(RedemptionRule, TheGoodsPriceGivesThePointsOfAQuantity) {
  // 3 × the price 50 gives 150 points; 雨伞 is not in this fixture's catalogue, so its look-up gives
  // no result.
  const auto p = redeem::goods_points("毛巾", rt::Decimal(3));
  ASSERT_TRUE(p);
  EXPECT_EQ(rt::String(p->price), "50");
  EXPECT_EQ(rt::String(p->points), "150");
  EXPECT_FALSE(redeem::goods_points("雨伞", rt::Decimal(1)));
  EXPECT_FALSE(rt::sqlca().inTransaction());
}

TEST_F(RedemptionRule, AUseAndAReversalMoveTheCardJournalAndStock) {
  Outcome o = redeem::redeem_points(redemption());
  ASSERT_TRUE(o.posted()) << o.error.toStdString();
  EXPECT_FALSE(rt::sqlca().inTransaction());
  // 1000 − 100 leaves 900, and scfsrq takes the test clock's now in place of the 2026-01-02 value
  // from addCard.
  EXPECT_EQ(card(), "900|3|2026-12-12 10:30:00");
  EXPECT_EQ(scalar("select lsh || '|' || tsncode || '|' || fse || '|' || ye || '|' || jfsp || '|' || dgy || '|' || "
                   "beiyong1 from lsz")
                .toStdString(),
            QString("%1|1|100|900|毛巾|无|系统管理员").arg(o.row).toStdString());
  EXPECT_EQ(scalar("select userd from jfdhsp"), "2");

  // The reversal spends −100 points against the 900 left by the use: the balance returns to 1000,
  // jfcs drops from 3 to 2 and the journal row carries tsncode 3.
  redeem::Redemption back = redemption("-100");
  back.shownBalance = "900";
  o = redeem::redeem_points(back);
  ASSERT_TRUE(o.posted()) << o.error.toStdString();
  EXPECT_EQ(card(), "1000|2|2026-12-12 10:30:00");
  EXPECT_EQ(scalar("select tsncode from lsz where lsh = " + QString::number(o.row)), "3");
}

TEST_F(RedemptionRule, ChecksBeforeTheConfirmationRefuseWithTheirBoxes) {
  addGoods("水杯", "20", "0");
  addGoods("雨伞", "80", "2", 2);
  addGoods("钥匙扣", "5");
  struct Case {
    QString points, goods;
    int reason;
    QString title, text;
  } cases[] = {
      {"0.000001", "毛巾", redeem::ZeroPoints, "错误！", "要使用的积分不能为零！"},
      {"1000.02", "毛巾", redeem::OverBalance, "错误！", "要使用的积分不能大于原有的积分！差额0.02分"},
      {"1000.01", "毛巾", 0, "", ""},
      {"-50", "毛巾", 0, "", ""},
      {"20", "水杯", redeem::SoldOut, " 错误", "积分商品已经兑换完 "},
      {"80", "雨伞", redeem::SoldOut, " 错误", "积分商品已经兑换完 "},
      {"5", "钥匙扣", 0, "", ""},
  };
  // The cases show the bounds: 0.000001 counts as zero, 0.01 over the balance still passes but
  // 0.02 over is refused, limter 0 or userd already at limter is sold out, and a null limter never
  // runs out.
  for (const Case& c : cases) {
    SCOPED_TRACE((c.points + " " + c.goods).toStdString());
    const Outcome o = redeem::check_redemption(redemption(c.points, c.goods));
    EXPECT_FALSE(rt::sqlca().inTransaction());
    if (c.reason == 0) {
      EXPECT_TRUE(o.posted());
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(testsupport::expectRefused(o, c.reason, c.title, c.text));
  }
}

TEST_F(RedemptionRule, TheWriteRefusesWhatChangedWhileTheOperatorConfirmed) {
  struct Case {
    const char* name;
    QString meanwhile;
    int reason;
  } cases[] = {
      {"the last good went to another station", "update jfdhsp set userd = 3", redeem::SoldOut},
      {"the card expired", "update sell_user set valid = '2026-12-12 00:00:00'", redeem::Expired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(redeem::check_redemption(redemption()).posted());
    // The change lands between a passing check and the write, so only the write itself can catch
    // it.
    sql(c.meanwhile);
    const Outcome o = redeem::redeem_points(redemption());
    ASSERT_EQ(o.kind, Outcome::Refused);
    EXPECT_EQ(o.why, c.reason);
    EXPECT_FALSE(rt::sqlca().inTransaction());
    // These are the values addCard stored, so nothing of the refused write remains.
    EXPECT_EQ(card(), "1000|3|2026-01-02 08:00:00");
    EXPECT_EQ(scalar("select count(*) from lsz"), "0");
    sql("update jfdhsp set userd = 1");
    sql("update sell_user set valid = null");
  }
}

// Unlike a refusal these end as Failed, and must leave the card, journal and stock exactly as
// arranged.
TEST_F(RedemptionRule, AWriteThatCannotBeStoredFailsAndChangesNothing) {
  struct Case {
    const char* name;
    QString arrange;
    QString shown;
    bool commitFails;
  } cases[] = {
      {"card blocked", "update sell_user set bz = 1", "1000", false},
      {"balance moved since it was shown", "", "990", false},
      {"commit fails", "", "1000", true},
      {"card gone", "delete from sell_user", "1000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.arrange.isEmpty()) sql(c.arrange);
    // Taken after the arrangement, so for "card gone" the snapshot is the empty result and the
    // comparison still holds.
    const QString arranged = card();
    redeem::Redemption r = redemption();
    r.shownBalance = c.shown;
    if (c.commitFails) testsupport::failNextCommit(SQLITE_FULL);
    const Outcome o = redeem::redeem_points(r);
    // Cleared at once so the injected failure cannot reach a later case's commit.
    testsupport::failNextCommit(0);
    EXPECT_EQ(o.kind, Outcome::Failed);
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(card(), arranged);
    EXPECT_EQ(scalar("select count(*) from lsz"), "0");
    EXPECT_EQ(scalar("select userd from jfdhsp"), "1");
    sql("update sell_user set bz = 0");
  }
}

}  // namespace
