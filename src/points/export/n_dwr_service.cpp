/*
 * Exports one DataWindow into one worksheet. of_create checks the DataWindow and binds the writer,
 * options, unit converter, shared vertical grid and colour table. of_process_work has
 * of_analyse_dw build the bands and give each object to its band, which fills the grid; it then
 * sets column widths from the grid and hands every row number to every band in turn while counting
 * worksheet rows. With progress shown, of_process opens the progress window with this object as
 * its parameter and judges the outcome from ib_cancel and ii_work_result, which ue_process_work
 * sets; cancelling sets flags that the loops and each band read.
 */
#include "points/export/n_dwr_service.h"

#include <QFile>
#include <cmath>

#include "points/export/n_dwr_band.h"
#include "points/export/n_dwr_colors.h"
#include "points/export/n_dwr_grid.h"
#include "points/export/n_dwr_string.h"
#include "points/export/n_dwr_sub.h"
#include "points/export/w_dwr_service_progress.h"
#include "points/xls/n_xls_workbook.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "points/xls/n_xls_worksheet.h"
#include "rt/dw/buffers.h"
#include "rt/values.h"
#include "rt/window.h"

namespace {
// Rounded to the nearest whole number, a half rounded up.
long round_half_up(double v) { return long(std::floor(v + 0.5)); }
}  // namespace

n_dwr_service::n_dwr_service() = default;
n_dwr_service::~n_dwr_service() {
  // The window may outlive this object; clearing its parameter leaves it no pointer to this
  // service, and the QPointer is null once the window is gone.
  if (iw_progress) iw_progress->parm = nullptr;
}

void n_dwr_service::of_set_message_sink(n_xls_message_sink sink) { is_sink = std::move(sink); }

void n_dwr_service::of_stop(const QString& text) const { n_xls_tell(is_sink, QStringLiteral("错误"), text); }

int n_dwr_service::of_create(rt::dw::DataWindow* adw_dw, n_xls_workbook* anvo_writer, const QString& as_filename,
                             n_dwr_service_parm* anvo_parm) {
  int li_ret = 1;
  // Checks run in order; the first refusal tells its message and returns -1 before anything is
  // bound or any file opened.
  if (!adw_dw || adw_dw->Describe(QStringLiteral("Datawindow.Syntax")).isEmpty()) {
    of_stop(QStringLiteral("报表为空"));
    li_ret = -1;
  }
  if (li_ret == 1) {
    // Processing kinds 0 and 1 pass as they are, 4 passes after being switched to static mode, and
    // every other value is refused.
    switch (rt::Integer(adw_dw->Describe(QStringLiteral("Datawindow.Processing")))) {
      case 0:
      case 1:
        break;
      case 2:
        of_stop(QStringLiteral("标签风格没有提供!"));
        li_ret = -1;
        break;
      case 3:
        of_stop(QStringLiteral("图像风格没有提供!"));
        li_ret = -1;
        break;
      case 4:
        adw_dw->Modify(QStringLiteral("DataWindow.Crosstab.StaticMode=Yes"));
        break;
      case 5:
        of_stop(QStringLiteral("交叉报表没有提供!"));
        li_ret = -1;
        break;
      default:
        of_stop(QStringLiteral("当前报表没有提供"));
        li_ret = -1;
        break;
    }
  }
  if (li_ret == 1 && adw_dw->RowCount() < 1) {
    of_stop(QStringLiteral("列没有发现"));
    li_ret = -1;
  }
  if (li_ret != 1) return li_ret;

  // Binding happens only after every check has passed, so a refused call leaves the fields as they
  // were.
  idw_dw = adw_dw;
  invo_writer = anvo_writer;
  io_sub = std::make_unique<n_dwr_sub>();
  invo_sub = io_sub.get();
  invo_sub->of_set_cur_units(rt::Integer(idw_dw->Describe(QStringLiteral("Datawindow.Units"))));
  const QString tmp = invo_sub->of_gettemppath();
  if (!tmp.isEmpty()) invo_writer->of_set_temp_dir(tmp);
  io_vgrid = std::make_unique<n_dwr_grid>();
  invo_global_vgrid = io_vgrid.get();
  // The snapping distance scales with the unit conversion and is truncated: the initial 20 with a
  // factor of 1.26 gives 25.
  invo_global_vgrid->ii_round_ratio = int(double(invo_global_vgrid->ii_round_init_ratio) * invo_sub->of_get_conv_x());

  // A file the operator agreed to replace stays until the new one is complete: the writer
  // puts the finished file in its place.
  li_ret = invo_writer->of_create(as_filename);
  if (li_ret != 1) return li_ret;

  invo_parm = anvo_parm;
  // The sheet takes its name from the options, so the options must be bound first, as the line
  // above does.
  invo_cur_sheet = invo_writer->of_addworksheet(invo_parm->is_sheet_name);
  if (!invo_cur_sheet) {
    // the writer has told why it refused the name; no file is written
    invo_writer->of_abandon();
    return -1;
  }
  io_colors = std::make_unique<n_dwr_colors>();
  invo_colors = io_colors.get();
  invo_colors->invo_writer = invo_writer;
  // BIFF8 sheets hold 65,536 rows, BIFF5 sheets 16,384; both 256 columns.
  il_max_rows = dynamic_cast<n_xls_workbook_v97*>(invo_writer) ? 65536 : 16384;
  il_max_cols = 256;
  return li_ret;
}

