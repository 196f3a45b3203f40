// The export field's value per row, numeric properties for a row, and unquoting of texts.
#include "export/field_fixture.h"

using namespace dwrtest;
using namespace rt::dw;

namespace {

// Builds a tabular definition with one field for each column and a different display on several of
// them: a visibility expression on amount, a code table on kind, a check box on vip and radio
// buttons on sex. It adds two computed fields in the detail band and one text in the header.
void valueKinds(Definition& d) {
  d.style = Style::Tabular;
  d.column("id", ColType::Long);
  d.column("name", ColType::Char, 10);
  d.column("amount", ColType::Decimal, 2);
  d.column("kind", ColType::Decimal, 0);
  d.column("vip", ColType::Char, 1);
  d.column("sex", ColType::Decimal, 0);
  d.column("day", ColType::Date);
  d.column("stamp", ColType::DateTime);
  d.column("at", ColType::Time);
  d.band("header", 60);
  d.band("detail", 80);
  d.field("id").at(10, 4, 100, 60);
  d.field("name").at(120, 4, 100, 60);
  d.field("amount").at(230, 4, 100, 60).visible(true, "amount >= 0");
  // Each pair maps display text to data value, so kind 1 reads back as "消费", while row 2's kind 9
  // matches no entry and reads back as the raw "9".
  d.field("kind").at(340, 4, 100, 60).codeTable({{"消费", "1"}, {"兑换", "2"}});
  d.field("vip").at(450, 4, 100, 60).checkBox("Y", "N", "贵宾");
  d.field("sex").at(560, 4, 100, 60).radio({{"男", "1"}, {"女", "2"}}, 2);
  d.field("day").at(670, 4, 100, 60);
  d.field("stamp").at(780, 4, 100, 60);
  d.field("at").at(890, 4, 100, 60);
  d.compute("c_label", "detail", "name + '-' + string(id)").at(1000, 4, 100, 60);
  d.compute("c_double", "detail", "amount * 2").at(1110, 4, 100, 60);
  d.text("t_title", "header", "积分 \"明细\"").at(10, 4, 250, 60);
}

// Prefixes the value's kind so a string "9" and a number 9 compare unequal. Anything neither
// string nor number prints as "d:", which covers the date, datetime and time columns here.
QString show(const rt::Value& v) {
  if (v.isNull()) return "<null>";
  const char* kind = v.isString() ? "s:" : v.isNumber() ? "n:" : "d:";
  return kind + rt::String(v);
}

}  // namespace

TEST(FieldValue, ValueByKindDisplayTypeAndColumnType) {
  FieldEnv env(valueKinds);
  env.row({{"id", 1},
           {"name", "张三"},
           {"amount", rt::Dec("12.50")},
           {"kind", 1},
           {"vip", "Y"},
           {"sex", 2},
           {"day", rt::Date(2024, 3, 1)},
           {"stamp", rt::DateTime(rt::Date(2024, 3, 1), rt::Time(8, 9, 10))},
           {"at", rt::Time(7, 30, 0)}});
  // Row 2 has a kind with no code-table entry, a negative amount and no name. Row 3 sets only id,
  // so every other column is null.
  env.row({{"id", 2}, {"kind", 9}, {"vip", "N"}, {"amount", rt::Dec("-3")}});
  env.row({{"id", 3}});  // nulls
  struct Case {
    const char* object;
    int kind;
    // Row 4 yields null for every object, the constant text included.
    QStringList rows;  // band rows 1..4 (row 4 lies past the last)
  } cases[] = {
      {"id", n_dwr_field::kColumn, {"n:1", "n:2", "n:3", "<null>"}},
      {"name", n_dwr_field::kColumn, {"s:张三", "<null>", "<null>", "<null>"}},
      {"amount", n_dwr_field::kColumn, {"n:12.5", "n:-3", "<null>", "<null>"}},
      // code table on a number: the display text, the raw value when no entry matches
      {"kind", n_dwr_field::kColumn, {"s:消费", "s:9", "s:", "<null>"}},
      {"vip", n_dwr_field::kColumn, {"s:Y", "s:N", "s:", "<null>"}},
      // radio buttons: the data value
      {"sex", n_dwr_field::kColumn, {"n:2", "<null>", "<null>", "<null>"}},
      {"day", n_dwr_field::kColumn, {"d:2024-03-01", "<null>", "<null>", "<null>"}},
      {"stamp", n_dwr_field::kColumn, {"d:2024-03-01 08:09:10", "<null>", "<null>", "<null>"}},
      {"at", n_dwr_field::kColumn, {"d:07:30:00", "<null>", "<null>", "<null>"}},
      {"c_label", n_dwr_field::kCompute, {"s:张三-1", "s:", "s:", "<null>"}},
      {"c_double", n_dwr_field::kCompute, {"n:25", "n:-6", "<null>", "<null>"}},
      {"t_title", n_dwr_field::kText, {"s:积分 \"明细\"", "s:积分 \"明细\"", "s:积分 \"明细\"", "<null>"}},
      {"t_title", n_dwr_field::kColumn, {"<null>", "<null>", "<null>", "<null>"}},  // type "-"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    n_dwr_field& f = env.field(c.object, c.kind);
    QStringList got;
    // Rows are numbered from 1, and 4 is one past the three inserted rows.
    for (long r = 1; r <= 4; ++r) got << show(f.of_getvalue(r));
    EXPECT_EQ(got, c.rows);
  }
}

