#pragma once
// A cell format of the BIFF5 writer: text orientation codes 0-3, and its FONT and XF records
// in the BIFF5 layout with 8-bit texts.
#include "points/xls/n_xls_format.h"

class n_xls_format_v5 : public n_xls_format {
 public:
  // 0 none, 1 stacked, 2 turned counter-clockwise, 3 turned clockwise; -1 for anything else.
  int of_set_rotation(int ai_rotation) override;

  // The FONT record with the font name given as its bytes in the file's code page. A name of
  // more than 255 bytes keeps its first whole characters that fit.
  QByteArray of_get_font(const QByteArray& ab_name) const;
  // The FONT record with the name in the system's code page.
  QByteArray of_get_font() const;
  // The XF record: "style" for a style XF, anything else for a cell XF. Puts default colours
  // in place of marked ones and turns a lone fill colour into a solid fill, in this format.
  QByteArray of_get_xf(const QString& as_style);
};
