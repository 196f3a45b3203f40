#pragma once
// A cell format as its users see it, whichever file version is written. The workbook of the
// file version hands out its own formats; this class keeps what they share.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "points/xls/n_xls_subroutines_v97.h"

class n_xls_format {
 public:
  n_xls_format();
  virtual ~n_xls_format();
  n_xls_format(const n_xls_format&) = delete;
  n_xls_format& operator=(const n_xls_format&) = delete;

  std::unique_ptr<n_xls_subroutines_v97> invo_sub;
  // XF index given by the workbook's registry; 0 while the format holds none.
  qint16 ii_xf_index = 0;

  // Font, number format, alignment, border, pattern and protection attributes.
  quint16 ii_font_index = 0;
  qint16 ii_num_format = 0;
  QString is_num_format = QStringLiteral("");
  QString is_font = QStringLiteral("Arial");
  qint16 ii_size = 10;
  quint16 ii_bold = 400;
  qint16 ii_italic = 0;
  quint16 ii_color = 0x7FFF;
  qint16 ii_underline = 0;
  qint16 ii_font_strikeout = 0;
  qint16 ii_font_outline = 0;
  qint16 ii_font_shadow = 0;
  qint16 ii_font_script = 0;
  qint16 ii_font_family = 0;
  qint16 ii_font_charset = 0;
  qint16 ii_hidden = 0;
  qint16 ii_locked = 1;
  qint16 ii_text_h_align = 0;
  qint16 ii_text_wrap = 0;
  qint16 ii_text_v_align = 2;
  qint16 ii_text_justlast = 0;
  qint16 ii_rotation = 0;
  qint16 ii_fg_color = 64;
  qint16 ii_bg_color = 65;
  qint16 ii_pattern = 0;
  qint16 ii_bottom = 0;
  qint16 ii_top = 0;
  qint16 ii_left = 0;
  qint16 ii_right = 0;
  qint16 ii_bottom_color = 64;
  qint16 ii_top_color = 64;
  qint16 ii_left_color = 64;
  qint16 ii_right_color = 64;
  qint16 ii_merge_range = 0;

  virtual int of_set_font(const QString& as_fontname);
  virtual int of_set_font(const QByteArray& ab_fontname) { return of_set_font(invo_sub->to_text(ab_fontname)); }
  virtual int of_set_size(int ai_size);
  virtual int of_set_color(long al_colorindex);
  virtual int of_set_color(const QString& as_color);
  virtual int of_set_bold(bool ab_bold);
  virtual int of_set_italic(bool ab_italic);
  virtual int of_set_num_format(int ai_builtin_format);
  virtual int of_set_num_format(const QString& as_num_format);
  virtual int of_set_num_format(const QByteArray& ab_num_format) {
    return of_set_num_format(invo_sub->to_text(ab_num_format));
  }
  // A horizontal or vertical alignment word; -1 for a word that is not one.
  virtual int of_set_align(const QString& as_align);
  virtual int of_set_text_wrap(bool ab_text_wrap);
  virtual int of_set_bg_color(const QString& as_color);
  virtual int of_set_bg_color(long al_colorindex);
  virtual int of_set_border(int ai_border_style);
  virtual int of_set_border_color(long al_color_index);
  virtual int of_set_border_color(const QString& as_color);
  virtual int of_set_bottom(int ai_border_style);
  virtual int of_set_right(int ai_border_style);
  virtual int of_set_left(int ai_border_style);
  virtual int of_set_top(int ai_border_style);
  virtual int of_set_bottom_color(long al_color_index);
  virtual int of_set_bottom_color(const QString& as_color);
  virtual int of_set_left_color(long al_color_index);
  virtual int of_set_left_color(const QString& as_color);
  virtual int of_set_right_color(long al_color_index);
  virtual int of_set_right_color(const QString& as_color);
  virtual int of_set_top_color(long al_color_index);
  virtual int of_set_top_color(const QString& as_color);
  virtual int of_set_underline(int ai_style);
  // The text orientations each file version knows.
  virtual int of_set_rotation(int) { return 0; }
  virtual int of_set_script(int ai_script);
  virtual int of_set_outline(bool ab_option);
  virtual int of_set_hidden(bool ab_option);
  virtual int of_set_locked(bool ab_option);
  virtual int of_set_strikeout(bool ab_option);
  virtual int of_set_text_justlast();
  virtual int of_set_pattern(int ai_pattern);
  virtual int of_set_fg_color(const QString& as_color);
  virtual int of_set_fg_color(long al_colorindex);
  virtual int of_set_merge();
  // Copies every attribute (not the XF index) of a format of the same file version.
  virtual int of_copy(const n_xls_format* anvo_format);
  virtual QString of_get_format_key() const;
  // The XF index of the registered format this one was found equal to, while every attribute
  // of the key is still as it was then; none otherwise.
  std::optional<qint32> of_twin_xf() const;
  void of_set_twin_xf(qint32 al_xf);
  // A format used for a merged range (its key differs from an unmarked twin).
  virtual int of_set_merge_range();

