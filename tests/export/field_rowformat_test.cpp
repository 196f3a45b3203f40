// The export field's per-row cell formats: expression properties evaluated for the row the
// cell shows, on a copy of the base format.
#include "export/field_fixture.h"

using namespace dwrtest;
using namespace rt::dw;

namespace {

// One column whose properties are all given by expressions of its value.
void exprs(Definition& d) {
  d.style = Style::NUp;
  d.rowsPerDetail = 2;
  d.column("k", ColType::Long);
  d.column("amount", ColType::Decimal, 2);
  d.band("detail", 80);
  d.field("k")
      .at(10, 4, 100, 60)
      .set("font.face", "Arial", "if(k = 1, '宋体', if(k = 2, '   ', ' 黑体 '))")
      .set("font.height", "-10", "if(k = 1, -12, if(k = 2, 'abc', 14))")
      .set("font.weight", "400", "if(k = 1, 700, if(k = 2, -700, 800))")
      .set("font.italic", "0", "if(k = 1, 'YES', if(k = 2, 'true', 1))")
      .set("font.underline", "0", "if(k = 1, 1, if(k = 2, 0, 'yes'))")
      .set("alignment", "0", "if(k = 1, ' 2', if(k = 2, '3', '9'))")
      .format("0", "if(k = 1, '  ', if(k = 2, '#,##0.00;[red]-#,##0.00', '[currency]'))");
  d.field("amount")
      .at(120, 4, 100, 60)
      .background(rgb(255, 255, 255), "if(amount > 0, rgb(1,2,3), rgb(0,255,0))")
      .color(0, "if(amount > 0, rgb(4,5,6), rgb(255,0,0))");
}

struct Attrs {
  QString font, num;
  int size, bold, italic, underline, hAlign;
  bool operator==(const Attrs&) const = default;
};
void PrintTo(const Attrs& a, std::ostream* os) {
  *os << a.font.toStdString() << "|" << a.num.toStdString() << "|" << a.size << "|" << a.bold << "|" << a.italic << "|"
      << a.underline << "|" << a.hAlign;
}
Attrs attrs(n_xls_format* f) {
  n_xls_format_v97& x = FieldEnv::v97(f);
  return {x.is_font, x.is_num_format, x.ii_size, x.ii_bold, x.ii_italic, x.ii_underline, x.ii_text_h_align};
}

}  // namespace

