// The checks before the confirmation read the day's total when a day limit is set: another
// station holding the database then is told as on every other road.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "accrual_fixture.h"

using accrual_test::Accrual;

TEST_F(Accrual, ACheckAnotherStationHeldUpSaysSoInOneBox) {
  rt::sqlca().setBusyTimeout(200);
  ASSERT_EQ(rt::sqlca().Connect(), 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path("data/points").toUtf8().constData(), &other), SQLITE_OK);
  open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    // the other station writes its journal out now: no one reads until it is done
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ui->expect("错误", rt::Transaction::busyText());
    post(w);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    EXPECT_FALSE(rt::sqlca().inTransaction());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  sqlite3_close(other);
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_EQ(scalar("select count(*) from lsz"), "0");
  EXPECT_EQ(scalar("select ye from sell_user where id = '000123'"), "1000");
}
