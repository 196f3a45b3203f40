// Whole exports of small DataWindows, read back with xlrd: values and their types, formats,
// merged headers, column widths and row heights, bands in their order.
#include <gtest/gtest.h>

#include <QDate>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

#include "export/export_test_util.h"
#include "points/export/f_dw2excel.h"
#include "points/export/n_dwr_service.h"
#include "rt/window.h"
#include "support/start_folder.h"

using namespace rt::dw;
using namespace exporttest;

namespace {

// The modal handler only waits for the progress window to close; no test here clicks in it.
class ExportFile : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    // The progress window runs its modal loop here until the export closes it.
    rt::setModalHandler([](rt::Window* w) {
      QPointer<rt::Window> p(w);
      EXPECT_TRUE(testsupport::pumpUntil([&] { return !p || p->isHidden(); }, 60000));
    });
  }
  // Exports with the given options; the progress window is driven until it closes.
  int exportTo(DataWindow& dw, const QString& file, bool progress = false) {
    auto parm = std::make_shared<n_dwr_service_parm>();
    parm->ib_show_progress = progress;
    // tweak runs after the progress flag is set, so a tweak can change any option, that one
    // included.
    if (tweak) tweak(*parm);
    return uf_dw_as_excel_parm(&dw, path(file), parm);
  }
  // Once given, it stays set for the rest of the test.
  std::function<void(n_dwr_service_parm&)> tweak;
};

// A grid list of operators' sales: header texts over four columns of four types.
std::shared_ptr<Definition> salesGrid() {
  // The summary and footer have no height, so the sheet holds only the header row and the records.
  auto d = newDefinition(Style::Grid);
  d->column("id", ColType::Long);
  d->column("name", ColType::Char, 20);
  d->column("fse", ColType::Decimal, 2);
  d->column("rq", ColType::Date);
  d->band("header", 76);
  d->band("detail", 72);
  d->band("summary", 0);
  d->band("footer", 0);
  d->text("id_t", "header", "编号").at(10, 4, 300, 64);
  d->text("name_t", "header", "姓名").at(320, 4, 400, 64);
  d->text("fse_t", "header", "金额").at(730, 4, 200, 64);
  d->text("rq_t", "header", "日期").at(940, 4, 300, 64);
  d->field("id").at(10, 4, 300, 64);
  d->field("name").at(320, 4, 400, 64);
  d->field("fse").at(730, 4, 200, 64).format("0.00").align(1);
  d->field("rq").at(940, 4, 300, 64).format("yyyy-mm-dd");
  return d;
}

void addSale(DataWindow& dw, long id, const QString& name, const char* fse, QDate rq) {
  long r = dw.InsertRow(0);
  dw.SetItem(r, "id", rt::Value(id));
  dw.SetItem(r, "name", rt::Value(name));
  // The decimal text is parsed and the result dereferenced, so callers pass texts that parse.
  dw.SetItem(r, "fse", rt::Value(*rt::Decimal::parse(fse)));
  dw.SetItem(r, "rq", rt::Value(rq));
}

