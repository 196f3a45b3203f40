// The DataWindow as the spreadsheet export reads it: only through Describe, Evaluate, the
// item getters, RowCount and FindGroupChange. The readers below take the answers apart the
// way the export does, so a change in an answer's form shows up here.
#include <gtest/gtest.h>

#include <map>

#include "rt/dw/buffers.h"
#include "rt/sql.h"
#include "support/start_folder.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace rt::dw;
using testsupport::StartFolder;

namespace {

// Lookup definition for the drop-down on cls in d_t_ex: name is shown and id is stored. It has
// only ids 1 and 2, so row 3's cls 7 displays as "7" and row 4's null cls displays as "".
RegisterDefinition d_cls("d_t_ex_cls", [](Definition& d) {
  d.select = "SELECT id, name FROM t_ex_cls ORDER BY id";
  d.column("id", ColType::Long);
  d.column("name", ColType::Char, 16);
});

// Two group levels (customer, kind) with every kind of field the export meets.
RegisterDefinition d_ex("d_t_ex", [](Definition& d) {
  // With the group style, each group() call below adds a header.N and a trailer.N band. Describe
  // lists the inner trailer before the outer one: header, header.1, header.2, detail, trailer.2,
  // trailer.1, summary, footer.
  d.style = Style::Group;
  // The ORDER BY must follow the group keys, user_id then kind; FindGroupChange compares
  // neighbouring rows, so unsorted rows would split a group.
  d.select = "SELECT id, user_id, kind, vip, cls, lev, sex, fse, rq, memo FROM t_ex ORDER BY user_id, kind, id";
  d.column("id", ColType::Long).key();
  d.column("user_id", ColType::Char, 6);
  d.column("kind", ColType::Long);
  d.column("vip", ColType::Char, 1);
  d.column("cls", ColType::Long);
  d.column("lev", ColType::Char, 1);
  d.column("sex", ColType::Char, 1);
  // Reported as decimal(2), which coltype reads as code "n" with size 2.
  d.column("fse", ColType::Decimal, 2);
  d.column("rq", ColType::DateTime);
  d.column("memo", ColType::Char, 300);
  d.band("header", 100);
  // Describe still answers the static 80 for detail.height. rowheight() evaluates the expression
  // per row, so rows 1 and 2 (kind 1) give 80 and rows 3 to 5 give 120.
  d.band("detail", 80).heightExpr = "if(kind = 1, 80, 120)";
  d.band("summary", 70);
  d.band("footer", 50);
  // Level 1: new page on, header height 60, trailer height 40. The syntax carries the new-page
  // flag as newpage=y inside group(level=1 …).
  d.group({"user_id"}, true, 60, 40);
  // Level 2 has a header height of 0. That is still a number, so the level probe counts it as a
  // level.
  d.group({"kind"}, false, 0, 30);
  // The embedded double quotes come back from Describe escaped with tildes, as 积分 ~"明细~".
  d.text("t_title", "header", "积分 \"明细\"").at(10, 4, 900, 64);
  // A text holding CR LF is answered wrapped in double quotes. The tag answers "two" here, and "?"
  // on a text that has none.
  d.text("t_two", "header", "第一行\r\n第二行").at(920, 4, 300, 64).tag("two");
  d.field("user_id", "header.1").at(10, 4, 200, 52).border(2);
  // Each set(prop, static, expr) makes Describe answer "static<TAB>expr" inside double quotes. The
  // property reader splits that answer back into its two parts.
  d.field("kind", "header.2")
      .at(10, 0, 200, 0)
      .codeTable({{"消费", "1"}, {"兑换", "2"}})
      .set("font.face", "Arial", "if(kind = 1, '宋体', 'Arial')")
      .set("font.height", "-10", "if(kind = 1, -12, -10)")
      .set("font.weight", "400", "if(kind = 2, 700, 400)")
      .set("font.italic", "0", "if(kind = 2, 1, 0)")
      .set("font.underline", "0", "if(kind = 1, 1, 0)")
      .set("alignment", "0", "if(kind = 1, 2, 1)");
  // Rows 1 and 2 (kind 1) evaluate x and y to 10 and 4. Rows 3 to 5 evaluate them to 30 and 40.
  d.field("id").at(10, 4, 150, 64).set("x", "10", "if(kind = 1, 10, 30)").set("y", "4", "if(kind = 1, 4, 40)");
  // A check box column: displayType gives 2. Its value comes through LookUpDisplay, so a null
  // reads as "" rather than "<null>".
  d.field("vip").at(170, 4, 60, 64).checkBox("Y", "N", "贵宾");
  // A drop-down DataWindow column: displayType gives 3 because DDDW.Name answers d_t_ex_cls.
  d.field("cls").at(240, 4, 200, 64).dddw("d_t_ex_cls", "name", "id");
  // A drop-down list column: displayType gives 4. Row 4's value 5 has no entry, so it is shown
  // raw.
  d.field("lev").at(450, 4, 100, 64).ddlb({{"高级", "9"}, {"普通", "1"}});
  // A radio button column with 2 columns. displayType returns 1 for it, so it is exported as its
  // stored value.
  d.field("sex").at(560, 4, 100, 64).radio({{"男", "M"}, {"女", "F"}}, 2);
  // Every fse property except alignment is expression-valued. For the null amount in row 3, "fse
  // >= 0" evaluates to "", while the format falls to "#,##0.00" because fse < 0 is not true.
  d.field("fse")
      .at(670, 4, 200, 64)
      .format("0.00", "if(fse < 0, \"0.0\", \"#,##0.00\")")
      .visible(true, "fse >= 0")
      .color(0, "if(fse < 0, rgb(255,0,0), rgb(0,0,0))")
      .background(rgb(255, 255, 255), "if(kind = 2, rgb(0,255,0), rgb(255,255,255))")
      .align(1);
  d.field("rq").at(880, 4, 300, 64).format("yyyy-mm-dd hh:mm:ss");
  // The static background is transparent, which Describe answers as Background.Mode 2. The
  // expression keeps 536870912 for null memos and gives rgb(255,255,0) = 65535 otherwise.
  d.field("memo").at(1190, 4, 300, 64).background(kTransparent, "if(isnull(memo), 536870912, rgb(255,255,0))");
  // Computed text fields are typed char(255). Worked example for row 3: 'A1' + '-' + string(2) =
  // "A1-2".
  d.compute("c_label", "detail", "user_id + '-' + string(kind)").at(1500, 4, 200, 64);
  d.compute("c_double", "detail", "fse * 2").at(1710, 4, 200, 64).format("#,##0.00");
  // A computed date(...) is typed date, so the reader takes the GetItemDate path for it.
  d.compute("c_day", "detail", "date(rq)").at(1920, 4, 200, 64).format("[shortdate]");
  // trim of a null memo evaluates to "" (row 1), not null. Row 2's " 备注 " becomes "备注".
  d.compute("c_memo", "detail", "trim(memo)").at(2130, 4, 200, 64);
  // Evaluated at any row of user A1 (rows 1 to 3), the sum is -5 + 10.5 + null = 5.5.
  d.compute("c_sum1", "trailer.1", "sum(fse for group 1)").at(670, 4, 200, 32);
  // Counts ids in the current level-2 group. Row 4 is alone in B2/kind 2, so the count is 1.
  d.compute("c_cnt2", "trailer.2", "count(id for group 2)").at(670, 4, 200, 26);
  d.compute("c_total", "summary", "sum(fse for all)").at(670, 4, 200, 64);
  d.compute("c_page", "footer", "page()").at(10, 4, 200, 40);
  // These objects have no data. Their bands, header, background and foreground, are checked
  // against the band list later.
  d.object("l_1", ObjType::Line, "header");
  d.object("r_1", ObjType::Rectangle, "background");
  d.button("b_1", "foreground", "打印", "print");
});

// Two data rows side by side in one detail band.
RegisterDefinition d_ex2("d_t_ex2", [](Definition& d) {
  // N-up style with two rows per detail band. DataWindow.rows_per_detail answers "2".
  d.style = Style::NUp;
  d.rowsPerDetail = 2;
  d.select = "SELECT id, fse FROM t_ex ORDER BY id";
  d.column("id", ColType::Long);
  d.column("fse", ColType::Decimal, 2);
  d.band("detail", 80);
  d.field("id").at(10, 4, 150, 64);
  d.field("fse").at(170, 4, 150, 64);
  // A second placement bound to column id for the second row of the band. Describe id_2.id answers
  // 1 because the object reads column id.
  d.object("id_2", ObjType::Column, "detail").at(400, 4, 150, 64).set("row_in_detail", "2").column = "id";
  d.object("fse_2", ObjType::Column, "detail").at(560, 4, 150, 64).set("row_in_detail", "2").column = "fse";
});

// Before every test, five fixed rows are retrieved into dw. The helpers below parse Describe
// answers the same way the export does.
class Export : public StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    sql("CREATE TABLE t_ex_cls (id INTEGER, name TEXT)");
    // Only ids 1 and 2 exist, so t_ex rows whose cls is 7 or null exercise the unmatched-lookup
    // answers.
    sql("INSERT INTO t_ex_cls VALUES (1, '普通卡'), (2, 'VIP卡')");
    sql("CREATE TABLE t_ex (id INTEGER PRIMARY KEY, user_id TEXT, kind INTEGER, vip TEXT, cls INTEGER, "
        "lev TEXT, sex TEXT, fse NUMERIC, rq TEXT, memo TEXT)");
    // sorted: 1 (A1/1), 2 (A1/1), 3 (A1/2), 4 (B2/2), 5 (C3/5)
    sql("INSERT INTO t_ex VALUES"
        " (1, 'A1', 1, 'Y', 1, '9', 'M', -5, '2024-03-01 08:00:00', NULL),"
        " (2, 'A1', 1, 'N', 2, '1', 'F', 10.5, '2024-03-02 09:30:00', ' 备注 '),"
        " (3, 'A1', 2, NULL, 7, NULL, NULL, NULL, NULL, 'x'),"
        " (4, 'B2', 2, 'Y', NULL, '5', 'M', 3, '2024-04-01 00:00:00', NULL),"
        " (5, 'C3', 5, 'N', 1, '1', 'F', 0.25, '2024-05-06 07:08:09', NULL)");
    dw.setDataObject("d_t_ex");
    dw.SetTransObject(rt::sqlca());
    // A fatal failure here skips the test body, so every test can rely on the five sorted rows.
    ASSERT_EQ(dw.Retrieve(), 5);
  }

  // ---- the export's readers ----
  QString evalText(const QString& expr, long row) {
    // The expression goes inside double quotes. Any double quotes within it must already be
    // tilde-escaped, as they are in the expressions Describe hands back.
    return dw.Describe("evaluate(\"" + expr + "\", " + QString::number(row) + ")");
  }
  // A property read: the static value, and the expression when there is one.
  struct Prop {
    bool ok = false;
    QString value, expr;
  };
  // "!" means no such object or property, and "?" means unset; both give ok = false. Example:
  // "\"10\tif(kind = 1, 10, 30)\"" becomes value 10 and expr "if(kind = 1, 10, 30)". Quotes are
  // stripped only when a tab is present.
  Prop property(const QString& obj, const QString& prop) {
    Prop p;
    QString v = dw.Describe(obj + "." + prop);
    if (v == "!" || v == "?" || v.isEmpty()) return p;
    p.ok = true;
    int tab = v.indexOf('\t');
    if (tab >= 0) {
      p.expr = v.mid(tab + 1);
      if (p.expr.endsWith('"')) p.expr.chop(1);
      v = v.left(tab);
      if (v.startsWith('"')) v.remove(0, 1);
    }
    p.value = v;
    return p;
  }
  // A numeric property for a row, evaluated when it is an expression; -1 for nothing.
  long numberFor(const QString& path, long row) {
    // A plain answer is parsed directly. An expression answer has the text between the tab and the
    // closing quote (the size - tab - 2 drops that quote) evaluated for the row. An empty result,
    // i.e. null, maps to -1, as for fse.visible on row 3.
    QString v = dw.Describe(path);
    int tab = v.indexOf('\t');
    if (tab < 0) return v.isEmpty() ? -1 : v.toLong();
    v = evalText(v.mid(tab + 1, v.size() - tab - 2), row);
    return v.isEmpty() ? -1 : v.toLong();
  }
  // The column type code and size of a column or computed field.
  std::pair<QString, int> coltype(const QString& obj) {
    // "decimal(2)" gives base "decimal" and size 2, and "char(300)" gives 300. Stopping at a comma
    // keeps only the first number of a two-part size. Types without parentheses get size 0.
    QString t = dw.Describe(obj + ".coltype").toLower().trimmed();
    int size = 0;
    int p = t.indexOf('(');
    if (p >= 0) {
      int q = t.indexOf(',', p);
      if (q < 0) q = t.indexOf(')', p);
      size = t.mid(p + 1, q - p - 1).toInt();
      t = t.left(p).trimmed();
    }
    // Collapses the coltype names into the export's kind codes. A "!" answer, as for text objects,
    // falls through to "-".
    if (t == "char") return {"s", size};
    if (t == "decimal" || t == "int" || t == "long" || t == "number") return {"n", size};
    if (t == "date") return {"d", size};
    if (t == "datetime" || t == "timestamp") return {"dt", size};
    if (t == "time") return {"t", size};
    return {"-", size};
  }
  // A probe counts as answered only when it is neither "!" (bad request), "?" (unset) nor empty.
  static bool answered(const QString& v) { return v != "!" && v != "?" && !v.isEmpty(); }
  // The probe order decides the code. Texts and computed fields give 1; then check box 2, DDDW 3,
  // DDLB 4. Radio buttons return 1 before the code table test, and only kind reaches 5 here.
  int displayType(const QString& obj) {
    if (dw.Describe(obj + ".type") != "column") return 1;
    if (answered(dw.Describe(obj + ".CheckBox.On"))) return 2;
    if (answered(dw.Describe(obj + ".DDDW.Name"))) return 3;
    // An answer of "no" still counts, because only "?" means the column has no drop-down list.
    if (answered(dw.Describe(obj + ".DDLB.Required"))) return 4;
    QString r = dw.Describe(obj + ".RadioButtons.Columns");
    if (answered(r) && r != "0") return 1;
    if (dw.Describe(obj + ".Edit.CodeTable").toLower() == "yes") return 5;
    return 1;
  }
  // The value written for one row, as text ("<null>" for null).
  QString value(const QString& obj, long row) {
    const QString kNull = "<null>";
    // Rows past the end give "<null>" without calling any getter, so row 6 is "<null>" for every
    // object.
    if (row > dw.RowCount()) return kNull;
    QString type = dw.Describe(obj + ".type");
    // A text gives the same escaped text for every row, as t_title does.
    if (type == "text") return dw.Describe(obj + ".text");
    if (displayType(obj) != 1)
      return dw.Describe("Evaluate('LookUpDisplay(" + obj + ")', " + QString::number(row) + ")");
    QString code = coltype(obj).first;
    if (code == "s") {
      // A computed field answers "!" for .id, which toInt turns into 0. It is then read through
      // Evaluate, so c_memo's null on row 1 becomes "".
      int id = dw.Describe(obj + ".id").toInt();
      if (id > 0) {
        rt::Value v = dw.GetItem(row, id);
        return v.isNull() ? kNull : rt::String(v);
      }
      return dw.Describe("Evaluate('" + obj + "', " + QString::number(row) + ")");
    }
    if (code == "n") {
      // The number path covers both columns and computed fields by name. Worked example for
      // c_double, row 2: 10.5 * 2 = "21".
      auto d = dw.GetItemDecimal(row, obj);
      return d ? rt::String(rt::Value(*d)) : kNull;
    }
    if (code == "d") {
      rt::Date d = dw.GetItemDate(row, obj);
      return d.isValid() ? rt::String(rt::Value(d)) : kNull;
    }
    if (code == "dt") {
      rt::DateTime d = dw.GetItemDateTime(row, obj);
      return d.isValid() ? rt::String(rt::Value(d)) : kNull;
    }
    if (code == "t") {
      rt::Time d = dw.GetItemTime(row, obj);
      return d.isValid() ? rt::String(rt::Value(d)) : kNull;
    }
    return kNull;
  }

  // The DataWindow every reader queries; SetUp attaches d_t_ex and retrieves into it.
  DataWindow dw;
};

}  // namespace

