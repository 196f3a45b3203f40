/*
 * Keeps each text attribute twice for BIFF8: as text in the base fields and as UTF-16 bytes in
 * ib_font and ib_num_format. Every setter updates both, so the format key, which is built from the
 * texts, matches what is written. The FONT record writes the UTF-16 name. The XF record maps the
 * orientation codes 0-3 to BIFF8 rotation values and packs borders, colours and pattern into
 * 4-byte fields.
 */
#include "points/xls/n_xls_format_v97.h"

// Starts the UTF-16 name from is_font's default, so of_get_font has a name before any of_set_font
// call.
n_xls_format_v97::n_xls_format_v97() { ib_font = invo_sub->to_unicode(is_font); }

int n_xls_format_v97::of_set_font(const QString& as_fontname) {
  is_font = as_fontname;
  ib_font = invo_sub->to_unicode(as_fontname);
  return 1;
}

int n_xls_format_v97::of_set_font(const QByteArray& ab_fontname) {
  ib_font = ab_fontname;
  // is_font is what the format key and the twin check compare, so it is rebuilt from the bytes.
  is_font = invo_sub->to_ansi(ab_fontname);
  return 1;
}

int n_xls_format_v97::of_set_num_format(int ai_builtin_format) {
  ii_num_format = qint16(ai_builtin_format);
  // A builtin index clears both texts, so no text from an earlier call stays in the key.
  ib_num_format = QByteArray();
  is_num_format = QStringLiteral("");
  return 1;
}

int n_xls_format_v97::of_set_num_format(const QString& as_num_format) {
  ib_num_format = invo_sub->to_unicode(as_num_format);
  is_num_format = as_num_format;
  // A text format always goes with index 0.
  ii_num_format = 0;
  return 1;
}

int n_xls_format_v97::of_set_num_format(const QByteArray& ab_num_format) {
  ib_num_format = ab_num_format;
  is_num_format = invo_sub->to_ansi(ab_num_format);
  ii_num_format = 0;
  return 1;
}

int n_xls_format_v97::of_set_rotation(int ai_rotation) {
  if (!((ai_rotation >= 0 && ai_rotation <= 180) || ai_rotation == 255)) return -1;
  ii_rotation = qint16(ai_rotation);
  return 1;
}

int n_xls_format_v97::of_copy(const n_xls_format* anvo_format) {
  n_xls_format::of_copy(anvo_format);
  // The cast takes the argument to be of the same file version. The byte fields are copied after
  // the base texts, so both stay matched.
  const auto* f = static_cast<const n_xls_format_v97*>(anvo_format);
  ib_num_format = f->ib_num_format;
  ib_font = f->ib_font;
  return 1;
}

QByteArray n_xls_format_v97::of_get_font() const {
  // The name field holds at most 255 whole characters.
  qsizetype cch = ib_font.size() / 2;
  if (cch > 255) cch = 255;
  QByteArray b;
  b.reserve(20 + 2 * cch);
  // Body length is 16 plus 2 bytes per character; e.g. "Arial" gives 16 + 10 = 26.
  biff::put_header(b, 0x0031, quint32(16 + 2 * cch));
  append_font_fields(b, quint32(cch));
  biff::put_C(b, 1);
  b.append(ib_font.constData(), 2 * cch);
  return b;
}

QByteArray n_xls_format_v97::of_get_xf(const QString& as_style) {
  const bool style = as_style == QLatin1String("style");
  const quint32 li_style = style ? 0xFFFF : quint32(ii_hidden) * 2 + quint32(ii_locked);

  // Moves the six group bits into bits 2-7 of the single byte written by put_C below.
  const quint32 used = xf_used_attributes() << 2;

  normalise_xf_colours();

  // Orientation codes 1-3 as before; angles (4-180, 255) pass through as BIFF8 rotation.
  quint32 rotation;
  // E.g. code 2 becomes 90, an angle of 45 stays 45, and a value in neither range, such as 200,
  // gives 0.
  switch (ii_rotation) {
    case 0:
      rotation = 0;
      break;
    case 1:
      rotation = 255;
      break;
    case 2:
      rotation = 90;
      break;
    case 3:
      rotation = 180;
      break;
    default:
      rotation = (ii_rotation > 3 && ii_rotation <= 180) || ii_rotation == 255 ? quint32(ii_rotation) : 0;
  }

  const quint32 align = quint32(ii_text_h_align) + quint32(ii_text_wrap) * 8 + quint32(ii_text_v_align) * 16 +
                        quint32(ii_text_justlast) * 128;
  // Border styles take 4 bits each in left, right, top, bottom order; then the left and right
  // colours take 7 bits each from bit 16.
  const quint32 border1 = quint32(ii_left) + (quint32(ii_right) << 4) + (quint32(ii_top) << 8) +
                          (quint32(ii_bottom) << 12) + (quint32(ii_left_color) << 16) + (quint32(ii_right_color) << 23);
  // Top and bottom colours take 7 bits each; the pattern starts at bit 26.
  const quint32 border2 = quint32(ii_top_color) + (quint32(ii_bottom_color) << 7) + (quint32(ii_pattern) << 26);
  const quint32 pcolor = quint32(ii_fg_color) + (quint32(ii_bg_color) << 7);

  QByteArray b;
  b.reserve(24);
  // The body holds three 2-byte fields, four single bytes, two 4-byte fields and one 2-byte field:
  // 20 bytes.
  biff::put_header(b, 0x00E0, 20);
  biff::put_v(b, ii_font_index);
  biff::put_v(b, quint32(ii_num_format));
  biff::put_v(b, li_style);
  biff::put_C(b, align);
  biff::put_C(b, rotation);
  biff::put_C(b, 0);
  biff::put_C(b, used);
  biff::put_V(b, border1);
  biff::put_V(b, border2);
  biff::put_v(b, pcolor);
  return b;
}