int n_dwr_service::of_create(rt::dw::DataWindow* adw_dw, n_xls_workbook* anvo_writer, const QString& as_filename) {
  // The three-argument form uses a default options object kept alive in io_parm for this service's
  // lifetime.
  io_parm = std::make_unique<n_dwr_service_parm>();
  return of_create(adw_dw, anvo_writer, as_filename, io_parm.get());
}

int n_dwr_service::of_process() {
  int li_ret = 1;
  if (invo_parm->ib_show_progress) {
    ib_show_progress = true;
    // Reset before opening, so a window that returns without the work having run leaves 0, which
    // counts as failure below.
    ii_work_result = 0;
    // The window gets this object only through the shared message parameter, cleared again once
    // Open returns.
    rt::message().PowerObjectParm = this;
    rt::Open(QStringLiteral("w_dwr_service_progress"));
    rt::message().PowerObjectParm = nullptr;
    if (ib_cancel) li_ret = -1;
    // A run that failed, or never ran, is no success.
    else if (ii_work_result != 1) li_ret = -1;
  } else {
    li_ret = of_process_work();
  }
  return li_ret;
}

void n_dwr_service::ue_process_work() {
  const int rc = of_process_work();
  ii_work_result = rc;
  // A cancelled run keeps the rows written so far in a new file; a file it was to replace stays
  // as it was. A failed run writes no file.
  if (ib_cancel && invo_writer) {
    if (invo_writer->of_replaces_file()) invo_writer->of_abandon();
    else of_close();
  } else if (rc == -1 && invo_writer) {
    invo_writer->of_abandon();
  }
  // A failed run does not leave the progress window waiting for the operator.
  if (rc != 1) close_progress();
}

int n_dwr_service::of_close() {
  // Without a writer nothing is to be written, so closing counts as success; the result is kept in
  // ii_close_result.
  ii_close_result = invo_writer ? invo_writer->of_close() : 1;
  return ii_close_result;
}

int n_dwr_service::of_cancel() {
  // The object loop of of_analyse_dw and the row loop of of_process_work read this flag, and each
  // band gets its own; the progress pointer is dropped without closing the window, so later
  // progress calls and close_progress do nothing.
  ib_cancel = true;
  ib_show_progress = false;
  iw_progress = nullptr;
  of_set_yield(false);
  for (n_dwr_band* b : invo_bands) b->ib_cancel = true;
  return 1;
}

void n_dwr_service::ue_cancle() { of_cancel(); }

int n_dwr_service::of_set_yield(bool ab_yield_status) {
  for (n_dwr_band* b : invo_bands) b->ib_yield_enable = ab_yield_status;
  return 1;
}

int n_dwr_service::of_show_progress(int ai_progress) {
  // Nothing is shown once cancel has turned showing off or the window has gone.
  if (ib_show_progress && iw_progress) iw_progress->ue_show_progress(ai_progress);
  return 1;
}

void n_dwr_service::close_progress() {
  if (ib_show_progress) {
    if (iw_progress) iw_progress->of_close_by_owner();
    ib_show_progress = false;
    iw_progress = nullptr;
  }
}

int n_dwr_service::of_getband(const QString& as_bandname, n_dwr_band*& anvo_band) const {
  QString name = as_bandname;
  // Foreground and background objects belong to the page header band when their option is on; with
  // it off, -1 makes of_analyse_dw skip them.
  if (name == QLatin1String("foreground")) {
    if (!invo_parm->ib_foreground) return -1;
    name = QStringLiteral("header");
  }
  if (name == QLatin1String("background")) {
    if (!invo_parm->ib_background) return -1;
    name = QStringLiteral("header");
  }
  // The first band with the name, in add order, is returned.
  for (n_dwr_band* b : invo_bands) {
    if (b->is_band_name == name) {
      anvo_band = b;
      return 1;
    }
  }
  return -1;
}

