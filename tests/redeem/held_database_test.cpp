// Another station holding the database past the busy timeout: the redemption and payment
// windows say so in the one busy box, write nothing and hold nothing.
#include <gtest/gtest.h>

#include <memory>

#include "redeem_fixture.h"
#include "support/driver.h"
#include "support/held_from.h"
#include "support/other_station.h"
#include "varnel/redeem/w_post.h"
#include "varnel/redeem/w_usepoint.h"

using redeemtest::RedeemFolder;

namespace {
// Tests that when another station holds the points database, the redemption window (w_usepoint)
// and the payment window (w_post) show only the busy error box, write nothing and leave nothing
// held. SetUp seeds card 000001 with balance 100 and a good priced 30, opens an OtherStation on
// data/points, and sets g_hkbz and vg_cardno before any window is driven; TearDown drops the other
// station before the folder's own teardown. Each test calls hold() right before the database step
// it targets and release() after it, then expectOnlyTheBusyBox checks for a single box, an
// unchanged balance and an empty lsz. HeldReads adds a second good and uses HeldFrom to take the
// database at one chosen read, checking that exactly one wait happened there.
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
    // The other station is reset first, so it is gone before RedeemFolder tears the folder down.
    other.reset();
    RedeemFolder::TearDown();
  }
  // ASSERT_TRUE in a void helper only returns from this helper, so a failed hold does not stop the
  // calling test by itself.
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
    // The hold is taken from the confirmation question's callback, so the database is held after
    // the question and before the window writes.
    ui->expect("提示", "请再次确认使用积分额:[30.00]分?", 1, [&] { hold(); });
    ui->expect("错误", rt::Transaction::busyText());
    testsupport::Driver(w).click("p_2");
    release();
    EXPECT_FALSE(w->isClosing());
    // The confirmation question is dropped from the shown list because expectOnlyTheBusyBox
    // asserts exactly one box, which must be the busy error.
    ui->shown.erase(ui->shown.begin());  // the question
  }));
  expectOnlyTheBusyBox();
  // coalesce turns a null userd into 0, so this checks that the redemption left the good's used
  // count untouched.
  EXPECT_EQ(committed("SELECT coalesce(userd, 0) FROM jfdhsp WHERE jfdhsp = '牙膏'"), "0");
}

TEST_F(HeldDatabase, PaymentWindowOpeningSaysTheDatabaseIsBusyAndCloses) {
  // The database is held before the window exists, so its opening read meets the busy database;
  // drive must then report that the window did not run.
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
    // Unlike the redemption window, the payment window is expected to be closing after the busy
    // failure.
    EXPECT_TRUE(w->isClosing());
  }));
  expectOnlyTheBusyBox();
}

// The reads of the redemption and payment windows, each the one the other station takes the
// database at: the busy box alone after one wait, nothing stored, nothing left that the next
// click trusts; once the other station is done the same action works.
namespace {
class HeldReads : public HeldDatabase {
 protected:
  void SetUp() override {
    HeldDatabase::SetUp();
    addGoods("毛巾", "12");
  }
  // heldBefore covers cases held with holdAll before opening, where HeldFrom never takes the
  // database itself; either way exactly one wait is required.
  void expectBusyOnly(const testsupport::HeldFrom& held, bool heldBefore = false) {
    EXPECT_TRUE(heldBefore || held.took());
    EXPECT_EQ(held.waits(), 1);
    EXPECT_TRUE(ui->allShown());
    // On failure the texts of all shown boxes are printed to show which extra box appeared.
    ASSERT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
    expectLastBoxBusy();
    expectNothingHeld();
    EXPECT_EQ(committed("SELECT ye FROM sell_user WHERE id = '000001'"), "100");
    EXPECT_EQ(committed("SELECT count(*) FROM lsz"), "0");
  }
};
}  // namespace

