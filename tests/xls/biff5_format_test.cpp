// BIFF5 cell formats: orientation codes, FONT and XF records, keys, copies and the
// workbook's font and number-format tables.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "points/xls/n_xls_format_v5.h"
#include "points/xls/n_xls_workbook_v5.h"
#include "points/xls/n_xls_worksheet_v5.h"
#include "xls/xls_test_util.h"

using xlstest::dump;
using xlstest::hex;

// The FONT record of a default format must equal the golden bytes. Its format key must begin with
// fixed digits followed by the font key, so formats that differ only in font get different keys.
TEST(Biff5Format, DefaultsRecordsAndKeys) {
  n_xls_format_v5 f;
  EXPECT_EQ(dump(f.of_get_font()),
            dump(hex("31 00 14 00 C8 00 00 00 FF 7F 90 01 00 00 00 00 00 00 05 41 72 69 61 6C")));
  EXPECT_EQ(f.of_get_font_key(), QStringLiteral("005Arial001000000040000000000000000327670"));
  EXPECT_TRUE(f.of_get_format_key().startsWith(
      QStringLiteral("000000000100002000000640650000000000000000640640640640") + f.of_get_font_key()));
  EXPECT_EQ(dump(f.of_get_xf(QStringLiteral("cell"))),
            dump(hex("E0 00 10 00 00 00 00 00 01 00 20 00 C0 20 00 00 00 00 00 00")));
  EXPECT_EQ(dump(f.of_get_xf(QStringLiteral("style"))),
            dump(hex("E0 00 10 00 00 00 00 00 F5 FF 20 00 C0 20 00 00 00 00 00 00")));
  EXPECT_EQ(f.ii_bottom_color, 0);  // no line: its colour is cleared in the format

  n_xls_format_v5 g;
  g.of_set_font(QStringLiteral("MS Sans Serif"));
  g.of_set_size(9);
  g.of_set_underline(1);
  g.of_set_bold(true);
  g.of_set_italic(true);
  g.of_set_strikeout(true);
  // The blanks in the font name appear as underscores in the key, after the name's length in three
  // digits ("013").
  EXPECT_EQ(g.of_get_font_key(), QStringLiteral("013MS_Sans_Serif000900010170000000000000000327671"));
  EXPECT_EQ(dump(g.of_get_font().left(19)), dump(hex("31 00 1C 00 B4 00 0A 00 FF 7F BC 02 00 00 01 00 00 00 0D")));
  // The name's bytes come as given (the workbook passes them in its code page).
  EXPECT_EQ(dump(g.of_get_font(hex("CB CE CC E5")).mid(2, 2)), dump(hex("13 00")));
  // A 300-byte name is cut to 255 bytes after the 19 bytes that come before the name.
  EXPECT_EQ(g.of_get_font(QByteArray(300, 'x')).size(), 19 + 255);
}

// Only the codes 0–3 are accepted, each returning 1. Every other value returns -1 and leaves the
// previous code in place, which is 3 from the last accepted one, and the XF carries that 3 in byte
// 11.
TEST(Biff5Format, OrientationCodesOnly) {
  n_xls_format_v5 f;
  for (int v : {0, 1, 2, 3}) {
    EXPECT_EQ(f.of_set_rotation(v), 1) << v;
    EXPECT_EQ(f.ii_rotation, v);
  }
  for (int v : {-1, 4, 90, 255}) EXPECT_EQ(f.of_set_rotation(v), -1) << v;
  EXPECT_EQ(f.ii_rotation, 3);
  EXPECT_EQ(dump(f.of_get_xf(QStringLiteral("cell")).mid(10, 2)), dump(hex("20 03")));
}

