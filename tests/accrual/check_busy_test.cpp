// The checks before the confirmation read the day's total when a day limit is set: another
// station holding the database then is told as on every other road.
#include <gtest/gtest.h>

#include "accrual_fixture.h"
#include "support/other_station.h"

using accrual_test::Accrual;

TEST_F(Accrual, ACheckAnotherStationHeldUpSaysSoInOneBox) {
  testsupport::OtherStation other(path("data/points"));
  open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    // the other station writes its journal out now: no one reads until it is done
    ASSERT_TRUE(other.holdAll());
    ui->expect("错误", rt::Transaction::busyText());
    post(w);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    EXPECT_FALSE(rt::sqlca().inTransaction());
    other.release();
  });
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_EQ(scalar("select count(*) from lsz"), "0");
  EXPECT_EQ(scalar("select ye from sell_user where id = '000123'"), "1000");
}