TEST_F(ExportFile, GridListBecomesTypedCellsUnderItsHeader) {
  // The same list, written directly and through the progress window, must read back alike.
  for (bool progress : {false, true}) {
    SCOPED_TRACE(progress ? "in the progress window" : "directly");
    DataWindow dw;
    dw.setDefinition(salesGrid());
    addSale(dw, 1, "张三", "12.50", QDate(2024, 3, 1));
    addSale(dw, 22, "李四", "-3.25", QDate(2024, 12, 31));
    addSale(dw, 333, "王五 \"小王\"", "0", QDate(2000, 2, 29));
    const QString file = progress ? "grid_p.xls" : "grid.xls";
    ASSERT_EQ(exportTo(dw, file, progress), 1);
    QJsonObject sh = sheet(readXls(path(file)));
    EXPECT_EQ(sh.value("name").toString(), "Sheet1");
    // A header row and three records, in four columns.
    EXPECT_EQ(sh.value("nrows").toInt(), 4);
    EXPECT_EQ(sh.value("ncols").toInt(), 4);
    const char* heads[] = {"编号", "姓名", "金额", "日期"};
    for (int c = 0; c < 4; ++c) {
      // xlrd marks text cells 1, numbers 2 and dates 3. The ids and amounts come out as numbers,
      // the dates as dates.
      EXPECT_EQ(cell(sh, 0, c).value("type").toInt(), 1) << c;
      EXPECT_EQ(cell(sh, 0, c).value("value").toString(), QString::fromUtf8(heads[c])) << c;
    }
    struct {
      double id;
      const char* name;
      double fse;
      int y, m, d;
    } rows[] = {
        {1, "张三", 12.5, 2024, 3, 1}, {22, "李四", -3.25, 2024, 12, 31}, {333, "王五 \"小王\"", 0, 2000, 2, 29}};
    for (int r = 0; r < 3; ++r) {
      QJsonObject id = cell(sh, r + 1, 0), name = cell(sh, r + 1, 1), fse = cell(sh, r + 1, 2), rq = cell(sh, r + 1, 3);
      EXPECT_EQ(id.value("type").toInt(), 2);
      EXPECT_DOUBLE_EQ(id.value("value").toDouble(), rows[r].id);
      EXPECT_EQ(name.value("type").toInt(), 1);
      EXPECT_EQ(name.value("value").toString(), QString::fromUtf8(rows[r].name));
      EXPECT_EQ(fse.value("type").toInt(), 2);
      EXPECT_DOUBLE_EQ(fse.value("value").toDouble(), rows[r].fse);
      EXPECT_EQ(fse.value("format").toString(), "0.00");
      EXPECT_EQ(rq.value("type").toInt(), 3);
      // xlrd gives a date as a tuple whose first three entries are year, month and day.
      EXPECT_EQ(rq.value("date").toArray().at(0).toInt(), rows[r].y);
      EXPECT_EQ(rq.value("date").toArray().at(1).toInt(), rows[r].m);
      EXPECT_EQ(rq.value("date").toArray().at(2).toInt(), rows[r].d);
    }
    // Column widths: the gaps between the object edges 10, 310, 720, 930 and 1240 over 32
    // layout units per character (the sheet stores them padded by 0.72 in 256ths).
    QJsonObject widths = sh.value("colwidths").toObject();
    // A column is widened where its values need more room than the layout gives (the
    // dates here); the amounts keep the layout's width.
    const int gaps[] = {300, 410, 210, 310};
    // The gaps are 310 - 10 = 300, 720 - 310 = 410, 930 - 720 = 210 and 1240 - 930 = 310. For the
    // id column, for example, 300 / 32 = 9.375 characters.
    for (int c = 0; c < 4; ++c) EXPECT_GE(widths.value(QString::number(c)).toInt(), excelWidth(gaps[c] / 32.0)) << c;
    EXPECT_EQ(widths.value("2").toInt(), excelWidth(gaps[2] / 32.0));
    EXPECT_GT(widths.value("3").toInt(), excelWidth(gaps[3] / 32.0));
    // Row heights: 76 and 72 layout units over 5.1 per point.
    QJsonObject heights = sh.value("rowheights").toObject();
    // 76 / 5.1 comes to about 14.9 points for the header row.
    EXPECT_EQ(heights.value("0").toInt(), excelHeight(76 / 5.1));
    for (const char* r : {"1", "2", "3"}) EXPECT_EQ(heights.value(r).toInt(), excelHeight(72 / 5.1)) << r;
    // No object spans more than one column, so nothing is merged.
    EXPECT_TRUE(merged(sh).isEmpty());
    EXPECT_TRUE(ui->shown.empty());
  }
}

TEST_F(ExportFile, TitleOverSeveralColumnsIsMergedUnlessMergingIsOff) {
  for (bool merge : {true, false}) {
    SCOPED_TRACE(merge ? "merging" : "no merging");
    auto d = salesGrid();
    d->style = Style::Tabular;
    // Makes room for a title above the column heads.
    d->findBand("header")->height = 150;
    // Moves every header object made so far to y 80. This runs before the title is added, so the
    // title alone stays at y 4.
    for (auto& o : d->objects)
      if (o.band == "header") o.set("y", "80");
    // From x 10 it is 920 wide, reaching 930, so it covers the splits 10, 310, 720 and 930:
    // columns 0 to 2.
    d->text("t_title", "header", "销售清单").at(10, 4, 920, 64).align(2);
    DataWindow dw;
    dw.setDefinition(d);
    addSale(dw, 1, "张三", "1", QDate(2024, 1, 2));
    tweak = [merge](n_dwr_service_parm& p) { p.ib_enable_merge_cells = merge; };
    const QString file = merge ? "merged.xls" : "unmerged.xls";
    ASSERT_EQ(exportTo(dw, file), 1);
    QJsonObject sh = sheet(readXls(path(file)));
    // header rows: 0..80 (title) and 80..150 (column heads)
    EXPECT_EQ(cell(sh, 0, 0).value("value").toString(), "销售清单");
    EXPECT_EQ(cell(sh, 1, 1).value("value").toString(), "姓名");
    EXPECT_EQ(cell(sh, 2, 1).value("value").toString(), "张三");
    if (merge) {
      // One merged range: rows 0 to 0, columns 0 to 2.
      EXPECT_EQ(merged(sh), QStringList{"0-0,0-2"});
      EXPECT_EQ(cell(sh, 0, 0).value("halign").toInt(), 2);
    } else {
      EXPECT_TRUE(merged(sh).isEmpty());
      // Unmerged, the title sits in column 0 alone.
      EXPECT_TRUE(cell(sh, 0, 1).isEmpty());  // nothing beyond the top-left cell
    }
  }
}

