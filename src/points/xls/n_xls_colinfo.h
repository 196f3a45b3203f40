#pragma once
// One column-information entry of a sheet.
#include <memory>
#include <optional>

#include "points/xls/n_xls_format.h"

class n_xls_colinfo {
 public:
  quint16 ii_firstcol = 0;
  quint16 ii_lastcol = 0;
  std::optional<double> id_width = 8.43;
  // The entry's own copy of the column format.
  std::unique_ptr<n_xls_format> invo_format;
  std::optional<bool> ib_hidden = false;
};
