// Moving recipients between the lists of the customer and birthday pages.
#include <gtest/gtest.h>

#include "sms/sms_fixture.h"

using smstest::SmsTest;

namespace {
// SetUp inserts four customers and opens the window before each test; a to d hold the item texts
// in the order lb_1 shows them.
class SmsMoves : public SmsTest {
 protected:
  void SetUp() override {
    SmsTest::SetUp();
    for (int i = 1; i <= 4; ++i) customer(QString("00000%1").arg(i), QString("1390000000%1").arg(i), "客户", "男");
    w = open();
    ASSERT_TRUE(w);
    // loaded highest card number first
    ASSERT_EQ(items(w->lb_1), QStringList({a, b, c, d}));
  }
  w_sms* w = nullptr;
  const QString a = "13900000004|客户|男", b = "13900000003|客户|男", c = "13900000002|客户|男",
                d = "13900000001|客户|男";
};
}  // namespace

// cb_right moves only the first selected row in row order, not in selection order. With rows 3, 1
// and 2 selected it moves row 1 (b), leaves the remaining rows selected and does not select the
// moved item.
TEST_F(SmsMoves, OneAtATimeFirstSelectedOnly) {
  w->cb_right->click();  // nothing selected
  EXPECT_EQ(w->mle_shouji->count(), 0);
  select(w->lb_1, {3, 1, 2});
  w->cb_right->click();
  EXPECT_EQ(items(w->mle_shouji), QStringList({b}));
  EXPECT_EQ(items(w->lb_1), QStringList({a, c, d}));
  EXPECT_TRUE(w->lb_1->item(1)->isSelected() && w->lb_1->item(2)->isSelected());
  EXPECT_FALSE(w->mle_shouji->item(0)->isSelected());
  w->cb_right->click();
  EXPECT_EQ(items(w->mle_shouji), QStringList({b, c}));
  select(w->mle_shouji, {0});
  w->cb_left->click();  // back to the end, not to its loaded place
  EXPECT_EQ(items(w->lb_1), QStringList({a, d, b}));
  EXPECT_EQ(items(w->mle_shouji), QStringList({c}));
}

// cb_rightall appends every remaining lb_1 item after those already chosen, in their order.
// cb_rightall or cb_leftall with an empty source list changes nothing.
TEST_F(SmsMoves, AllKeepOrderAndEmptyListsDoNothing) {
  select(w->lb_1, {1});
  w->cb_right->click();
  w->cb_rightall->click();
  EXPECT_EQ(items(w->mle_shouji), QStringList({b, a, c, d}));
  EXPECT_EQ(w->lb_1->count(), 0);
  w->cb_rightall->click();
  EXPECT_EQ(w->mle_shouji->count(), 4);
  w->cb_leftall->click();
  EXPECT_EQ(items(w->lb_1), QStringList({b, a, c, d}));
  w->cb_leftall->click();
  EXPECT_EQ(w->lb_1->count(), 4);
}

// A double-click moves the first selected item, not the item clicked; with nothing selected it
// moves nothing.
TEST_F(SmsMoves, DoubleClickMovesTheFirstSelected) {
  select(w->lb_1, {2});
  emit w->lb_1->itemDoubleClicked(w->lb_1->item(2));
  EXPECT_EQ(items(w->mle_shouji), QStringList({c}));
  // nothing selected: nothing moves, and no broken item reaches the chosen list
  emit w->lb_1->itemDoubleClicked(w->lb_1->item(0));
  EXPECT_EQ(items(w->mle_shouji), QStringList({c}));
  select(w->mle_shouji, {0});
  emit w->mle_shouji->itemDoubleClicked(w->mle_shouji->item(0));
  // The item from mle_shouji goes back to the end of lb_1.
  EXPECT_EQ(items(w->lb_1), QStringList({a, b, d, c}));
  // a blank item moves by double-click but not by the button
  w->lb_1->addItem("   ");
  select(w->lb_1, {4});
  w->cb_right->click();
  EXPECT_EQ(w->mle_shouji->count(), 0);
  emit w->lb_1->itemDoubleClicked(w->lb_1->item(4));
  EXPECT_EQ(items(w->mle_shouji), QStringList({"   "}));
}

namespace {
class BirthdayMoves : public SmsTest {};
}  // namespace

// birthday() defaults the sex to 女, which is why every item ends in it. Rows with syts 0 fill
// lb_dangri and the row with syts 1 fills lb_ciri.
TEST_F(BirthdayMoves, ArrowsAndDoubleClicks) {
  birthday("000001", "13900000001", "'1980-12-12'", "0", "甲");
  birthday("000002", "13900000002", "'1980-12-12'", "0", "乙");
  birthday("000003", "13900000003", "'1980-12-12'", "0", "丙");
  birthday("000004", "13900000004", "'1980-12-13'", "1", "丁");
  w_sms* w = open();
  ASSERT_TRUE(w);
  const QString d1 = "13900000001|甲|女", d2 = "13900000002|乙|女", d3 = "13900000003|丙|女", c1 = "13900000004|丁|女";
  ASSERT_EQ(items(w->lb_dangri), QStringList({d1, d2, d3}));
  w->cb_2->click();  // nothing selected
  // A double-click with nothing selected moves nothing either.
  emit w->lb_ciri->itemDoubleClicked(w->lb_ciri->item(0));
  EXPECT_EQ(w->lb_shouji->count(), 0);
  select(w->lb_dangri, {0, 1, 2});
  w->cb_2->click();  // only the first of three
  EXPECT_EQ(items(w->lb_shouji), QStringList({d1}));
  EXPECT_EQ(items(w->lb_dangri), QStringList({d2, d3}));
  select(w->lb_ciri, {0});
  // cb_4 moves the selected lb_ciri item to the end of lb_shouji.
  w->cb_4->click();
  EXPECT_EQ(items(w->lb_shouji), QStringList({d1, c1}));
  select(w->lb_shouji, {0});
  w->cb_6->click();  // lands beside the button pressed, wherever it came from
  EXPECT_EQ(items(w->lb_ciri), QStringList({d1}));
  emit w->lb_dangri->itemDoubleClicked(w->lb_dangri->item(0));
  // d2 and d3 kept their selection from the earlier select call, so the double-click moves d2, the
  // first selected.
  EXPECT_EQ(items(w->lb_shouji), QStringList({c1, d2}));
  select(w->lb_shouji, {0});
  // cb_5 puts the selected c1, which came from lb_ciri, at the end of lb_dangri, after d3.
  w->cb_5->click();
  EXPECT_EQ(items(w->lb_dangri), QStringList({d3, c1}));
  EXPECT_EQ(items(w->lb_shouji), QStringList({d2}));
}