TEST_F(ExportFile, GroupsWriteHeadersDetailsTrailersAndSummaryInOrder) {
  auto d = newDefinition(Style::Group);
  d->column("kind", ColType::Char, 4);
  d->column("fse", ColType::Decimal, 2);
  d->band("header", 60);
  d->band("detail", 60);
  d->band("summary", 60);
  d->band("footer", 0);
  d->group({"kind"}, false, 60, 60);
  d->text("t_head", "header", "类别").at(10, 4, 300, 52);
  d->field("kind", "header.1").at(10, 4, 300, 52);
  d->field("fse").at(320, 4, 300, 52).format("0.00");
  d->compute("c_twice", "detail", "fse * 2").at(630, 4, 300, 52);
  d->compute("c_sum", "trailer.1", "sum(fse for group 1)").at(320, 4, 300, 52);
  d->text("t_total", "summary", "合计").at(10, 4, 300, 52);
  d->compute("c_total", "summary", "sum(fse for all)").at(320, 4, 300, 52);
  DataWindow dw;
  dw.setDefinition(d);
  struct {
    const char* kind;
    const char* fse;
  } data[] = {{"油品", "10"}, {"油品", "5.5"}, {"非油", "2"}, {"非油", "1"}, {"非油", "0.25"}};
  for (auto& r : data) {
    long row = dw.InsertRow(0);
    dw.SetItem(row, "kind", rt::Value(QString::fromUtf8(r.kind)));
    dw.SetItem(row, "fse", rt::Value(*rt::Decimal::parse(r.fse)));
  }
  ASSERT_EQ(exportTo(dw, "groups.xls", true), 1);
  QJsonObject sh = sheet(readXls(path("groups.xls")));
  auto text = [&](int r, int c) { return cell(sh, r, c).value("value").toString(); };
  auto num = [&](int r, int c) { return cell(sh, r, c).value("value").toDouble(); };
  EXPECT_EQ(text(0, 0), "类别");
  EXPECT_EQ(text(1, 0), "油品");  // group header
  EXPECT_DOUBLE_EQ(num(2, 1), 10);
  // c_twice doubles fse: 10 × 2 = 20.
  EXPECT_DOUBLE_EQ(num(2, 2), 20);  // computed field
  EXPECT_DOUBLE_EQ(num(3, 1), 5.5);
  // sums without a display format: number cells whose format shows the list's places
  auto sum = [&](int r, double v, const char* format) {
    EXPECT_EQ(cell(sh, r, 1).value("type").toInt(), 2) << r;
    EXPECT_DOUBLE_EQ(num(r, 1), v);
    EXPECT_EQ(cell(sh, r, 1).value("format").toString(), format) << r;
  };
  // 10 + 5.5 = 15.5 shows one decimal place; 2 + 1 + 0.25 = 3.25 and the total 18.75 show two.
  sum(4, 15.5, "0.0");  // trailer with the group's sum
  EXPECT_EQ(text(5, 0), "非油");
  EXPECT_DOUBLE_EQ(num(6, 1), 2);
  EXPECT_DOUBLE_EQ(num(7, 1), 1);
  EXPECT_DOUBLE_EQ(num(8, 1), 0.25);
  sum(9, 3.25, "0.00");
  EXPECT_EQ(text(10, 0), "合计");
  sum(10, 18.75, "0.00");
  EXPECT_EQ(sh.value("nrows").toInt(), 11);
}

