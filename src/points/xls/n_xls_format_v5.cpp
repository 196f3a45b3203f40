/*
 * Builds the BIFF5 FONT and XF records of one format from the attributes the base class keeps,
 * packing each field with the biff helpers. The FONT name is either given as bytes or converted
 * from is_font in the system code page. The XF record reads which attribute groups are used, then
 * normalises the colours, then packs everything into eight 2-byte fields.
 */
#include "points/xls/n_xls_format_v5.h"

#include "platform/winapi/codepage.h"

int n_xls_format_v5::of_set_rotation(int ai_rotation) {
  if (ai_rotation < 0 || ai_rotation > 3) return -1;
  ii_rotation = qint16(ai_rotation);
  return 1;
}

QByteArray n_xls_format_v5::of_get_font(const QByteArray& ab_name) const {
  // The name is capped at 255 bytes; e.g. a 300-byte name gives cch 255 and a body length of 15 +
  // 255 = 270, plus the 4-byte header.
  const qsizetype cch = ab_name.size() > 255 ? 255 : ab_name.size();
  QByteArray b;
  b.reserve(19 + cch);
  biff::put_header(b, 0x0031, quint32(15 + cch));
  append_font_fields(b, quint32(cch));
  b.append(ab_name.constData(), cch);
  return b;
}

QByteArray n_xls_format_v5::of_get_font() const {
  QByteArray name;
  if (!is_font.isEmpty()) {
    const auto* wide = reinterpret_cast<const char16_t*>(is_font.utf16());
    // The first call only measures the converted length; a failed conversion leaves the name
    // empty, and the record is still built.
    const int n =
        winapi::WideCharToMultiByte(winapi::CP_ACP, 0, wide, int(is_font.size()), nullptr, 0, nullptr, nullptr);
    if (n > 0) {
      name.resize(n);
      winapi::WideCharToMultiByte(winapi::CP_ACP, 0, wide, int(is_font.size()), name.data(), n, nullptr, nullptr);
    }
  }
  return of_get_font(name);
}

QByteArray n_xls_format_v5::of_get_xf(const QString& as_style) {
  const bool style = as_style == QLatin1String("style");
  const quint32 li_style = style ? 0xFFF5 : quint32(ii_locked) + 2 * quint32(ii_hidden);

  const quint32 used = xf_used_attributes();

  normalise_xf_colours();

  // Horizontal alignment in bits 0-2, wrap bit 3, vertical bits 4-6, justify-last bit 7,
  // orientation bits 8-9, used groups from bit 10; e.g. vertical alignment 2 alone gives 32. put_v
  // keeps only the low 16 bits.
  const quint32 align = quint32(ii_text_h_align) + (quint32(ii_text_wrap) << 3) + (quint32(ii_text_v_align) << 4) +
                        (quint32(ii_text_justlast) << 7) + (quint32(ii_rotation) << 8) + (used << 10);
  const quint32 icv = quint32(ii_fg_color) + (quint32(ii_bg_color) << 7);
  const quint32 fill = quint32(ii_pattern) + (quint32(ii_bottom) << 6) + (quint32(ii_bottom_color) << 9);
  const quint32 border1 =
      quint32(ii_top) + (quint32(ii_left) << 3) + (quint32(ii_right) << 6) + (quint32(ii_top_color) << 9);
  const quint32 border2 = quint32(ii_left_color) + (quint32(ii_right_color) << 7);

  QByteArray b;
  b.reserve(20);
  biff::put_header(b, 0x00E0, 16);
  biff::put_v(b, ii_font_index);
  biff::put_v(b, quint32(ii_num_format));
  biff::put_v(b, li_style);
  biff::put_v(b, align);
  biff::put_v(b, icv);
  biff::put_v(b, fill);
  biff::put_v(b, border1);
  biff::put_v(b, border2);
  return b;
}