TEST(FieldRowFormat, EveryExpressionEvaluatedForTheShownRow) {
  FieldEnv env(exprs);
  env.row({{"k", 1}});
  env.row({{"k", 2}});
  env.row({{"k", 3}});
  n_dwr_field& f = env.field("k", n_dwr_field::kColumn);
  ASSERT_TRUE(f.ib_custom_format);
  for (bool flag : {f.ib_font_face_expr, f.ib_font_height_expr, f.ib_font_weight_expr, f.ib_font_italic_expr,
                    f.ib_font_underline_expr, f.ib_alignment_expr, f.ib_format_expr})
    EXPECT_TRUE(flag);
  EXPECT_FALSE(f.ib_color_expr);
  EXPECT_FALSE(f.ib_bg_color_expr);
  // the base format holds the static defaults
  const Attrs base{"Arial", "0", 10, 400, 0, 0, 1};
  EXPECT_EQ(attrs(f.invo_format), base);

  struct Case {
    long row;
    Attrs expected;
  } cases[] = {
      // face trimmed, -12 -> 12, 700 bold, "YES" italic, " 2" trimmed -> center, blanks -> type default
      {1, {"宋体", "@", 12, 700, 1, 1, 2}},
      // blank face and "abc" height keep the base values; -700 bold; "true" not italic;
      // sections: "[red]" passes, "@"-free
      {2, {"Arial", "#,##0.00;[red]-#,##0.00", 10, 700, 0, 0, 5}},
      // 800 is not bold; "9" aligns left; the currency keyword converted
      {3, {"黑体", "$#,##0.00", 14, 400, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    n_xls_format* a = f.of_get_format(c.row);
    n_xls_format* b = f.of_get_format(c.row);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, f.invo_format);
    EXPECT_EQ(a, b);  // rows whose expressions give the same format share it
    EXPECT_EQ(a->of_get_format_key(), b->of_get_format_key());
    EXPECT_EQ(attrs(a), c.expected);
    EXPECT_EQ(FieldEnv::v97(a).ii_text_v_align, 0);  // copied from the base
  }
  // the base format is never touched
  EXPECT_EQ(attrs(f.invo_format), base);
  // past the last row: the base format, nothing evaluated
  EXPECT_EQ(f.of_get_format(4), f.invo_format);
}

TEST(FieldRowFormat, RowInDetailShiftsRangeTestAndExpressions) {
  FieldEnv env(exprs);
  for (int k : {2, 2, 2, 2, 1}) env.row({{"k", k}});
  n_dwr_field& f = env.field("k", n_dwr_field::kColumn, 2);
  // band row 4 shows data row 5 (k = 1)
  EXPECT_EQ(FieldEnv::v97(f.of_get_format(4)).ii_size, 12);
  // band row 5 would show row 6: past the last
  EXPECT_EQ(f.of_get_format(5), f.invo_format);
  // evaluators alike: -1 without touching the format
  n_xls_format* g = env.book.of_addformat();
  g->of_copy(f.invo_format);
  const QString key = g->of_get_format_key();
  EXPECT_EQ(f.of_eval_font_face(g, 5), -1);
  EXPECT_EQ(f.of_eval_font_height(g, 5), -1);
  EXPECT_EQ(f.of_eval_font_italic(g, 5), -1);
  EXPECT_EQ(f.of_eval_font_underline(g, 5), -1);
  EXPECT_EQ(f.of_eval_font_weight(g, 5), -1);
  EXPECT_EQ(f.of_eval_alignment(g, 5), -1);
  EXPECT_EQ(f.of_eval_numformat(g, 5), -1);
  EXPECT_EQ(g->of_get_format_key(), key);
  // what the evaluators answer for a shown row
  EXPECT_EQ(f.of_eval_font_face(g, 1), -1);    // only blanks
  EXPECT_EQ(f.of_eval_font_height(g, 1), -1);  // "abc"
  EXPECT_EQ(f.of_eval_font_italic(g, 1), 1);
  EXPECT_EQ(f.of_eval_font_weight(g, 1), 1);
  EXPECT_EQ(f.of_eval_alignment(g, 1), 1);
  EXPECT_EQ(f.of_eval_numformat(g, 1), 1);
  EXPECT_EQ(f.of_eval_font_face(g, 4), 1);
}

TEST(FieldRowFormat, ColourExpressionsBackgroundClaimsItsEntryFirst) {
  FieldEnv env(exprs);
  env.row({{"amount", rt::Dec("5")}});
  env.row({{"amount", rt::Dec("-5")}});
  env.row({{"amount", rt::Dec("7")}});
  n_dwr_field& f = env.field("amount", n_dwr_field::kColumn);
  ASSERT_TRUE(f.ib_custom_format);
  EXPECT_TRUE(f.ib_color_expr);
  EXPECT_TRUE(f.ib_bg_color_expr);
  // static values: black text, white background (fixed indexes)
  EXPECT_EQ(FieldEnv::v97(f.invo_format).ii_color, 8);
  EXPECT_EQ(FieldEnv::v97(f.invo_format).ii_bg_color, 9);
  // row 1: both colours new, the background first
  n_xls_format* r1 = f.of_get_format(1);
  EXPECT_EQ(FieldEnv::v97(r1).ii_bg_color, 63);
  EXPECT_EQ(FieldEnv::v97(r1).ii_color, 62);
  // row 2: green background and red text, fixed indexes
  n_xls_format* r2 = f.of_get_format(2);
  EXPECT_EQ(FieldEnv::v97(r2).ii_bg_color, 11);
  EXPECT_EQ(FieldEnv::v97(r2).ii_color, 10);
  // row 3: the same colours as row 1, the same entries; equal formats share one key
  n_xls_format* r3 = f.of_get_format(3);
  EXPECT_EQ(r3->of_get_format_key(), r1->of_get_format_key());
  EXPECT_NE(r2->of_get_format_key(), r1->of_get_format_key());
  EXPECT_EQ(env.colors.of_get_keys_count(), 2u);
  // everything but the colours stays as in the base format
  EXPECT_EQ(attrs(r2), attrs(f.invo_format));
}

TEST(FieldRowFormat, ColourEvaluatorsAndTheUncalledSetters) {
  FieldEnv env([](Definition& d) {
    d.column("c", ColType::Char, 20);
    d.band("detail", 80);
    d.field("c").at(10, 4, 100, 60).background(rgb(255, 255, 255), "c").color(0, "c");
  });
  for (const char* c : {"255", "65280", "", "abc", "134217733", "-7", "536870912"}) env.row({{"c", c}});
  n_dwr_field& f = env.field("c", n_dwr_field::kColumn);
  struct Case {
    long row;
    int evalResult, evalIndex;  // of_eval_color / of_eval_bg_color: result, index set (0: none)
    int bgIndex;                // what the background evaluator sets
  } cases[] = {
      {1, 1, 10, 10}, {2, 1, 11, 11}, {3, -1, 0, 0},  // empty answer
      {4, -1, 0, 0},                                  // no number
      {5, 1, 9, 9},                                   // system colour 5 (white)
      {7, 1, -1, -1},                                 // transparent: 65 becomes no colour in the format
      {8, -1, 0, 0},                                  // past the last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    n_xls_format* g = env.book.of_addformat();
    EXPECT_EQ(f.of_eval_color(g, c.row), c.evalResult);
    EXPECT_EQ(f.of_eval_bg_color(g, c.row), c.evalResult);
    EXPECT_EQ(FieldEnv::v97(g).ii_color, c.evalIndex == 0 ? 0x7FFF : quint16(c.evalIndex));
    EXPECT_EQ(FieldEnv::v97(g).ii_bg_color, c.bgIndex == 0 ? 65 : c.bgIndex);
  }
  // the setters return 1 always and skip negatives and unresolved system colours' codes
  n_xls_format* g = env.book.of_addformat();
  EXPECT_EQ(f.of_set_color(g, 1), 1);
  EXPECT_EQ(FieldEnv::v97(g).ii_color, 10);
  n_xls_format* h = env.book.of_addformat();
  EXPECT_EQ(f.of_set_color(h, 6), 1);     // -7: nothing set
  EXPECT_EQ(f.of_set_bg_color(h, 8), 1);  // past the last row
  EXPECT_EQ(FieldEnv::v97(h).ii_color, 0x7FFF);
  EXPECT_EQ(FieldEnv::v97(h).ii_bg_color, 65);
  const quint32 before = env.colors.of_get_keys_count();
  EXPECT_EQ(f.of_set_bg_color(h, 5), 1);  // not resolved: a system colour's code is no colour
  EXPECT_EQ(env.colors.of_get_keys_count(), before);
  EXPECT_EQ(FieldEnv::v97(h).ii_bg_color, 65);
}

namespace {
// A writer that stops handing out formats on request.
class RunningOutWorkbook : public n_xls_workbook_v97 {
 public:
  bool exhausted = false;
  n_xls_format* of_add_format() override { return exhausted ? nullptr : n_xls_workbook_v97::of_add_format(); }
};
}  // namespace

TEST(FieldRowFormat, NoNewFormatFromTheWriterKeepsTheBaseFormat) {
  FieldEnv env(exprs);
  env.row({{"amount", rt::Dec("5")}});
  RunningOutWorkbook book;
  n_dwr_field f;
  f.of_register(&env.dw, &book, &env.colors);
  ASSERT_EQ(f.of_init("amount", n_dwr_field::kColumn), 1);
  ASSERT_TRUE(f.ib_custom_format);
  book.exhausted = true;
  EXPECT_EQ(f.of_get_format(1), f.invo_format);  // never a null format for the cell write
}

// Rows alike in the number columns a field's expressions read share its format, found again
// by those values: a shown row is not its stored one (sorted, filtered), and there are more
// distinct values than the format's keeping has room for.
TEST(FieldRowFormat, RowsAlikeInTheColumnsReadShareTheirFormat) {
  FieldEnv env([](Definition& d) {
    d.column("k", ColType::Long);
    d.column("amount", ColType::Decimal, 2);
    d.band("detail", 80);
    d.field("amount").at(10, 4, 100, 60).color(0, "if(mod(k, 3) = 0 or amount < 0, rgb(255,0,0), rgb(0,0,255))");
  });
  for (long i = 0; i < 6000; ++i) {
    const long long k = i % 1500;
    env.row({{"k", rt::Value(k)}, {"amount", rt::Value(rt::Dec(k % 11 == 0 ? "-1.5" : "2.25"))}});
  }
  env.dw.SetSort("k D");
  env.dw.Sort();
  env.dw.SetFilter("mod(k, 7) <> 5");
  env.dw.Filter();
  ASSERT_LT(env.dw.RowCount(), 6000);
  n_dwr_field& f = env.field("amount", n_dwr_field::kColumn);
  std::optional<quint16> red, blue;
  for (long r = 1; r <= env.dw.RowCount(); ++r) {
    const long long k = env.dw.GetItem(r, 1).toLong();
    const bool isRed = k % 3 == 0 || env.dw.GetItemDecimal(r, 2) < rt::Decimal(0);
    const quint16 colour = FieldEnv::v97(f.of_get_format(r)).ii_color;
    std::optional<quint16>& seen = isRed ? red : blue;
    if (!seen) seen = colour;
    ASSERT_EQ(colour, *seen) << "row " << r << " k " << k;
  }
  ASSERT_TRUE(red && blue);
  EXPECT_NE(*red, *blue);
}