TEST_F(ExportFile, GroupOnANewPageRepeatsThePageBands) {
  auto d = newDefinition(Style::Group);
  d->column("a", ColType::Long);
  d->column("b", ColType::Char, 4);
  d->band("header", 60);
  d->band("detail", 60);
  d->band("summary", 0);
  d->band("footer", 60);
  // Each group starts a new page, so the page header and footer wrap each group.
  d->group({"a"}, true, 60, 60);
  d->text("t_head", "header", "页头").at(10, 4, 300, 52);
  d->text("t_foot", "footer", "页脚").at(10, 4, 300, 52);
  d->field("a", "header.1").at(10, 4, 300, 52);
  d->field("b").at(10, 4, 300, 52);
  d->compute("c_last", "trailer.1", "b").at(10, 4, 300, 52);
  DataWindow dw;
  dw.setDefinition(d);
  for (auto [a, b] : {std::pair{1L, "x"}, std::pair{1L, "y"}, std::pair{2L, "z"}}) {
    long r = dw.InsertRow(0);
    dw.SetItem(r, "a", rt::Value(a));
    dw.SetItem(r, "b", rt::Value(b));
  }
  ASSERT_EQ(exportTo(dw, "pages.xls"), 1);
  QJsonObject sh = sheet(readXls(path("pages.xls")));
  QStringList col;
  for (int r = 0; r < sh.value("nrows").toInt(); ++r) col << cell(sh, r, 0).value("value").toVariant().toString();
  // The trailer's computed b shows the group's last record: y for group 1 and z for group 2.
  EXPECT_EQ(col, (QStringList{"页头", "1", "x", "y", "y", "页脚", "页头", "2", "z", "z", "页脚"}));
}