bool n_dwr_service::of_is_newpage(long al_row) const {
  bool lb_newpage = false;
  // Only group headers that start a new page count, and never on row 1, which nothing precedes.
  for (const n_dwr_band* b : invo_bands)
    if (b->ii_band_type == n_dwr_band::kGroupHeader && al_row == b->il_groupchangerow && al_row > 1 && b->ib_newpage)
      lb_newpage = true;
  return lb_newpage;
}

int n_dwr_service::of_set_col_width() {
  // n splits bound n-1 columns: 5 splits give 4.
  const long ll_col_count = invo_global_vgrid->of_get_split_count() - 1;
  if (ll_col_count > il_max_cols) {
    of_stop(QStringLiteral("导出的数据超过了工作表的最大列数(%1列),导出已停止!").arg(il_max_cols));
    return -1;
  }
  id_col_width.assign(size_t(ll_col_count), 0.0);
  id_col_need.assign(size_t(ll_col_count), 0.0);
  for (long i = 1; i <= ll_col_count; ++i) {
    // Grid widths are layout units; dividing by the current x coefficient gives the width kept in
    // id_col_width. Sheet columns count from 0, grid cells from 1.
    const double w = double(invo_global_vgrid->of_get_col_width(i)) / invo_sub->of_get_cur_coef_x();
    invo_cur_sheet->of_set_column_width(i - 1, w);
    id_col_width[size_t(i - 1)] = w;
  }
  // Bands record what their values need in this shared vector; it is sized here, before the row
  // loop, so of_fit_col_width sees the needs of every written row.
  for (n_dwr_band* b : invo_bands) b->ip_col_need = &id_col_need;
  return 1;
}

int n_dwr_service::of_fit_col_width() {
  // Columns only grow: a need at or under the layout width leaves the column as it is.
  for (size_t i = 0; i < id_col_need.size() && i < id_col_width.size(); ++i)
    if (id_col_need[i] > id_col_width[i]) {
      invo_cur_sheet->of_set_column_width(long(i), id_col_need[i]);
      id_col_width[i] = id_col_need[i];
    }
  return 1;
}

int n_dwr_service::of_process_work() {
  // The loop runs one row number past the DataWindow's last row.
  const long ll_dw_row_cnt = idw_dw->RowCount() + 1;
  int li_ret = 1;
  int li_percent_of_analyse = 0, li_percent_of_process = 0;
  long ll_change_progress_each = 0, ll_cur_change_progress = 0;
  if (ib_show_progress) {
    // Analysis weighs as ii_analyse_as_rowcount rows: with 90 rows, 10*100/101 rounds to 10%,
    // leaving 90% for the rows and an update every round(91/90) = 1 row.
    li_percent_of_analyse =
        int(round_half_up(double(ii_analyse_as_rowcount) * 100.0 / double(ll_dw_row_cnt + ii_analyse_as_rowcount)));
    li_percent_of_process = 100 - li_percent_of_analyse;
    if (li_percent_of_process > 0)
      ll_change_progress_each = round_half_up(double(ll_dw_row_cnt) / li_percent_of_process);
    else ll_change_progress_each = ll_dw_row_cnt;
  }
  li_ret = of_analyse_dw(li_percent_of_analyse);
  if (li_ret != 1) return li_ret;
  li_ret = of_set_col_width();
  if (li_ret != 1) return li_ret;

  long ll_writer_row = 0;
  long ll_dw_row = 1;
  while (ll_dw_row <= ll_dw_row_cnt) {
    const bool lb_newpage = of_is_newpage(ll_dw_row);
    for (int b = 0; b < ii_band_count; ++b) {
      n_dwr_band* band = invo_bands[size_t(b)];
      // Each band returns how many worksheet rows it wrote for this row, which moves the starting
      // row of the next band.
      ll_writer_row += band->of_check_process_row(ll_dw_row, ll_writer_row, lb_newpage);
      if (band->ib_overflow) {
        of_stop(QStringLiteral("导出的数据超过了工作表的最大行数(%1行),导出已停止!").arg(il_max_rows));
        li_ret = -1;
        // The break leaves only the band loop; progress is still updated and the check below ends
        // the row loop.
        break;
      }
      if (band->ib_refused) {
        li_ret = -1;
        break;
      }
      if (ib_cancel) {
        li_ret = -1;
        break;
      }
    }
    if (ib_show_progress) {
      ++ll_cur_change_progress;
      if (ll_cur_change_progress >= ll_change_progress_each) {
        const long li_progress = round_half_up(double(ll_dw_row) / double(ll_dw_row_cnt) * li_percent_of_process);
        of_show_progress(li_percent_of_analyse + int(li_progress));
        ll_cur_change_progress = 0;
      }
    }
    if (li_ret != 1) break;
    // Each detail is visited at its first row.
    ll_dw_row += ii_rows_per_detail;
    // A step that jumps past the end from a row short of it lands on the last row number: with 11
    // row numbers and 3 per detail the loop visits 1, 4, 7, 10 and 11, then stops since 14-3 is
    // not below 11.
    if (ii_rows_per_detail > 1 && ll_dw_row > ll_dw_row_cnt && ll_dw_row - ii_rows_per_detail < ll_dw_row_cnt)
      ll_dw_row = ll_dw_row_cnt;
  }
  // Widening and grid hiding also run after a stop or cancel, over the rows written so far.
  of_fit_col_width();
  if (invo_parm->ib_hide_grid) invo_cur_sheet->of_hide_gridlines(3);
  if (ib_show_progress) {
    of_show_progress(100);
    close_progress();
  }
  return li_ret;
}

