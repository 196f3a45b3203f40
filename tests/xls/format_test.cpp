// BIFF8 cell formats: setters, keys, FONT and XF records, and the workbook's registry.
#include <gtest/gtest.h>

#include "points/xls/n_xls_format_v97.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "xls/xls_test_util.h"

using xlstest::dump;
using xlstest::hex;

// Both keys are read from these defaults; the font key opens with the name's length as three
// digits, 005 for Arial, and the default format key is 95 characters long.
TEST(Format, NewFormatHoldsTheDefaults) {
  n_xls_format_v97 f;
  EXPECT_EQ(f.is_font, QStringLiteral("Arial"));
  EXPECT_EQ(f.ib_font, hex("41 00 72 00 69 00 61 00 6C 00"));
  EXPECT_EQ(f.ii_size, 10);
  EXPECT_EQ(f.ii_bold, 400);
  EXPECT_EQ(f.ii_color, 32767);
  EXPECT_EQ(f.ii_text_v_align, 2);
  EXPECT_EQ(f.ii_locked, 1);
  EXPECT_EQ(f.ii_fg_color, 64);
  EXPECT_EQ(f.ii_bg_color, 65);
  EXPECT_EQ(f.ii_xf_index, 0);
  EXPECT_EQ(f.of_get_font_key(), QStringLiteral("005Arial") + QStringLiteral("0010") + QStringLiteral("000000400") +
                                     QString(14, QChar('0')) + QStringLiteral("327670"));
  const QString key = f.of_get_format_key();
  EXPECT_EQ(key.size(), 95);
  EXPECT_TRUE(key.startsWith(QStringLiteral("000000000100002000000640650000000000000000640640640640")));
}

// Each word runs on a fresh format. Case and surrounding spaces are ignored ("LEFT", "  center "),
// and both spellings of centre are accepted. A horizontal word leaves the vertical default 2, and
// a vertical word leaves horizontal 0. An empty, unknown or near-miss word such as "justified"
// returns -1 and changes neither field.
TEST(Format, AlignmentWords) {
  struct Case {
    const char* word;
    int result, h, v;
  } cases[] = {
      {"LEFT", 1, 1, 2},       {"  center ", 1, 2, 2},    {"centre", 1, 2, 2},  {"right", 1, 3, 2},
      {"fill", 1, 4, 2},       {"justify", 1, 5, 2},      {"merge", 1, 6, 2},   {"equal_space", 1, 7, 2},
      {"top", 1, 0, 0},        {"vcenter", 1, 0, 1},      {"vcentre", 1, 0, 1}, {"bottom", 1, 0, 2},
      {"vjustify", 1, 0, 3},   {"vequal_space", 1, 0, 4}, {"", -1, 0, 2},       {"middle", -1, 0, 2},
      {"justified", -1, 0, 2},
  };
  for (const Case& c : cases) {
    n_xls_format_v97 f;
    EXPECT_EQ(f.of_set_align(QString::fromLatin1(c.word)), c.result) << c.word;
    EXPECT_EQ(f.ii_text_h_align, c.h) << c.word;
    EXPECT_EQ(f.ii_text_v_align, c.v) << c.word;
  }
  n_xls_format_v97 f;
  // A null string is refused like the empty one; of_set_merge stores the same value 6 as the word
  // "merge".
  EXPECT_EQ(f.of_set_align(QString()), -1);
  f.of_set_merge();
  EXPECT_EQ(f.ii_text_h_align, 6);
}

