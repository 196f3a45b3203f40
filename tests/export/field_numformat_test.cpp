// Display formats of the DataWindow turned into spreadsheet number formats.
#include "export/field_fixture.h"

using namespace dwrtest;
using namespace rt::dw;

TEST(FieldNumFormat, ChangeFormatByColumnType) {
  struct Case {
    const char* format;
    const char* coltype;
    int colsize;
    const char* result;
  } cases[] = {
      // the general keyword by type, any case
      {"[General]", "d", 0, "yyyy-mm-dd"},
      {"[general]", "dt", 0, "yyyy-mm-dd hh:mm:ss"},
      {"[GENERAL]", "t", 0, "hh:mm"},
      {"[General]", "s", 0, "@"},
      {"[General]", "n", 0, "@"},
      {"[General]", "-", 0, "@"},
      // keywords, every occurrence, any case, the rest keeps its case
      {"[Currency]", "n", 0, "$#,##0.00"},
      {"[currency] / [CURRENCY]", "n", 0, "$#,##0.00 / $#,##0.00"},
      {"[ShortDate] Xx", "d", 0, "yyyy-mm-dd Xx"},
      {"[DATE]", "d", 0, "yyyy-mm-dd"},
      {"[Time]", "t", 0, "hh:mm"},
      {"[LongDate]", "d", 0, "[LongDate]"},
      {"yyyy-mm-dd hh:mm:ss", "dt", 0, "yyyy-mm-dd hh:mm:ss"},
      // a text format anywhere replaces the whole
      {"@", "s", 20, "@"},
      {"x@y", "d", 0, "yyyy-mm-dd"},
      // sections
      {"[General];[red][General]", "n", 0, "General;[red]General"},
      {"0;1;2;3", "n", 0, "0;1;2"},
      {"0;1;2;3", "d", 0, "0;1;2;3"},
      {"0;1;2;3", "s", 0, "0;1;2;3"},
      {"0.00' 元';-0.00", "n", 0, "0.00\" 元\";-0.00"},
      {"0.00' 元'", "n", 0, "0.00' 元'"},
      {"0;;0.00", "n", 0, "0;0.00"},
      {"0;", "n", 0, "0"},
      // wide character columns get no format at all
      {"[General]", "s", 300, ""},
      {"0.00", "n", 300, ""},
      {"[General]", "s", 255, "@"},
      {"", "n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " / " + c.coltype);
    n_dwr_field f;
    f.is_coltype = c.coltype;
    f.ii_colsize = c.colsize;
    QString in = QString::fromUtf8(c.format);
    const QString out = f.of_change_format(in, c.coltype);
    EXPECT_EQ(out, QString::fromUtf8(c.result));
    EXPECT_EQ(in, out);  // left in the argument too
  }
  // "[general]" follows the field's own type, the sections the argument's
  n_dwr_field f;
  f.is_coltype = "d";
  QString in = "[general];0;0;0";
  EXPECT_EQ(f.of_change_format(in, "n"), "yyyy-mm-dd;0;0");
}

TEST(FieldNumFormat, StaticAndEvaluatedFormats) {
  FieldEnv env([](Definition& d) {
    d.column("day", ColType::Date);
    d.column("memo", ColType::Char, 300);
    d.column("amount", ColType::Decimal, 2);
    d.band("detail", 80);
    d.field("day").at(10, 4, 100, 60);  // no format: the type default
    d.field("memo").at(10, 4, 100, 60).format("@@@");
    d.field("amount").at(10, 4, 100, 60).format("0.00", "if(amount > 0, '[currency]', '   ')");
  });
  env.row({{"amount", rt::Dec("1")}});
  env.row({{"amount", rt::Dec("-1")}});
  n_dwr_field& day = env.field("day", n_dwr_field::kColumn);
  EXPECT_EQ(FieldEnv::v97(day.invo_format).is_num_format, "yyyy-mm-dd");
  EXPECT_FALSE(day.ib_format_expr);
  n_dwr_field& memo = env.field("memo", n_dwr_field::kColumn);
  EXPECT_EQ(FieldEnv::v97(memo.invo_format).is_num_format, "");
  n_dwr_field& amount = env.field("amount", n_dwr_field::kColumn);
  EXPECT_TRUE(amount.ib_format_expr);
  EXPECT_EQ(amount.of_descr_numformat(), "0.00");
  EXPECT_EQ(FieldEnv::v97(amount.invo_format).is_num_format, "0.00");
  EXPECT_EQ(FieldEnv::v97(amount.of_get_format(1)).is_num_format, "$#,##0.00");
  EXPECT_EQ(FieldEnv::v97(amount.of_get_format(2)).is_num_format, "@");  // blanks: the type default
  EXPECT_EQ(amount.of_get_format(3), amount.invo_format);
}
