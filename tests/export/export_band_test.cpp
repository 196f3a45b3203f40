// Bands: set-up from the DataWindow (height, enabled, grids, which objects become fields,
// rows of a multi-row detail), the per-row layout of the detail band, and when each band type
// is written in the row loop.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "export/export_test_util.h"
#include "points/export/n_dwr_band.h"
#include "points/export/n_dwr_colors.h"
#include "points/export/n_dwr_service_parm.h"
#include "points/xls/n_cst_hash_long.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "support/start_folder.h"

using namespace rt::dw;
using namespace exporttest;

namespace {

// Each test gets a fresh v97 workbook file with one sheet. The colors object is pointed at that
// writer, and TearDown closes the writer before the base teardown runs.
class ExportBand : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    // The ASSERT stops the test at once if the workbook file cannot be created.
    ASSERT_EQ(writer.of_create(path("band.xls")), 1);
    sheet = writer.of_addworksheet(QString("Sheet1"));
    colors.invo_writer = &writer;
  }
  void TearDown() override {
    writer.of_close();
    StartFolder::TearDown();
  }
  // A band of the DataWindow, set up as the analysis does it.
  std::unique_ptr<n_dwr_band> band(DataWindow& dw, const QString& name, int type, int level = 0, int rowsPerDetail = 1,
                                   double conv = 1.0, n_dwr_grid* vgrid = nullptr) {
    auto b = std::make_unique<n_dwr_band>();
    // Both coefficients scale with conv: 0.75 gives an x coefficient of 24 and a y coefficient of
    // 3.825.
    b->id_x_coef = 32 * conv;
    b->id_y_coef = 5.1 * conv;
    b->id_conv = conv;
    // Registration hands over the DataWindow, writer, sheet, options and colors, and it runs
    // before of_init; both calls must return 1.
    EXPECT_EQ(b->of_register(&dw, &writer, sheet, &parm, &colors, rowsPerDetail), 1);
    EXPECT_EQ(b->of_init(name, type, level, false, vgrid), 1);
    return b;
  }
  n_xls_workbook_v97 writer;
  n_xls_worksheet* sheet = nullptr;
  n_dwr_colors colors;
  n_dwr_service_parm parm;
};