int n_dwr_service::of_groupcount() {
  int li_cnt = 0;
  for (;;) {
    // Levels are counted while header.N reports a numeric height.
    const QString h = idw_dw->Describe(QStringLiteral("datawindow.header.%1.Height").arg(li_cnt + 1));
    if (h.isEmpty() || !rt::IsNumber(h)) break;
    ++li_cnt;
  }
  // Without groups ib_group_newpage keeps its earlier contents.
  if (li_cnt == 0) return 0;
  const QString ls_syntax = idw_dw->Describe(QStringLiteral("DataWindow.Syntax"));
  ib_group_newpage.assign(size_t(li_cnt), false);
  for (int li_i = 1; li_i <= li_cnt; ++li_i) {
    bool lb_newpage = false;
    // The clause runs from the group start to the parenthesis closing it after the by-list; only
    // that text is searched for newpage=y, lower-cased so case does not matter.
    const qsizetype pos1 = ls_syntax.indexOf(QStringLiteral("group(level=%1").arg(li_i));
    qsizetype pos2 = -1;
    if (pos1 >= 0) {
      pos2 = ls_syntax.indexOf(QLatin1String("by=("), pos1);
      if (pos2 >= 0) {
        pos2 = ls_syntax.indexOf(QLatin1Char(')'), pos2 + 3);                 // end of the by-list
        if (pos2 >= 0) pos2 = ls_syntax.indexOf(QLatin1Char(')'), pos2 + 1);  // end of the clause
      }
    }
    if (pos1 >= 0 && pos2 >= 0) {
      const QString clause = ls_syntax.mid(pos1, pos2 - pos1 + 1).toLower();
      if (clause.contains(QLatin1String("newpage=y"))) lb_newpage = true;
    }
    ib_group_newpage[size_t(li_i - 1)] = lb_newpage;
  }
  return li_cnt;
}

int n_dwr_service::of_addband(const QString& as_band_name, int ai_band_type, int ai_group_level) {
  auto band = std::make_unique<n_dwr_band>();
  // Coefficients and sheet limits are copied in before the band registers.
  band->id_x_coef = invo_sub->of_get_cur_coef_x();
  band->id_y_coef = invo_sub->of_get_cur_coef_y();
  band->id_conv = invo_sub->of_get_conv_x();
  band->il_max_rows = il_max_rows;
  band->il_max_cols = il_max_cols;
  int li_ret = band->of_register(idw_dw, invo_writer, invo_cur_sheet, invo_parm, invo_colors, ii_rows_per_detail);
  if (li_ret == 1) {
    bool lb_newpage = false;
    // Level 0 and levels beyond the counted groups give no page break.
    if (ai_group_level > 0 && size_t(ai_group_level) <= ib_group_newpage.size())
      lb_newpage = ib_group_newpage[size_t(ai_group_level - 1)];
    li_ret = band->of_init(as_band_name, ai_band_type, ai_group_level, lb_newpage, invo_global_vgrid);
    // A band joins only when both registering and initialising return 1; otherwise it is destroyed
    // when this call returns.
    if (li_ret == 1) {
      // invo_bands keeps add order, the order in which of_process_work hands each row to the
      // bands; io_bands owns them.
      ++ii_band_count;
      invo_bands.push_back(band.get());
      io_bands.push_back(std::move(band));
    }
  }
  return li_ret;
}

