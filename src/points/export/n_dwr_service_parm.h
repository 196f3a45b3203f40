#pragma once
// The options of one export. The entry creates it with the defaults below; the controller and
// every band read it and never change it.
#include <QString>
#include <optional>

class n_dwr_service_parm {
 public:
  bool ib_header = true;       // export the page header band
  bool ib_foreground = true;   // foreground-layer objects go with the page header
  bool ib_background = false;  // background-layer objects go with the page header
  bool ib_detail = true;
  bool ib_summary = true;
  bool ib_footer = true;
  bool ib_group_header = true;
  bool ib_group_trailer = true;
  bool ib_keep_band_height = true;                           // band tops and bottoms become row boundaries
  bool ib_enable_merge_cells = true;                         // a field over several grid cells becomes a merged range
  bool ib_show_progress = true;                              // run inside the progress window
  bool ib_hide_grid = false;                                 // hide the worksheet's grid lines
  std::optional<QString> is_version = QStringLiteral("97");  // "97": BIFF8; anything else: BIFF5
  QString is_sheet_name = QStringLiteral("Sheet1");
};