TEST_F(ExportFile, CodeTablesGiveTheirDisplayText) {
  auto d = newDefinition(Style::Grid);
  d->column("lev", ColType::Char, 1);
  d->column("kind", ColType::Long);
  d->band("header", 0);
  d->band("detail", 72);
  d->field("lev").at(10, 4, 300, 64).codeTable({{"管理员", "9"}, {"操作员", "1"}});
  d->field("kind").at(320, 4, 300, 64).ddlb({{"消费", "1"}, {"兑换", "2"}});
  DataWindow dw;
  dw.setDefinition(d);
  for (auto [lev, kind] : {std::pair{"9", 2L}, std::pair{"1", 1L}, std::pair{"5", 7L}}) {
    long r = dw.InsertRow(0);
    dw.SetItem(r, "lev", rt::Value(lev));
    dw.SetItem(r, "kind", rt::Value(kind));
  }
  ASSERT_EQ(exportTo(dw, "codes.xls"), 1);
  QJsonObject sh = sheet(readXls(path("codes.xls")));
  // Codes without an entry, 5 and 7, stay as their own text, and even the Long column reads back
  // as text cells.
  const char* expect[3][2] = {{"管理员", "兑换"}, {"操作员", "消费"}, {"5", "7"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(cell(sh, r, c).value("type").toInt(), 1) << r << c;
      EXPECT_EQ(cell(sh, r, c).value("value").toString(), QString::fromUtf8(expect[r][c])) << r << c;
    }
}

TEST_F(ExportFile, FreeformRowsTakeSeveralSheetRows) {
  auto d = newDefinition(Style::Freeform);
  d->column("name", ColType::Char, 10);
  d->column("tel", ColType::Char, 20);
  d->band("header", 0);
  d->band("detail", 160);
  d->text("name_t", "detail", "姓名:").at(10, 4, 200, 64);
  d->field("name").at(220, 4, 400, 64);
  d->text("tel_t", "detail", "电话:").at(10, 84, 200, 64);
  d->field("tel").at(220, 84, 400, 64);
  DataWindow dw;
  dw.setDefinition(d);
  for (auto [n, t] : {std::pair{"甲", "0571-1"}, std::pair{"乙", "0571-2"}}) {
    long r = dw.InsertRow(0);
    dw.SetItem(r, "name", rt::Value(n));
    dw.SetItem(r, "tel", rt::Value(t));
  }
  ASSERT_EQ(exportTo(dw, "free.xls"), 1);
  QJsonObject sh = sheet(readXls(path("free.xls")));
  // Edges within 20 units share a split: 0/4, 68/84 and 148/160, so a record takes the
  // sheet rows 0..68 and 68..160.
  auto text = [&](int r, int c) { return cell(sh, r, c).value("value").toString(); };
  EXPECT_EQ(text(0, 0), "姓名:");
  EXPECT_EQ(text(0, 1), "甲");
  EXPECT_EQ(text(1, 0), "电话:");
  EXPECT_EQ(text(1, 1), "0571-1");
  EXPECT_EQ(text(2, 0), "姓名:");
  EXPECT_EQ(text(2, 1), "乙");
  EXPECT_EQ(text(3, 1), "0571-2");
  EXPECT_EQ(sh.value("nrows").toInt(), 4);
  QJsonObject heights = sh.value("rowheights").toObject();
  EXPECT_EQ(heights.value("0").toInt(), excelHeight(68 / 5.1));
  // The second record's second row runs from 68 to 160, which is 92 units.
  EXPECT_EQ(heights.value("3").toInt(), excelHeight(92 / 5.1));
}

// A field placed by an expression: rows laid out alike share their layout, a row laid out
// otherwise gets its own, and the row after it the first again.
TEST_F(ExportFile, RowsLaidOutOtherwiseKeepTheirOwnLayout) {
  auto d = newDefinition(Style::Freeform);
  d->column("name", ColType::Char, 10);
  d->column("tel", ColType::Char, 20);
  d->band("header", 0);
  d->band("detail", 160);
  d->field("name").at(10, 4, 200, 64);
  // y is 4 unless name is 乙, where the expression moves the field to 84, into the band's second
  // sheet row.
  d->field("tel").at(220, 4, 400, 64).set("y", "4", "if(name = '乙', 84, 4)");
  DataWindow dw;
  dw.setDefinition(d);
  for (auto [n, t] : {std::pair{"甲", "1"}, std::pair{"乙", "2"}, std::pair{"丙", "3"}, std::pair{"丁", "4"}}) {
    long r = dw.InsertRow(0);
    dw.SetItem(r, "name", rt::Value(n));
    dw.SetItem(r, "tel", rt::Value(t));
  }
  ASSERT_EQ(exportTo(dw, "placed.xls"), 1);
  QJsonObject sh = sheet(readXls(path("placed.xls")));
  auto text = [&](int r, int c) { return cell(sh, r, c).value("value").toString(); };
  // a record takes two sheet rows of the 160 high band; 乙's tel lies in its second
  const QStringList expected[] = {{"甲", "1"}, {"", ""}, {"乙", ""},  {"", "2"},
                                  {"丙", "3"}, {"", ""}, {"丁", "4"}, {"", ""}};
  for (int r = 0; r < 8; ++r) EXPECT_EQ((QStringList{text(r, 0), text(r, 1)}), expected[r]) << "sheet row " << r;
  // xlrd counts rows only up to the last one with a cell, so 丁's empty second row is not counted.
  // That gives 7, while the loop above still reads row 7 as empty.
  EXPECT_EQ(sh.value("nrows").toInt(), 7);
}

TEST_F(ExportFile, TwoRowsPerDetailLine) {
  auto d = newDefinition(Style::NUp);
  d->rowsPerDetail = 2;
  d->column("name", ColType::Char, 10);
  d->band("header", 0);
  d->band("detail", 72);
  d->band("summary", 72);
  d->field("name").at(10, 4, 300, 64);
  // Copies the name field as the second entry of each detail line, renamed and moved to x 320.
  d->objects.push_back(d->objects.back());
  d->objects.back().name = "name_2";
  d->objects.back().set("x", "320").set("row_in_detail", "2");
  d->compute("c_count", "summary", "count(name for all)").at(10, 4, 300, 64);
  DataWindow dw;
  dw.setDefinition(d);
  for (const char* n : {"a", "b", "c", "d", "e"}) dw.SetItem(dw.InsertRow(0), "name", rt::Value(n));
  ASSERT_EQ(exportTo(dw, "nup.xls"), 1);
  QJsonObject sh = sheet(readXls(path("nup.xls")));
  auto text = [&](int r, int c) { return cell(sh, r, c).value("value").toString(); };
  EXPECT_EQ(text(0, 0), "a");
  EXPECT_EQ(text(0, 1), "b");
  EXPECT_EQ(text(1, 0), "c");
  EXPECT_EQ(text(1, 1), "d");
  EXPECT_EQ(text(2, 0), "e");
  EXPECT_TRUE(cell(sh, 2, 1).isEmpty());
  EXPECT_DOUBLE_EQ(cell(sh, 3, 0).value("value").toDouble(), 5);
  // Five rows take three lines, the last holding only e, and then comes the count row: 4 in all.
  EXPECT_EQ(sh.value("nrows").toInt(), 4);
}

TEST_F(ExportFile, TwoRowsPerDetailLineWithGroups) {
  // groups start at rows 1 and 4 of 5; the second starts inside the line of rows 3 and 4
  auto d = newDefinition(Style::NUp);
  d->rowsPerDetail = 2;
  d->column("name", ColType::Char, 10);
  d->column("g", ColType::Long);
  d->band("header", 0);
  d->band("detail", 72);
  d->band("summary", 72);
  d->group({"g"}, false, 72, 72);
  d->field("name").at(10, 4, 300, 64);
  d->objects.push_back(d->objects.back());
  d->objects.back().name = "name_2";
  d->objects.back().set("x", "320").set("row_in_detail", "2");
  d->compute("c_head", "header.1", "'组 ' + string(g)").at(10, 4, 300, 64);
  d->compute("c_tail", "trailer.1", "'小计 ' + string(g)").at(10, 4, 300, 64);
  d->compute("c_count", "summary", "count(name for all)").at(10, 4, 300, 64);
  DataWindow dw;
  dw.setDefinition(d);
  // Group 1 holds a, b and c; group 2 holds d and e.
  const char* names[] = {"a", "b", "c", "d", "e"};
  const long groups[] = {1, 1, 1, 2, 2};
  for (int i = 0; i < 5; ++i) {
    const long r = dw.InsertRow(0);
    dw.SetItem(r, "name", rt::Value(names[i]));
    dw.SetItem(r, "g", rt::Value(groups[i]));
  }
  ASSERT_EQ(exportTo(dw, "nup_groups.xls"), 1);
  QJsonObject sh = sheet(readXls(path("nup_groups.xls")));
  QStringList lines;
  for (int r = 0; r < sh.value("nrows").toInt(); ++r) {
    QStringList cells;
    for (int c = 0; c < 2; ++c) {
      const QJsonValue v = cell(sh, r, c).value("value");
      // Numbers such as the count read back as doubles and print without a decimal part, so 5
      // shows as "5".
      cells << (v.isDouble() ? QString::number(v.toDouble()) : v.toString());
    }
    // Drops a trailing separator, so a line whose second cell is empty reads as one value, for
    // example "e".
    lines << cells.join('|').remove(QRegularExpression("\\|$"));
  }
  // headers before the line that holds the group's first row, trailers after the line that
  // holds its last
  EXPECT_EQ(lines, (QStringList{"组 1", "a|b", "组 2", "c|d", "小计 1", "e", "小计 2", "5"}));
}

}  // namespace