// Every property string the export asks, with the answer it relies on.
TEST_F(Export, DescribeAnswersTheExportsRequests) {
  struct Case {
    const char* request;
    // Compared exactly. "!" marks a bad request and "?" an unset property; header.3 answering "!"
    // is what ends the level probe. rowheight() on a missing row still answers the static 80,
    // while Evaluate on one answers "".
    QString answer;
  } cases[] = {
      // the DataWindow
      {"Datawindow.Processing", "0"},
      {"Datawindow.Units", "0"},
      {"DataWindow.rows_per_detail", "1"},
      {"datawindow.bands", "header\theader.1\theader.2\tdetail\ttrailer.2\ttrailer.1\tsummary\tfooter"},
      {"DataWindow.Objects",
       "t_title\tt_two\tuser_id\tkind\tid\tvip\tcls\tlev\tsex\tfse\trq\tmemo\tc_label\tc_double\tc_day\t"
       "c_memo\tc_sum1\tc_cnt2\tc_total\tc_page\tl_1\tr_1\tb_1"},
      {"datawindow.header.1.Height", "60"},
      {"datawindow.header.2.Height", "0"},
      {"datawindow.header.3.Height", "!"},
      {"datawindow.trailer.1.height", "40"},
      {"datawindow.trailer.2.height", "30"},
      {"datawindow.header.height", "100"},
      {"datawindow.detail.height", "80"},
      {"datawindow.summary.height", "70"},
      {"datawindow.footer.height", "50"},
      {"DataWindow.Column.Count", "10"},
      {"#9.Name", "rq"},
      {"#0.Name", "!"},
      // types and bands
      {"t_title.type", "text"},
      {"kind.type", "column"},
      {"c_label.type", "compute"},
      {"l_1.type", "line"},
      {"r_1.type", "rectangle"},
      {"b_1.type", "button"},
      {"user_id.band", "header.1"},
      {"kind.band", "header.2"},
      {"c_sum1.band", "trailer.1"},
      {"c_cnt2.band", "trailer.2"},
      {"c_page.band", "footer"},
      {"r_1.band", "background"},
      {"b_1.band", "foreground"},
      // column types: columns and computed fields
      {"user_id.coltype", "char(6)"},
      {"memo.coltype", "char(300)"},
      {"fse.coltype", "decimal(2)"},
      {"kind.coltype", "long"},
      {"rq.coltype", "datetime"},
      {"c_label.coltype", "char(255)"},
      {"c_double.coltype", "number"},
      {"c_day.coltype", "date"},
      {"c_memo.coltype", "char(255)"},  // null in row 1: the type is still text
      {"c_sum1.coltype", "number"},
      {"c_cnt2.coltype", "long"},
      {"t_title.coltype", "!"},
      // column numbers
      {"id.id", "1"},
      {"memo.id", "10"},
      {"c_label.id", "!"},
      {"t_title.id", "!"},
      // texts and tags
      {"t_title.text", "积分 ~\"明细~\""},
      {"t_two.text", "\"第一行\r\n第二行\""},
      {"t_two.Tag", "two"},
      {"t_title.Tag", "?"},
      // geometry, visibility, format, border
      {"user_id.x", "10"},
      {"id.x", "\"10\tif(kind = 1, 10, 30)\""},
      {"id.y", "\"4\tif(kind = 1, 4, 40)\""},
      {"id.width", "150"},
      {"kind.height", "0"},
      {"fse.visible", "\"1\tfse >= 0\""},
      {"id.visible", "1"},
      {"fse.Format", "\"0.00\tif(fse < 0, ~\"0.0~\", ~\"#,##0.00~\")\""},
      {"rq.Format", "yyyy-mm-dd hh:mm:ss"},
      {"c_day.Format", "[shortdate]"},
      {"user_id.Border", "2"},
      {"id.Border", "0"},
      // fonts and alignment
      {"kind.Font.Face", "\"Arial\tif(kind = 1, '宋体', 'Arial')\""},
      {"kind.Font.Height", "\"-10\tif(kind = 1, -12, -10)\""},
      {"kind.font.weight", "\"400\tif(kind = 2, 700, 400)\""},
      {"kind.Font.Italic", "\"0\tif(kind = 2, 1, 0)\""},
      {"kind.font.underline", "\"0\tif(kind = 1, 1, 0)\""},
      {"kind.alignment", "\"0\tif(kind = 1, 2, 1)\""},
      {"fse.alignment", "1"},
      // colours
      {"fse.Color", "\"0\tif(fse < 0, rgb(255,0,0), rgb(0,0,0))\""},
      {"fse.Background.Color", "\"16777215\tif(kind = 2, rgb(0,255,0), rgb(255,255,255))\""},
      {"fse.Background.Mode", "2"},
      {"id.Background.Mode", "1"},
      {"memo.Background.Mode", "2"},  // transparent by default, coloured by its expression
      {"memo.Background.Color", "\"536870912\tif(isnull(memo), 536870912, rgb(255,255,0))\""},
      {"id.Color", "0"},
      // edit-style probes
      {"vip.CheckBox.On", "Y"},
      {"cls.DDDW.Name", "d_t_ex_cls"},
      {"lev.DDLB.Required", "no"},
      {"sex.RadioButtons.Columns", "2"},
      {"kind.Edit.CodeTable", "yes"},
      {"id.CheckBox.On", "?"},
      {"id.DDDW.Name", "?"},
      {"id.DDLB.Required", "?"},
      {"id.RadioButtons.Columns", "0"},
      {"id.Edit.CodeTable", "no"},
      {"c_label.CheckBox.On", "!"},
      {"c_label.Edit.CodeTable", "!"},
      // evaluations
      {"evaluate('rowheight()',1)", "80"},
      {"evaluate('rowheight()',3)", "120"},
      {"Evaluate('LookUpDisplay(kind)', 3)", "兑换"},
      {"Evaluate('LookUpDisplay(kind)', 5)", "5"},
      {"Evaluate('LookUpDisplay(cls)', 2)", "VIP卡"},
      {"Evaluate('LookUpDisplay(cls)', 3)", "7"},
      {"Evaluate('LookUpDisplay(cls)', 4)", ""},
      {"Evaluate('LookUpDisplay(lev)', 1)", "高级"},
      {"Evaluate('LookUpDisplay(lev)', 4)", "5"},
      {"Evaluate('LookUpDisplay(vip)', 1)", "Y"},
      {"Evaluate('LookUpDisplay(vip)', 3)", ""},
      {"Evaluate('c_label', 3)", "A1-2"},
      {"Evaluate('c_memo', 2)", "备注"},
      {"Evaluate('c_memo', 1)", ""},
      {"Evaluate('c_sum1', 1)", "5.5"},
      {"Evaluate('c_cnt2', 4)", "1"},
      {"evaluate(\"if(fse < 0, rgb(255,0,0), rgb(0,0,0))\", 1)", "255"},
      {"evaluate(\"fse >= 0\", 1)", "0"},
      {"evaluate(\"fse >= 0\", 2)", "1"},
      {"evaluate(\"fse >= 0\", 3)", ""},
      {"evaluate(\"if(fse < 0, ~\"0.0~\", ~\"#,##0.00~\")\", 1)", "0.0"},
      // bad requests
      {"nosuch.x", "!"},
      {"fse.nosuch", "!"},
      {"Evaluate('LookUpDisplay(nosuch)', 1)", "!"},
      {"Evaluate('nosuch', 1)", "!"},
      {"Evaluate('c_label', 99)", ""},
      {"Evaluate('c_label', -1)", ""},
      {"evaluate('rowheight()',99)", "80"},
  };
  // The request is streamed into the failure message, so a failed case names itself.
  for (const Case& c : cases) EXPECT_EQ(dw.Describe(c.request), c.answer) << c.request;
}