TEST_F(HeldReads, OpeningsTellBusyOnceAfterOneWait) {
  // Each case names a window and the read text HeldFrom takes the database at; an empty text holds
  // everything before opening instead.
  const struct {
    const char* window;
    const char* from;
  } cases[] = {
      {"w_usepoint", ""},
      {"w_usepoint", "from oper"},
      {"w_usepoint", "from jfdhsp order"},
      {"w_usepoint", "from sell_user"},
      {"w_post", ""},
      {"w_post", "sell_temp.id"},
      {"w_post", "from sell_user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.from);
    ui->shown.clear();
    vg_cardno = "000001";
    {
      testsupport::HeldFrom held(*other, c.from);
      if (!*c.from) {
        ASSERT_TRUE(other->holdAll());
      }
      ui->expect("错误", rt::Transaction::busyText());
      EXPECT_FALSE(drive<rt::Window>(c.window, [](rt::Window*) {})) << "open on a read that failed";
      release();
      expectBusyOnly(held, !*c.from);
    }
    // The card number is set again so the retry starts from the same state as the failed attempt.
    vg_cardno = "000001";
    ui->shown.clear();
    // With nothing held, the same window must open, stay open and show no box.
    EXPECT_TRUE(drive<rt::Window>(c.window, [](rt::Window* w) { EXPECT_FALSE(w->isClosing()); }));
    EXPECT_TRUE(ui->shown.empty()) << boxes().join(" / ").toStdString();
  }
}

TEST_F(HeldReads, RedemptionReadsDecideNothing) {
  addGoods("牙刷", "5");
  const struct {
    const char* what;
    const char* from;
    bool choose;  // choosing the good; else OK
  } cases[] = {
      {"the good's price, chosen", "points from jfdhsp where", true},
      {"the good's price at OK", "points from jfdhsp where", false},
      {"the good's stock at OK", "limter, userd", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vg_cardno = "000001";
    ASSERT_TRUE(drive<w_usepoint>("w_usepoint", [&](w_usepoint* w) {
      testsupport::Driver d(w);
      ui->shown.clear();
      // The points text and vs_points are captured so the check after the failed read can show
      // that the busy read changed neither.
      const QString points = w->sle_10->text();
      const rt::Decimal price = w->vs_points;
      {
        testsupport::HeldFrom held(*other, c.from);
        ui->expect("错误", rt::Transaction::busyText());
        // Choosing 毛巾 (price 12) runs the price read; clicking p_2 runs the reads done at OK.
        if (c.choose) d.choose("ddlb_1", "毛巾");
        else d.click("p_2");
        release();
        expectBusyOnly(held);
      }
      EXPECT_EQ(w->sle_10->text(), points);
      EXPECT_EQ(w->vs_points, price);
      EXPECT_FALSE(w->isClosing());
      // done: the same action works
      ui->shown.clear();
      // When choosing, 牙膏 is picked next, so the question shows 30; otherwise it shows the points
      // captured before the failure.
      ui->expect("提示", "请再次确认使用积分额:[" + (c.choose ? QString("30") : points) + "]分?");
      if (c.choose) {
        d.choose("ddlb_1", "牙膏");
        EXPECT_EQ(w->sle_10->text(), "30");
      }
      d.click("p_2");
      EXPECT_TRUE(ui->allShown()) << boxes().join(" / ").toStdString();
    }));
    // Exactly one lsz row per successful retry; it is deleted and the balance reset to 100 so the
    // next case starts the same.
    EXPECT_EQ(committed("SELECT count(*) FROM lsz"), "1");
    sql("DELETE FROM lsz");
    sql("UPDATE sell_user SET ye = 100 WHERE id = '000001'");
  }
}

TEST_F(HeldReads, TypedCardIsBusyAndCanBeTypedAgain) {
  g_hkbz = "1";
  ASSERT_TRUE(drive<w_usepoint>("w_usepoint", [&](w_usepoint* w) {
    testsupport::Driver d(w);
    ui->shown.clear();
    {
      testsupport::HeldFrom held(*other, "from sell_user");
      ui->expect("错误", rt::Transaction::busyText());
      d.enter("sle_1", "000001");
      release();
      expectBusyOnly(held);
    }
    EXPECT_FALSE(w->isClosing());
    // After the busy card read p_2 stays disabled; typing the card again with nothing held shows
    // balance 100 and enables it.
    EXPECT_FALSE(w->p_2->isEnabled());
    ui->shown.clear();
    d.enter("sle_1", "000001");
    EXPECT_TRUE(ui->shown.empty()) << boxes().join(" / ").toStdString();
    EXPECT_EQ(w->sle_9->text(), "100");
    EXPECT_TRUE(w->p_2->isEnabled());
  }));
}
