#include <gtest/gtest.h>

#include <functional>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHeaderView>
#include <QProcess>
#include <QLineEdit>
#include <QTest>
#include <QTableView>
#include <algorithm>
#include <numeric>

#include "rt/dw/datawindow.h"
#include "rt/dw/header_sort.h"
#include "rt/sql.h"
#include "support/other_station.h"
#include "support/start_folder.h"

using namespace rt::dw;
using testsupport::StartFolder;

namespace {

// A small journal: one grid with code tables, colour and visibility expressions, and two
// group levels in a second definition.
RegisterDefinition d_jr("d_t_jr", [](Definition& d) {
  d.style = Style::Grid;
  d.select = "SELECT lsh, rq, code, user_id, name, fse FROM t_jr WHERE lsh >= ? ORDER BY lsh";
  d.arg("first", ColType::Long);
  d.updateTable = "t_jr";
  d.column("lsh", ColType::Long).db("t_jr.lsh").key();
  d.column("rq", ColType::Char, 40).db("t_jr.rq");
  d.column("code", ColType::Long).db("t_jr.code");
  d.column("user_id", ColType::Char, 6).db("t_jr.user_id");
  d.column("name", ColType::Char, 10).db("t_jr.name");
  d.column("fse", ColType::Decimal, 2).db("t_jr.fse");
  d.band("header", 76);
  d.band("detail", 72);
  d.band("summary", 80);
  d.text("lsh_t", "header", "流水号").at(9, 4, 200, 64).align(2);
  d.text("code_t", "header", "交易类型").at(220, 4, 300, 64);
  d.text("name_t", "header", "姓名").at(530, 4, 300, 64);
  d.field("lsh")
      .at(9, 4, 200, 64)
      .background(rgb(255, 255, 255), "if(code=1, rgb(255,235,205), rgb(255,255,255))")
      .color(0, "if(code in (3,4,7), rgb(255,0,0), rgb(0,0,0))");
  d.field("code").at(220, 4, 300, 64).codeTable({{"使用积分", "1"}, {"添加积分", "2"}, {"销户", "5"}});
  d.field("name").at(530, 4, 300, 64).tab(10).limit(10);
  d.field("fse").at(840, 4, 200, 64).format("0.00").visible(true, "fse >= 0").align(1).tab(20);
  d.field("user_id").at(1050, 4, 200, 64);
  d.field("rq").at(1260, 4, 400, 64);
  d.compute("c_total", "summary", "sum(fse for all)").at(840, 4, 200, 64).format("#,##0.00");
  d.compute("c_cum", "detail", "cumulativeSum(fse for all)").at(1700, 4, 200, 64);
});

// Two group levels: user_id, then code.
RegisterDefinition d_grp("d_t_grp", [](Definition& d) {
  d.style = Style::Tabular;
  d.select = "SELECT lsh, code, user_id, fse FROM t_jr ORDER BY user_id, code, lsh";
  d.column("lsh", ColType::Long);
  d.column("code", ColType::Long);
  d.column("user_id", ColType::Char, 6);
  d.column("fse", ColType::Decimal, 2);
  d.group({"user_id"}, true, 60, 40);
  d.group({"code"}, false, 50, 0);
  d.field("lsh").at(9, 4, 200, 64);
  d.field("user_id", "header.1").at(9, 4, 200, 56);
  d.compute("c_sum2", "trailer.1", "sum(fse for group 1)").at(9, 4, 200, 36);
});

class Dw : public StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    sql("CREATE TABLE t_jr (lsh INTEGER PRIMARY KEY, rq TEXT, code INTEGER, user_id TEXT COLLATE NOCASE, "
        "name TEXT COLLATE NOCASE, fse NUMERIC)");
    const char* rows[] = {
        "1, '2024-03-01 08:00:00', 1, 'A1', '张三', -5", "2, '2024-03-01 23:59:59', 2, 'B2', 'li', 10.5",
        "3, '2024-03-02 00:00:00', 3, 'A1', 'Zed', 2",   "4, '2024-03-05 12:00:00', 9, 'C3', NULL, 0.25",
        "5, '2024-02-28 10:00:00', 2, 'A1', 'adam', 1",
    };
    for (const char* r : rows) sql(QString("INSERT INTO t_jr VALUES (%1)").arg(r));
  }
  QStringList column(DataWindow& dw, const QString& c) {
    QStringList out;
    for (long r = 1; r <= dw.RowCount(); ++r) out << dw.GetItemString(r, c);
    return out;
  }
};

}  // namespace

TEST_F(Dw, RetrieveWithArgumentsAndTypedItems) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  EXPECT_EQ(dw.Retrieve(3), 3);
  EXPECT_EQ(column(dw, "lsh"), QStringList({"3", "4", "5"}));
  EXPECT_EQ(*dw.GetItemDecimal(2, "fse"), *rt::Decimal::parse("0.25"));
  EXPECT_EQ(dw.GetItemString(1, 4), "A1");  // by number
  // a null item is null, not ""; out of range rows never crash
  EXPECT_TRUE(dw.GetItem(2, "name").isNull());
  EXPECT_TRUE(dw.GetItem(99, "name").isNull());
  EXPECT_TRUE(dw.GetItem(1, "nosuch").isNull());
  EXPECT_FALSE(dw.GetItemDecimal(0, "fse").has_value());
  // computed fields read like columns
  EXPECT_EQ(dw.GetItemString(3, "c_cum"), "3.25");
  // a new retrieve replaces the rows
  EXPECT_EQ(dw.Retrieve(5), 1);
  EXPECT_EQ(dw.RowCount(), 1);
  // wrong argument count and no transaction are errors
  EXPECT_EQ(dw.Retrieve(), -1);
  DataWindow none("d_t_jr");
  EXPECT_EQ(none.Retrieve(1), -1);
  EXPECT_EQ(none.setDataObject("d_nosuch"), -1);
  EXPECT_EQ(none.RowCount(), 0);
  EXPECT_EQ(none.Describe("lsh.x"), "!");
}

// A read refused at its start (another station holds the database) is no answer: the rows
// shown and an edit not yet saved stay as they were, and the next read replaces them.
TEST_F(Dw, ARetrieveRefusedAtItsStartKeepsTheRowsShown) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  ASSERT_EQ(dw.Retrieve(3), 3);
  ASSERT_EQ(dw.SetItem(2, "name", "改过"), 1);
  {
    testsupport::OtherStation other(path("data/points"), 0);
    ASSERT_TRUE(other.holdAll());
    EXPECT_EQ(dw.Retrieve(1), -1);
    EXPECT_TRUE(rt::sqlca().busy());
    EXPECT_EQ(column(dw, "lsh"), QStringList({"3", "4", "5"}));
    EXPECT_EQ(dw.GetItemString(2, "name"), "改过");
    EXPECT_EQ(dw.ModifiedCount(), 1);
  }
  EXPECT_EQ(dw.Retrieve(1), 5);
  EXPECT_EQ(dw.ModifiedCount(), 0);
}

TEST_F(Dw, FilterOnTextBoundsKeptAcrossRetrieve) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  ASSERT_EQ(dw.SetFilter(" rq >= '2024-03-01' and rq <= '2024-03-02' "), 1);
  dw.Filter();
  ASSERT_EQ(dw.Retrieve(1), 2);
  EXPECT_EQ(column(dw, "lsh"), QStringList({"1", "2"}));  // 00:00:00 of the next day is out
  EXPECT_EQ(dw.FilteredCount(), 3);
  // a bad filter is refused and the old one stays
  EXPECT_EQ(dw.SetFilter("rq >= "), -1);
  EXPECT_EQ(dw.SetFilter("nosuch = 1"), -1);
  EXPECT_EQ(dw.Retrieve(1), 2);
  // typed text is quoted: the expression keeps its shape
  QString typed = "x' or '1'='1";
  ASSERT_EQ(dw.SetFilter("name = " + Quote(typed)), 1);
  dw.Filter();
  EXPECT_EQ(dw.RowCount(), 0);
  ASSERT_EQ(dw.SetFilter("name = " + Quote("Zed") + " or user_id = " + Quote("c3")), 1);
  dw.Filter();
  EXPECT_EQ(column(dw, "lsh"), QStringList({"3", "4"}));  // without case, as the database compares
  // clearing the filter brings every row back
  dw.SetFilter("");
  dw.Filter();
  EXPECT_EQ(dw.RowCount(), 5);
}

