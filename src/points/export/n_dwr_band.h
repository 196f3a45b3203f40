#pragma once
// One band of the exported DataWindow (page header, group header, detail, group trailer,
// summary, page footer): its fields placed on a vertical grid (worksheet columns, shared by
// every band) and a horizontal grid (the worksheet rows the band takes), and the writing of
// the band for one DataWindow row.
//
// Calling order: create; set id_x_coef, id_y_coef, id_conv; of_register; of_init;
// of_add_field per object of the band; then of_check_process_row per step of the row loop.
#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "points/export/n_dwr_field.h"
#include "points/export/n_dwr_grid.h"

namespace rt::dw {
class DataWindow;
}
class n_xls_workbook;
class n_xls_worksheet;
class n_dwr_service_parm;
class n_dwr_colors;
class n_cst_hash_long;

// What of a cell format decides the width of the text a reader shows: its first section,
// read once per format.
struct n_dwr_shown_look {
  explicit n_dwr_shown_look(const n_xls_format* fmt);
  QString first;
  bool general = true;
  int places = 0;
  bool thousands = false;
};

class n_dwr_band {
 public:
  n_dwr_band();
  ~n_dwr_band();
  n_dwr_band(const n_dwr_band&) = delete;
  n_dwr_band& operator=(const n_dwr_band&) = delete;

  // Band types (ii_band_type).
  static constexpr int kHeader = 1;
  static constexpr int kGroupHeader = 2;
  static constexpr int kDetail = 3;
  static constexpr int kGroupTrailer = 4;
  static constexpr int kSummary = 5;
  static constexpr int kFooter = 6;

  bool ib_variable_band_height = false;  // detail: laid out afresh for every row
  long il_row_cnt = 0;                   // worksheet rows the band takes
  QString is_band_name;
  int ii_band_type = 0;
  int ii_group_level = 0;
  bool ib_newpage = false;
  long il_ysplit_ind_from = 0;
  long il_ysplit_ind_to = 0;
  bool ib_enabled = true;
  rt::dw::DataWindow* idw_dw = nullptr;
  int ii_fields_count = 0;
  long il_groupchangerow = 1;
  long il_dw_row_count = 0;
  long ii_band_height = 0;
  bool ib_yield_enable = false;
  // When the band last let the event loop run; it runs after the first row, then every
  // kYieldEveryMs milliseconds, the clock being read every kYieldCheckRows rows.
  QElapsedTimer it_yield;
  static constexpr qint64 kYieldEveryMs = 40;
  static constexpr long kYieldCheckRows = 32;
  long il_yield_rows = 0;
  bool ib_cancel = false;
  double id_x_coef = 0;
  double id_y_coef = 0;
  double id_conv = 0;
  n_dwr_grid* invo_hgrid = nullptr;       // owned (io_hgrid)
  n_dwr_grid* invo_vgrid = nullptr;       // shared, or owned (io_vgrid)
  std::vector<n_dwr_field*> invo_fields;  // owned (io_fields)
  n_xls_workbook* invo_writer = nullptr;
  n_xls_worksheet* invo_cur_sheet = nullptr;
  const n_dwr_service_parm* invo_parm = nullptr;
  n_dwr_colors* invo_colors = nullptr;
  n_cst_hash_long* invo_row_in_detail = nullptr;  // owned (io_row_in_detail)
  int ii_rows_per_detail = 1;
  int ii_dw_processing = 0;

  // Sheet limits of the writer (set by the controller) and what stops at them.
  long il_max_rows = 65536;
  long il_max_cols = 256;
  bool ib_overflow = false;  // the band would have written beyond the sheet's last row
  bool ib_refused = false;   // the writer refused a cell and has told why
  // What the values need to show whole: column widths in characters by worksheet column
  // (the controller's, shared by the bands; none: not measured) and the heights in points of
  // the band rows being written.
  std::vector<double>* ip_col_need = nullptr;
  std::vector<double> id_row_need;

  int of_register(rt::dw::DataWindow* adw_dw, n_xls_workbook* anvo_writer, n_xls_worksheet* anvo_sheet,
                  const n_dwr_service_parm* anvo_parm, n_dwr_colors* anvo_colors, int ai_rows_per_detail);
  int of_init(const QString& as_band_name, int ai_band_type, int ai_group_level, bool ab_newpage,
              n_dwr_grid* anvo_vgrid);
  // 1: made a field, or passed over (band disabled, object hidden); -1: not exported or
  // below the band.
  int of_add_field(const QString& as_name);
  void of_find_row_in_detail();
  int of_dynamic_horisontal_layout(long al_row);
  // Worksheet rows written for this step of the row loop (0: not written now).
  int of_check_process_row(long al_row, long al_writer_row, bool ab_newpage);
  int of_process_row(long al_row, long al_writer_row);
  int of_set_row_height(long al_writer_row);
  // The column width in characters and the row height in points that show a text whole in
  // a font of that size (lines split at line feeds).
  static double of_text_width(const QString& as_text, double ad_points, qsizetype* lines = nullptr);
  static double of_text_height(const QString& as_text, double ad_points);
  // The width of_text_width gives for the decimal's text, without making the text.
  static double of_decimal_width(const rt::Decimal& ad_value, double ad_points);

 private:
  std::unique_ptr<n_dwr_grid> new_grid() const;
  std::vector<long> il_layout_edges;   // what the last row's layout was made of
  std::vector<long> il_edges_scratch;  // the row at hand's, compared with the last row's
  // Where each field's cell lies in the grids, worked out once per layout: valid while the
  // layout generation and the grids' split counts are those it was worked out in.
  struct Placement {
    long layout = -1, vsplits = -1, hsplits = -1, rows = -1;
    bool ok = false;
    long col = 0, row = 0;
    int merge_col = 0, merge_row = 0;
  };
  std::vector<Placement> it_placements;
  long il_layout_gen = 0;  // counts the horizontal grids the band has laid its rows out in
  // The row height and every field's place are the same for every row: the first row's
  // layout stands for all.
  bool ib_fixed_layout = false;
  const Placement& placement(size_t i);
  std::unordered_map<const n_xls_format*, n_dwr_shown_look> im_shown_looks;
  // The look each field's cell had last, by the field's place: a field mostly keeps its format.
  std::vector<std::pair<const n_xls_format*, const n_dwr_shown_look*>> it_last_looks;
  const n_dwr_shown_look& shown_look(size_t i, const n_xls_format* fmt);
  QString describe(const QString& request) const;

  std::unique_ptr<n_dwr_grid> io_hgrid, io_vgrid;
  std::vector<std::unique_ptr<n_dwr_field>> io_fields;
  std::unique_ptr<n_cst_hash_long> io_row_in_detail;
  std::vector<bool> ib_placed;  // detail: the field got splits in the current row's grid
};