int n_dwr_service::of_addbands() {
  const int li_groupcount = of_groupcount();
  n_dwr_string lnv_string;
  std::vector<QString> ls_band_arr;
  const int li_band_cnt = lnv_string.of_stringtoarray(idw_dw->Describe(QStringLiteral("datawindow.bands")),
                                                      QStringLiteral("\t"), ls_band_arr);
  // Bands are added innermost trailer first, then footer, page header, group headers from level 1
  // down, detail and summary; each row visits them in this order.
  if (invo_parm->ib_group_trailer)
    for (int l = li_groupcount; l >= 1; --l)
      of_addband(QStringLiteral("trailer.%1").arg(l), n_dwr_band::kGroupTrailer, l);
  if (invo_parm->ib_footer) of_addband(QStringLiteral("footer"), n_dwr_band::kFooter, 0);
  for (int i = 0; i < li_band_cnt && size_t(i) < ls_band_arr.size(); ++i) {
    const QString& b = ls_band_arr[size_t(i)];
    // Names beginning with header but not header. pass here, which leaves group headers to the
    // loop below.
    if (b.startsWith(QLatin1String("header")) && !b.startsWith(QLatin1String("header.")) && invo_parm->ib_header)
      of_addband(b, n_dwr_band::kHeader, 0);
  }
  if (invo_parm->ib_group_header)
    for (int l = 1; l <= li_groupcount; ++l)
      of_addband(QStringLiteral("header.%1").arg(l), n_dwr_band::kGroupHeader, l);
  if (invo_parm->ib_detail) of_addband(QStringLiteral("detail"), n_dwr_band::kDetail, 0);
  if (invo_parm->ib_summary) of_addband(QStringLiteral("summary"), n_dwr_band::kSummary, 0);
  if (ib_show_progress) of_set_yield(true);
  // The result is 1 whatever each of_addband returned.
  return 1;
}

int n_dwr_service::of_analyse_dw(int ai_percent_of_analyse) {
  int li_ret = 1;
  if (ib_show_progress) of_show_progress(0);
  ii_rows_per_detail = rt::Integer(idw_dw->Describe(QStringLiteral("DataWindow.rows_per_detail")));
  // Values below 1 become 1, so the row loop always advances.
  if (ii_rows_per_detail < 1) ii_rows_per_detail = 1;
  li_ret = of_addbands();
  if (li_ret != 1) return li_ret;

  n_dwr_string lnv_string;
  std::vector<QString> ls_object;
  const std::optional<long> count = lnv_string.of_parsetoarray(idw_dw->Describe(QStringLiteral("DataWindow.Objects")),
                                                               QStringLiteral("\t"), ls_object);
  const long ll_objectcount = count.value_or(0);
  // No objects end the analysis with -1, after the bands have been added.
  if (ll_objectcount <= 0) return -1;

  long ll_change_progress_each = 0, ll_cur_change_progress = 0;
  if (ib_show_progress) {
    if (ai_percent_of_analyse > 0)
      ll_change_progress_each = round_half_up(double(ll_objectcount) / ai_percent_of_analyse);
    else ll_change_progress_each = ll_objectcount;
  }
  // The loop also stops at the end of the parsed array.
  for (long i = 1; i <= ll_objectcount && size_t(i) <= ls_object.size(); ++i) {
    const QString& name = ls_object[size_t(i - 1)];
    n_dwr_band* band = nullptr;
    // Objects outside every known band, or refused by their band, are skipped and do not count
    // toward progress.
    if (of_getband(idw_dw->Describe(name + ".band"), band) != 1) continue;
    if (band->of_add_field(name) != 1) continue;
    if (ib_show_progress) {
      ++ll_cur_change_progress;
      if (ll_cur_change_progress >= ll_change_progress_each) {
        of_show_progress(int(round_half_up(double(i) / double(ll_objectcount) * ai_percent_of_analyse)));
        ll_cur_change_progress = 0;
      }
    }
    if (ib_cancel) {
      li_ret = -1;
      break;
    }
  }
  // Analysis always ends with progress at its full share, even when objects were skipped.
  if (ib_show_progress) of_show_progress(ai_percent_of_analyse);
  return li_ret;
}
