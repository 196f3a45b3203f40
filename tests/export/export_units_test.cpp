// Units of the exported DataWindow: coefficients by unit kind and the conversion factor.
#include <gtest/gtest.h>

#include "points/export/n_dwr_sub.h"

namespace {

TEST(ExportUnits, LayoutUnitsAreTheReference) {
  n_dwr_sub s;
  s.of_set_cur_units(0);
  EXPECT_DOUBLE_EQ(s.of_get_cur_coef_x(), 32.0);
  EXPECT_DOUBLE_EQ(s.of_get_cur_coef_y(), 5.1);
  EXPECT_DOUBLE_EQ(s.of_get_conv_x(), 1.0);
  EXPECT_DOUBLE_EQ(320 / s.of_get_cur_coef_x(), 10.0);
  EXPECT_DOUBLE_EQ(51 / s.of_get_cur_coef_y(), 10.0);
}

TEST(ExportUnits, UnknownKindsWorkLikeLayoutUnits) {
  for (std::optional<int> kind : {std::optional<int>(7), std::optional<int>(-1), std::optional<int>()}) {
    n_dwr_sub s;
    s.of_set_cur_units(kind);
    EXPECT_DOUBLE_EQ(s.of_get_cur_coef_x(), 32.0);
    EXPECT_DOUBLE_EQ(s.of_get_cur_coef_y(), 5.1);
  }
}

TEST(ExportUnits, EveryKindHasPositiveCoefficientsOfTheSameLength) {
  n_dwr_sub s;
  // one inch in each kind's units, horizontally and vertically
  struct {
    int kind;
    double inch;
  } kinds[] = {{2, 1000.0}, {3, 2540.0}};
  for (int k = 0; k <= 3; ++k) {
    s.of_set_cur_units(k);
    EXPECT_GT(s.of_get_cur_coef_x(), 0) << k;
    EXPECT_GT(s.of_get_cur_coef_y(), 0) << k;
    EXPECT_DOUBLE_EQ(s.of_get_coef_x(0), 32.0);  // whatever the current kind
    EXPECT_GT(s.of_get_conv_y(), 0);
  }
  for (auto& k : kinds) {
    s.of_set_cur_units(k.kind);
    EXPECT_NEAR(k.inch / s.of_get_cur_coef_y(), 72.0, 1e-9) << k.kind;  // an inch is 72 points
    EXPECT_NEAR(s.of_get_conv_x(), s.of_get_cur_coef_x() / 32.0, 1e-12);
  }
  // thousandths of a centimetre per character are 2.54 times thousandths of an inch
  EXPECT_NEAR(s.of_get_coef_x(3) / s.of_get_coef_x(2), 2.54, 1e-12);
}

TEST(ExportUnits, TemporaryFolderEndsWithASeparator) {
  n_dwr_sub s;
  const QString t = s.of_gettemppath();
  ASSERT_FALSE(t.isEmpty());
  EXPECT_TRUE(t.endsWith('/'));
  EXPECT_FALSE(t.contains("  "));
}

}  // namespace