TEST_F(Dw, SortByNameAndNumber) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  ASSERT_EQ(dw.SetSort("name A"), 1);
  dw.Sort();
  // null first, text without case
  EXPECT_EQ(column(dw, "lsh"), QStringList({"4", "5", "2", "3", "1"}));
  ASSERT_EQ(dw.SetSort("#6 D"), 1);
  dw.Sort();
  EXPECT_EQ(column(dw, "lsh"), QStringList({"2", "3", "5", "4", "1"}));
  ASSERT_EQ(dw.SetSort("user_id A, fse D"), 1);
  dw.Sort();
  EXPECT_EQ(column(dw, "lsh"), QStringList({"3", "5", "1", "2", "4"}));
  // an expression key
  ASSERT_EQ(dw.SetSort("mod(lsh, 2) A, lsh D"), 1);
  dw.Sort();
  EXPECT_EQ(column(dw, "lsh"), QStringList({"4", "2", "5", "3", "1"}));
  EXPECT_EQ(dw.SetSort("#9 A"), -1);
  EXPECT_EQ(dw.SetSort("nosuch D"), -1);
  // the sort survives a retrieve
  dw.SetSort("lsh D");
  dw.Retrieve(1);
  EXPECT_EQ(dw.GetItemString(1, "lsh"), "5");
}

TEST_F(Dw, FindAndGroups) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  EXPECT_EQ(dw.Find("user_id = 'a1'", 1, dw.RowCount()), 1);
  EXPECT_EQ(dw.Find("user_id = 'a1'", 2, dw.RowCount()), 3);
  EXPECT_EQ(dw.Find("user_id = 'a1'", dw.RowCount(), 1), 5);  // backwards
  EXPECT_EQ(dw.Find("name = 'nobody'", 1, 99), 0);
  EXPECT_EQ(dw.Find("isnull(name)", 1, 99), 4);
  EXPECT_EQ(dw.Find("name = ", 1, 5), -1);

  DataWindow g("d_t_grp");
  g.SetTransObject(rt::sqlca());
  ASSERT_EQ(g.Retrieve(), 5);
  // rows: A1/1/1, A1/2/5, A1/3/3, B2/2/2, C3/9/4
  EXPECT_EQ(column(g, "lsh"), QStringList({"1", "5", "3", "2", "4"}));
  EXPECT_EQ(g.FindGroupChange(1, 1), 1);
  EXPECT_EQ(g.FindGroupChange(2, 1), 4);
  EXPECT_EQ(g.FindGroupChange(5, 1), 5);
  EXPECT_EQ(g.FindGroupChange(2, 2), 2);  // a new code inside the same customer
  EXPECT_EQ(g.FindGroupChange(6, 1), 0);
  EXPECT_EQ(g.FindGroupChange(1, 3), -1);
  EXPECT_EQ(g.FindGroupChange(1, 0), -1);
  EXPECT_EQ(g.Describe("evaluate('c_sum2', 2)"), "-2");  // -5 + 1 + 2
  EXPECT_EQ(g.Describe("evaluate('c_sum2', 4)"), "10.5");
}

TEST_F(Dw, CodeTableDisplayAndRawFallback) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  EXPECT_EQ(dw.LookUpDisplay(3, 1), "使用积分");
  EXPECT_EQ(dw.LookUpDisplay(3, 2), "添加积分");
  EXPECT_EQ(dw.LookUpDisplay(3, 4), "9");  // no entry: the raw value
  EXPECT_EQ(dw.Describe("evaluate('LookUpDisplay(code)', 1)"), "使用积分");
  EXPECT_EQ(dw.displayText(3, 3), "3");
  // formats
  EXPECT_EQ(dw.displayText(6, 2), "10.50");
  EXPECT_EQ(dw.displayText(6, 1), "-5.00");
  EXPECT_EQ(dw.Describe("evaluate('c_total', 1)"), "8.75");
}

