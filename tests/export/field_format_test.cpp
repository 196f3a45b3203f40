// The export field's base cell format: property reading, the static readers of fonts,
// alignment and colours, and the set-up of the format with its border rules.
#include "export/field_fixture.h"

using namespace dwrtest;
using namespace rt::dw;

namespace {

void plain(Definition& d) {
  d.style = Style::Tabular;
  d.column("name", ColType::Char, 10);
  d.column("amount", ColType::Decimal, 2);
  d.column("day", ColType::Date);
  d.band("detail", 80);
  d.field("name").at(10, 4, 100, 60).font("宋体", -12, 700).align(2).border(0);
  d.field("amount").at(120, 4, 100, 60).format("#,##0.00").align(1).border(5).color(rgb(255, 0, 0));
  d.field("day").at(230, 4, 100, 60).format("[shortdate]").background(rgb(0, 0, 255));
  d.text("t_head", "detail", "标题").at(10, 4, 100, 60).set("font.italic", "1").set("font.underline", "yes");
}

}  // namespace

TEST(FieldFormat, CheckPropertySplitsValueAndExpression) {
  FieldEnv env([](Definition& d) {
    d.column("a", ColType::Long);
    d.band("detail", 80);
    d.field("a")
        .at(10, 4, 100, 60)
        .color(0, "if(a > 1, 255, 0)")
        .set("font.face", "\"Arial\"")
        .set("font.italic", "0", "  ")
        .set("font.height", "\"-9\t\"");
  });
  n_dwr_field f;
  f.of_register(&env.dw, &env.book, &env.colors);
  f.is_dwo_name = "a";
  struct Case {
    const char* property;
    int result;
    bool flag;
    QString expr, value;  // flag, expression and value start as true, "old", "keep"
  } cases[] = {
      {"Color", 1, true, "if(a > 1, 255, 0)", "0"},
      {"Font.Face", 1, true, "old", "\"Arial\""},  // no tab: quotes kept, flag untouched
      {"Font.Italic", 1, false, "  ", "0"},        // only spaces after the tab
      {"Font.Height", 1, false, "", "-9"},         // only the closing quote after the tab
      {"nosuch", -1, true, "old", "keep"},         // "!": nothing changes
      {"Edit.CodeTable", 1, true, "old", "no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    bool flag = true;
    QString expr = "old", value = "keep";
    EXPECT_EQ(f.of_check_property(c.property, flag, expr, value), c.result);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(expr, c.expr);
    EXPECT_EQ(value, c.value);
  }
  // "?" also reads as no value
  bool flag = false;
  QString expr, value = "keep";
  EXPECT_EQ(f.of_check_property("DDDW.Name", flag, expr, value), -1);
  EXPECT_EQ(value, "keep");
}

TEST(FieldFormat, FontAndAlignmentReadersDecodeStaticValues) {
  struct Case {
    const char* property;
    const char* value;
    QString decoded;  // what the reader of that property gives, as text
  } cases[] = {
      {"font.height", "-10", "10"},      {"font.height", "12", "12"},   {"font.height", "abc", "10"},
      {"font.weight", "700", "1"},       {"font.weight", "-700", "1"},  {"font.weight", "400", "0"},
      {"font.weight", "800", "0"},       {"font.weight", "abc", "0"},   {"font.italic", "1", "1"},
      {"font.italic", "yes", "1"},       {"font.italic", "YES", "1"},   {"font.italic", "0", "0"},
      {"font.italic", "true", "0"},      {"font.italic", " 1", "0"},    {"font.underline", "1", "1"},
      {"font.underline", "Yes", "1"},    {"font.underline", "no", "0"}, {"alignment", "3", "justify"},
      {"alignment", "1", "right"},       {"alignment", "2", "center"},  {"alignment", "0", "left"},
      {"alignment", "4", "left"},        {"alignment", "-1", "left"},   {"alignment", " 2", "left"},
      {"font.face", " 宋体 ", " 宋体 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + "=" + c.value);
    FieldEnv env([&](Definition& d) {
      d.column("a", ColType::Long);
      d.band("detail", 80);
      d.field("a").at(10, 4, 100, 60).set(c.property, QString::fromUtf8(c.value));
    });
    n_dwr_field f;
    f.of_register(&env.dw, &env.book, &env.colors);
    f.is_dwo_name = "a";
    const QString p = c.property;
    QString got;
    if (p == "font.height") got = QString::number(f.of_descr_font_height());
    if (p == "font.weight") got = QString::number(f.of_descr_font_weight());
    if (p == "font.italic") got = QString::number(f.of_descr_font_italic());
    if (p == "font.underline") got = QString::number(f.of_descr_font_underline());
    if (p == "alignment") got = f.of_descr_alignment();
    if (p == "font.face") got = f.of_descr_font_face();
    EXPECT_EQ(got, QString::fromUtf8(c.decoded.toUtf8()));
  }
}

TEST(FieldFormat, BaseFormatFromStaticProperties) {
  FieldEnv env(plain);
  struct Case {
    const char* object;
    int kind;
    QString font, numFormat;
    int size, bold, italic, underline, hAlign, wrap, color, bg, border;
  } cases[] = {
      // name: char, 宋体 12 bold centred, wrapped, black (index 8), no border (style not grid)
      {"name", n_dwr_field::kColumn, "宋体", "@", 12, 700, 0, 0, 2, 1, 8, 65, 0},
      // amount: red text (fixed index 10), right, any border code above 0 gives a thin frame
      {"amount", n_dwr_field::kColumn, "Tahoma", "#,##0.00", 9, 400, 0, 0, 3, 0, 10, 65, 1},
      // day: blue background (fixed index 12), the date keyword converted
      {"day", n_dwr_field::kColumn, "Tahoma", "yyyy-mm-dd", 9, 400, 0, 0, 1, 0, 8, 12, 0},
      // text: the DataWindow's default font, italic and underlined, wrapped
      {"t_head", n_dwr_field::kText, "Tahoma", "@", 9, 400, 1, 1, 1, 1, 8, 65, 0},
      // an object the DataWindow does not know: every default
      {"nosuch", n_dwr_field::kColumn, "Arial", "@", 10, 400, 0, 0, 1, 0, 0x7FFF, 65, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    n_dwr_field& f = env.field(c.object, c.kind);
    ASSERT_EQ(env.initResult, 1);
    ASSERT_NE(f.invo_format, nullptr);
    n_xls_format_v97& x = FieldEnv::v97(f.invo_format);
    EXPECT_EQ(x.is_font, QString::fromUtf8(c.font.toUtf8()));
    EXPECT_EQ(x.is_num_format, c.numFormat);
    EXPECT_EQ(x.ii_size, c.size);
    EXPECT_EQ(x.ii_bold, c.bold);
    EXPECT_EQ(x.ii_italic, c.italic);
    EXPECT_EQ(x.ii_underline, c.underline);
    EXPECT_EQ(x.ii_text_h_align, c.hAlign);
    EXPECT_EQ(x.ii_text_v_align, 0);  // always top
    EXPECT_EQ(x.ii_text_wrap, c.wrap);
    EXPECT_EQ(x.ii_color, c.color);
    EXPECT_EQ(x.ii_bg_color, c.bg);
    EXPECT_EQ(x.ii_left, c.border);
    EXPECT_EQ(x.ii_bottom, c.border);
    EXPECT_FALSE(f.ib_custom_format);
    // without expressions every row gets the base format itself
    EXPECT_EQ(f.of_get_format(1), f.invo_format);
    EXPECT_EQ(f.of_get_format(7), f.invo_format);
  }
  EXPECT_EQ(env.colors.of_get_keys_count(), 0u);  // only fixed colours so far
}

TEST(FieldFormat, GridStyleFramesEveryField) {
  for (Style style : {Style::Grid, Style::Freeform}) {
    FieldEnv env([&](Definition& d) {
      d.style = style;
      d.column("a", ColType::Long);
      d.band("detail", 80);
      d.field("a").at(10, 4, 100, 60).border(0);
      d.compute("c", "detail", "a + 1").at(10, 4, 100, 60).set("border", "abc");
    });
    for (const char* name : {"a", "c"}) {
      n_dwr_field& f = env.field(name, name[0] == 'a' ? n_dwr_field::kColumn : n_dwr_field::kCompute);
      EXPECT_EQ(FieldEnv::v97(f.invo_format).ii_top, style == Style::Grid ? 1 : 0) << name;
    }
  }
}

TEST(FieldFormat, ColourReadersHonourModeAndMapThroughTheMapper) {
  FieldEnv env([](Definition& d) {
    d.column("a", ColType::Long);
    d.band("detail", 80);
    d.field("a").at(10, 4, 100, 60);
  });
  n_dwr_field f;
  f.of_register(&env.dw, &env.book, &env.colors);
  f.is_dwo_name = "a";
  rt::dw::ObjectDef& o = *env.def->findObject("a");
  struct Case {
    const char* mode;
    const char* bg;
    const char* color;
    int bgIndex, colorIndex;
  } cases[] = {
      {"1", "255", "255", -1, 10},             // transparent mode: no background whatever it holds
      {"0", "255", "65280", 10, 11},           // opaque: read the colour
      {"2", "536870912", "16777215", 65, 9},   // transparent colour: 65 (no fill)
      {"2", "", "", -1, -1},                   // empty value
      {"2", "abc", "!x", -1, -1},              // no number: no colour
      {"2", "134217752", "134217733", 63, 9},  // system colours 24 (custom) and 5 (white)
      {"2", "15793151", "15793151", 62, 62},   // a custom colour, one entry for both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + "/" + c.bg + "/" + c.color);
    o.set("background.mode", c.mode);
    o.set("background.color", c.bg);
    o.set("color", c.color);
    EXPECT_EQ(f.of_descr_bg_color(), c.bgIndex);
    EXPECT_EQ(f.of_descr_color(), c.colorIndex);
  }
}
