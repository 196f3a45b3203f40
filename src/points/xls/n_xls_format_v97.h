#pragma once
// A cell format of the BIFF8 writer: its texts in UTF-16, and its FONT and XF records.
#include "points/xls/n_xls_format.h"

class n_xls_format_v97 : public n_xls_format {
 public:
  n_xls_format_v97();

  QByteArray ib_num_format = QByteArray("", 0);  // null: no number format text
  QByteArray ib_font;

  int of_set_font(const QString& as_fontname) override;
  int of_set_font(const QByteArray& ab_fontname) override;
  int of_set_num_format(int ai_builtin_format) override;
  int of_set_num_format(const QString& as_num_format) override;
  int of_set_num_format(const QByteArray& ab_num_format) override;
  // Orientation codes 0-3, angles up to 180 and 255 (stacked).
  int of_set_rotation(int ai_rotation) override;
  int of_copy(const n_xls_format* anvo_format) override;

  // The FONT record of this format.
  QByteArray of_get_font() const;
  // The XF record: "style" for a style XF, anything else for a cell XF. Puts default colours
  // in place of marked ones and turns a lone fill colour into a solid fill, in this format.
  QByteArray of_get_xf(const QString& as_style);
};
