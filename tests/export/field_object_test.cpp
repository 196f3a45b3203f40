// The export field as an object: binding, column type and width, display type, initialisation.
#include "export/field_fixture.h"

using namespace dwrtest;
using namespace rt::dw;

namespace {

// The definition covers every column type, each edit style the display-type test tells apart, and
// computed fields whose coltype is spaced, carries a precision, or names a type with no code. It
// also has two header texts, one holding quotes and one holding a CR-LF break.
void allKinds(Definition& d) {
  d.style = Style::Tabular;
  d.column("name", ColType::Char, 20);
  d.column("amount", ColType::Decimal, 2);
  d.column("qty", ColType::Long);
  d.column("n", ColType::Int);
  d.column("num", ColType::Number);
  d.column("day", ColType::Date);
  d.column("stamp", ColType::DateTime);
  d.column("ts", ColType::Timestamp);
  d.column("at", ColType::Time);
  d.column("memo", ColType::Char, 300);
  d.column("flag", ColType::Char, 1);
  d.column("cls", ColType::Long);
  d.column("lev", ColType::Char, 1);
  d.column("sex", ColType::Char, 1);
  d.column("kind", ColType::Decimal, 0);
  d.band("header", 60);
  d.band("detail", 80);
  for (const char* c : {"name", "amount", "qty", "n", "num", "day", "stamp", "ts", "at", "memo"})
    d.field(c).at(10, 4, 100, 60);
  // edit styles
  d.field("flag").at(10, 4, 100, 60).codeTable({{"是", "Y"}}).checkBox("Y", "N", "");
  d.field("cls").at(10, 4, 100, 60).dddw("d_none", "name", "id");
  d.field("lev").at(10, 4, 100, 60).ddlb({{"高", "9"}});
  d.field("sex").at(10, 4, 100, 60).radio({{"男", "M"}, {"女", "F"}}, 2);
  d.field("kind").at(10, 4, 100, 60).codeTable({{"消费", "1"}});
  // radio0 shows the same column as sex, with radio buttons given 0 instead of 2 as the second
  // argument; both still end with display type 1.
  d.object("radio0", ObjType::Column, "detail").at(10, 4, 100, 60).column = "sex";
  d.findObject("radio0")->radio({{"男", "M"}}, 0);
  // computed fields with odd type texts
  d.compute("c_text", "detail", "name + 'x'").at(10, 4, 100, 60);
  d.compute("c_num", "detail", "amount * 2").at(10, 4, 100, 60);
  d.compute("c_spaced", "detail", "name").set("coltype", " Char(10) ");
  d.compute("c_two", "detail", "amount").set("coltype", "decimal(10,2)");
  d.compute("c_real", "detail", "amount").set("coltype", "real");
  d.compute("c_ulong", "detail", "qty").set("coltype", "ULong");
  d.text("t_head", "header", "单\"价\"");
  d.text("t_two", "header", "第一行\r\n第二行");
}

}  // namespace