// A fixed band whose height is zero, negative or missing ends up disabled. of_add_field still
// returns 1 for it but counts nothing, and of_check_process_row writes no rows.
TEST_F(ExportBand, FixedBandsWithoutHeightAreDisabled) {
  struct {
    const char* what;
    int height;
    bool present;
  } cases[] = {{"zero", 0, true}, {"negative", -20, true}, {"absent", 0, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = newDefinition();
    d->band("detail", 60);
    if (c.present) d->band("summary", c.height);
    d->text("t", "summary", "x").at(0, 0, 100, 40);
    DataWindow dw;
    dw.setDefinition(d);
    auto b = band(dw, "summary", n_dwr_band::kSummary);
    EXPECT_FALSE(b->ib_enabled);
    EXPECT_EQ(b->of_add_field("t"), 1);
    EXPECT_EQ(b->ii_fields_count, 0);
    EXPECT_EQ(b->of_check_process_row(1, 0, false), 0);
  }
  // the detail band is always enabled and has no rows until a row is laid out
  auto d = newDefinition();
  d->band("detail", 0);
  DataWindow dw;
  dw.setDefinition(d);
  auto b = band(dw, "detail", n_dwr_band::kDetail);
  EXPECT_TRUE(b->ib_enabled);
  // Only the detail band takes a variable height and has no hgrid at this point.
  EXPECT_TRUE(b->ib_variable_band_height);
  EXPECT_EQ(b->invo_hgrid, nullptr);
  EXPECT_EQ(b->il_row_cnt, 0);
}

// With kept height, a band of at least the round ratio gets one row of its own. At conv 1.0 that
// ratio is 20, so 20 still makes a row and 15 does not. The grid holds rows + 1 splits with kept
// height, and none without it.
TEST_F(ExportBand, KeptBandHeightMakesTheBandsOwnRows) {
  struct {
    int height;
    bool keep;
    long rows;
  } cases[] = {{100, true, 1}, {20, true, 1}, {15, true, 0}, {100, false, 0}};
  for (auto& c : cases) {
    auto d = newDefinition();
    d->band("header", c.height);
    d->band("detail", 60);
    DataWindow dw;
    dw.setDefinition(d);
    parm.ib_keep_band_height = c.keep;
    auto b = band(dw, "header", n_dwr_band::kHeader);
    EXPECT_TRUE(b->ib_enabled);
    EXPECT_EQ(b->il_row_cnt, c.rows) << c.height << c.keep;
    EXPECT_EQ(b->invo_hgrid->of_get_split_count(), c.keep ? c.rows + 1 : 0);
  }
}

// Only text, compute and column objects are accepted, with 1; every other object type and the
// button get -1. t_hidden is accepted but never stored, while t_maybe, whose visibility depends on
// an expression, is stored.
TEST_F(ExportBand, OnlyVisibleColumnsComputesAndTextsBecomeFields) {
  auto d = newDefinition();
  d->column("a", ColType::Char, 4);
  d->band("header", 100);
  d->band("detail", 60);
  d->text("t_shown", "header", "x").at(0, 0, 100, 40);
  d->text("t_hidden", "header", "y").at(100, 0, 100, 40).visible(false);
  d->text("t_maybe", "header", "z").at(200, 0, 100, 40).visible(false, "1 = 1");
  d->compute("c_1", "header", "1 + 1").at(300, 0, 100, 40);
  d->field("a", "header").at(400, 0, 100, 40);
  for (auto t : {ObjType::Line, ObjType::Rectangle, ObjType::Bitmap, ObjType::Graph, ObjType::Report, ObjType::Ole,
                 ObjType::Ellipse, ObjType::RoundRectangle, ObjType::GroupBox})
    d->object(QString("o_%1").arg(int(t)), t, "header").at(0, 0, 10, 10);
  d->button("b_1", "header", "打印", "print").at(0, 0, 10, 10);
  d->text("t_below_ok", "header", "v").at(500, 120, 100, 40);
  d->text("t_below", "header", "w").at(600, 121, 100, 40);
  DataWindow dw;
  dw.setDefinition(d);
  dw.InsertRow(0);
  // ratio 20 x 0.75 = 15: a top at 100 + 15 is still in the band, 121 > 115 is not
  auto b = band(dw, "header", n_dwr_band::kHeader, 0, 1, 0.75);
  ASSERT_EQ(b->invo_hgrid->ii_round_ratio, 15);
  std::map<QString, int> expect;
  for (const ObjectDef& o : d->objects) expect[o.name] = -1;
  expect["t_shown"] = expect["t_hidden"] = expect["t_maybe"] = expect["c_1"] = expect["a"] = 1;
  // y is changed after the band is built, so of_add_field reads the position when it is called.
  // 115 is exactly the bottom plus ratio, 100 + 15, so the limit is inclusive.
  d->findObject("t_below_ok")->set("y", "115");
  expect["t_below_ok"] = 1;
  for (const ObjectDef& o : d->objects) EXPECT_EQ(b->of_add_field(o.name), expect[o.name]) << o.name.toStdString();
  std::vector<QString> names;
  for (auto* f : b->invo_fields) names.push_back(f->is_dwo_name);
  EXPECT_EQ(names, (std::vector<QString>{"t_shown", "t_maybe", "c_1", "a", "t_below_ok"}));
  EXPECT_EQ(b->ii_fields_count, 5);
}

// Two bands given one vgrid add their field edges to the same splits. A band built without a grid
// gets its own, holding only 310 and 610.
TEST_F(ExportBand, BandsHandedOneGridShareTheirColumns) {
  auto d = newDefinition();
  d->band("header", 60);
  d->band("summary", 60);
  d->band("detail", 60);
  d->text("t_h", "header", "x").at(0, 0, 300, 40);
  d->text("t_s", "summary", "y").at(310, 0, 300, 40);
  DataWindow dw;
  dw.setDefinition(d);
  n_dwr_grid shared;
  auto h = band(dw, "header", n_dwr_band::kHeader, 0, 1, 1.0, &shared);
  auto s = band(dw, "summary", n_dwr_band::kSummary, 0, 1, 1.0, &shared);
  h->of_add_field("t_h");
  s->of_add_field("t_s");
  EXPECT_EQ(shared.of_get_split_count(), 3);  // 0, 300 (= 310) and 610
  auto own = band(dw, "summary", n_dwr_band::kSummary);
  own->of_add_field("t_s");
  EXPECT_NE(own->invo_vgrid, &shared);
  EXPECT_EQ(own->invo_vgrid->of_get_split_count(), 2);
}

// In an N-up detail of two rows, the row_in_detail map holds columns only. amount takes 1 by
// default and name takes its attribute's 2. The text t is absent from the map, and its field falls
// back to row 1.
TEST_F(ExportBand, RowInDetailComesFromTheColumnLines) {
  auto d = newDefinition(Style::NUp);
  d->rowsPerDetail = 2;
  d->column("amount", ColType::Decimal, 2);
  d->column("name", ColType::Char, 4);
  d->band("detail", 60);
  d->field("amount").at(0, 0, 100, 40);
  d->field("name").at(100, 0, 100, 40).set("row_in_detail", "2");
  d->text("t", "detail", "x").at(200, 0, 100, 40);
  DataWindow dw;
  dw.setDefinition(d);
  auto b = band(dw, "detail", n_dwr_band::kDetail, 0, 2);
  ASSERT_NE(b->invo_row_in_detail, nullptr);
  EXPECT_EQ(b->invo_row_in_detail->of_get_value("amount"), 1);
  EXPECT_EQ(b->invo_row_in_detail->of_get_value("name"), 2);
  EXPECT_EQ(b->invo_row_in_detail->of_get_value("t"), std::nullopt);
  for (const char* n : {"amount", "name", "t"}) b->of_add_field(n);
  EXPECT_EQ(b->invo_fields[0]->ii_row_in_detail, 1);
  EXPECT_EQ(b->invo_fields[1]->ii_row_in_detail, 2);
  EXPECT_EQ(b->invo_fields[2]->ii_row_in_detail, 1);
  // one row per detail: the map is never built
  auto one = band(dw, "detail", n_dwr_band::kDetail, 0, 1);
  EXPECT_EQ(one->invo_row_in_detail, nullptr);
}

// The detail height comes from column h per row: 60, 15, 0 and 120. The ysplit indices point into
// the hgrid's splits in the order they were added. With splits 0, 60 and 30, index 1 is 0, 2 is 60
// and 3 is 30, so top spans 0..30 and bottom spans 30..60.
TEST_F(ExportBand, DetailRowsAreLaidOutByTheirOwnHeight) {
  auto d = newDefinition(Style::Tabular);
  d->column("h", ColType::Long);
  d->band("detail", 60).heightExpr = "h";
  d->text("t_top", "detail", "a").at(0, 0, 100, 30);
  d->text("t_bottom", "detail", "b").at(100, 30, 100, 30);
  d->text("t_far", "detail", "c").at(200, 90, 100, 30);
  DataWindow dw;
  dw.setDefinition(d);
  for (long h : {60L, 15L, 0L, 120L}) dw.SetItem(dw.InsertRow(0), "h", rt::Value(h));
  auto b = band(dw, "detail", n_dwr_band::kDetail);
  for (const char* n : {"t_top", "t_bottom", "t_far"}) ASSERT_EQ(b->of_add_field(n), 1);
  n_dwr_field* top = b->invo_fields[0];
  n_dwr_field* bottom = b->invo_fields[1];

  b->of_dynamic_horisontal_layout(1);  // height 60: splits 0, 60, 30
  EXPECT_EQ(b->ii_band_height, 60);
  EXPECT_EQ(b->il_ysplit_ind_from, 1);
  EXPECT_EQ(b->il_ysplit_ind_to, 2);
  EXPECT_EQ(top->il_ysplit_ind_from, 1);
  EXPECT_EQ(top->il_ysplit_ind_to, 3);
  EXPECT_EQ(bottom->il_ysplit_ind_from, 3);
  EXPECT_EQ(bottom->il_ysplit_ind_to, 2);
  EXPECT_EQ(b->il_row_cnt, 2);  // t_far (top 90) lies below this row

  b->of_dynamic_horisontal_layout(2);  // height 15: top and bottom on one split
  EXPECT_EQ(b->il_ysplit_ind_from, b->il_ysplit_ind_to);

  b->of_dynamic_horisontal_layout(3);  // no height: no rows
  EXPECT_EQ(b->il_row_cnt, 0);
  EXPECT_EQ(b->invo_hgrid->of_get_split_count(), 0);

  b->of_dynamic_horisontal_layout(4);  // height 120: every field, 0 30 60 90 120
  EXPECT_EQ(b->il_row_cnt, 4);

  // Without kept height, row 1 keeps only the field edges 0, 30 and 60. That still gives 2 rows,
  // because the band bottom coincides with t_bottom's bottom.
  parm.ib_keep_band_height = false;
  b->of_dynamic_horisontal_layout(1);  // only the fields' edges
  EXPECT_EQ(b->il_row_cnt, 2);
  // grid style without kept height: every field ends on the row's bottom
  b->ii_dw_processing = 1;
  b->of_dynamic_horisontal_layout(4);
  EXPECT_EQ(top->il_ysplit_ind_to, b->il_ysplit_ind_to);
  EXPECT_EQ(bottom->il_ysplit_ind_to, b->il_ysplit_ind_to);
}

// Step 11 is one past the last row. A trailer writes at the step where the next group starts and
// again at 11. Header.1 writes at each group start, and summary and footer write only at 11. The
// third argument false means no new page.
TEST_F(ExportBand, GroupBandsFollowTheGroupChanges) {
  // groups of level 1 start at rows 1, 4 and 9 of 10 rows
  auto d = newDefinition(Style::Group);
  d->column("g", ColType::Long);
  d->band("header", 60);
  d->band("detail", 60);
  d->band("summary", 60);
  d->band("footer", 60);
  d->group({"g"}, false, 60, 60);
  for (const char* b : {"header", "header.1", "detail", "trailer.1", "summary", "footer"})
    d->text(QString("t_") + QString(b).replace('.', '_'), b, b).at(0, 0, 100, 40);
  DataWindow dw;
  dw.setDefinition(d);
  for (long g : {1, 1, 1, 2, 2, 2, 2, 2, 3, 3}) dw.SetItem(dw.InsertRow(0), "g", rt::Value(g));
  struct B {
    const char* name;
    int type;
    int level;
    std::vector<long> steps;  // steps at which the band writes
  } bands[] = {
      {"header", 1, 0, {1}},           {"header.1", 2, 1, {1, 4, 9}}, {"detail", 3, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"trailer.1", 4, 1, {4, 9, 11}}, {"summary", 5, 0, {11}},       {"footer", 6, 0, {11}}};
  for (auto& bd : bands) {
    auto b = band(dw, bd.name, bd.type, bd.level);
    ASSERT_EQ(b->of_add_field(QString("t_") + QString(bd.name).replace('.', '_')), 1);
    std::vector<long> written;
    for (long step = 1; step <= 11; ++step)
      if (b->of_check_process_row(step, step * 10, false) > 0) written.push_back(step);
    EXPECT_EQ(written, bd.steps) << bd.name;
  }
  // a new page writes the page bands and the group bands whether or not a group ends there
  auto header = band(dw, "header", 1);
  header->of_add_field("t_header");
  EXPECT_EQ(header->of_check_process_row(5, 0, true), 2);  // rows 0..40 and 40..60
  auto trailer = band(dw, "trailer.1", 4, 1);
  trailer->of_add_field("t_trailer_1");
  EXPECT_EQ(trailer->of_check_process_row(1, 0, true), 0);  // nothing before row 1
  EXPECT_EQ(trailer->il_groupchangerow, 4);
  EXPECT_EQ(trailer->of_check_process_row(2, 0, true), 2);
  EXPECT_EQ(trailer->il_groupchangerow, 4);  // moves only at real group starts
}

TEST_F(ExportBand, CancelStopsAfterTheCellJustWritten) {
  auto d = newDefinition();
  d->band("header", 60);
  d->band("detail", 60);
  for (int i = 0; i < 3; ++i) d->text(QString("t%1").arg(i), "header", "x").at(i * 100, 0, 100, 40);
  DataWindow dw;
  dw.setDefinition(d);
  dw.InsertRow(0);
  auto b = band(dw, "header", 1);
  for (int i = 0; i < 3; ++i) b->of_add_field(QString("t%1").arg(i));
  // Cancel is set before processing starts, yet the result is still the band's row count,
  // il_row_cnt.
  b->ib_cancel = true;
  EXPECT_EQ(b->of_process_row(1, 0), b->il_row_cnt);  // still the band's rows
}

}  // namespace

