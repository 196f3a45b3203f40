#pragma once
// A cell format as its users see it, whichever file version is written. The workbook of the
// file version hands out its own formats; this class keeps what they share.
#include <QByteArray>
#include <QString>
#include <memory>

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

  virtual int of_set_font(const QString&) { return 0; }
  virtual int of_set_font(const QByteArray& ab_fontname) {
    return of_set_font(invo_sub->to_ansi(ab_fontname));
  }
  virtual int of_set_size(int) { return 0; }
  virtual int of_set_color(long) { return 0; }
  virtual int of_set_color(const QString&) { return 0; }
  virtual int of_set_bold(bool) { return 0; }
  virtual int of_set_italic(bool) { return 0; }
  virtual int of_set_num_format(int) { return 0; }
  virtual int of_set_num_format(const QString&) { return 0; }
  virtual int of_set_num_format(const QByteArray& ab_num_format) {
    return of_set_num_format(invo_sub->to_ansi(ab_num_format));
  }
  virtual int of_set_align(const QString&) { return 0; }
  virtual int of_set_text_wrap(bool) { return 0; }
  virtual int of_set_bg_color(const QString&) { return 0; }
  virtual int of_set_bg_color(long) { return 0; }
  virtual int of_set_border(int) { return 0; }
  virtual int of_set_border_color(long) { return 0; }
  virtual int of_set_border_color(const QString&) { return 0; }
  virtual int of_set_bottom(int) { return 0; }
  virtual int of_set_right(int) { return 0; }
  virtual int of_set_left(int) { return 0; }
  virtual int of_set_top(int) { return 0; }
  virtual int of_set_bottom_color(long) { return 0; }
  virtual int of_set_bottom_color(const QString&) { return 0; }
  virtual int of_set_left_color(long) { return 0; }
  virtual int of_set_left_color(const QString&) { return 0; }
  virtual int of_set_right_color(long) { return 0; }
  virtual int of_set_right_color(const QString&) { return 0; }
  virtual int of_set_top_color(long) { return 0; }
  virtual int of_set_top_color(const QString&) { return 0; }
  virtual int of_set_underline(int) { return 0; }
  virtual int of_set_rotation(int) { return 0; }
  virtual int of_set_script(int) { return 0; }
  virtual int of_set_outline(bool) { return 0; }
  virtual int of_set_hidden(bool) { return 0; }
  virtual int of_set_locked(bool) { return 0; }
  virtual int of_set_strikeout(bool) { return 0; }
  virtual int of_set_text_justlast() { return 0; }
  virtual int of_set_pattern(int) { return 0; }
  virtual int of_set_fg_color(const QString&) { return 0; }
  virtual int of_set_fg_color(long) { return 0; }
  virtual int of_set_merge() { return 0; }
  virtual int of_copy(const n_xls_format*) { return 0; }
  virtual QString of_get_format_key() const { return QStringLiteral(""); }
  // A format used for a merged range (its key differs from an unmarked twin).
  virtual int of_set_merge_range() { return 0; }
};