  int of_set_text_v_align(int ai_align);
  int of_set_text_h_align(int ai_align);
  QString of_get_font_key() const;
  quint16 of_get_xf_index() const { return quint16(ii_xf_index); }
  // Palette index of a colour name, or -1.
  qint16 of_get_color(const QString& as_color) const;

 protected:
  static qint16 normalise_color(long index);
  // Puts default colours in place of marked ones, clears the colour of absent lines and turns
  // a lone fill colour into a solid fill, in this format (done while its XF is built).
  void normalise_xf_colours();
  // The FONT record's fields from the height to the name's length (cch), as both file
  // versions lay them out.
  void append_font_fields(QByteArray& b, quint32 cch) const;
  // Which attribute groups an XF sets apart from the defaults, bit 0 up: number format,
  // font, alignment, border, pattern, protection (read before the colours are normalised).
  quint32 xf_used_attributes() const;

 private:
  void append_font_key(QString& key) const;
  // Every attribute the format key is made of.
  using key_tuple =
      std::tuple<decltype(ii_num_format), decltype(is_num_format), decltype(ii_hidden), decltype(ii_locked),
                 decltype(ii_text_h_align), decltype(ii_text_wrap), decltype(ii_text_v_align),
                 decltype(ii_text_justlast), decltype(ii_rotation), decltype(ii_fg_color), decltype(ii_bg_color),
                 decltype(ii_pattern), decltype(ii_bottom), decltype(ii_top), decltype(ii_left), decltype(ii_right),
                 decltype(ii_bottom_color), decltype(ii_top_color), decltype(ii_left_color), decltype(ii_right_color),
                 decltype(ii_merge_range), decltype(is_font), decltype(ii_size), decltype(ii_font_script),
                 decltype(ii_underline), decltype(ii_font_strikeout), decltype(ii_bold), decltype(ii_font_outline),
                 decltype(ii_font_family), decltype(ii_font_charset), decltype(ii_font_shadow), decltype(ii_color),
                 decltype(ii_italic)>;
  // The key's attributes by reference: compared with the kept copy without copying them.
  auto key_refs() const {
    return std::tie(ii_num_format, is_num_format, ii_hidden, ii_locked, ii_text_h_align, ii_text_wrap, ii_text_v_align,
                    ii_text_justlast, ii_rotation, ii_fg_color, ii_bg_color, ii_pattern, ii_bottom, ii_top, ii_left,
                    ii_right, ii_bottom_color, ii_top_color, ii_left_color, ii_right_color, ii_merge_range, is_font,
                    ii_size, ii_font_script, ii_underline, ii_font_strikeout, ii_bold, ii_font_outline, ii_font_family,
                    ii_font_charset, ii_font_shadow, ii_color, ii_italic);
  }
  qint32 ii_twin_xf = 0;
  key_tuple it_twin_fields;
};

inline std::optional<qint32> n_xls_format::of_twin_xf() const {
  if (ii_twin_xf > 0 && key_refs() == it_twin_fields) return ii_twin_xf;
  return std::nullopt;
}

inline void n_xls_format::of_set_twin_xf(qint32 al_xf) {
  ii_twin_xf = al_xf;
  it_twin_fields = key_refs();
}