// With two rows per detail band, the second place in a band starting at row r shows row r + 1.
// With 11 rows the bands start at 1, 3, 5, 7, 9 and 11.
TEST(FieldValue, SecondRowInDetailReadsTheShiftedRow) {
  FieldEnv env([](Definition& d) {
    d.style = Style::NUp;
    d.rowsPerDetail = 2;
    d.column("id", ColType::Long);
    d.column("name", ColType::Char, 8);
    d.band("detail", 80);
    d.field("id").at(10, 4, 100, 60);
    // The row_in_detail set to "2" moves the object into the band's second place, and the column
    // assignment ties it to the data column.
    d.object("id_2", ObjType::Column, "detail").at(200, 4, 100, 60).set("row_in_detail", "2").column = "id";
    d.object("name_2", ObjType::Column, "detail").at(300, 4, 100, 60).set("row_in_detail", "2").column = "name";
  });
  for (int i = 1; i <= 11; ++i) env.row({{"id", i}, {"name", "n" + QString::number(i)}});
  n_dwr_field& first = env.field("id", n_dwr_field::kColumn);
  n_dwr_field& second = env.field("id_2", n_dwr_field::kColumn, 2);
  n_dwr_field& name2 = env.field("name_2", n_dwr_field::kColumn, 2);
  EXPECT_EQ(first.of_getvalue(11).toString(), "11");
  // Band row 9 plus one gives data row 10.
  EXPECT_EQ(second.of_getvalue(9).toString(), "10");
  EXPECT_EQ(name2.of_getvalue(9).toString(), "n10");  // by column number, in the shifted row
  // 11 + 1 = 12 lies past the 11 rows, so the second place of the last band has no value.
  EXPECT_TRUE(second.of_getvalue(11).isNull());       // the last detail band's second place
  EXPECT_TRUE(name2.of_getvalue(11).isNull());
}

TEST(FieldValue, DescribeExprReadsPlainOrEvaluatedNumbers) {
  FieldEnv env(valueKinds);
  // Gives x the plain value "10" together with an expression. The results below (30 and 250) show
  // that the expression wins over the plain value.
  env.def->findObject("id")->set("x", "10", "if(id = 2, 250, 30)");
  env.row({{"id", 1}, {"amount", rt::Dec("-1")}});
  env.row({{"id", 2}, {"amount", rt::Dec("5")}});
  env.row({{"id", 3}});
  n_dwr_field& f = env.field("id", n_dwr_field::kColumn);
  struct Case {
    const char* request;
    long row, result;
  } cases[] = {
      {"id.width", 1, 100},      {"id.width", 2, 100},  // plain: the row does not matter
      {"id.x", 1, 30},           {"id.x", 2, 250},      // expression: evaluated for the row
      {"amount.visible", 1, 0},  {"amount.visible", 2, 1},
      {"amount.visible", 3, -1},  // null amount: the evaluation answers nothing
      {"t_title.width", 1, 250},
  };
  // Requests name any object in the definition, not only the field asked. With amount >= 0, -1
  // gives 0, 5 gives 1, and null gives -1.
  for (const Case& c : cases) EXPECT_EQ(f.of_describe_expr(c.request, c.row), c.result) << c.request << c.row;
}

TEST(FieldValue, UnquoteDropsQuotesOnlyAroundLineBreaks) {
  struct Case {
    QString in, out;
  } cases[] = {
      {"\"one line\"", "\"one line\""}, {"\"a\r\nb\"", "a\r\nb"}, {"\"a\nb\"", "a\nb"}, {"\"a\rb\"", "a\rb"},
      {"say ~\"hi~\"", "say \"hi\""},   {"~~\"", "\""},           {"a~b~", "a~b~"},     {"", ""},
  };
  // Quotes around "one line" stay, since there is no line break inside. A tilde before a quote
  // yields the quote. A tilde before any other character, or at the end, is kept.
  for (const Case& c : cases) EXPECT_EQ(n_dwr_field::of_unquote(c.in), c.out) << c.in.toStdString();
  // A null string stays null rather than becoming empty.
  EXPECT_TRUE(n_dwr_field::of_unquote(QString()).isNull());
}