TEST(Format, RangesColoursAndFlags) {
  n_xls_format_v97 f;
  // Rotation takes 0 to 180 and the single value 255. Each refused value returns -1 and leaves the
  // last accepted 255 in place, which the check below relies on.
  for (int v : {0, 90, 180, 255}) EXPECT_EQ(f.of_set_rotation(v), 1) << v;
  for (int v : {-1, 181, 254, 256}) EXPECT_EQ(f.of_set_rotation(v), -1) << v;
  EXPECT_EQ(f.ii_rotation, 255);
  // Script refuses 3 and -1 and takes 2; pattern takes 18 and refuses 19.
  EXPECT_EQ(f.of_set_script(3), -1);
  EXPECT_EQ(f.of_set_script(-1), -1);
  EXPECT_EQ(f.of_set_script(2), 1);
  EXPECT_EQ(f.of_set_pattern(19), -1);
  EXPECT_EQ(f.of_set_pattern(18), 1);

  // A numeric side colour is not always stored as given: 3 becomes 11 and -3 becomes 5, 8 and 63
  // pass through, and 64 and -9 leave -1.
  struct Colour {
    long in;
    int stored;
  } colours[] = {{3, 11}, {8, 8}, {63, 63}, {64, -1}, {-3, 5}, {-9, -1}};
  for (const Colour& c : colours) {
    n_xls_format_v97 g;
    g.of_set_left_color(c.in);
    EXPECT_EQ(g.ii_left_color, c.stored) << c.in;
  }
  n_xls_format_v97 g;
  // of_set_color stores 65535 for 64, unlike the side colours. Names are matched without case or
  // surrounding spaces.
  g.of_set_color(64L);
  EXPECT_EQ(g.ii_color, 65535);
  EXPECT_EQ(g.of_set_color(QStringLiteral("red")), 1);
  EXPECT_EQ(g.ii_color, 10);
  g.of_set_bg_color(QStringLiteral(" BLUE "));
  EXPECT_EQ(g.ii_bg_color, 12);
  // A background colour alone leaves the pattern at 0; the solid fill appears only in the XF
  // record, as FontAndXfRecords checks.
  EXPECT_EQ(g.ii_pattern, 0);
  EXPECT_EQ(g.of_set_fg_color(QStringLiteral("mauve")), 1);
  EXPECT_EQ(g.ii_fg_color, 7);
  // of_get_color looks up names only, so a digit string and a null string both give -1.
  EXPECT_EQ(g.of_get_color(QStringLiteral("12")), -1);
  EXPECT_EQ(g.of_get_color(QString()), -1);
  EXPECT_EQ(g.of_get_color(QStringLiteral("Grey")), 23);
  g.of_set_bold(true);
  EXPECT_EQ(g.ii_bold, 700);
  g.of_set_bold(false);
  EXPECT_EQ(g.ii_bold, 400);
  // of_set_border sets all four styles but not their colours; the top keeps 64 until
  // of_set_border_color, which in turn leaves the styles alone.
  g.of_set_border(1);
  EXPECT_EQ(g.ii_left + g.ii_right + g.ii_top + g.ii_bottom, 4);
  EXPECT_EQ(g.ii_top_color, 64);
  g.of_set_border_color(10L);
  EXPECT_EQ(g.ii_top_color, 10);
  EXPECT_EQ(g.ii_bottom, 1);

  // The three overloads stay consistent. A string stores index 0 and its UTF-16 bytes, an index
  // clears both text forms, and UTF-16 bytes are read back into the text.
  n_xls_format_v97 n;
  n.of_set_num_format(QStringLiteral("0.00"));
  EXPECT_EQ(n.ii_num_format, 0);
  EXPECT_EQ(n.ib_num_format, hex("30 00 2E 00 30 00 30 00"));
  n.of_set_num_format(2);
  EXPECT_EQ(n.ii_num_format, 2);
  EXPECT_TRUE(n.is_num_format.isEmpty());
  EXPECT_TRUE(n.ib_num_format.isNull());
  n.of_set_num_format(hex("23 00 30 00"));
  EXPECT_EQ(n.is_num_format, QStringLiteral("#0"));
  EXPECT_EQ(n.ii_num_format, 0);
}