// What the export makes of the answers: kinds, display types and values per row.
TEST_F(Export, ValuesAsTheExportReadsThem) {
  struct Case {
    const char* object;
    QString code;
    int size, display;
    // Columns of display type other than 1 show lookup text. Every object's row 6 lies past the
    // fifth row.
    QStringList rows;  // rows 1..5, then row 6 (past the last)
  } cases[] = {
      {"id", "n", 0, 1, {"1", "2", "3", "4", "5", "<null>"}},
      {"user_id", "s", 6, 1, {"A1", "A1", "A1", "B2", "C3", "<null>"}},
      {"kind", "n", 0, 5, {"消费", "消费", "兑换", "兑换", "5", "<null>"}},
      {"vip", "s", 1, 2, {"Y", "N", "", "Y", "N", "<null>"}},
      {"cls", "n", 0, 3, {"普通卡", "VIP卡", "7", "", "普通卡", "<null>"}},
      {"lev", "s", 1, 4, {"高级", "普通", "", "5", "普通", "<null>"}},
      {"sex", "s", 1, 1, {"M", "F", "<null>", "M", "F", "<null>"}},
      {"fse", "n", 2, 1, {"-5", "10.5", "<null>", "3", "0.25", "<null>"}},
      {"rq",
       "dt",
       0,
       1,
       {"2024-03-01 08:00:00", "2024-03-02 09:30:00", "<null>", "2024-04-01 00:00:00", "2024-05-06 07:08:09",
        "<null>"}},
      {"memo", "s", 300, 1, {"<null>", " 备注 ", "x", "<null>", "<null>", "<null>"}},
      {"c_label", "s", 255, 1, {"A1-1", "A1-1", "A1-2", "B2-2", "C3-5", "<null>"}},
      {"c_double", "n", 0, 1, {"-10", "21", "<null>", "6", "0.5", "<null>"}},
      {"c_day", "d", 0, 1, {"2024-03-01", "2024-03-02", "<null>", "2024-04-01", "2024-05-06", "<null>"}},
      {"c_memo", "s", 255, 1, {"", "备注", "x", "", "", "<null>"}},
      {"t_title",
       "-",
       0,
       1,
       {"积分 ~\"明细~\"", "积分 ~\"明细~\"", "积分 ~\"明细~\"", "积分 ~\"明细~\"", "积分 ~\"明细~\"", "<null>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    // Text objects have no column type, so only their display type and text are checked.
    if (c.code != "-") {
      EXPECT_EQ(coltype(c.object).first, c.code);
      EXPECT_EQ(coltype(c.object).second, c.size);
    }
    EXPECT_EQ(displayType(c.object), c.display);
    QStringList got;
    // Row 6 checks that the reader stops at RowCount before calling any getter.
    for (long r = 1; r <= 6; ++r) got << value(c.object, r);
    EXPECT_EQ(got, c.rows);
  }
}

// Expression-valued properties: the static part, and the value per row through evaluate.
TEST_F(Export, ExpressionPropertiesEvaluatePerRow) {
  struct Case {
    const char* object;
    const char* property;
    QString value;
    bool isExpr;
    // Empty when isExpr is false, since the static value then applies to every row.
    QStringList rows;  // evaluate("<expr>", r) for rows 1..5
  } cases[] = {
      {"id", "x", "10", true, {"10", "10", "30", "30", "30"}},
      {"id", "y", "4", true, {"4", "4", "40", "40", "40"}},
      {"id", "width", "150", false, {}},
      {"fse", "visible", "1", true, {"0", "1", "", "1", "1"}},
      {"fse", "Format", "0.00", true, {"0.0", "#,##0.00", "#,##0.00", "#,##0.00", "#,##0.00"}},
      {"fse", "Color", "0", true, {"255", "0", "0", "0", "0"}},
      {"fse", "Background.Color", "16777215", true, {"16777215", "16777215", "65280", "65280", "16777215"}},
      {"kind", "Font.Face", "Arial", true, {"宋体", "宋体", "Arial", "Arial", "Arial"}},
      {"kind", "Font.Height", "-10", true, {"-12", "-12", "-10", "-10", "-10"}},
      {"kind", "font.weight", "400", true, {"400", "400", "700", "700", "400"}},
      {"kind", "Font.Italic", "0", true, {"0", "0", "1", "1", "0"}},
      {"kind", "font.underline", "0", true, {"1", "1", "0", "0", "0"}},
      {"kind", "alignment", "0", true, {"2", "2", "1", "1", "1"}},
      {"memo", "Background.Color", "536870912", true, {"536870912", "65535", "65535", "536870912", "536870912"}},
      {"fse", "alignment", "1", false, {}},
      {"rq", "Format", "yyyy-mm-dd hh:mm:ss", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + "." + c.property);
    Prop p = property(c.object, c.property);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.value, c.value);
    // Worked example: fse.Background.Color on row 3 has kind 2, so rgb(0,255,0) = 65280. Row 5 has
    // kind 5, so it gets white, 16777215.
    EXPECT_EQ(!p.expr.trimmed().isEmpty(), c.isExpr);
    QStringList got;
    if (c.isExpr)
      for (long r = 1; r <= 5; ++r) got << evalText(p.expr, r);
    EXPECT_EQ(got, c.rows);
  }
  // numeric properties read for a row, as the geometry is
  EXPECT_EQ(numberFor("id.x", 1), 10);
  EXPECT_EQ(numberFor("id.x", 3), 30);
  // The right edge the export computes: 10 + 150 = 160.
  EXPECT_EQ(numberFor("id.x", 1) + numberFor("id.width", 1), 160);
  EXPECT_EQ(numberFor("fse.visible", 1), 0);
  EXPECT_EQ(numberFor("fse.visible", 2), 1);
  EXPECT_EQ(numberFor("fse.visible", 3), -1);  // a null amount: not shown
  // id.visible has no expression, so the static 1 holds for any row, even one with null fields.
  EXPECT_EQ(numberFor("id.visible", 3), 1);
}

// Group levels, band list, group clauses and the column lines of the syntax.
TEST_F(Export, GroupsBandsAndSyntaxAsTheExportParsesThem) {
  // group count: probe header.N.Height until it is no number
  int levels = 0;
  // header.1 answers 60 and header.2 answers 0, both numbers. header.3 answers "!", so levels
  // stops at 2.
  while (true) {
    QString h = dw.Describe("datawindow.header." + QString::number(levels + 1) + ".Height");
    bool ok = false;
    h.toInt(&ok);
    if (h.isEmpty() || !ok) break;
    ++levels;
  }
  EXPECT_EQ(levels, 2);
  // new page per level, from the group clauses
  QString s = dw.Describe("DataWindow.Syntax");
  std::vector<bool> newPage;
  for (int l = 1; l <= levels; ++l) {
    bool np = false;
    // Finds the group clause, then the ')' that closes by=( … ), then the next ')' that closes the
    // clause. newpage=y is looked for only within that span.
    int p1 = s.indexOf("group(level=" + QString::number(l));
    int p2 = p1 >= 0 ? s.indexOf("by=(", p1) : -1;
    if (p2 >= 0) p2 = s.indexOf(')', p2 + 3);
    if (p2 >= 0) p2 = s.indexOf(')', p2 + 1);
    if (p2 >= 0) np = s.mid(p1, p2 - p1 + 1).toLower().contains("newpage=y");
    newPage.push_back(np);
  }
  EXPECT_EQ(newPage, std::vector<bool>({true, false}));
  // every object's band is one the export creates
  const QStringList bands = dw.Describe("datawindow.bands").split('\t');
  // Every object must sit in a listed band or in foreground or background; r_1 and b_1 use the
  // last two.
  for (const QString& o : dw.Describe("DataWindow.Objects").split('\t')) {
    QString b = dw.Describe(o + ".band");
    EXPECT_TRUE(bands.contains(b) || b == "foreground" || b == "background") << o.toStdString();
  }
  // group starts, each level
  struct Case {
    // FindGroupChange(start, level) gives the first row from start on where a group of that level
    // begins. It gives 0 when none is left and -1 for a level outside 1..2. A start of 0 or below
    // counts from row 1. Example: level 2 from row 2 gives 3, since kind changes from 1 to 2
    // there.
    long start;
    int level;
    long change;
  } changes[] = {{1, 1, 1}, {2, 1, 4},  {5, 1, 5}, {6, 1, 0},  {2, 2, 3},  {4, 2, 4}, {5, 2, 5},
                 {6, 2, 0}, {99, 2, 0}, {0, 1, 1}, {-3, 2, 1}, {1, 3, -1}, {1, 0, -1}};
  for (const Case& c : changes) EXPECT_EQ(dw.FindGroupChange(c.start, c.level), c.change) << c.start << "/" << c.level;
}

TEST_F(Export, RowsInDetailFromTheSyntax) {
  DataWindow two("d_t_ex2");
  EXPECT_EQ(two.Describe("DataWindow.rows_per_detail"), "2");
  EXPECT_EQ(two.Describe("DataWindow.Processing"), "0");
  QString s = two.Describe("DataWindow.Syntax");
  std::map<QString, int> rows;
  long p = 0;
  while (p >= 0) {
    // Each syntax line beginning with CR LF "column(" is cut at the next CR LF. p then moves to
    // that CR LF, so the next search finds the following line.
    long b = s.indexOf("\r\ncolumn(", p);
    if (b < 0) break;
    long e = s.indexOf("\r\n", b + 7);
    p = e < 0 ? -1 : e;
    QString c = s.mid(b, (e < 0 ? s.size() : e) - b);
    int n = c.indexOf("name=");
    int nb = n < 0 ? -1 : c.indexOf(' ', n + 5);
    int r = c.indexOf("row_in_detail=");
    int rb = r < 0 ? -1 : c.indexOf(' ', r + 14);
    // Lines lacking either key, or without a space after it, are skipped rather than read wrongly.
    if (nb < 0 || rb < 0) continue;
    rows[c.mid(n + 5, nb - n - 5)] = c.mid(r + 14, rb - r - 14).toInt();
  }
  EXPECT_EQ(rows, (std::map<QString, int>{{"id", 1}, {"fse", 1}, {"id_2", 2}, {"fse_2", 2}}));
  EXPECT_EQ(two.Describe("id_2.id"), "1");
  EXPECT_EQ(two.Describe("fse_2.coltype"), "decimal(2)");
  // the second place is read by its object's name
  two.SetTransObject(rt::sqlca());
  ASSERT_EQ(two.Retrieve(), 5);
  // Reading by the second placement's name reaches the same row's fse: row 2 gives 10.5, and row
  // 3's null gives nothing.
  ASSERT_TRUE(two.GetItemDecimal(2, "fse_2").has_value());
  EXPECT_EQ(rt::String(rt::Value(*two.GetItemDecimal(2, "fse_2"))), "10.5");
  EXPECT_FALSE(two.GetItemDecimal(3, "fse_2").has_value());
  EXPECT_EQ(two.Describe("Evaluate('fse_2', 5)"), "0.25");
  EXPECT_EQ(two.Describe("Evaluate('LookUpDisplay(id_2)', 4)"), "4");
  EXPECT_EQ(two.GetItemString(4, "id_2"), "4");
}

// A DataWindow without an object, bad rows, bad columns and null items answer without a crash.
TEST_F(Export, BadRequestsNeverCrash) {
  // Without a data object, Syntax answers "" but Objects and evaluate answer "!". The export tests
  // for the empty Syntax.
  DataWindow none;
  EXPECT_EQ(none.Describe("DataWindow.Syntax"), "");  // the export's "empty report" test
  EXPECT_EQ(none.Describe("DataWindow.Objects"), "!");
  EXPECT_EQ(none.Describe("evaluate('rowheight()',1)"), "!");
  EXPECT_EQ(none.RowCount(), 0);
  EXPECT_EQ(none.FindGroupChange(1, 1), -1);
  EXPECT_FALSE(none.GetItemDecimal(1, "x").has_value());
  EXPECT_EQ(none.Modify("DataWindow.Crosstab.StaticMode=Yes"), "no DataWindow object");

  // Row 0, negative rows, the row just past the fifth and a far row all give nulls or "" and never
  // crash.
  for (long row : {0L, -1L, 6L, 1000000L}) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(dw.GetItem(row, 1).isNull());
    EXPECT_TRUE(dw.GetItem(row, "c_label").isNull());
    EXPECT_FALSE(dw.GetItemDecimal(row, "fse").has_value());
    EXPECT_FALSE(dw.GetItemDate(row, "c_day").isValid());
    EXPECT_FALSE(dw.GetItemDateTime(row, "rq").isValid());
    EXPECT_FALSE(dw.GetItemTime(row, "rq").isValid());
    EXPECT_EQ(dw.LookUpDisplay(3, row), "");
    EXPECT_EQ(dw.Describe("Evaluate('LookUpDisplay(cls)', " + QString::number(row) + ")"), "");
    EXPECT_EQ(dw.Describe("evaluate(\"fse * 2\", " + QString::number(row) + ")"), "");
    // Evaluate on a bad row still returns a non-null QString, which the export can handle without
    // a null check.
    EXPECT_EQ(dw.Describe("Evaluate('c_sum1', " + QString::number(row) + ")").isNull(), false);
  }
  // An unknown name, #0, #11 (past the ten columns), an empty name and a bare "#" are all refused.
  for (const char* col : {"nosuch", "#0", "#11", "", "#"}) {
    SCOPED_TRACE(col);
    EXPECT_TRUE(dw.GetItem(1, col).isNull());
    EXPECT_FALSE(dw.GetItemDecimal(1, col).has_value());
    EXPECT_EQ(dw.SetItem(1, col, rt::Value(1)), -1);
  }
  // criteria naming unknown columns are refused; the rows stay as they are
  EXPECT_EQ(dw.SetFilter("nosuch = 1"), -1);
  EXPECT_EQ(dw.SetSort("nosuch A"), -1);
  EXPECT_EQ(dw.Find("nosuch = 1", 1, 5), -1);
  EXPECT_EQ(dw.Filter(), 1);
  EXPECT_EQ(dw.RowCount(), 5);
  EXPECT_TRUE(dw.Evaluate("nosuch", 1).isNull());
  for (long row : {0L, -1L, 6L}) {
    SCOPED_TRACE(row);
    // Row 0 is passed as 99 in these two calls, so each call names a row beyond the five.
    EXPECT_EQ(dw.DeleteRow(row == 0 ? 99 : row), -1);
    EXPECT_EQ(dw.SelectRow(row == 0 ? 99 : row, true), -1);
    EXPECT_FALSE(dw.IsSelected(row));
    EXPECT_EQ(dw.SetItem(row, "fse", rt::Value(1)), -1);
    EXPECT_EQ(dw.GetItemStatus(row, 1), ItemStatus::NotModified);
  }
  EXPECT_EQ(dw.RowCount(), 5);
  EXPECT_EQ(dw.ModifiedCount(), 0);
  EXPECT_EQ(dw.LookUpDisplay(0, 1), "");
  EXPECT_EQ(dw.LookUpDisplay(11, 1), "");
  // null items: getters give null, displays give ""
  EXPECT_FALSE(dw.GetItemDecimal(3, "fse").has_value());
  EXPECT_FALSE(dw.GetItemDateTime(3, "rq").isValid());
  EXPECT_FALSE(dw.GetItemDate(3, "c_day").isValid());
  // Column 8 is fse, and row 3 holds its null, which displays as "".
  EXPECT_EQ(dw.displayText(8, 3), "");
  // Each malformed or cut-off request answers "!".
  for (const char* req :
       {"evaluate(", "evaluate('x'", "evaluate('fse', x)", "Evaluate('', 1)", ".", "..x", "#.name", "datawindow.",
        "datawindow.header.9.height", "fse.", "evaluate(\"fse\"", "evaluate('rowheight()')"})
    EXPECT_EQ(dw.Describe(req), "!") << req;
}