TEST_F(Dw, ColourAndVisibilityExpressionsPerRow) {
  DataWindowControl dw(nullptr, "dw_1");
  dw.setDataObject("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  QAbstractItemModel* m = dw.itemView()->model();
  auto cell = [&](long row, const QString& obj, int role) {
    int col = dw.model()->sectionOf(obj);
    return m->data(m->index(int(row - 1), col), role);
  };
  EXPECT_EQ(cell(1, "lsh", Qt::BackgroundRole).value<QColor>(), QColor(255, 235, 205));
  EXPECT_EQ(cell(2, "lsh", Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
  EXPECT_EQ(cell(3, "lsh", Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(cell(2, "lsh", Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
  // fse is hidden on the row where it is negative
  EXPECT_EQ(cell(1, "fse", Qt::DisplayRole).toString(), "");
  EXPECT_EQ(cell(2, "fse", Qt::DisplayRole).toString(), "10.50");
  EXPECT_EQ(cell(1, "code", Qt::DisplayRole).toString(), "使用积分");
  EXPECT_EQ(m->headerData(dw.model()->sectionOf("name"), Qt::Horizontal, Qt::DisplayRole).toString(), "姓名");
  // the summary band (the total) shows under the grid
  dw.show();
  QWidget* bands = dw.findChild<QWidget*>("bands");
  ASSERT_NE(bands, nullptr);
  EXPECT_TRUE(bands->isVisible());
  EXPECT_EQ(bands->height(), 20);  // 80 units down
  // the same expressions through evaluate
  EXPECT_EQ(dw.Describe("evaluate(\"if(code=1, rgb(255,235,205), rgb(255,255,255))\", 1)"),
            QString::number(rgb(255, 235, 205)));
}

// The Describe answers the export reads, row by row.
TEST_F(Dw, DescribeTable) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  DataWindow g("d_t_grp");
  struct Case {
    DataWindow* dw;
    const char* request;
    QString answer;
  } cases[] = {
      {&dw, "DataWindow.Processing", "1"},
      {&g, "Datawindow.Processing", "0"},
      {&dw, "Datawindow.Units", "0"},
      {&dw, "DataWindow.rows_per_detail", "1"},
      {&dw, "DataWindow.column.count", "6"},
      {&dw, "#2.Name", "rq"},
      {&dw, "#7.Name", "!"},
      {&dw, "datawindow.bands", "header\tdetail\tsummary\tfooter"},
      {&g, "DataWindow.bands", "header\theader.1\theader.2\tdetail\ttrailer.2\ttrailer.1\tsummary\tfooter"},
      {&dw, "DataWindow.Objects", "lsh_t\tcode_t\tname_t\tlsh\tcode\tname\tfse\tuser_id\trq\tc_total\tc_cum"},
      {&dw, "DataWindow.header.height", "76"},
      {&dw, "DataWindow.Detail.Height", "72"},
      {&dw, "DataWindow.footer.height", "0"},
      {&g, "DataWindow.header.1.Height", "60"},
      {&g, "DataWindow.header.2.Height", "50"},
      {&g, "DataWindow.header.3.Height", "!"},
      {&g, "DataWindow.trailer.1.height", "40"},
      {&dw, "DataWindow.nosuch", "!"},
      {&dw, "lsh_t.type", "text"},
      {&dw, "lsh.type", "column"},
      {&dw, "c_total.type", "compute"},
      {&dw, "lsh.band", "detail"},
      {&dw, "c_total.band", "summary"},
      {&g, "user_id.band", "header.1"},
      {&g, "c_sum2.band", "trailer.1"},
      {&dw, "rq.coltype", "char(40)"},
      {&dw, "fse.coltype", "decimal(2)"},
      {&dw, "lsh.coltype", "long"},
      {&dw, "c_total.coltype", "number"},
      {&dw, "lsh.id", "1"},
      {&dw, "fse.id", "6"},
      {&dw, "lsh_t.id", "!"},
      {&dw, "lsh_t.text", "流水号"},
      {&dw, "lsh.text", "!"},
      {&dw, "lsh_t.tag", "?"},
      {&dw, "lsh_t.x", "9"},
      {&dw, "LSH_T.Width", "200"},
      {&dw, "lsh.visible", "1"},
      {&dw, "fse.visible", "\"1\tfse >= 0\""},
      {&dw, "fse.Format", "0.00"},
      {&dw, "lsh.format", "[general]"},
      {&dw, "lsh_t.format", "!"},
      {&dw, "lsh.Background.Color", "\"16777215\tif(code=1, rgb(255,235,205), rgb(255,255,255))\""},
      {&dw, "lsh.Color", "\"0\tif(code in (3,4,7), rgb(255,0,0), rgb(0,0,0))\""},
      {&dw, "code.color", "0"},
      {&dw, "lsh.Background.Mode", "2"},
      {&dw, "code.background.mode", "1"},
      {&dw, "lsh_t.alignment", "2"},
      {&dw, "fse.alignment", "1"},
      {&dw, "lsh.Border", "0"},
      {&dw, "lsh.Font.Face", "Tahoma"},
      {&dw, "lsh.Font.Height", "-9"},
      {&dw, "lsh.font.weight", "400"},
      {&dw, "lsh.font.underline", "0"},
      {&dw, "lsh.Font.Italic", "0"},
      {&dw, "code.Edit.CodeTable", "yes"},
      {&dw, "name.Edit.CodeTable", "no"},
      {&dw, "name.CheckBox.On", "?"},
      {&dw, "name.DDDW.Name", "?"},
      {&dw, "name.DDLB.Required", "?"},
      {&dw, "name.RadioButtons.Columns", "0"},
      {&dw, "lsh_t.Edit.CodeTable", "!"},
      {&dw, "nosuch.x", "!"},
      {&dw, "lsh.nosuch", "!"},
      {&dw, "lsh", "!"},
      {&dw, "evaluate('rowheight()', 2)", "72"},
      {&dw, "evaluate('lsh * 2', 3)", "6"},
      {&dw, "evaluate('nosuch(', 3)", "!"},
      {&dw, "lsh_t.x lsh_t.y", "9\n4"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.dw->Describe(c.request), c.answer) << c.request;
}

TEST_F(Dw, ModifyTextsTagsAndExpressions) {
  DataWindow dw("d_t_jr");
  EXPECT_EQ(dw.Modify("name_t.text='姓名▲'"), "");
  EXPECT_EQ(dw.Describe("name_t.text"), "姓名▲");
  EXPECT_EQ(dw.Modify("name_t.Tag='nameD'"), "");
  EXPECT_EQ(dw.Describe("name_t.tag"), "nameD");
  // a quote inside a text comes back as ~"
  EXPECT_EQ(dw.Modify("name_t.text='a~\"b'"), "");
  EXPECT_EQ(dw.Describe("name_t.text"), "a~\"b");
  // a text with a line break is quoted
  EXPECT_EQ(dw.Modify("name_t.text='a~r~nb'"), "");
  EXPECT_EQ(dw.Describe("name_t.text"), "\"a\r\nb\"");
  // an expression-valued property
  EXPECT_EQ(dw.Modify("name.color='255~tif(code=2, 255, 0)'"), "");
  EXPECT_EQ(dw.Describe("name.color"), "\"255\tif(code=2, 255, 0)\"");
  // bad requests: the property keeps its value
  EXPECT_NE(dw.Modify("name.color='0~tif(code=, 1)'"), "");
  EXPECT_EQ(dw.Describe("name.color"), "\"255\tif(code=2, 255, 0)\"");
  // an expression with double quotes survives the export's round trip through evaluate("...")
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  ASSERT_EQ(dw.Modify("name.font.weight='400~tif(name = \"li\", 700, 400)'"), "");
  QString v = dw.Describe("name.font.weight");
  int tab = v.indexOf('\t');
  ASSERT_GT(tab, 0) << v.toStdString();
  QString e = v.mid(tab + 1, v.size() - tab - 2);
  EXPECT_EQ(dw.Describe("evaluate(\"" + e + "\", 2)"), "700");
  EXPECT_EQ(dw.Describe("evaluate(\"" + e + "\", 1)"), "400");
  EXPECT_NE(dw.Modify("nosuch.text='x'"), "");
  EXPECT_NE(dw.Modify("name.x='abc'"), "");
  EXPECT_NE(dw.Modify("name.type='text'"), "");
  EXPECT_EQ(dw.Modify("DataWindow.Crosstab.StaticMode=Yes"), "");
  EXPECT_EQ(dw.Modify("DataWindow.printer='小票'"), "");
  EXPECT_EQ(dw.Describe("DataWindow.printer"), "小票");
  EXPECT_EQ(dw.Modify("DataWindow.summary.height=0"), "");
  EXPECT_EQ(dw.Describe("DataWindow.summary.height"), "0");
  // each DataWindow has its own copy of the definition
  DataWindow other("d_t_jr");
  EXPECT_EQ(other.Describe("name_t.text"), "姓名");
}

// Every kind of property through Modify and back through Describe: the DataWindow's own,
// those kept as given, band heights with an expression, column properties, read-only ones.
TEST_F(Dw, ModifyThenDescribeEachKindOfProperty) {
  DataWindow dw("d_t_jr");
  struct Case {
    const char* modify;
    QString error;  // "" accepted
    const char* describe;
    QString answer;
  } cases[] = {
      {"DataWindow.Color=255", "", "DataWindow.color", "255"},
      {"DataWindow.Print.Orientation=1", "", "DataWindow.print.orientation", "1"},
      {"DataWindow.ReadOnly=yes", "", "DataWindow.readonly", "yes"},
      {"DataWindow.Crosstab.StaticMode=Yes", "", "DataWindow.crosstab.staticmode", "Yes"},
      {"DataWindow.Syntax=x", "Unknown property DataWindow.syntax", "DataWindow.units", "0"},
      {"DataWindow.detail.height='60~trowheight()'", "", "DataWindow.detail.height", "60"},
      {"DataWindow.detail.height=80", "", "DataWindow.detail.height", "80"},
      {"DataWindow.header.color=65280", "", "DataWindow.header.color", "65280"},
      {"DataWindow.nosuch.height=5", "Unknown property DataWindow.nosuch.height", "DataWindow.nosuch.height", "!"},
      {"DataWindow.table.select='delete from t_jr'", "Invalid SELECT", "DataWindow.table.updatetable", "t_jr"},
      {"fse.Validation='fse > 0'", "", "fse.validation", "fse > 0"},
      {"#6.ValidationMsg='正数'", "", "fse.validationmsg", "正数"},
      {"fse.Initial='1'", "", "#6.initial", "1"},
      {"fse.update=no", "", "fse.update", "no"},
      {"name.key=yes", "", "name.key", "yes"},
      {"nosuch.key=yes", "Unknown object nosuch", "nosuch.key", "!"},
      {"lsh_t.key=yes", "Unknown object lsh_t", "lsh_t.key", "!"},
      {"name.band=header", "Property band cannot be modified", "name.band", "detail"},
      {"c_total.coltype=long", "Property coltype cannot be modified", "c_total.coltype", "number"},
      {"c_total.expression='sum(lsh for all)'", "", "c_total.coltype", "long"},
      {"c_total.expression='sum(('", "expression error", "c_total.expression", "sum(lsh for all)"},
      {"name_t.Font.Weight=700", "", "name_t.font.weight", "700"},
      {"name.CheckBox.On=Y", "", "name.checkbox.on", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modify);
    QString error = dw.Modify(c.modify);
    if (c.error.isEmpty()) EXPECT_EQ(error, "");
    else EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
    EXPECT_EQ(dw.Describe(c.describe), c.answer);
  }
}

TEST_F(Dw, SyntaxHoldsGroupAndColumnClauses) {
  DataWindow g("d_t_grp");
  QString s = g.Describe("DataWindow.Syntax");
  int at = s.indexOf("group(level=1 ");
  ASSERT_GE(at, 0) << s.toStdString();
  int by = s.indexOf("by=(", at);
  int byClose = s.indexOf(')', by);
  int clauseClose = s.indexOf(')', byClose + 1);
  QString between = s.mid(byClose + 1, clauseClose - byClose - 1);
  EXPECT_TRUE(between.contains("newpage=yes")) << between.toStdString();
  EXPECT_TRUE(s.mid(by, byClose - by).contains("\"user_id\""));
  EXPECT_GE(s.indexOf("group(level=2 "), 0);
  EXPECT_TRUE(s.mid(s.indexOf("group(level=2 ")).contains("newpage=no"));
  QStringList lines = s.split("\r\n");
  QStringList colLines;
  for (const QString& l : lines)
    if (l.startsWith("column(")) colLines << l;
  ASSERT_EQ(colLines.size(), 2);
  EXPECT_TRUE(colLines[0].contains("name=lsh ")) << colLines[0].toStdString();
  EXPECT_TRUE(colLines[0].contains("row_in_detail=1 "));
  EXPECT_TRUE(colLines[1].contains("name=user_id "));
}

TEST_F(Dw, UpdateNewChangedAndDeletedRowsByKey) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  // change: row lsh=2, a null item set, a delete and an insert
  ASSERT_EQ(dw.SetItem(2, "name", QString("李四")), 1);
  ASSERT_EQ(dw.SetItem(4, "name", QString("new")), 1);  // its name was null
  ASSERT_EQ(dw.DeleteRow(1), 1);
  long r = dw.InsertRow(0);
  ASSERT_EQ(r, 5);
  dw.SetItem(r, "lsh", 10);
  dw.SetItem(r, "rq", QString("2024-04-01 00:00:00"));
  dw.SetItem(r, "fse", *rt::Decimal::parse("1.2345"));
  EXPECT_EQ(dw.ModifiedCount(), 3);
  EXPECT_EQ(dw.GetItemStatus(r, 0), ItemStatus::NewModified);
  EXPECT_EQ(dw.GetItemStatus(1, 0), ItemStatus::DataModified);
  EXPECT_EQ(dw.GetItemString(1, "name", Buffer::Primary, true), "li");
  ASSERT_EQ(dw.Update(), 1) << rt::sqlca().SQLErrText.toStdString();
  testsupport::expectNoOpenTransaction("after the update");  // stored by the update alone
  EXPECT_EQ(scalar("select name from t_jr where lsh = 2"), "李四");
  EXPECT_EQ(scalar("select name from t_jr where lsh = 4"), "new");
  EXPECT_EQ(scalar("select count(*) from t_jr where lsh = 1"), "0");
  EXPECT_EQ(scalar("select fse from t_jr where lsh = 10"), "1.2345");
  EXPECT_EQ(dw.ModifiedCount(), 0);
  EXPECT_EQ(dw.DeletedCount(), 0);
  EXPECT_EQ(dw.GetItemStatus(1, 0), ItemStatus::NotModified);

  // a second update writes only what changed since: a row changed behind the list's back
  // is left alone
  sql("update t_jr set name = 'outside' where lsh = 3");
  ASSERT_EQ(dw.SetItem(5, "name", QString("second")), 1);
  ASSERT_EQ(dw.Update(), 1);
  testsupport::expectNoOpenTransaction("after the update");  // stored by the update alone
  EXPECT_EQ(scalar("select name from t_jr where lsh = 10"), "second");
  EXPECT_EQ(scalar("select name from t_jr where lsh = 3"), "outside");
  EXPECT_EQ(scalar("select name from t_jr where lsh = 2"), "李四");

  // nothing pending: success without statements
  EXPECT_EQ(dw.Update(), 1);
}

TEST_F(Dw, FailedUpdateKeepsChangesAndWritesNothing) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  dw.SetItem(1, "name", QString("ok"));
  long r = dw.InsertRow(0);
  dw.SetItem(r, "lsh", 2);  // duplicate key
  EXPECT_EQ(dw.Update(), -1);
  EXPECT_EQ(rt::sqlca().SQLCode, -1);
  EXPECT_FALSE(rt::sqlca().SQLErrText.isEmpty());
  expectNothingHeld();  // a failed update alone ends its own work: none of it kept
  EXPECT_EQ(scalar("select name from t_jr where lsh = 1"), "张三");
  EXPECT_EQ(dw.ModifiedCount(), 2);
  // a key that no longer exists: zero rows touched is a failure, not success
  DataWindow dw2("d_t_jr");
  dw2.SetTransObject(rt::sqlca());
  dw2.Retrieve(1);
  sql("delete from t_jr where lsh = 3");
  dw2.SetItem(3, "name", QString("gone"));
  EXPECT_EQ(dw2.Update(), -1);
  EXPECT_TRUE(rt::sqlca().SQLErrText.startsWith("数据在读出后已被其他操作修改或删除"))
      << "a text the operator can read";
  EXPECT_EQ(dw2.GetItemStatus(3, 0), ItemStatus::DataModified);
  expectNothingHeld();
}

// Inside the caller's unit an update is a part of it: a failed one undoes only its own
// statements and leaves the caller's work open; a good one is stored when the caller commits,
// and not when the caller rolls back.
TEST_F(Dw, AnUpdateInsideTheCallersUnitIsAPartOfIt) {
  for (bool callerKeeps : {true, false}) {
    SCOPED_TRACE(callerKeeps ? "caller commits" : "caller rolls back");
    DataWindow dw("d_t_jr");
    dw.SetTransObject(rt::sqlca());
    ASSERT_EQ(dw.Retrieve(1), 5);
    rt::Unit caller;
    ASSERT_EQ(rt::sqlca().Exec("UPDATE t_jr SET code = 7 WHERE lsh = 5"), 0);
    dw.SetItem(1, "name", QString("first"));
    const long r = dw.InsertRow(0);
    dw.SetItem(r, "lsh", 2);  // duplicate key
    EXPECT_EQ(dw.Update(), -1);
    EXPECT_TRUE(caller.open());
    EXPECT_TRUE(rt::sqlca().inTransaction());
    EXPECT_EQ(scalar("select name || '|' || (select code from t_jr where lsh = 5) from t_jr where lsh = 1"),
              "张三|7");  // its own statements undone, the caller's kept
    dw.SetItem(r, "lsh", 20);
    EXPECT_EQ(dw.Update(), 1) << rt::sqlca().SQLErrText.toStdString();
    EXPECT_TRUE(caller.open());
    EXPECT_EQ(committed("select name from t_jr where lsh = 1"), "张三");  // the caller decides
    EXPECT_EQ(callerKeeps ? caller.commit() : caller.rollback(), 0);
    expectNothingHeld();
    EXPECT_EQ(committed("select name || '|' || code || '|' || (select count(*) from t_jr where lsh = 20) from t_jr "
                        "where lsh = 1"),
              callerKeeps ? "first|1|1" : "张三|1|0");
    if (callerKeeps) {
      ASSERT_TRUE(testsupport::commitWrites(
          {{"UPDATE t_jr SET name = '张三' WHERE lsh = 1"}, {"DELETE FROM t_jr WHERE lsh = 20"}}));
    }
  }
}

TEST_F(Dw, ItemChangedOutcomesAndValidation) {
  DataWindowControl dw(nullptr, "dw_1");
  dw.setDataObject("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  std::vector<QString> fired;
  QObject::connect(&dw, &DataWindowControl::itemChanged,
                   [&](long row, const QString& c) { fired.push_back(QString::number(row) + ":" + c); });
  int answer = AcceptValue;
  // like the catalogue editors, the handler reads other rows and sets the column again
  dw.setItemChangedHandler([&](long, const QString& col, const QString&) {
    for (long r = 1; r <= dw.RowCount(); ++r) dw.GetItemString(r, col);
    dw.SetColumn(col);
    return answer;
  });
  // accept
  EXPECT_EQ(dw.userEdit(2, 5, "王五"), 1);
  EXPECT_EQ(dw.GetItemString(2, "name"), "王五");
  // reject and keep the focus: the item stays, the edit stays pending, row cannot change
  answer = RejectKeepFocus;
  EXPECT_EQ(dw.userEdit(3, 5, "bad"), -1);
  EXPECT_EQ(dw.GetItemString(3, "name"), "Zed");
  EXPECT_EQ(dw.GetRow(), 3);
  EXPECT_EQ(dw.SetRow(1), -1);
  EXPECT_EQ(dw.GetText(), "bad");
  // reject and move on: the item keeps its value and the focus may move
  answer = RejectMoveOn;
  EXPECT_EQ(dw.AcceptText(), 1);
  EXPECT_EQ(dw.GetItemString(3, "name"), "Zed");
  EXPECT_EQ(dw.SetRow(1), 1);
  EXPECT_EQ(fired, std::vector<QString>({"2:name"}));

  // a validation rule with its message keeps the focus
  answer = AcceptValue;
  ASSERT_EQ(dw.Modify("fse.validation='real( gettext() ) >0'"), "");
  dw.Modify("fse.validationmsg='输入数量应该 > 0'");
  ui->expect("d_t_jr", "输入数量应该 > 0");
  EXPECT_EQ(dw.userEdit(2, 6, "-1"), -1);
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(*dw.GetItemDecimal(2, "fse"), *rt::Decimal::parse("10.5"));
  EXPECT_EQ(dw.userEdit(2, 6, "3"), 1);
  EXPECT_EQ(*dw.GetItemDecimal(2, "fse"), rt::Decimal(3));
  // a text that is no number for a number column is refused too
  ui->expect("d_t_jr");
  EXPECT_EQ(dw.userEdit(2, 1, "abc"), -1);
  EXPECT_TRUE(ui->allShown());
}

// Below the control a refused edit is a value in the owner's sink: no box is shown (the
// scripted ui fails on any), the text stays pending and the itemerror handler comes first.
TEST_F(Dw, RefusedEditsGoToTheOwnersSinkNotToBoxes) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  ASSERT_EQ(dw.Modify("fse.validation='real( gettext() ) >0'"), "");
  QStringList seen;
  int itemErrorAnswer = 0;
  dw.setItemErrorHandler([&](long row, const QString& col, const QString& data) {
    seen << QString("itemerror %1 %2 %3").arg(row).arg(col, data);
    return itemErrorAnswer;
  });
  dw.setErrorSink([&](const rt::Notice& e) { seen << "sink " + e.title + " " + e.text; });
  struct Case {
    int col;
    const char* typed;
    const char* msg;  // validationmsg of fse ("" none)
    int itemErrorAnswer;
    QStringList seen;
  } cases[] = {
      {1, "abc", "", 0, {"itemerror 2 lsh abc", "sink d_t_jr 项目 abc 不符合数据类型"}},
      {6, "-1", "", 0, {"itemerror 2 fse -1", "sink d_t_jr 项目 -1 不符合有效性规则"}},
      {6, "-2", "输入数量应该 > 0", 0, {"itemerror 2 fse -2", "sink d_t_jr 输入数量应该 > 0"}},
      {6, "-3", "输入数量应该 > 0", 1, {"itemerror 2 fse -3"}},  // the handler showed its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    seen.clear();
    itemErrorAnswer = c.itemErrorAnswer;
    ASSERT_EQ(dw.Modify(QString("fse.validationmsg='%1'").arg(c.msg)), "");
    EXPECT_EQ(dw.userEdit(2, c.col, c.typed), -1);
    EXPECT_EQ(seen, c.seen);
    EXPECT_TRUE(dw.editPending());
    EXPECT_EQ(dw.GetText(), c.typed);
    EXPECT_EQ(dw.SetRow(1), -1) << "the refused text keeps the row";
    EXPECT_EQ(dw.SetText("3"), 1);
    EXPECT_EQ(dw.AcceptText(), 1);
  }
  EXPECT_EQ(*dw.GetItemDecimal(2, "fse"), rt::Decimal(3));
  // without a sink the refusal is still a refusal
  DataWindow bare("d_t_jr");
  bare.SetTransObject(rt::sqlca());
  bare.Retrieve(1);
  EXPECT_EQ(bare.userEdit(2, 1, "abc"), -1);
  EXPECT_TRUE(bare.editPending());
  EXPECT_EQ(bare.GetItemString(2, "lsh"), "2");
}

TEST_F(Dw, ExpressionsOfTheDefinitions) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  struct Case {
    const char* expr;
    long row;
    QString result;
  } cases[] = {
      {"'第 ' + page() + ' 条    共 ' + pageCount() + '条'", 1, "第 1 条    共 1条"},
      {"if(isnull(name), '无', name)", 4, "无"},
      {"case(code when 1 then 'use' when 2, 3 then 'add' else 'other')", 3, "add"},
      {"case(code when 1 then 'use' else 'other')", 4, "other"},
      {"mod(lsh, 3)", 5, "2"},
      {"getrow()", 3, "3"},
      {"rgb(255,0,0)", 1, "255"},
      {"string(fse, '0.00')", 2, "10.50"},
      {"fse * 2 + 1", 2, "22"},
      {"7 / 2", 1, "3.5"},
      {"1 / 0", 1, ""},
      {"name + '!'", 4, ""},
      {"left(rq, 10)", 1, "2024-03-01"},
      {"date(rq) = date('2024-03-01')", 2, "1"},
      {"not (code = 1) and lsh > 1", 2, "1"},
      {"code in (3, 4, 7)", 3, "1"},
      {"lsh between 2 and 3", 4, "0"},
      {"name like 'z%'", 3, "1"},
      {"upper(user_id) + trim('  x ')", 1, "A1x"},
      {"real('2.5') > 0", 1, "1"},
      {"cumulativeSum(fse for all)", 2, "5.5"},
      {"count(lsh for all)", 1, "5"},
      {"max(fse for all)", 1, "10.5"},
      {"year(date(rq))", 5, "2024"},
  };
  for (const Case& c : cases) {
    rt::Value v = dw.Evaluate(c.expr, c.row);
    EXPECT_EQ(v.isNull() ? QString() : rt::String(v), c.result) << c.expr;
  }
}

TEST_F(Dw, PrintedPdfHoldsTheValuesInOrder) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.SetSort("lsh A");
  dw.Retrieve(1);
  QString pdf = path("out.pdf");
  setPrintToPdf(pdf);
  long job = PrintOpen("交易清单打印");
  ASSERT_GT(job, 0);
  EXPECT_EQ(PrintDataWindow(job, dw), 1);
  EXPECT_EQ(PrintClose(job), 1);
  setPrintToPdf(QString());
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  // the PDF's text layer may use compatibility forms (radicals) for some characters
  QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  QStringList want = {"流水号", "交易类型", "姓名", "使用积分", "张三", "添加积分", "li", "10.50", "Zed", "8.75"};
  int at = 0;
  for (const QString& w : want) {
    int i = text.indexOf(w, at);
    ASSERT_GE(i, 0) << w.toStdString() << " after " << at << " in\n" << text.toStdString();
    at = i + w.size();
  }
  EXPECT_EQ(PrintDataWindow(job, dw), -1);  // the job is closed
}

TEST_F(Dw, GridShowsAMillionRowsWithoutWidgetsPerRow) {
  sql("CREATE TABLE t_big (id INTEGER, v TEXT)");
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
      "INSERT INTO t_big SELECT i, 'v' || i FROM n");
  auto def = std::make_shared<Definition>();
  def->name = "d_t_big";
  def->select = "SELECT id, v FROM t_big";
  def->column("id", ColType::Long);
  def->column("v", ColType::Char, 20);
  def->field("id").at(9, 4, 200, 64);
  def->field("v").at(220, 4, 300, 64);
  DataWindowControl dw(nullptr, "dw_big");
  dw.resize(400, 300);
  dw.setDefinition(def);
  dw.SetTransObject(rt::sqlca());
  ASSERT_EQ(dw.Retrieve(), 1000000);
  dw.show();
  EXPECT_EQ(dw.itemView()->model()->rowCount(), 1000000);
  EXPECT_LT(dw.findChildren<QWidget*>().size(), 50);
  dw.ScrollToRow(500000);
  QCoreApplication::processEvents();
  auto* table = qobject_cast<QTableView*>(dw.itemView());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowAt(0) + 1, 500000) << "first visible row";
  EXPECT_EQ(table->model()->index(499999, 1).data().toString(), "v500000");
  EXPECT_EQ(dw.GetItemString(999999, "v"), "v999999");
  EXPECT_LT(dw.findChildren<QWidget*>().size(), 50);
}

// The store reads every item of a new row once, into room it keeps across retrieves: a
// null read over room that held a value is null, and big lists (room of their own that grows
// by moving pages) keep every value, type and status.
TEST_F(Dw, RetrieveIntoKeptRoomKeepsValuesNullsAndStatus) {
  sql("CREATE TABLE t_room (id INTEGER, v TEXT, amt REAL, n INTEGER, d TEXT)");
  // nulls where id is a multiple of 3 (text), 5 (amount), 7 (number), 4 (date)
  sql("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 300000) "
      "INSERT INTO t_room SELECT i, CASE WHEN i % 3 THEN '值' || i END, "
      "CASE WHEN i % 5 THEN i / 100.0 END, CASE WHEN i % 7 THEN i * 2 END, "
      "CASE WHEN i % 4 THEN '2024-03-01 08:00:00' END FROM k");
  auto def = std::make_shared<Definition>();
  def->name = "d_t_room";
  def->select = "SELECT id, v, amt, n, d FROM t_room WHERE id > ? AND id <= ? ORDER BY id";
  def->arg("after", ColType::Long);
  def->arg("last", ColType::Long);
  def->column("id", ColType::Long);
  def->column("v", ColType::Char, 20);
  def->column("amt", ColType::Decimal, 2);
  def->column("n", ColType::Long);
  def->column("d", ColType::DateTime);
  // the SELECT gives five columns; a sixth defined one stays null
  def->column("extra", ColType::Char, 10);
  DataWindow dw;
  dw.setDefinition(def);
  dw.SetTransObject(rt::sqlca());
  auto check = [&](long after, long row, const char* what) {
    SCOPED_TRACE(QString("%1, row %2").arg(what).arg(row).toStdString());
    const long id = after + row;
    EXPECT_EQ(dw.GetItemString(row, "id"), QString::number(id));
    EXPECT_EQ(dw.GetItem(row, "v").isNull(), id % 3 == 0);
    if (id % 3) {
      EXPECT_EQ(dw.GetItemString(row, "v"), "值" + QString::number(id));
    }
    EXPECT_EQ(dw.GetItem(row, "amt").isNull(), id % 5 == 0);
    if (id % 5) {
      EXPECT_EQ(*dw.GetItemDecimal(row, "amt"), *rt::Decimal::parse(QString::number(id / 100.0, 'f', 2)));
    }
    EXPECT_EQ(dw.GetItem(row, "n").isNull(), id % 7 == 0);
    if (id % 7) {
      EXPECT_EQ(dw.GetItemString(row, "n"), QString::number(id * 2));
    }
    EXPECT_EQ(dw.GetItem(row, "d").isNull(), id % 4 == 0);
    if (id % 4) {
      EXPECT_EQ(dw.GetItemDateTime(row, "d").toString("yyyy-MM-dd hh:mm:ss"), "2024-03-01 08:00:00");
    }
    EXPECT_TRUE(dw.GetItem(row, "extra").isNull());
    EXPECT_EQ(dw.GetItemStatus(row, 0), ItemStatus::NotModified);
    EXPECT_FALSE(dw.IsSelected(row));
  };
  struct Case {
    long after, last;
    const char* what;
  } cases[] = {
      {0, 300000, "a big first fill"},
      {1, 300000, "again, each null where a value was"},  // every row moves by one id
      {2, 12, "a few rows in the big room"},
      {0, 300000, "big again after a few"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(dw.Retrieve(c.after, c.last), c.last - c.after);
    const long n = c.last - c.after;
    for (long row : {1L, 2L, 3L, 4L, 5L, 6L, 7L, n / 2, n - 1, n}) check(c.after, row, c.what);
    for (long row = 1; row <= n; row += 997) check(c.after, row, c.what);
  }
  // a row inserted and items set after a big retrieve, then read back beside the rows read
  long r = dw.InsertRow(0);
  ASSERT_EQ(r, 300001);
  EXPECT_EQ(dw.GetItemStatus(r, 0), ItemStatus::New);
  EXPECT_TRUE(dw.GetItem(r, "v").isNull());
  EXPECT_EQ(dw.SetItem(r, "v", rt::Value(QString("新行"))), 1);
  EXPECT_EQ(dw.SetItem(1, "v", rt::Value(QString("改过的值"))), 1);
  EXPECT_EQ(dw.GetItemString(r, "v"), "新行");
  EXPECT_EQ(dw.GetItemString(1, "v"), "改过的值");
  EXPECT_EQ(dw.GetItemString(2, "v"), "值2");
  EXPECT_EQ(dw.GetItemStatus(1, 0), ItemStatus::DataModified);
  // emptied, then read again from nothing
  dw.Reset();
  ASSERT_EQ(dw.Retrieve(0, 10), 10);
  for (long row = 1; row <= 10; ++row) check(0, row, "after reset");
}

// Numbers are kept in 32 bits until one does not fit and texts' lengths in 16 bits until one
// is longer: the first big one, read or set, must change nothing that was read before.
TEST_F(Dw, BigNumbersAndLongTextsAmongSmallOnes) {
  const QString longText = QString(70000, QChar(u'长'));
  sql("CREATE TABLE t_wide (id INTEGER, n INTEGER, amt NUMERIC, v TEXT)");
  sql("INSERT INTO t_wide VALUES (1, 5, 1.5, 'a'), (2, -7, -0.25, ''), (3, 2147483648, 300000.25, '" + longText +
      "'), (4, -2147483649, -214748.3649, 'b'), (5, 2147483647, 214748.3647, NULL), (6, NULL, NULL, 'c')");
  auto def = std::make_shared<Definition>();
  def->name = "d_t_wide";
  def->select = "SELECT id, n, amt, v FROM t_wide ORDER BY id";
  def->column("id", ColType::Long);
  def->column("n", ColType::Long);
  def->column("amt", ColType::Decimal, 4);
  def->column("v", ColType::Char, 80000);
  DataWindow dw;
  dw.setDefinition(def);
  dw.SetTransObject(rt::sqlca());
  struct Row {
    const char* n;
    const char* amt;
    QString v;
    bool vNull;
  } rows[] = {
      {"5", "1.5", "a", false},
      {"-7", "-0.25", "", false},
      {"2147483648", "300000.25", longText, false},
      {"-2147483649", "-214748.3649", "b", false},
      {"2147483647", "214748.3647", "", true},
      {"", "", "c", false},
  };
  auto checkAll = [&](const char* what) {
    SCOPED_TRACE(what);
    for (long r = 1; r <= 6; ++r) {
      SCOPED_TRACE(r);
      const Row& x = rows[r - 1];
      EXPECT_EQ(dw.GetItemString(r, "n"), x.n);
      EXPECT_EQ(dw.GetItem(r, "n").isNull(), *x.n == 0);
      if (*x.amt) {
        ASSERT_TRUE(dw.GetItemDecimal(r, "amt").has_value());
        EXPECT_EQ(*dw.GetItemDecimal(r, "amt"), *rt::Decimal::parse(x.amt));
      } else {
        EXPECT_FALSE(dw.GetItemDecimal(r, "amt").has_value());
      }
      EXPECT_EQ(dw.GetItem(r, "v").isNull(), x.vNull);
      EXPECT_EQ(dw.GetItemString(r, "v"), x.v);
    }
  };
  ASSERT_EQ(dw.Retrieve(), 6);
  checkAll("read");
  ASSERT_EQ(dw.Retrieve(), 6);
  checkAll("read again");
  // sorted by the numbers, nulls first
  dw.SetSort("n A");
  dw.Sort();
  EXPECT_EQ(column(dw, "id"), QStringList({"6", "4", "2", "1", "5", "3"}));
  dw.SetSort("amt D");
  dw.Sort();
  EXPECT_EQ(column(dw, "id"), QStringList({"3", "5", "1", "2", "4", "6"}));
  EXPECT_EQ(dw.Find("len(v) = 70000", 1, 6), 1);
  // a list of small numbers takes a big one by SetItem; a long text set is kept whole
  DataWindow small;
  small.setDefinition(def);
  small.SetTransObject(rt::sqlca());
  dw.SetSort("");
  sql("DELETE FROM t_wide WHERE id IN (3, 4)");
  ASSERT_EQ(small.Retrieve(), 4);
  EXPECT_EQ(small.SetItem(2, "n", rt::Value(9007199254740993LL)), 1);
  EXPECT_EQ(small.SetItem(2, "amt", rt::Value(*rt::Decimal::parse("-900000.0001"))), 1);
  EXPECT_EQ(small.SetItem(1, "v", rt::Value(longText + "尾")), 1);
  EXPECT_EQ(small.GetItemString(1, "n"), "5");
  EXPECT_EQ(small.GetItemString(2, "n"), "9007199254740993");
  EXPECT_EQ(small.GetItemString(3, "n"), "2147483647");
  EXPECT_EQ(*small.GetItemDecimal(2, "amt"), *rt::Decimal::parse("-900000.0001"));
  EXPECT_EQ(*small.GetItemDecimal(3, "amt"), *rt::Decimal::parse("214748.3647"));
  EXPECT_EQ(small.GetItemString(1, "v"), longText + "尾");
  EXPECT_EQ(small.GetItemString(2, "v"), "");
  EXPECT_TRUE(small.GetItem(4, "n").isNull());
}

// Plain ASCII text is held a byte a character until a column gets other text: sorting,
// filtering and finding give what the same texts give as any other text.
TEST_F(Dw, PlainTextSortsFiltersAndFindsAsAnyText) {
  const QStringList texts = {"b", "A", "_x", "ab", "AB", "[", "Z", "z1", "", "a b", "~", "0", "Ab", "aB", "@"};
  sql("CREATE TABLE t_plain (id INTEGER, v TEXT)");
  for (int i = 0; i < texts.size(); ++i)
    sql(QString("INSERT INTO t_plain VALUES (%1, %2)").arg(i + 1).arg(Quote(texts[i])));
  auto def = std::make_shared<Definition>();
  def->name = "d_t_plain";
  def->select = "SELECT id, v FROM t_plain ORDER BY id";
  def->column("id", ColType::Long);
  def->column("v", ColType::Char, 20);
  // the order and the rows the same texts give as UTF-16, without case
  QList<int> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return texts[a].compare(texts[b], Qt::CaseInsensitive) < 0; });
  QStringList sortedIds, fromB;
  for (int i : order) sortedIds << QString::number(i + 1);
  for (int i = 0; i < texts.size(); ++i)
    if (texts[i].compare("b", Qt::CaseInsensitive) >= 0) fromB << QString::number(i + 1);
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "plain ASCII" : "after a Chinese text");
    if (!plain) sql("INSERT INTO t_plain VALUES (99, '汉字')");
    DataWindow dw;
    dw.setDefinition(def);
    dw.SetTransObject(rt::sqlca());
    ASSERT_EQ(dw.Retrieve(), texts.size() + (plain ? 0 : 1));
    if (!plain) dw.DeleteRow(dw.RowCount());
    dw.SetSort("v A, id A");
    dw.Sort();
    EXPECT_EQ(column(dw, "id"), sortedIds);
    dw.SetSort("id A");
    dw.Sort();
    ASSERT_EQ(dw.SetFilter("v >= 'b'"), 1);
    dw.Filter();
    EXPECT_EQ(column(dw, "id"), fromB);
    dw.SetFilter("");
    dw.Filter();
    dw.Sort();
    EXPECT_EQ(dw.Find("v = 'aB'", 1, dw.RowCount()), 4);  // "ab", without case
    EXPECT_EQ(dw.GetItemString(3, "v"), "_x");
  }
}

