// The layout grid: splits merge within the rounding ratio, identifiers follow creation and
// cells follow position.
#include <gtest/gtest.h>

#include "points/export/n_dwr_grid.h"

namespace {

// Every lookup answers -1 and leaves of_get_pos's out parameters untouched. The first split gets
// identifier 1, even at a negative position.
TEST(LayoutGrid, EmptyGridAnswersMinusOne) {
  n_dwr_grid g;
  EXPECT_EQ(g.of_find_split(0), -1);
  EXPECT_EQ(g.of_get_split_count(), 0);
  EXPECT_EQ(g.of_find_min_split(), -1);
  EXPECT_EQ(g.of_find_max_split(), -1);
  EXPECT_EQ(g.of_get_col_width(1), -1);
  long pos = 77;
  int merge = 77;
  EXPECT_EQ(g.of_get_pos(1, 1, pos, merge), -1);
  EXPECT_EQ(pos, 77);
  EXPECT_EQ(merge, 77);
  EXPECT_EQ(g.of_add_split(-5), 1);
}

// The cases put the default rounding ratio at 20. 115 and 85 lie within 20 of 100 and return split
// 1, while 120 lies exactly 20 away and becomes split 2.
TEST(LayoutGrid, NearbyEdgesFallOntoTheFirstSplit) {
  n_dwr_grid g;
  struct {
    long val, id;
  } adds[] = {{100, 1}, {115, 1}, {120, 2}, {85, 1}};
  for (auto& a : adds) EXPECT_EQ(g.of_add_split(a.val), a.id) << a.val;
  EXPECT_EQ(g.of_get_split_count(), 2);
  EXPECT_EQ(g.of_get_col_width(1), 20);  // 115 and 85 did not move split 1

  n_dwr_grid h;
  h.of_add_split(100);
  h.of_add_split(130);
  // 118 lies within range of both 100 and 130, and the earlier split answers.
  EXPECT_EQ(h.of_find_split(118), 1);   // first in range, not the nearest
  EXPECT_EQ(h.of_find_split(150), -1);  // exactly the ratio away is out of range
}

// Identifiers are 1 for position 50, 2 for 10 and 3 for 30, and il_splitter_ind_ord lists them by
// position. of_get_pos gives the start's place and stop place minus start place minus 1. Start 2
// at place 1 and stop 1 at place 3 give pos 1 and merge 1.
TEST(LayoutGrid, IdentifiersByCreationCellsByPosition) {
  n_dwr_grid g;
  EXPECT_EQ(g.of_add_split(50), 1);
  EXPECT_EQ(g.of_add_split(10), 2);
  EXPECT_EQ(g.of_add_split(30), 3);
  EXPECT_EQ(g.il_splitter_ind_ord, (std::vector<long>{2, 3, 1}));
  long pos = 0;
  int merge = 0;
  ASSERT_EQ(g.of_get_pos(2, 1, pos, merge), 1);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(merge, 1);
  EXPECT_EQ(g.of_get_pos(1, 2, pos, merge), -1);  // stop before start
  ASSERT_EQ(g.of_get_pos(3, 3, pos, merge), 1);   // the same split twice
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(merge, -1);
  EXPECT_EQ(g.of_get_pos(0, 1, pos, merge), -1);
  EXPECT_EQ(g.of_get_pos(2, 4, pos, merge), -1);
  // 3 - 1 = 2 places apart; reversed arguments answer -1.
  EXPECT_EQ(g.of_get_splits_between(2, 1), 2);
  EXPECT_EQ(g.of_get_splits_between(1, 2), -1);
  EXPECT_EQ(g.of_get_col_width(0), -1);
  // Column c spans places c and c+1, so 30 - 10 = 20.
  EXPECT_EQ(g.of_get_col_width(1), 20);
  EXPECT_EQ(g.of_get_col_width(2), 20);
  EXPECT_EQ(g.of_get_col_width(3), -1);
  EXPECT_EQ(g.of_find_min_split(), 2);
  EXPECT_EQ(g.of_find_max_split(), 1);
}

// At ratio 0 even equal positions make separate splits. The -100 sorts first, so column 1 becomes
// 40 - (-100) = 140.
TEST(LayoutGrid, RatioZeroKeepsEqualPositionsApartAndNegativesSortFirst) {
  n_dwr_grid g;
  g.ii_round_ratio = 0;
  EXPECT_EQ(g.of_add_split(40), 1);
  EXPECT_EQ(g.of_add_split(40), 2);
  EXPECT_EQ(g.il_splitter_ind_ord, (std::vector<long>{1, 2}));
  EXPECT_EQ(g.of_get_col_width(1), 0);
  EXPECT_EQ(g.of_add_split(-100), 3);
  EXPECT_EQ(g.il_splitter_ind_ord, (std::vector<long>{3, 1, 2}));
  EXPECT_EQ(g.of_get_col_width(1), 140);
  EXPECT_EQ(g.of_find_min_split(), 3);
  EXPECT_EQ(g.of_find_max_split(), 1);  // the lowest identifier among equals
}

// Nine positions 120 apart, added out of order, come back as eight columns of 120 each.
TEST(LayoutGrid, ManySplitsStaySorted) {
  n_dwr_grid g;
  for (long v : {500, 20, 980, 260, 740, 140, 620, 380, 860}) g.of_add_split(v);
  ASSERT_EQ(g.of_get_split_count(), 9);
  for (long c = 1; c < 9; ++c) EXPECT_EQ(g.of_get_col_width(c), c == 1 ? 120 : 120) << c;
}

}  // namespace
