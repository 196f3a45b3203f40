#pragma once
// A cell format of the BIFF8 writer: its attributes, keys, and FONT and XF records.
#include "points/xls/n_xls_format.h"

class n_xls_format_v97 : public n_xls_format {
 public:
  n_xls_format_v97();

  quint16 ii_font_index = 0;
  qint16 ii_num_format = 0;
  QByteArray ib_num_format = QByteArray("", 0);  // null: no number format text
  QString is_num_format = QStringLiteral("");
  QString is_font = QStringLiteral("Arial");
  QByteArray ib_font;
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

  int of_set_font(const QString& as_fontname) override;
  int of_set_font(const QByteArray& ab_fontname) override;
  int of_set_size(int ai_size) override;
  int of_set_color(long al_colorindex) override;
  int of_set_color(const QString& as_color) override;
  int of_set_bold(bool ab_bold) override;
  int of_set_italic(bool ab_italic) override;
  int of_set_num_format(int ai_builtin_format) override;
  int of_set_num_format(const QString& as_num_format) override;
  int of_set_num_format(const QByteArray& ab_num_format) override;
  // A horizontal or vertical alignment word; -1 for a word that is not one.
  int of_set_align(const QString& as_align) override;
  int of_set_text_wrap(bool ab_text_wrap) override;
  int of_set_bg_color(const QString& as_color) override;
  int of_set_bg_color(long al_colorindex) override;
  int of_set_border(int ai_border_style) override;
  int of_set_border_color(long al_color_index) override;
  int of_set_border_color(const QString& as_color) override;
  int of_set_bottom(int ai_border_style) override;
  int of_set_right(int ai_border_style) override;
  int of_set_left(int ai_border_style) override;
  int of_set_top(int ai_border_style) override;
  int of_set_bottom_color(long al_color_index) override;
  int of_set_bottom_color(const QString& as_color) override;
  int of_set_left_color(long al_color_index) override;
  int of_set_left_color(const QString& as_color) override;
  int of_set_right_color(long al_color_index) override;
  int of_set_right_color(const QString& as_color) override;
  int of_set_top_color(long al_color_index) override;
  int of_set_top_color(const QString& as_color) override;
  int of_set_underline(int ai_style) override;
  int of_set_rotation(int ai_rotation) override;
  int of_set_script(int ai_script) override;
  int of_set_outline(bool ab_option) override;
  int of_set_hidden(bool ab_option) override;
  int of_set_locked(bool ab_option) override;
  int of_set_strikeout(bool ab_option) override;
  int of_set_text_justlast() override;
  int of_set_pattern(int ai_pattern) override;
  int of_set_fg_color(const QString& as_color) override;
  int of_set_fg_color(long al_colorindex) override;
  int of_set_merge() override;
  int of_copy(const n_xls_format* anvo_format) override;
  QString of_get_format_key() const override;

  int of_set_text_v_align(int ai_align);
  int of_set_text_h_align(int ai_align);
  // The FONT record of this format.
  QByteArray of_get_font() const;
  QString of_get_font_key() const;
  int of_set_merge_range() override;
  quint16 of_get_xf_index() const { return quint16(ii_xf_index); }
  // Palette index of a colour name, or -1.
  qint16 of_get_color(const QString& as_color) const;
  // The XF record: "style" for a style XF, anything else for a cell XF. Puts default colours
  // in place of marked ones and turns a lone fill colour into a solid fill, in this format.
  QByteArray of_get_xf(const QString& as_style);

 private:
  static qint16 normalise_color(long index);
  void append_font_key(QString& key) const;
};
