/*
 * Holds one cell format's font, number format, alignment, border, fill and protection settings.
 * Each setter stores a value, usually after checking or normalising it. It returns 1, or -1 where
 * the input is refused and nothing changes. Colour names go through of_get_color and colour
 * indexes through normalise_color. of_get_format_key and of_get_font_key write the settings as
 * fixed-width text, so formats with equal settings give equal keys. normalise_xf_colours,
 * xf_used_attributes and append_font_fields derive the values that go into the format and font
 * record fields.
 */
#include "points/xls/n_xls_format.h"

#include "points/xls/n_xls_subroutines_v5.h"

n_xls_format::n_xls_format() : invo_sub(std::make_unique<n_xls_subroutines_v97>()) {}

n_xls_format::~n_xls_format() = default;

namespace {

// Decimal, zero-filled to width; a wider number keeps its digits, a negative one its sign.
void putNum(QString& key, long value, int width) {
  // Digits are collected last first; 24 bytes hold every digit a long can have.
  char buf[24];
  bool neg = value < 0;
  // Negating in unsigned arithmetic keeps the most negative long from overflowing.
  unsigned long v = neg ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  int n = 0;
  do {
    buf[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  if (neg) key.append(QChar('-'));
  // Examples: 7 at width 3 gives 007, -5 gives -005 and 12345 gives 12345.
  for (int i = n; i < width; ++i) key.append(QChar('0'));
  while (n) key.append(QChar(buf[--n]));
}

void putText(QString& key, const QString& text) {
  // The three-digit length prefix keeps a text field from running into the next one: Arial gives
  // 005Arial.
  putNum(key, long(text.size()), 3);
  key.append(text);
}

}  // namespace

// Indexes below 8 are shifted up by 8, and indexes above 63 become -1: 2 gives 10, 63 stays 63 and
// 64 gives -1.
qint16 n_xls_format::normalise_color(long index) {
  if (index < 8) index += 8;
  if (index > 63) index = -1;
  return qint16(index);
}

int n_xls_format::of_set_size(int ai_size) {
  ii_size = qint16(ai_size);
  return 1;
}

int n_xls_format::of_set_color(long al_colorindex) {
  ii_color = quint16(normalise_color(al_colorindex));
  return 1;
}

int n_xls_format::of_set_color(const QString& as_color) {
  of_set_color(long(of_get_color(as_color)));
  return 1;
}

int n_xls_format::of_set_bold(bool ab_bold) {
  // The weight, 700 for bold and 400 otherwise, is written as is by append_font_fields.
  ii_bold = ab_bold ? 700 : 400;
  return 1;
}

int n_xls_format::of_set_italic(bool ab_italic) {
  ii_italic = ab_italic ? 1 : 0;
  return 1;
}

int n_xls_format::of_set_align(const QString& as_align) {
  if (as_align.isNull()) return -1;
  // Matching ignores case and surrounding spaces, so " Center " sets horizontal code 2. An unknown
  // word returns -1 and changes nothing.
  const QString w = as_align.toLower().trimmed();
  struct Word {
    const char* word;
    bool horizontal;
    int code;
  };
  // Horizontal and vertical words fill separate fields, so one call sets only one of the two
  // alignments.
  static const Word words[] = {
      {"left", true, 1},      {"centre", true, 2},        {"center", true, 2},   {"right", true, 3},
      {"fill", true, 4},      {"justify", true, 5},       {"merge", true, 6},    {"equal_space", true, 7},
      {"top", false, 0},      {"vcentre", false, 1},      {"vcenter", false, 1}, {"bottom", false, 2},
      {"vjustify", false, 3}, {"vequal_space", false, 4},
  };
  for (const Word& x : words) {
    if (w == QLatin1String(x.word)) {
      if (x.horizontal) of_set_text_h_align(x.code);
      else of_set_text_v_align(x.code);
      return 1;
    }
  }
  return -1;
}

int n_xls_format::of_set_text_wrap(bool ab_text_wrap) {
  ii_text_wrap = ab_text_wrap ? 1 : 0;
  return 1;
}

int n_xls_format::of_set_bg_color(const QString& as_color) {
  of_set_bg_color(long(of_get_color(as_color)));
  return 1;
}

int n_xls_format::of_set_bg_color(long al_colorindex) {
  ii_bg_color = normalise_color(al_colorindex);
  return 1;
}

int n_xls_format::of_set_border(int ai_border_style) {
  // All four sides get the same style through the side setters.
  of_set_left(ai_border_style);
  of_set_right(ai_border_style);
  of_set_top(ai_border_style);
  of_set_bottom(ai_border_style);
  return 1;
}

int n_xls_format::of_set_border_color(long al_color_index) {
  // Each side goes through its own setter, so the index is normalised once per side.
  of_set_left_color(al_color_index);
  of_set_right_color(al_color_index);
  of_set_top_color(al_color_index);
  of_set_bottom_color(al_color_index);
  return 1;
}

int n_xls_format::of_set_border_color(const QString& as_color) {
  of_set_left_color(as_color);
  of_set_right_color(as_color);
  of_set_top_color(as_color);
  of_set_bottom_color(as_color);
  return 1;
}

int n_xls_format::of_set_bottom(int s) {
  ii_bottom = qint16(s);
  return 1;
}
int n_xls_format::of_set_right(int s) {
  ii_right = qint16(s);
  return 1;
}
int n_xls_format::of_set_left(int s) {
  ii_left = qint16(s);
  return 1;
}
int n_xls_format::of_set_top(int s) {
  ii_top = qint16(s);
  return 1;
}

int n_xls_format::of_set_bottom_color(long i) {
  ii_bottom_color = normalise_color(i);
  return 1;
}
int n_xls_format::of_set_left_color(long i) {
  ii_left_color = normalise_color(i);
  return 1;
}
int n_xls_format::of_set_right_color(long i) {
  ii_right_color = normalise_color(i);
  return 1;
}
int n_xls_format::of_set_top_color(long i) {
  ii_top_color = normalise_color(i);
  return 1;
}

int n_xls_format::of_set_bottom_color(const QString& c) {
  of_set_bottom_color(long(of_get_color(c)));
  return 1;
}
int n_xls_format::of_set_left_color(const QString& c) {
  of_set_left_color(long(of_get_color(c)));
  return 1;
}
int n_xls_format::of_set_right_color(const QString& c) {
  of_set_right_color(long(of_get_color(c)));
  return 1;
}
int n_xls_format::of_set_top_color(const QString& c) {
  of_set_top_color(long(of_get_color(c)));
  return 1;
}

int n_xls_format::of_set_underline(int ai_style) {
  ii_underline = qint16(ai_style);
  return 1;
}

int n_xls_format::of_set_script(int ai_script) {
  // A value outside 0..2 returns -1 and leaves the script as it was.
  if (ai_script < 0 || ai_script > 2) return -1;
  ii_font_script = qint16(ai_script);
  return 1;
}

int n_xls_format::of_set_outline(bool b) {
  ii_font_outline = b ? 1 : 0;
  return 1;
}
int n_xls_format::of_set_hidden(bool b) {
  ii_hidden = b ? 1 : 0;
  return 1;
}
int n_xls_format::of_set_locked(bool b) {
  ii_locked = b ? 1 : 0;
  return 1;
}
int n_xls_format::of_set_strikeout(bool b) {
  ii_font_strikeout = b ? 1 : 0;
  return 1;
}

int n_xls_format::of_set_text_justlast() {
  ii_text_justlast = 1;
  return 1;
}

int n_xls_format::of_set_pattern(int ai_pattern) {
  // Patterns outside 0..18 are refused in the same way.
  if (ai_pattern < 0 || ai_pattern > 18) return -1;
  ii_pattern = qint16(ai_pattern);
  return 1;
}

int n_xls_format::of_set_fg_color(const QString& as_color) { return of_set_fg_color(long(of_get_color(as_color))); }

int n_xls_format::of_set_fg_color(long al_colorindex) {
  ii_fg_color = normalise_color(al_colorindex);
  return 1;
}

// Same as the word merge in of_set_align: horizontal code 6.
int n_xls_format::of_set_merge() { return of_set_text_h_align(6); }

int n_xls_format::of_set_text_v_align(int a) {
  ii_text_v_align = qint16(a);
  return 1;
}
int n_xls_format::of_set_text_h_align(int a) {
  ii_text_h_align = qint16(a);
  return 1;
}

int n_xls_format::of_set_merge_range() {
  ii_merge_range = 1;
  return 1;
}

qint16 n_xls_format::of_get_color(const QString& as_color) const {
  // Null text gives -1, as does any name missing from the table. Lookup ignores case after
  // trimming, and synonyms such as grey and gray share one index.
  if (as_color.isNull()) return -1;
  const QString c = as_color.toLower().trimmed();
  struct Name {
    const char* name;
    qint16 index;
  };
  static const Name names[] = {
      {"aqua", 15},    {"cyan", 15},   {"black", 8}, {"blue", 12},   {"brown", 16}, {"magenta", 14},
      {"fuchsia", 14}, {"gray", 23},   {"grey", 23}, {"green", 17},  {"lime", 11},  {"navy", 18},
      {"orange", 53},  {"purple", 20}, {"red", 10},  {"silver", 22}, {"white", 9},  {"yellow", 13},
  };
  for (const Name& n : names)
    if (c == QLatin1String(n.name)) return n.index;
  return -1;
}

void n_xls_format::append_font_key(QString& key) const {
  // Only the part appended here has its spaces turned into underscores, so text already in the key
  // is left alone. Spaces can come only from the font name, since the numbers hold just digits and
  // a sign.
  const qsizetype start = key.size();
  putText(key, is_font);
  // The field order and widths define the key; changing either changes every key built.
  putNum(key, ii_size, 4);
  putNum(key, ii_font_script, 2);
  putNum(key, ii_underline, 2);
  putNum(key, ii_font_strikeout, 2);
  putNum(key, ii_bold, 3);
  putNum(key, ii_font_outline, 2);
  putNum(key, ii_font_family, 4);
  putNum(key, ii_font_charset, 6);
  putNum(key, ii_font_shadow, 2);
  putNum(key, ii_color, 3);
  putNum(key, ii_italic, 1);
  for (qsizetype i = start; i < key.size(); ++i)
    if (key.at(i) == QChar(' ')) key[i] = QChar('_');
}

QString n_xls_format::of_get_font_key() const {
  QString key;
  key.reserve(64);
  append_font_key(key);
  return key;
}

QString n_xls_format::of_get_format_key() const {
  QString key;
  key.reserve(128);
  putNum(key, ii_num_format, 5);
  putText(key, is_num_format);
  putNum(key, ii_hidden, 1);
  putNum(key, ii_locked, 1);
  putNum(key, ii_text_h_align, 2);
  putNum(key, ii_text_wrap, 1);
  putNum(key, ii_text_v_align, 2);
  putNum(key, ii_text_justlast, 2);
  putNum(key, ii_rotation, 3);
  putNum(key, ii_fg_color, 3);
  putNum(key, ii_bg_color, 3);
  putNum(key, ii_pattern, 3);
  putNum(key, ii_bottom, 3);
  putNum(key, ii_top, 3);
  putNum(key, ii_left, 3);
  putNum(key, ii_right, 3);
  putNum(key, ii_bottom_color, 3);
  putNum(key, ii_top_color, 3);
  putNum(key, ii_left_color, 3);
  putNum(key, ii_right_color, 3);
  putNum(key, ii_merge_range, 1);
  // Spaces, which can come only from the number-format text, become underscores before the font
  // part is appended; that part does its own replacement.
  for (qsizetype i = 0; i < key.size(); ++i)
    if (key.at(i) == QChar(' ')) key[i] = QChar('_');
  // The font key follows, so formats that differ only in font get different keys.
  append_font_key(key);
  return key;
}
int n_xls_format::of_set_font(const QString& as_fontname) {
  is_font = as_fontname;
  return 1;
}

// A built-in number clears the text format, and a text format sets the number to 0, so only one of
// the two is in force.
int n_xls_format::of_set_num_format(int ai_builtin_format) {
  ii_num_format = qint16(ai_builtin_format);
  is_num_format = QStringLiteral("");
  return 1;
}

int n_xls_format::of_set_num_format(const QString& as_num_format) {
  is_num_format = as_num_format;
  ii_num_format = 0;
  return 1;
}

// f must not be null. The settings and the font index are copied, while invo_sub stays this
// object's own.
int n_xls_format::of_copy(const n_xls_format* f) {
  ii_font_index = f->ii_font_index;
  is_num_format = f->is_num_format;
  ii_num_format = f->ii_num_format;
  is_font = f->is_font;
  ii_size = f->ii_size;
  ii_bold = f->ii_bold;
  ii_italic = f->ii_italic;
  ii_color = f->ii_color;
  ii_underline = f->ii_underline;
  ii_font_strikeout = f->ii_font_strikeout;
  ii_font_outline = f->ii_font_outline;
  ii_font_shadow = f->ii_font_shadow;
  ii_font_script = f->ii_font_script;
  ii_font_family = f->ii_font_family;
  ii_font_charset = f->ii_font_charset;
  ii_hidden = f->ii_hidden;
  ii_locked = f->ii_locked;
  ii_text_h_align = f->ii_text_h_align;
  ii_text_wrap = f->ii_text_wrap;
  ii_text_v_align = f->ii_text_v_align;
  ii_text_justlast = f->ii_text_justlast;
  ii_rotation = f->ii_rotation;
  ii_fg_color = f->ii_fg_color;
  ii_bg_color = f->ii_bg_color;
  ii_pattern = f->ii_pattern;
  ii_bottom = f->ii_bottom;
  ii_top = f->ii_top;
  ii_left = f->ii_left;
  ii_right = f->ii_right;
  ii_bottom_color = f->ii_bottom_color;
  ii_top_color = f->ii_top_color;
  ii_left_color = f->ii_left_color;
  ii_right_color = f->ii_right_color;
  ii_merge_range = f->ii_merge_range;
  return 1;
}

// -1, the unset value, becomes 64 for the pattern and border colours and 65 for the background.
void n_xls_format::normalise_xf_colours() {
  if (ii_fg_color == -1) ii_fg_color = 64;
  if (ii_bg_color == -1) ii_bg_color = 65;
  if (ii_bottom_color == -1) ii_bottom_color = 64;
  if (ii_top_color == -1) ii_top_color = 64;
  if (ii_left_color == -1) ii_left_color = 64;
  if (ii_right_color == -1) ii_right_color = 64;
  // A side without a style gets colour 0, whatever colour was set.
  if (ii_bottom == 0) ii_bottom_color = 0;
  if (ii_top == 0) ii_top_color = 0;
  if (ii_left == 0) ii_left_color = 0;
  if (ii_right == 0) ii_right_color = 0;
  // With pattern 0 or 1, a background colour set alone moves to the foreground: bg 10, fg unset
  // and pattern 0 give fg 10, bg 64 and pattern 1.
  if (ii_pattern <= 1 && ii_bg_color != 65 && ii_fg_color == 64) {
    ii_fg_color = ii_bg_color;
    ii_bg_color = 64;
    ii_pattern = 1;
  }
  // A foreground set alone keeps its colour, with bg 64 and pattern 1.
  if (ii_pattern <= 1 && ii_bg_color == 65 && ii_fg_color != 64) {
    ii_bg_color = 64;
    ii_pattern = 1;
  }
}

void n_xls_format::append_font_fields(QByteArray& b, quint32 cch) const {
  // Option bits are italic 2, strikeout 8, outline 16 and shadow 32, so italic with strikeout
  // gives 10.
  const quint32 grbit = quint32(ii_italic) * 2 + quint32(ii_font_strikeout) * 8 + quint32(ii_font_outline) * 16 +
                        quint32(ii_font_shadow) * 32;
  // The size is written times 20: size 10 goes out as 200.
  biff::put_v(b, quint32(ii_size) * 20);
  biff::put_v(b, grbit);
  biff::put_v(b, ii_color);
  biff::put_v(b, ii_bold);
  biff::put_v(b, quint32(ii_font_script));
  biff::put_C(b, quint32(ii_underline));
  biff::put_C(b, quint32(ii_font_family));
  biff::put_C(b, quint32(ii_font_charset));
  biff::put_C(b, 0);
  // cch, written last, is passed in by the caller rather than taken from is_font.
  biff::put_C(b, cch);
}

quint32 n_xls_format::xf_used_attributes() const {
  // Each flag marks a group that differs from its default, and the groups land on bits 0 to 5 in
  // this order.
  const quint32 f_num = ii_num_format != 0;
  const quint32 f_font = ii_font_index != 0;
  const quint32 f_align = ii_text_h_align != 0 || ii_text_v_align != 2 || ii_text_wrap != 0;
  const quint32 f_border = ii_bottom != 0 || ii_top != 0 || ii_left != 0 || ii_right != 0;
  // 64 and 65 are the values normalise_xf_colours gives unset colours, so a colour still at -1
  // counts as used here.
  const quint32 f_pattern = ii_fg_color != 64 || ii_bg_color != 65 || ii_pattern != 0;
  const quint32 f_prot = ii_hidden != 0 || ii_locked != 1;
  // Example: font index 3 and a border on any side set bits 1 and 3, giving 10.
  return f_num + (f_font << 1) + (f_align << 2) + (f_border << 3) + (f_pattern << 4) + (f_prot << 5);
}
