// Another station holding the database past the busy timeout: the redemption and payment
// windows say so in the one busy box, write nothing and hold nothing.
#include <gtest/gtest.h>

#include <memory>

#include "redeem_fixture.h"
#include "support/driver.h"
#include "support/other_station.h"
#include "varnel/redeem/w_post.h"
#include "varnel/redeem/w_usepoint.h"

using redeemtest::RedeemFolder;

namespace {
class HeldDatabase : public RedeemFolder {
 protected:
  void SetUp() override {
    RedeemFolder::SetUp();
    addCard("000001", "100");
    addGoods("牙膏", "30");
    other = std::make_unique<testsupport::OtherStation>(path("data/points"));
    g_hkbz = "0";
    vg_cardno = "000001";
  }
  void TearDown() override {
    other.reset();
    RedeemFolder::TearDown();
  }
  void hold() { ASSERT_TRUE(other->hold()); }
  void release() { other->release(); }
  // The busy box was the only box, and nothing was written.
  void expectOnlyTheBusyBox() {
    ASSERT_EQ(ui->shown.size(), 1u);
    expectLastBoxBusy();
    expectNothingHeld();
    EXPECT_EQ(committed("SELECT ye FROM sell_user WHERE id = '000001'"), "100");
    EXPECT_EQ(committed("SELECT count(*) FROM lsz"), "0");
  }
  std::unique_ptr<testsupport::OtherStation> other;
};
}  // namespace

TEST_F(HeldDatabase, RedemptionSaysTheDatabaseIsBusy) {
  ASSERT_TRUE(drive<w_usepoint>("w_usepoint", [&](w_usepoint* w) {
    ui->expect("提示", "请再次确认使用积分额:[30.00]分?", 1, [&] { hold(); });
    ui->expect("错误", rt::Transaction::busyText());
    testsupport::Driver(w).click("p_2");
    release();
    EXPECT_FALSE(w->isClosing());
    ui->shown.erase(ui->shown.begin());  // the question
  }));
  expectOnlyTheBusyBox();
  EXPECT_EQ(committed("SELECT coalesce(userd, 0) FROM jfdhsp WHERE jfdhsp = '牙膏'"), "0");
}

TEST_F(HeldDatabase, PaymentWindowOpeningSaysTheDatabaseIsBusyAndCloses) {
  hold();
  ui->expect("错误", rt::Transaction::busyText());
  const bool ran = drive<w_post>("w_post", [&](w_post*) {});
  release();
  EXPECT_FALSE(ran);
  expectOnlyTheBusyBox();
}

TEST_F(HeldDatabase, PaymentSaysTheDatabaseIsBusy) {
  ASSERT_TRUE(drive<w_post>("w_post", [&](w_post* w) {
    testsupport::Driver d(w);
    d.typeCell("dw_1", 1, "unitprice", "10");
    d.key(Qt::Key_Return);
    d.typeCell("dw_1", 1, "sell_num", "2");
    hold();
    ui->expect("错误", rt::Transaction::busyText());
    d.click("p_2");
    release();
    EXPECT_TRUE(w->isClosing());
  }));
  expectOnlyTheBusyBox();
}
