// The start could not read the station's row (another station held the database at that
// read): the day's limits it would have read decide nothing. A sale over the limit is told
// busy while the database is still held, and refused with the limit once it is free.
#include <gtest/gtest.h>

#include "accrual_fixture.h"
#include "support/held_from.h"
#include "support/other_station.h"
#include "varnel/mainwin/main.h"

using accrual_test::Accrual;

TEST_F(Accrual, TheLimitsOfAStartThatCouldNotReadThemAreReadBeforeTheSale) {
  sql("UPDATE xtcs SET limt_qiyou = 200");
  // as the program starts: nothing read yet
  g_limt_qiyou.reset();
  g_limt_chaiyou.reset();
  testsupport::OtherStation other(path("data/points"));
  ui->setLenient(true);
  {
    testsupport::HeldFrom held(other, "lint_chaiyou , hkbz from xtcs");
    ASSERT_EQ(rt::Open("main"), 1);
    EXPECT_TRUE(held.took());
    other.release();
  }
  auto* m = qobject_cast<class main*>(rt::findWindow("main"));
  ASSERT_NE(m, nullptr);
  m->Timer(0);
  ASSERT_FALSE(ui->shown.empty());
  EXPECT_EQ(ui->shown.front().text, rt::Transaction::busyText());
  ui->setLenient(false);
  ui->shown.clear();

  ASSERT_TRUE(open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    // another station holds the database again as OK is pressed: busy, no confirmation
    {
      testsupport::HeldFrom held(other, "from xtcs");
      ui->expect("错误", rt::Transaction::busyText());
      post(w);
      EXPECT_TRUE(held.took());
      other.release();
    }
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
    testsupport::expectNoOpenTransaction("after a busy sale");
    // free again: the row is read, and its limit refuses the sale
    ui->shown.clear();
    ui->expect("错误", "当日加油金额超过200元！");
    post(w);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
  }));
  EXPECT_EQ(committed("select count(*) from lsz"), "0");
  EXPECT_EQ(committed("select ye from sell_user where id = '000123'"), "1000");
}