// Typed text goes into a filter as a literal: it never changes the filter's shape.
TEST_F(Export, TypedTextNeverChangesAFiltersShape) {
  // Row 5's memo holds an apostrophe, a tilde and double quotes. Each typed string must fail to
  // match it unless it is that exact text.
  sql("UPDATE t_ex SET memo = 'it''s ~ \"x\"' WHERE id = 5");
  ASSERT_EQ(dw.Retrieve(), 5);
  const QString typed[] = {
      "x' or '1'='1",
      "x\" or \"1\"=\"1",
      "~",
      "a~",
      "~'",
      "'",
      "\"",
      "' or memo <> '",
      "a' + 'b",
      "%",
      "x~' or 1=1 or '~",
      "\t",
      "\r\n",
      ") or (1=1",
  };
  for (const QString& t : typed) {
    SCOPED_TRACE(t.toStdString());
    // Quote turns the typed text into one literal. No memo equals it, so all five rows move to the
    // filtered buffer.
    ASSERT_EQ(dw.SetFilter("memo = " + Quote(t)), 1);
    dw.Filter();
    EXPECT_EQ(dw.RowCount(), 0);
    EXPECT_EQ(dw.FilteredCount(), 5);
    // Row 5's memo differs from every typed string, so exactly one row is left.
    ASSERT_EQ(dw.SetFilter("memo <> " + Quote(t) + " and id = 5"), 1);
    dw.Filter();
    EXPECT_EQ(dw.RowCount(), 1);
    // The search runs only over the one visible row and finds nothing, so Find returns 0.
    EXPECT_EQ(dw.Find("memo = " + Quote(t), 1, 5), 0);
  }
  // the stored text itself is found exactly
  ASSERT_EQ(dw.SetFilter("memo = " + Quote("it's ~ \"x\"")), 1);
  dw.Filter();
  ASSERT_EQ(dw.RowCount(), 1);
  EXPECT_EQ(dw.GetItemString(1, "id"), "5");
  // An empty filter brings every filtered row back.
  dw.SetFilter("");
  dw.Filter();
  EXPECT_EQ(dw.RowCount(), 5);
}

