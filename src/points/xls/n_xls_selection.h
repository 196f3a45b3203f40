#pragma once
// The selected range of a sheet, corners unordered; the first corner is the active cell.
#include <QtGlobal>

class n_xls_selection {
 public:
  quint16 ii_first_row = 0;
  qint16 ii_first_col = 0;
  quint16 ii_last_row = 0;
  qint16 ii_last_col = 0;
};