// keyOf applies one setter to a fresh format and returns its key; equal keys share one XF index,
// as the registry test shows for twins.
TEST(Format, KeysDecideWhichFormatsShareRecords) {
  auto keyOf = [](auto setup) {
    n_xls_format_v97 f;
    setup(f);
    return f.of_get_format_key();
  };
  const QString plain = keyOf([](n_xls_format_v97&) {});
  // Spaces and underscores count as the same in font names and number formats, but case does not,
  // so "arial" differs from the default "Arial".
  EXPECT_EQ(keyOf([](n_xls_format_v97& f) { f.of_set_font(QStringLiteral("Times New Roman")); }),
            keyOf([](n_xls_format_v97& f) { f.of_set_font(QStringLiteral("Times_New_Roman")); }));
  EXPECT_NE(keyOf([](n_xls_format_v97& f) { f.of_set_font(QStringLiteral("arial")); }), plain);
  EXPECT_NE(keyOf([](n_xls_format_v97& f) { f.of_set_num_format(QStringLiteral("0.0")); }),
            keyOf([](n_xls_format_v97& f) { f.of_set_num_format(QStringLiteral("0.00")); }));
  EXPECT_EQ(keyOf([](n_xls_format_v97& f) { f.of_set_num_format(QStringLiteral("# 0")); }),
            keyOf([](n_xls_format_v97& f) { f.of_set_num_format(QStringLiteral("#_0")); }));
  EXPECT_NE(keyOf([](n_xls_format_v97& f) { f.of_set_merge_range(); }), plain);
  // of_copy carries the keyed settings and font bytes over but not ii_xf_index, which stays 0. A
  // two-character name gives a font key opening with 002.
  n_xls_format_v97 src, copy;
  src.of_set_font(QStringLiteral("宋体"));
  src.of_set_color(10L);
  src.of_set_num_format(QStringLiteral("yyyy-mm-dd"));
  src.ii_xf_index = 20;
  copy.of_copy(&src);
  EXPECT_EQ(copy.of_get_format_key(), src.of_get_format_key());
  EXPECT_EQ(copy.ib_font, src.ib_font);
  EXPECT_EQ(copy.ii_xf_index, 0);
  EXPECT_TRUE(copy.of_get_font_key().startsWith(QStringLiteral("002宋体0010")));
}