// Group sums over large groups: each value costs one pass over its group, not one per row.
TEST_F(Export, GroupValuesOverLargeGroups) {
  sql("DELETE FROM t_ex");
  // Rows 1 to 15000 belong to user A and rows 15001 to 20000 to B, each with kind 1 and fse 1.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO t_ex (id, user_id, kind, fse) SELECT i, CASE WHEN i <= 15000 THEN 'A' ELSE 'B' END, 1, 1 FROM n");
  ASSERT_EQ(dw.Retrieve(), 20000);
  EXPECT_EQ(dw.FindGroupChange(2, 1), 15001);
  // kind is 1 throughout, yet level 2 also starts at 15001, because a change in the outer level
  // begins a new inner group.
  EXPECT_EQ(dw.FindGroupChange(2, 2), 15001);
  EXPECT_EQ(dw.FindGroupChange(15002, 2), 0);
  // A 15000-row group of 1s sums to 15000. The next two lines check the 5000 rows of B.
  EXPECT_EQ(dw.Describe("Evaluate('c_sum1', 15000)"), "15000");
  EXPECT_EQ(dw.Describe("Evaluate('c_sum1', 20000)"), "5000");
  EXPECT_EQ(dw.Describe("Evaluate('c_cnt2', 15001)"), "5000");
  EXPECT_EQ(dw.Describe("Evaluate('c_total', 1)"), "20000");
}