TEST_F(Dw, HeaderClickReportsTheTextObject) {
  DataWindowControl dw(nullptr, "dw_1");
  dw.setDataObject("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  std::vector<std::pair<long, QString>> clicks;
  QObject::connect(&dw, &DataWindowControl::clicked, [&](long row, const QString& o) { clicks.push_back({row, o}); });
  auto* table = qobject_cast<QTableView*>(dw.itemView());
  emit table->horizontalHeader()->sectionClicked(dw.model()->sectionOf("name"));
  emit table->clicked(table->model()->index(2, dw.model()->sectionOf("code")));
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0], std::make_pair(0L, QString("name_t")));
  EXPECT_EQ(clicks[1], std::make_pair(3L, QString("code")));
  EXPECT_EQ(dw.GetRow(), 3);
  // a Modify of a header text shows in the header
  dw.Modify("name_t.text='姓名▲'");
  EXPECT_EQ(table->model()->headerData(dw.model()->sectionOf("name"), Qt::Horizontal).toString(), "姓名▲");
}

// Setting the object a list shows again gives the state a first setting gives, whatever was
// done to the list in between; a Modify stays with the DataWindow it was made on.
TEST_F(Dw, SettingTheSameObjectAgainStartsAfresh) {
  // what a window can see of a list, read once it is retrieved
  auto state = [&](DataWindowControl& dw) {
    QStringList s{dw.DataObject(),
                  QString::number(dw.RowCount()),
                  dw.filterText(),
                  dw.GetSQLSelect(),
                  dw.Describe("DataWindow.Syntax"),
                  QString::number(dw.GetRow()),
                  QString::number(dw.GetColumn()),
                  QString::number(dw.model()->columnCount())};
    auto* table = qobject_cast<QTableView*>(dw.itemView());
    for (int i = 0; i < dw.model()->columnCount(); ++i)
      s << QString::number(table->columnWidth(i)) + " " +
               dw.model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    dw.SetTransObject(rt::sqlca());
    s << QString::number(dw.Retrieve(1)) << QString::number(dw.FilteredCount()) << QString::number(dw.DeletedCount())
      << QString::number(dw.ModifiedCount()) << QString::number(dw.GetSelectedRow(0)) << column(dw, "lsh").join(",")
      << column(dw, "name").join(",") << dw.GetItemString(3, "c_cum") << dw.Describe("evaluate('c_total', 1)")
      << dw.model()->data(dw.model()->index(0, dw.model()->sectionOf("code")), Qt::DisplayRole).toString();
    return s;
  };
  DataWindowControl first(nullptr, "dw_first");
  first.setDataObject("d_t_jr");
  const QStringList fresh = state(first);
  ASSERT_EQ(fresh[0], "d_t_jr");

  struct Case {
    const char* what;
    std::function<void(DataWindowControl&)> change;
  } cases[] = {
      {"filter", [](DataWindowControl& dw) { dw.SetFilter("code = 2"), dw.Filter(); }},
      {"sort", [](DataWindowControl& dw) { dw.SetSort("name D"), dw.Sort(); }},
      {"modify",
       [](DataWindowControl& dw) {
         ASSERT_EQ(dw.Modify("name_t.text='名▲' lsh.width=600 c_total.expression='count(lsh for all)' "
                             "code.color='0~tif(code=1, 255, 0)'"),
                   "");
       }},
      {"rows",
       [](DataWindowControl& dw) {
         dw.DeleteRow(1);
         dw.SetItem(1, "name", rt::Value(QString("改")));
         dw.InsertRow(0);
         dw.SelectRow(2, true);
         dw.SetRow(3);
         dw.SetColumn("name");
       }},
      {"select",
       [](DataWindowControl& dw) {
         dw.SetSQLSelect("SELECT lsh, rq, code, user_id, name, fse FROM t_jr WHERE lsh >= ? AND code = 2 ORDER BY lsh");
       }},
      {"dragged width",
       [](DataWindowControl& dw) { qobject_cast<QTableView*>(dw.itemView())->setColumnWidth(0, 333); }},
      {"other object", [](DataWindowControl& dw) { dw.setDataObject("d_t_grp"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataWindowControl dw(nullptr, "dw_1");
    dw.setDataObject("d_t_jr");
    dw.SetTransObject(rt::sqlca());
    ASSERT_EQ(dw.Retrieve(1), 5);
    c.change(dw);
    ASSERT_EQ(dw.setDataObject("d_t_jr"), 1);
    EXPECT_EQ(state(dw), fresh);
    // and once more, straight after a setting
    ASSERT_EQ(dw.setDataObject("d_t_jr"), 1);
    EXPECT_EQ(state(dw), fresh);
  }

  // a Modify changes its own list only, also one that showed the object before it
  DataWindowControl a(nullptr, "dw_a"), b(nullptr, "dw_b");
  a.setDataObject("d_t_jr");
  b.setDataObject("d_t_jr");
  ASSERT_EQ(a.Modify("name_t.text='甲' DataWindow.summary.height=0"), "");
  EXPECT_EQ(a.Describe("name_t.text"), "甲");
  EXPECT_EQ(b.Describe("name_t.text"), "姓名");
  EXPECT_EQ(b.Describe("DataWindow.summary.height"), "80");
  DataWindowControl later(nullptr, "dw_later");
  later.setDataObject("d_t_jr");
  EXPECT_EQ(later.Describe("name_t.text"), "姓名");
  EXPECT_EQ(state(b), fresh);
}

TEST_F(Dw, GridEditsGoThroughTheItemChangedPath) {
  DataWindowControl dw(nullptr, "dw_1");
  dw.setDataObject("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  QAbstractItemModel* m = dw.itemView()->model();
  int nameCol = dw.model()->sectionOf("name"), lshCol = dw.model()->sectionOf("lsh");
  std::vector<long> focus;
  int enters = 0;
  QObject::connect(&dw, &DataWindowControl::rowFocusChanged, [&](long r) { focus.push_back(r); });
  QObject::connect(&dw, &DataWindowControl::enterKey, [&] { ++enters; });
  dw.setItemChangedHandler(
      [](long, const QString&, const QString& data) { return data == "no" ? RejectMoveOn : AcceptValue; });
  EXPECT_TRUE(m->flags(m->index(0, nameCol)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m->flags(m->index(0, lshCol)) & Qt::ItemIsEditable);  // no tab order: read-only
  EXPECT_FALSE(m->setData(m->index(0, lshCol), "99", Qt::EditRole));
  EXPECT_TRUE(m->setData(m->index(1, nameCol), "周", Qt::EditRole));
  EXPECT_EQ(dw.GetItemString(2, "name"), "周");
  EXPECT_EQ(focus, std::vector<long>({2}));
  EXPECT_TRUE(m->setData(m->index(2, nameCol), "no", Qt::EditRole));  // refused, focus moves on
  EXPECT_EQ(dw.GetItemString(3, "name"), "Zed");
  EXPECT_EQ(m->data(m->index(2, nameCol), Qt::DisplayRole).toString(), "Zed");
  QTest::keyClick(dw.itemView(), Qt::Key_Return);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(dw.ModifiedCount(), 1);
}

TEST_F(Dw, EnterWhileEditingRunsTheEnterPath) {
  DataWindowControl dw(nullptr, "dw_1");
  dw.resize(600, 300);
  dw.setDataObject("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  dw.show();
  auto* table = qobject_cast<QTableView*>(dw.itemView());
  int enters = 0;
  QObject::connect(&dw, &DataWindowControl::enterKey, [&] { ++enters; });
  dw.setItemChangedHandler(
      [](long, const QString&, const QString& data) { return data == "bad" ? RejectKeepFocus : AcceptValue; });
  // the window's enter handler accepts the text itself and keeps the row
  dw.setEnterKeyHandler([&] {
    dw.AcceptText();
    return 1;
  });
  QModelIndex cell = table->model()->index(1, dw.model()->sectionOf("name"));
  table->setCurrentIndex(cell);
  table->edit(cell);
  auto* editor = table->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("bad");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(enters, 1);
  EXPECT_TRUE(dw.editPending());  // refused: the editor stays with the text
  EXPECT_EQ(table->viewport()->findChild<QLineEdit*>(), editor);
  EXPECT_EQ(dw.GetItemString(2, "name"), "li");
  editor->setText("good");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(enters, 2);
  EXPECT_FALSE(dw.editPending());
  EXPECT_EQ(dw.GetItemString(2, "name"), "good");
  EXPECT_EQ(dw.GetRow(), 2);  // the handler kept the row
  QCoreApplication::processEvents();
  // without a handler Enter accepts and moves to the next row
  dw.setEnterKeyHandler(nullptr);
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(dw.GetRow(), 3);
}

// The header clicked sorts its column, ascending first, then turn about; only it is marked.
TEST_F(Dw, HeaderClickSortsAndMarksOnlyThatHeader) {
  DataWindow dw("d_t_jr");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(1);
  ASSERT_EQ(dw.Modify("name_t.text='客户~'s 名'"), "");
  f_dwsort(dw, "lsh_t");
  EXPECT_EQ(column(dw, "lsh"), QStringList({"1", "2", "3", "4", "5"}));
  EXPECT_EQ(dw.Describe("lsh_t.text"), "流水号▲");
  f_dwsort(dw, "lsh_t");
  EXPECT_EQ(column(dw, "lsh"), QStringList({"5", "4", "3", "2", "1"}));
  EXPECT_EQ(dw.Describe("lsh_t.text"), "流水号▼");
  EXPECT_EQ(dw.Describe("lsh_t.tag"), "lshA");
  f_dwsort(dw, "name_t");
  EXPECT_EQ(column(dw, "lsh"), QStringList({"4", "5", "2", "3", "1"}));
  EXPECT_EQ(dw.Describe("name_t.text"), "客户's 名▲");
  EXPECT_EQ(dw.Describe("lsh_t.text"), "流水号");
  // a click beside the headers changes nothing
  f_dwsort(dw, "name");
  EXPECT_EQ(column(dw, "lsh"), QStringList({"4", "5", "2", "3", "1"}));
  EXPECT_EQ(dw.Describe("name_t.text"), "客户's 名▲");
}