TEST(Format, FontAndXfRecords) {
  n_xls_format_v97 f;
  EXPECT_EQ(dump(f.of_get_font()), dump(hex("31 00 1A 00 C8 00 00 00 FF 7F 90 01 00 00 00 00 00 00 05 01 "
                                            "41 00 72 00 69 00 61 00 6C 00")));
  EXPECT_EQ(dump(f.of_get_xf(QStringLiteral("style"))),
            dump(hex("E0 00 14 00 00 00 00 00 FF FF 20 00 00 00 00 00 00 00 00 00 00 00 C0 20")));
  EXPECT_EQ(dump(f.of_get_xf(QStringLiteral("cell"))),
            dump(hex("E0 00 14 00 00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 C0 20")));

  n_xls_format_v97 g;
  // With an empty name the font record is 20 bytes, against 30 for the default with Arial's 10
  // UTF-16 bytes.
  g.of_set_font(QStringLiteral(""));
  g.of_set_italic(true);
  g.of_set_strikeout(true);
  g.of_set_bold(true);
  const QByteArray font = g.of_get_font();
  EXPECT_EQ(font.size(), 20);
  EXPECT_EQ(dump(font.mid(6, 6)), dump(hex("0A 00 FF 7F BC 02")));

  // Each case builds one cell XF on a fresh format and compares bytes 10 to 23. A background or
  // pattern colour alone gives identical bytes, and ii_rotation set directly to 2 is written
  // differently from an angle passed to of_set_rotation.
  struct Xf {
    const char* name;
    void (*setup)(n_xls_format_v97&);
    const char* tail;  // bytes 10 to 23 of the record
  } cases[] = {
      {"background alone becomes a solid fill", [](n_xls_format_v97& x) { x.of_set_bg_color(10L); },
       "20 00 00 40 00 00 00 00 00 00 00 04 0A 20"},
      {"pattern colour alone likewise", [](n_xls_format_v97& x) { x.of_set_fg_color(10L); },
       "20 00 00 40 00 00 00 00 00 00 00 04 0A 20"},
      {"bottom line keeps its colour", [](n_xls_format_v97& x) { x.of_set_bottom(1); },
       "20 00 00 20 00 10 00 00 00 20 00 00 C0 20"},
      {"rotation code 2", [](n_xls_format_v97& x) { x.ii_rotation = 2; }, "20 5A 00 00 00 00 00 00 00 00 00 00 C0 20"},
      {"rotation angle 45", [](n_xls_format_v97& x) { x.of_set_rotation(45); },
       "20 2D 00 00 00 00 00 00 00 00 00 00 C0 20"},
      {"hidden and unlocked",
       [](n_xls_format_v97& x) {
         x.of_set_locked(false);
         x.of_set_hidden(true);
       },
       "20 00 00 80 00 00 00 00 00 00 00 00 C0 20"},
      {"justify-last alone", [](n_xls_format_v97& x) { x.of_set_text_justlast(); },
       "A0 00 00 00 00 00 00 00 00 00 00 00 C0 20"},
      {"wrap and left",
       [](n_xls_format_v97& x) {
         x.of_set_text_wrap(true);
         x.of_set_align(QStringLiteral("left"));
       },
       "29 00 00 10 00 00 00 00 00 00 00 00 C0 20"},
  };
  for (const Xf& c : cases) {
    n_xls_format_v97 x;
    c.setup(x);
    const QByteArray rec = x.of_get_xf(QStringLiteral("cell"));
    EXPECT_EQ(dump(rec.mid(10)), dump(hex(c.tail))) << c.name;
    // A second build must give the same bytes, so building may not change any field a later build
    // reads.
    EXPECT_EQ(rec, x.of_get_xf(QStringLiteral("cell"))) << c.name << ": second call";
  }
  // Hidden and unlocked, set here in the opposite order to the case above, move bytes 8 and 9 away
  // from the default cell's 01 00.
  n_xls_format_v97 hidden;
  hidden.of_set_hidden(true);
  hidden.of_set_locked(false);
  EXPECT_EQ(dump(hidden.of_get_xf(QStringLiteral("cell")).mid(8, 2)), dump(hex("02 00")));
}

// Indexes start at 15 and are given per format key. of_addformat counts its formats in
// il_formatindex and keeps them in invo_formats; registering the outside format base adds to
// neither.
TEST(Format, RegistryGivesOneIndexPerKey) {
  n_xls_workbook_v97 book;  // no file: the registry works on its own
  n_xls_format_v97 base;
  EXPECT_EQ(book.of_reg_format(&base), 15);
  auto* a = book.of_addformat();
  a->of_set_bold(true);
  // Before registration, of_get_xf answers the default 15.
  EXPECT_EQ(book.of_get_xf(a), 15);  // not registered: the default
  EXPECT_EQ(book.il_formatindex, 1);
  EXPECT_EQ(book.of_reg_format(a), 16);
  EXPECT_EQ(book.of_reg_format(a), 16);
  // A twin with the same key gets 16, yet its ii_xf_index stays 0, so the shared index is found
  // through the registry.
  auto* twin = book.of_addformat();
  twin->of_set_bold(true);
  EXPECT_EQ(book.of_reg_format(twin), 16);
  EXPECT_EQ(twin->ii_xf_index, 0);
  EXPECT_EQ(book.il_formatindex, 2);
  // A registered format keeps 16 after its key changes, while a new format with the changed key
  // gets the next index, 17.
  a->of_set_italic(true);  // changed after registration: keeps its index
  EXPECT_EQ(book.of_reg_format(a), 16);
  auto* changed = book.of_addformat();
  changed->of_set_bold(true);
  changed->of_set_italic(true);
  EXPECT_EQ(book.of_reg_format(changed), 17);
  EXPECT_EQ(book.invo_formats.size(), 3u);
}
