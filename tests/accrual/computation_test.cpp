#include <gtest/gtest.h>

#include "rt/values.h"
#include "varnel/accrual/accrual.h"

TEST(AccrualTexts, BytesCountInTheSystemCodePage) {
  EXPECT_EQ(ansi_len("97号汽油"), 8);
  EXPECT_EQ(ansi_len(""), 0);
  EXPECT_EQ(ansi_left("00002 王二", 6), "00002 ");
  EXPECT_EQ(ansi_left("0002 王二", 6), "0002 ");  // the half of 王 is left out
  EXPECT_EQ(ansi_left("王二三四", 5), "王二");
}

TEST(AccrualTexts, FuelItemLayout) {
  struct Case {
    long long id;
    QString name, price, want;
  } cases[] = {
      {2, "93号汽油", "6.38", "2. 93号汽油    6.38元/升"},         // 8 bytes, 4 blanks
      {7, " 97-汽油 ", "7", "7. 97-汽油     7.00元/升"},           // trimmed, 7 bytes, 5 blanks
      {3, "很长的汽油名称", "5.5", "3. 很长的汽油名称5.50元/升"},  // 14 bytes, no blanks
      {4, "abcdefghijkl", "5", "4. abcdefghijkl5.00元/升"},        // exactly 12
  };
  for (const Case& c : cases) EXPECT_EQ(fuel_item_text(c.id, c.name, rt::Dec(c.price)), c.want) << c.want.toStdString();
}

TEST(AccrualTexts, LitresAreAmountOverPrice) {
  EXPECT_EQ(litres_text(rt::Dec("300"), rt::Dec("6.38")), "47.02");
  EXPECT_EQ(litres_text(rt::Dec("-300"), rt::Dec("6.38")), "-47.02");
  EXPECT_EQ(litres_text(rt::Dec("0"), rt::Dec("6.38")), "0.00");
  EXPECT_EQ(litres_text(rt::Dec("1"), rt::Dec("0.03")), "33.33");
  // no price, no division
  EXPECT_FALSE(litres_text(rt::Dec("300"), rt::Dec("0")).has_value());
  EXPECT_FALSE(litres_text(rt::Dec("300"), rt::Dec("-1")).has_value());
}

TEST(AccrualTexts, ConversionRules) {
  struct Case {
    const char* amount;
    long long kind, org, chang, weishu;
    const char* want;
  } cases[] = {
      {"356.5", 1, 10, 2, 1, "72"},  // 35.65 rounds to 36, x2
      {"356.5", 1, 10, 2, 0, "70"},  // 35 x 2
      {"356.5", 2, 0, 5, 1, "18"},   // 17.825 rounds to 18
      {"356.5", 2, 0, 5, 0, "17"},
      {"-356.5", 2, 0, 5, 0, "-18"},  // the floor of -17.825
      {"-356.5", 2, 0, 5, 1, "-18"},  // half away from zero
      {"25", 1, 10, 1, 1, "3"},       // 2.5 gives 3
      {"-25", 1, 10, 1, 1, "-3"},
      {"356.5", 0, 0, 5, 0, "17"},  // kinds other than 1 are percentages
      {"356.5", 3, 0, 5, 0, "17"},
      {"356.5", 9, 0, 5, 2, "17"},     // fraction rule 2 drops the fraction
      {"356.5", 0, 0, 0, 0, "0"},      // no rule row: all zero
      {"356.5", 1, 0, 2, 1, nullptr},  // a per-unit rule without a unit cannot count
      {"", 1, 10, 2, 1, "0"},
      // wide numbers: a big sale keeps its points
      {"400000", 1, 10, 1, 0, "40000"},
      {"700000", 2, 0, 5, 0, "35000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rule_points(rt::Dec(c.amount), c.kind, c.org, c.chang, c.weishu),
              c.want ? std::optional<QString>(QString::fromUtf8(c.want)) : std::nullopt)
        << c.amount << " kind " << c.kind << " org " << c.org << " chang " << c.chang << " rule " << c.weishu;
}