TEST_F(ExportFile, ThinFieldsKeepTheirValues) {
  // A note 12 units high beside the title: both its edges round onto one split, so it covers
  // no row of its own; it keeps the cell where it starts. A field just as narrow keeps the
  // column where it starts.
  auto d = newDefinition(Style::Grid);
  d->column("name", ColType::Char, 10);
  d->band("header", 76);
  d->band("detail", 72);
  d->text("title_t", "header", "会员").at(10, 4, 300, 64);
  // Its edges, 30 and 42, lie within 20 units of each other, so both round onto the split at 30.
  d->text("note_t", "header", "截至今日").at(320, 30, 200, 12);
  d->text("mark_t", "header", "*").at(560, 4, 12, 64);
  d->field("name").at(10, 4, 300, 64);
  DataWindow dw;
  dw.setDefinition(d);
  dw.SetItem(dw.InsertRow(0), "name", rt::Value("甲"));
  ASSERT_EQ(exportTo(dw, "thin.xls"), 1);
  QJsonObject sh = sheet(readXls(path("thin.xls")));
  auto text = [&](int r, int c) { return cell(sh, r, c).value("value").toString(); };
  // header rows 4..30 and 30..68; the mark on the last column split, 560
  EXPECT_EQ(text(0, 0), "会员");
  bool note = false, mark = false;
  // The note and the mark are looked for anywhere in the sheet, because the test checks only that
  // their values are kept, not which cell holds them.
  for (const QJsonValue& v : sh.value("cells").toArray()) {
    note = note || v.toObject().value("value").toString() == "截至今日";
    mark = mark || v.toObject().value("value").toString() == "*";
  }
  EXPECT_TRUE(note);
  EXPECT_TRUE(mark);
  // The record's row comes after the header rows.
  EXPECT_EQ(text(sh.value("nrows").toInt() - 1, 0), "甲");
}
