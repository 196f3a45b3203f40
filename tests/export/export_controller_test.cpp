// The export controller: the band set and its order, group levels and new pages, the layer
// mapping of objects to bands, progress reporting and cancelling.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressBar>

#include "export/export_test_util.h"
#include "points/export/n_dwr_band.h"
#include "points/export/n_dwr_service.h"
#include "points/export/w_dwr_service_progress.h"
#include "points/xls/n_xls_workbook_v5.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "support/start_folder.h"

using namespace rt::dw;
using namespace exporttest;

namespace {

// Two group levels (the outer one starts a new page) over rows whose outer group changes at
// row 7.
std::shared_ptr<Definition> twoGroups() {
  auto d = newDefinition(Style::Group);
  d->column("a", ColType::Long);
  d->column("b", ColType::Long);
  d->band("header", 60);
  d->band("detail", 60);
  d->band("summary", 60);
  d->band("footer", 60);
  d->group({"a"}, true, 60, 60);
  d->group({"b"}, false, 60, 60);
  d->field("a", "header.1").at(0, 0, 100, 40);
  d->field("b", "detail").at(100, 0, 100, 40);
  d->text("t_fore", "foreground", "f").at(0, 0, 100, 40);
  d->text("t_back", "background", "b").at(0, 0, 100, 40);
  return d;
}

void fillGroups(DataWindow& dw) {
  for (int r = 1; r <= 10; ++r) {
    long row = dw.InsertRow(0);
    dw.SetItem(row, "a", rt::Value(long(r < 7 ? 1 : 2)));
    dw.SetItem(row, "b", rt::Value(long(r % 3 == 0 ? 5 : 6)));
  }
}

class ExportController : public testsupport::StartFolder {
 protected:
  int create(DataWindow& dw) { return svc.of_create(&dw, &writer, path("c.xls"), &parm); }
  void TearDown() override {
    writer.of_close();
    StartFolder::TearDown();
  }
  n_xls_workbook_v97 writer;
  n_dwr_service_parm parm;
  n_dwr_service svc;
};

TEST_F(ExportController, BandSetInItsFixedOrder) {
  DataWindow dw;
  dw.setDefinition(twoGroups());
  fillGroups(dw);
  ASSERT_EQ(create(dw), 1);
  ASSERT_EQ(svc.of_analyse_dw(0), 1);
  std::vector<std::tuple<QString, int, int>> got;
  for (auto* b : svc.invo_bands) got.emplace_back(b->is_band_name, b->ii_band_type, b->ii_group_level);
  std::vector<std::tuple<QString, int, int>> want = {{"trailer.2", 4, 2}, {"trailer.1", 4, 1}, {"footer", 6, 0},
                                                     {"header", 1, 0},    {"header.1", 2, 1},  {"header.2", 2, 2},
                                                     {"detail", 3, 0},    {"summary", 5, 0}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(svc.ii_band_count, 8);
  EXPECT_EQ(svc.ib_group_newpage, (std::vector<bool>{true, false}));
  EXPECT_TRUE(svc.invo_bands[1]->ib_newpage);  // a trailer takes its level's flag
  EXPECT_FALSE(svc.invo_bands[0]->ib_newpage);
  // the foreground text went to the page header; the background one was left out
  n_dwr_band* header = nullptr;
  ASSERT_EQ(svc.of_getband("header", header), 1);
  ASSERT_EQ(header->ii_fields_count, 1);
  EXPECT_EQ(header->invo_fields[0]->is_dwo_name, "t_fore");
}

TEST_F(ExportController, OptionsLeaveBandsOutAndLayersMapToTheHeader) {
  DataWindow dw;
  dw.setDefinition(twoGroups());
  fillGroups(dw);
  parm.ib_group_trailer = parm.ib_footer = parm.ib_summary = false;
  parm.ib_background = true;
  ASSERT_EQ(create(dw), 1);
  ASSERT_EQ(svc.of_analyse_dw(0), 1);
  std::vector<QString> names;
  for (auto* b : svc.invo_bands) names.push_back(b->is_band_name);
  EXPECT_EQ(names, (std::vector<QString>{"header", "header.1", "header.2", "detail"}));
  n_dwr_band* b = nullptr;
  EXPECT_EQ(svc.of_getband("background", b), 1);
  EXPECT_EQ(b->is_band_name, "header");
  EXPECT_EQ(svc.of_getband("foreground", b), 1);
  EXPECT_EQ(svc.of_getband("Detail", b), -1);  // names compare exactly
  EXPECT_EQ(svc.of_getband("trailer.1", b), -1);
  parm.ib_foreground = false;
  parm.ib_background = false;
  EXPECT_EQ(svc.of_getband("foreground", b), -1);
  EXPECT_EQ(svc.of_getband("background", b), -1);
}

TEST_F(ExportController, NewPageWhereAPagingGroupChanges) {
  DataWindow dw;
  dw.setDefinition(twoGroups());
  fillGroups(dw);
  ASSERT_EQ(create(dw), 1);
  ASSERT_EQ(svc.of_analyse_dw(0), 1);
  n_dwr_band* g1 = nullptr;
  ASSERT_EQ(svc.of_getband("header.1", g1), 1);
  EXPECT_FALSE(svc.of_is_newpage(1));  // row 1 never
  g1->il_groupchangerow = 7;
  EXPECT_TRUE(svc.of_is_newpage(7));
  EXPECT_FALSE(svc.of_is_newpage(6));
}

// A caller's writer that already holds a sheet of the name: the writer says so, the controller
// stops and the file it had opened is given up, whichever file version.
TEST_F(ExportController, DuplicateSheetNameStopsWithoutAFile) {
  DataWindow dw;
  dw.setDefinition(twoGroups());
  fillGroups(dw);
  n_xls_workbook_v97 v97;
  n_xls_workbook_v5 v5;
  struct Case {
    n_xls_workbook* writer;
    const char* text;
  } cases[] = {{&v97, "WorkSheet名称重复"}, {&v5, "重复的WorkSheet名称"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<QString> told;
    c.writer->of_set_message_sink([&told](const rt::Notice& m) { told.push_back(m.text); });
    ASSERT_NE(c.writer->of_addworksheet(QStringLiteral("Sheet1")), nullptr);
    n_dwr_service s;
    EXPECT_EQ(s.of_create(&dw, c.writer, path("dup.xls"), &parm), -1);
    EXPECT_EQ(told, std::vector<QString>{QString::fromUtf8(c.text)});
    EXPECT_EQ(c.writer->of_close(), -1);  // closing afterwards writes nothing either
    EXPECT_FALSE(QFile::exists(path("dup.xls")));
    EXPECT_TRUE(QDir(path("")).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).isEmpty());
  }
}

// A row the sheet refuses stops the run as the limit does, also where the limit the controller
// checks would let one row too many through; whichever file version.
TEST_F(ExportController, RowTheSheetRefusesStopsTheRun) {
  auto d = oneRowRecords();
  n_xls_workbook_v97 v97;
  n_xls_workbook_v5 v5;
  struct Case {
    n_xls_workbook* writer;
    long limit;
  } cases[] = {{&v97, 65536}, {&v5, 16384}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    DataWindow dw;
    dw.setDefinition(d);
    for (long i = 1; i <= c.limit + 1; ++i) dw.SetItem(dw.InsertRow(0), "name", rt::Value(QString("n%1").arg(i)));
    n_dwr_service s;
    std::vector<QString> told;
    s.of_set_message_sink([&told](const rt::Notice& m) { told.push_back(m.text); });
    parm.ib_show_progress = false;
    ASSERT_EQ(s.of_create(&dw, c.writer, path("rows.xls"), &parm), 1);
    ASSERT_EQ(s.il_max_rows, c.limit);
    s.il_max_rows = c.limit + 1;  // a check one row too loose
    EXPECT_EQ(s.of_process(), -1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].startsWith("导出的数据超过了工作表的最大行数")) << told[0].toStdString();
    c.writer->of_abandon();
  }
}

TEST_F(ExportController, CancelAndYieldWithoutBandsTouchOnlyTheController) {
  svc.ib_show_progress = true;
  EXPECT_EQ(svc.of_set_yield(true), 1);
  EXPECT_EQ(svc.of_cancel(), 1);
  EXPECT_TRUE(svc.ib_cancel);
  EXPECT_FALSE(svc.ib_show_progress);
  EXPECT_EQ(svc.iw_progress, nullptr);
  EXPECT_EQ(svc.of_show_progress(50), 1);  // nothing to show it in
}

TEST_F(ExportController, CancelReachesEveryBand) {
  DataWindow dw;
  dw.setDefinition(twoGroups());
  fillGroups(dw);
  ASSERT_EQ(create(dw), 1);
  svc.ib_show_progress = true;
  ASSERT_EQ(svc.of_analyse_dw(0), 1);
  for (auto* b : svc.invo_bands) EXPECT_TRUE(b->ib_yield_enable);
  svc.of_cancel();
  for (auto* b : svc.invo_bands) {
    EXPECT_TRUE(b->ib_cancel);
    EXPECT_FALSE(b->ib_yield_enable);
  }
}

// The percentages a run shows, as the progress bar receives them.
std::vector<int> progressOf(int rows, testsupport::StartFolder*, const QString& file) {
  auto d = newDefinition();
  d->column("n", ColType::Long);
  d->band("header", 60);
  d->band("detail", 60);
  d->text("t", "header", "n").at(0, 0, 100, 40);
  d->field("n").at(0, 0, 100, 40);
  DataWindow dw;
  dw.setDefinition(d);
  for (int i = 0; i < rows; ++i) dw.SetItem(dw.InsertRow(0), "n", rt::Value(long(i)));
  n_xls_workbook_v97 writer;
  n_dwr_service_parm parm;
  n_dwr_service svc;
  EXPECT_EQ(svc.of_create(&dw, &writer, file, &parm), 1);
  QPointer<w_dwr_service_progress> w = new w_dwr_service_progress;
  std::vector<int> shown;
  QObject::connect(w->uo_bar, &QProgressBar::valueChanged, [&](int v) { shown.push_back(v); });
  svc.iw_progress = w.data();
  svc.ib_show_progress = true;
  EXPECT_EQ(svc.of_process_work(), 1);
  EXPECT_FALSE(svc.ib_show_progress);  // the window was closed
  EXPECT_EQ(svc.iw_progress, nullptr);
  writer.of_close();
  return shown;
}

TEST_F(ExportController, ProgressIsSharedBetweenAnalysisAndRows) {
  // 1 row: 83 for the analysis of its 2 objects, then 92 and 100
  EXPECT_EQ(progressOf(1, this, path("p1.xls")), (std::vector<int>{42, 83, 92, 100}));
  // 9 rows: 50 and 50, a report on every step
  std::vector<int> nine = progressOf(9, this, path("p9.xls"));
  std::vector<int> want9 = {25, 50};
  for (int v = 55; v <= 100; v += 5) want9.push_back(v);
  EXPECT_EQ(nine, want9);
  // 1000 rows: the analysis gets 1, the rows report every 10 steps
  std::vector<int> many = progressOf(1000, this, path("p1000.xls"));
  ASSERT_FALSE(many.empty());
  EXPECT_EQ(many.front(), 1);
  EXPECT_EQ(many.back(), 100);
  EXPECT_LE(many.size(), 101u);
}

}  // namespace
