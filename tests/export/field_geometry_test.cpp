// The export field's edges and visibility, as designed and per row.
#include "export/field_fixture.h"

using namespace dwrtest;
using namespace rt::dw;

TEST(FieldGeometry, EdgesAndVisibilityPerRow) {
  FieldEnv env([](Definition& d) {
    d.style = Style::Tabular;
    d.column("k", ColType::Long);
    d.band("detail", 80);
    d.field("k")
        .at(100, 4, 50, 60)
        .set("x", "100", "if(k = 1, 100, 300)")
        .set("y", "4", "if(k = 5, 40, 4)")
        .set("height", "60", "if(k = 5, 20, 60)")
        .visible(true, "k <> 5");
    d.compute("c_plain", "detail", "k").at(7, 8, 9, 10);
    d.compute("c_nowidth", "detail", "k").at(7, 8, 9, 10).set("width", "", "''");
    d.compute("c_wide", "detail", "k").at(7, 8, 9, 10).visible(true, "65537");
  });
  for (int k = 1; k <= 6; ++k) env.row({{"k", k}});
  n_dwr_field& f = env.field("k", n_dwr_field::kColumn);

  // as designed: row 1, whatever row the band is at
  EXPECT_EQ(f.of_get_x1(), 100);
  EXPECT_EQ(f.of_get_x2(), 150);  // the first unit past the object
  EXPECT_EQ(f.of_get_y1(), 4);
  EXPECT_EQ(f.of_get_y2(), 64);

  struct Case {
    long row, y1, y2;
    int visible;
  } cases[] = {
      {1, 4, 64, 1}, {4, 4, 64, 1}, {5, 40, 60, 0}, {6, 4, 64, 1}, {7, 0, 0, 0},  // past the last row: nothing read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(f.of_get_y1(c.row), c.y1);
    EXPECT_EQ(f.of_get_y2(c.row), c.y2);
    EXPECT_EQ(f.of_get_visible(c.row), c.visible);
  }

  n_dwr_field& plain = env.field("c_plain", n_dwr_field::kCompute);
  EXPECT_EQ(plain.of_get_x1(), 7);
  EXPECT_EQ(plain.of_get_x2(), 16);
  EXPECT_EQ(plain.of_get_y2(3), 18);
  // an empty answer counts as -1 in the sum
  n_dwr_field& nowidth = env.field("c_nowidth", n_dwr_field::kCompute);
  EXPECT_EQ(nowidth.of_get_x2(), 6);
  // visibility keeps the low 16 bits
  n_dwr_field& wide = env.field("c_wide", n_dwr_field::kCompute);
  EXPECT_EQ(wide.of_get_visible(1), 1);
}

TEST(FieldGeometry, SecondRowInDetailPastTheLastRow) {
  FieldEnv env([](Definition& d) {
    d.style = Style::NUp;
    d.rowsPerDetail = 2;
    d.column("k", ColType::Long);
    d.band("detail", 80);
    d.object("k_2", ObjType::Column, "detail").at(200, 4, 100, 60).set("row_in_detail", "2").column = "k";
    d.findObject("k_2")->set("y", "4", "if(k = 10, 30, 4)");
  });
  for (int k = 1; k <= 10; ++k) env.row({{"k", k}});
  n_dwr_field& f = env.field("k_2", n_dwr_field::kColumn, 2);
  EXPECT_EQ(f.of_get_y1(9), 30);  // band row 9 shows row 10
  EXPECT_EQ(f.of_get_visible(9), 1);
  EXPECT_EQ(f.of_get_visible(10), 0);
  EXPECT_EQ(f.of_get_y1(10), 0);
  EXPECT_EQ(f.of_get_y2(10), 0);
}