// Each case applies some setters to a fresh format and compares bytes 10–19 of its cell XF. A
// background alone and a foreground alone give identical bytes. A colour set for a line that is
// absent leaves bytes 14–19 zero.
TEST(Biff5Format, XfWords) {
  struct Case {
    const char* what;
    std::function<void(n_xls_format_v5&)> set;
    const char* words;  // offsets 10 to 19
  } cases[] = {
      {"background alone: solid fill", [](auto& f) { f.of_set_bg_color(10L); }, "20 40 0A 20 01 00 00 00 00 00"},
      {"foreground alone: solid fill", [](auto& f) { f.of_set_fg_color(10L); }, "20 40 0A 20 01 00 00 00 00 00"},
      {"pattern 2 keeps both colours",
       [](auto& f) {
         f.of_set_pattern(2);
         f.of_set_fg_color(10L);
         f.of_set_bg_color(12L);
       },
       "20 40 0A 06 02 00 00 00 00 00"},
      {"bottom line, default colour", [](auto& f) { f.of_set_bottom(1); }, "20 20 C0 20 40 80 00 00 00 00"},
      {"all lines in blue",
       [](auto& f) {
         f.of_set_border(1);
         f.of_set_border_color(QStringLiteral("blue"));
       },
       "20 20 C0 20 40 18 49 18 0C 06"},
      {"colour of an absent line", [](auto& f) { f.of_set_top_color(10L); }, "20 00 C0 20 00 00 00 00 00 00"},
      {"wrap, top, justify last",
       [](auto& f) {
         f.of_set_text_wrap(true);
         f.of_set_align(QStringLiteral("top"));
         f.of_set_text_justlast();
       },
       "88 10 C0 20 00 00 00 00 00 00"},
      {"unlocked and hidden",
       [](auto& f) {
         f.of_set_locked(false);
         f.of_set_hidden(true);
       },
       "20 80 C0 20 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    n_xls_format_v5 f;
    c.set(f);
    EXPECT_EQ(dump(f.of_get_xf(QStringLiteral("cell")).mid(10)), dump(hex(c.words))) << c.what;
  }
  // The font index 5 and number format 3 show up as little-endian words at offsets 4 and 6.
  n_xls_format_v5 f;
  f.of_set_align(QStringLiteral("centre"));
  f.ii_font_index = 5;
  f.of_set_num_format(3);
  const QByteArray xf = f.of_get_xf(QStringLiteral("cell"));
  EXPECT_EQ(dump(xf.mid(4, 6)), dump(hex("05 00 03 00 01 00")));
  EXPECT_EQ(dump(xf.mid(10, 2)), dump(hex("22 1C")));
  // Adding hidden to the default lock turns bytes 8–9 into 03 00, where the default cell XF has 01
  // 00.
  n_xls_format_v5 locked;
  locked.of_set_hidden(true);
  EXPECT_EQ(dump(locked.of_get_xf(QStringLiteral("cell")).mid(8, 2)), dump(hex("03 00")));
}

TEST(Biff5Format, KeysCopiesAndTheBlobForms) {
  n_xls_format_v5 a, b;
  a.of_set_num_format(QStringLiteral("0 00"));
  b.of_set_num_format(QStringLiteral("0_00"));
  // Because blanks and underscores give the same key, these two formats would be treated as one.
  // Only the merge mark tells them apart.
  EXPECT_EQ(a.of_get_format_key(), b.of_get_format_key());  // blanks read as underscores
  b.of_set_merge_range();
  EXPECT_NE(a.of_get_format_key(), b.of_get_format_key());

  n_xls_format_v5 src;
  src.of_set_font(QStringLiteral("宋体"));
  src.of_set_size(12);
  src.of_set_color(QStringLiteral("red"));
  src.of_set_bg_color(QStringLiteral("yellow"));
  src.of_set_border(2);
  src.of_set_rotation(2);
  src.of_set_num_format(QStringLiteral("yyyy-mm-dd"));
  src.ii_font_shadow = 1;
  src.ii_xf_index = 20;
  // of_copy takes everything that goes into the key, plus the shadow flag, but leaves ii_xf_index
  // at 0. The copy therefore gets its own XF when it is registered.
  n_xls_format_v5 copy;
  EXPECT_EQ(copy.of_copy(&src), 1);
  EXPECT_EQ(copy.of_get_format_key(), src.of_get_format_key());
  EXPECT_EQ(copy.ii_xf_index, 0);  // the copy registers on its own
  EXPECT_EQ(copy.ii_font_shadow, 1);
  EXPECT_EQ(dump(copy.of_get_xf(QStringLiteral("cell"))), dump(src.of_get_xf(QStringLiteral("cell"))));

  // The byte-string setters of the common format decode the UTF-16 text whole, also for
  // characters outside the system's code page.
  n_xls_subroutines_v97 sub;
  // The call goes through the base class to reach its byte-string setters. to_unicode turns the
  // Thai text into UTF-16 bytes.
  n_xls_format& base = copy;
  EXPECT_EQ(base.of_set_font(sub.to_unicode(QStringLiteral("กขค"))), 1);
  EXPECT_EQ(copy.is_font, QStringLiteral("กขค"));
  EXPECT_EQ(base.of_set_num_format(sub.to_unicode(QStringLiteral("#,##0.00 ฿"))), 1);
  EXPECT_EQ(copy.is_num_format, QStringLiteral("#,##0.00 ฿"));
  // A text number format leaves the numeric index at 0.
  EXPECT_EQ(copy.ii_num_format, 0);
  // Empty bytes give a null QString, not only an empty one. A trailing odd byte is dropped, so 41
  // 00 42 reads "A".
  EXPECT_EQ(sub.to_text(QByteArray()), QString());
  EXPECT_TRUE(sub.to_text(QByteArray()).isNull());
  EXPECT_EQ(sub.to_text(hex("41 00 42")), QStringLiteral("A"));  // an odd last byte is dropped
}

// Each of the four formats is written to cell (0,0), which puts it in use before the tables are
// built. money shares the default font; money2 (bold) and builtin (another face) get new fonts 7
// and 8. The two "0.00" formats share custom number 164, the date gets 165, and builtin keeps 14.
TEST(Biff5Format, WorkbookFontAndNumberFormatTables) {
  QTemporaryDir dir;
  n_xls_workbook_v5 book;
  ASSERT_EQ(book.of_create(dir.filePath(QStringLiteral("t.xls"))), 1);
  n_xls_worksheet* sheet = book.of_addworksheet();
  n_xls_format* money = book.of_addformat();
  money->of_set_num_format(QStringLiteral("0.00"));
  n_xls_format* money2 = book.of_addformat();
  money2->of_set_num_format(QStringLiteral("0.00"));
  money2->of_set_bold(true);
  n_xls_format* date = book.of_addformat();
  date->of_set_num_format(QStringLiteral("yyyy年mm月"));
  n_xls_format* builtin = book.of_addformat();
  builtin->of_set_num_format(14);
  builtin->of_set_font(QStringLiteral("宋体"));
  for (n_xls_format* f : {money, money2, date, builtin}) sheet->of_write(0, 0, 1.0, f);
  EXPECT_EQ(book.il_formatindex, 6);
  EXPECT_EQ(book.of_store_all_fonts(), 1);
  EXPECT_EQ(book.invo_tmp_format->ii_font_index, 0);
  EXPECT_EQ(money->ii_font_index, 0);                 // the default font
  EXPECT_EQ(book.invo_url_format->ii_font_index, 6);  // no font index 4
  EXPECT_EQ(money2->ii_font_index, 7);
  EXPECT_EQ(builtin->ii_font_index, 8);
  const quint32 before = book.globals_size();
  EXPECT_EQ(book.of_store_all_num_formats(), 1);
  EXPECT_EQ(money->ii_num_format, 164);
  EXPECT_EQ(money2->ii_num_format, 164);
  EXPECT_EQ(date->ii_num_format, 165);
  EXPECT_EQ(builtin->ii_num_format, 14);
  // Two FORMAT records: "0.00" and the text in the code page (two bytes per CJK character).
  EXPECT_EQ(book.globals_size() - before, 11u + 7u + 10u);
  // Surrounding blanks are ignored, a leading minus is not a number, and a lone "0" is not counted
  // as zero-started.
  EXPECT_EQ(book.of_is_number(QStringLiteral(" 123 ")), true);
  EXPECT_EQ(book.of_is_number(QStringLiteral("-1")), false);
  EXPECT_EQ(book.of_is_zero_started_number(QStringLiteral("0123")), true);
  EXPECT_EQ(book.of_is_zero_started_number(QStringLiteral("0")), false);
}