// The cases trace the type text to a code and a size. Char(20) gives s and 20. For decimal(10,2)
// the first number, 10, is kept. ' Char(10) ' reads as s and 10 despite its spaces and case. A
// computed text with no declared type gets 255. real, ULong and an unknown object give '-' and 0.
TEST(FieldObject, ColumnTypeAndWidthFromTheTypeProperty) {
  FieldEnv env(allKinds);
  struct Case {
    const char* object;
    int kind;
    const char* code;
    int size;
  } cases[] = {
      {"name", n_dwr_field::kColumn, "s", 20},      {"amount", n_dwr_field::kColumn, "n", 2},
      {"qty", n_dwr_field::kColumn, "n", 0},        {"n", n_dwr_field::kColumn, "n", 0},
      {"num", n_dwr_field::kColumn, "n", 0},        {"day", n_dwr_field::kColumn, "d", 0},
      {"stamp", n_dwr_field::kColumn, "dt", 0},     {"ts", n_dwr_field::kColumn, "dt", 0},
      {"at", n_dwr_field::kColumn, "t", 0},         {"memo", n_dwr_field::kColumn, "s", 300},
      {"c_text", n_dwr_field::kCompute, "s", 255},  {"c_num", n_dwr_field::kCompute, "n", 0},
      {"c_spaced", n_dwr_field::kCompute, "s", 10}, {"c_two", n_dwr_field::kCompute, "n", 10},
      {"c_real", n_dwr_field::kCompute, "-", 0},    {"c_ulong", n_dwr_field::kCompute, "-", 0},
      {"t_head", n_dwr_field::kText, "s", 0},       {"nosuch", n_dwr_field::kColumn, "-", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    // env.field keeps each field in a vector of unique_ptr, so earlier references stay valid as
    // more fields are added.
    n_dwr_field& f = env.field(c.object, c.kind);
    EXPECT_EQ(f.is_coltype, c.code);
    EXPECT_EQ(f.ii_colsize, c.size);
    EXPECT_EQ(f.is_dwo_name, c.object);
    EXPECT_EQ(f.ii_dwo_type, c.kind);
  }
  // a text object read as a column has no type: "-"
  n_dwr_field f;
  f.of_register(&env.dw, &env.book, &env.colors);
  f.is_dwo_name = "t_head";
  EXPECT_EQ(f.of_get_item_coltype(), "-");
}

// The cases map edit styles to display types: 1 plain, 2 check box, 3 drop-down DataWindow, 4
// drop-down list box, 5 code table. Radio buttons, text objects and unknown objects all give 1.
TEST(FieldObject, DisplayTypeByEditStyleFirstTestWins) {
  FieldEnv env(allKinds);
  struct Case {
    const char* object;
    int kind, display;
  } cases[] = {
      {"name", n_dwr_field::kColumn, 1},   {"flag", n_dwr_field::kColumn, 2},  // check box beats code table
      {"cls", n_dwr_field::kColumn, 3},    {"lev", n_dwr_field::kColumn, 4},    {"sex", n_dwr_field::kColumn, 1},
      {"radio0", n_dwr_field::kColumn, 1}, {"kind", n_dwr_field::kColumn, 5},   {"c_text", n_dwr_field::kCompute, 1},
      {"t_head", n_dwr_field::kText, 1},   {"nosuch", n_dwr_field::kColumn, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    n_dwr_field& f = env.field(c.object, c.kind);
    EXPECT_EQ(f.ii_column_display_type, c.display);
    // The stored field and the getter must agree for every case.
    EXPECT_EQ(f.of_get_column_display_type(), c.display);
  }
}

// Rows are inserted before the fields are bound, because of_init takes the row count once at that
// point.
TEST(FieldObject, InitReadsTextRowCountAndFormatOnce) {
  FieldEnv env(allKinds);
  env.row({{"name", "a"}});
  env.row({{"name", "b"}});

  n_dwr_field& text = env.field("t_head", n_dwr_field::kText);
  EXPECT_EQ(env.initResult, 1);
  EXPECT_EQ(text.is_text, QString::fromUtf8("单\"价\""));
  EXPECT_EQ(text.is_coltype, "s");
  EXPECT_EQ(text.ii_column_display_type, 1);
  EXPECT_EQ(text.il_dw_row_count, 2);  // every kind takes the row count
  ASSERT_NE(text.invo_format, nullptr);

  n_dwr_field& two = env.field("t_two", n_dwr_field::kText);
  EXPECT_EQ(two.is_text, QString::fromUtf8("第一行\r\n第二行"));

  n_dwr_field& col = env.field("name", n_dwr_field::kColumn);
  n_dwr_field& comp = env.field("c_num", n_dwr_field::kCompute);
  EXPECT_EQ(col.il_dw_row_count, 2);
  EXPECT_EQ(comp.il_dw_row_count, 2);
  EXPECT_TRUE(col.is_text.isEmpty());
  // rows gained after initialisation are not seen
  env.row({{"name", "c"}});
  EXPECT_EQ(col.il_dw_row_count, 2);
  // Row 3 exists in the DataWindow but lies past the count of 2 kept at init, so of_getvalue gives
  // a null value instead of "c".
  EXPECT_TRUE(col.of_getvalue(3).isNull());
  EXPECT_EQ(col.of_getvalue(2).toString(), "b");
}

TEST(FieldObject, InitWithoutAFormatStillSetsWhatItRead) {
  FieldEnv env(allKinds);
  env.row({{"name", "a"}});
  // The base workbook answers 1 to registration but hands out no format, so of_init below fails
  // only at its last step.
  n_xls_workbook noFormats;  // the abstract writer hands out no format
  n_dwr_field f;
  EXPECT_EQ(f.of_register(&env.dw, &noFormats, &env.colors), 1);
  EXPECT_EQ(f.idw_dw, &env.dw);
  EXPECT_EQ(f.invo_writer, &noFormats);
  EXPECT_EQ(f.invo_colors, &env.colors);
  // kind is Decimal(0) with a code table, so before the format request fails of_init has already
  // stored type n, display type 5 and the row count of 1.
  EXPECT_EQ(f.of_init("kind", n_dwr_field::kColumn), -1);
  EXPECT_EQ(f.is_coltype, "n");
  EXPECT_EQ(f.ii_column_display_type, 5);
  EXPECT_EQ(f.il_dw_row_count, 1);
  EXPECT_EQ(f.invo_format, nullptr);
  EXPECT_FALSE(f.ib_custom_format);
  // With no base format, of_get_format answers null instead of building a row format.
  EXPECT_EQ(f.of_get_format(1), nullptr);

  n_dwr_field t;
  t.of_register(&env.dw, &noFormats, &env.colors);
  // A text object fails the same way but still keeps its text, quotes included.
  EXPECT_EQ(t.of_init("t_head", n_dwr_field::kText), -1);
  EXPECT_EQ(t.is_text, QString::fromUtf8("单\"价\""));
  EXPECT_EQ(t.il_dw_row_count, 1);
}
