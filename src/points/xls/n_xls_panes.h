#pragma once
// Frozen or split panes of a sheet.
#include <optional>

#include <QtGlobal>

class n_xls_panes {
 public:
  double id_x = 0;
  double id_y = 0;
  std::optional<quint16> ii_rowtop = 0;
  std::optional<quint16> ii_colleft = 0;
};
