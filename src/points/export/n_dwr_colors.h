#pragma once
// The export's colour mapper: DataWindow colour values (system colours included) become
// palette indexes of the workbook being written. One mapper serves a whole export, so one
// colour gets one index throughout the workbook. Custom colours take palette entries from
// 63 down to 13, never the entries of the fixed colours; beyond that the nearest colour the
// palette holds is used.
#include <QtGlobal>

#include "points/xls/n_associated_ulong_srv.h"

class n_xls_workbook;

class n_dwr_colors : public n_associated_ulong_srv {
 public:
  // The workbook writer whose palette receives the custom colours; set right after creation,
  // before any field is bound. Not owned.
  n_xls_workbook* invo_writer = nullptr;

  // A DataWindow colour value as RGB 0x00BBGGRR: system colours resolved, every other value
  // (RGB, negative, transparent 536870912) unchanged.
  qint32 of_get_color(qint32 al_color) const;
  // The palette index of an RGB value: 65 for transparent, 8 black, 9 white, 10 red, 11 green,
  // 12 blue, else a custom entry (63 down to 13), or the nearest held colour once those are
  // taken; -1 for a value that is no colour (negative, or beyond 0x00FFFFFF).
  qint16 of_get_custom_color_index(qint32 al_color);

  // The platform's system colour table (0 for an index it has no entry for).
  static quint32 getsyscolor(quint32 index);
};