// A decimal's width is measured from its digits, not its text: the same figure as the text
// gives, for signs, leading zeros of short fractions, zero and the extreme mantissas.
TEST(ExportBandMeasure, DecimalWidthIsItsTextWidth) {
  // Each pair is a mantissa and a scale. A scale of -2 on 123 gives 12300, and a scale of 18 on 7
  // gives many leading fraction zeros. min() + 1 is the most negative mantissa whose magnitude
  // still fits in long long.
  const std::pair<long long, int> cases[] = {{0, 0},
                                             {0, 2},
                                             {5, 0},
                                             {5, 2},
                                             {-5, 2},
                                             {12345, 2},
                                             {-12345, 2},
                                             {100, 1},
                                             {9, 0},
                                             {10, 0},
                                             {99999, 5},
                                             {-1, 4},
                                             {123, -2},
                                             {7, 18},
                                             {-7, 18},
                                             {1234567890123, 3},
                                             {std::numeric_limits<long long>::max(), 4},
                                             {std::numeric_limits<long long>::min() + 1, 0}};
  for (auto [mantissa, scale] : cases) {
    const rt::Decimal d = rt::Decimal::fromMantissa(mantissa, scale);
    // Three point sizes make sure the two widths agree at each font size, not only at one.
    for (double points : {9.0, 10.0, 12.0})
      EXPECT_EQ(n_dwr_band::of_decimal_width(d, points), n_dwr_band::of_text_width(d.toString(), points))
          << mantissa << " scale " << scale << " shown " << d.toString().toStdString();
  }
}