// The presentation style code the export branches on, and the crosstab switch it makes.
TEST_F(Export, ProcessingFollowsTheStyle) {
  struct Case {
    Style style;
    QString processing;
  } cases[] = {{Style::Freeform, "0"}, {Style::Tabular, "0"}, {Style::Group, "0"}, {Style::NUp, "0"},
               {Style::Grid, "1"},     {Style::Label, "2"},   {Style::Graph, "3"}, {Style::Crosstab, "4"}};
  for (const Case& c : cases) {
    auto def = std::make_shared<Definition>();
    def->name = "d_t_style";
    def->style = c.style;
    def->column("id", ColType::Long);
    def->band("detail", 60);
    def->field("id").at(0, 0, 100, 60);
    DataWindow s;
    // A definition built in code, not registered by name, is attached directly.
    ASSERT_EQ(s.setDefinition(def), 1);
    EXPECT_EQ(s.Describe("DataWindow.Processing"), c.processing) << int(c.style);
    EXPECT_FALSE(s.Describe("DataWindow.Syntax").isEmpty());
    // The trailing space keeps one code from matching as the prefix of a longer one.
    EXPECT_TRUE(s.Describe("DataWindow.Syntax").contains("processing=" + c.processing + " "));
    // With an object attached the crosstab switch answers "" for every style. Without one, the
    // Modify call returns an error text instead.
    EXPECT_EQ(s.Modify("DataWindow.Crosstab.StaticMode=Yes"), "");
  }
}
