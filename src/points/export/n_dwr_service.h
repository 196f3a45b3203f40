#pragma once
// The export controller: one instance writes one DataWindow into one worksheet. It binds the
// DataWindow, the writer and the options (of_create), runs the analysis and the row loop
// directly or inside the progress window (of_process) and closes the workbook (of_close).
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "points/export/n_dwr_service_parm.h"
#include "points/xls/n_xls_message.h"

namespace rt::dw {
class DataWindow;
}
class n_xls_workbook;
class n_xls_worksheet;
class n_dwr_band;
class n_dwr_grid;
class n_dwr_sub;
class n_dwr_colors;
class w_dwr_service_progress;

class n_dwr_service : public QObject {
  Q_OBJECT
 public:
  n_dwr_service();
  ~n_dwr_service() override;

  rt::dw::DataWindow* idw_dw = nullptr;
  int ii_band_count = 0;
  long il_cur_writer_row = 0;
  bool ib_show_progress = false;
  QPointer<w_dwr_service_progress> iw_progress;
  int ii_analyse_as_rowcount = 10;
  bool ib_cancel = false;
  int ii_rows_per_detail = 1;
  n_dwr_grid* invo_global_vgrid = nullptr;  // owned
  std::vector<bool> ib_group_newpage;       // level n at index n-1
  std::vector<n_dwr_band*> invo_bands;      // owned
  std::vector<double> id_col_width;         // column widths set from the layout, in characters
  std::vector<double> id_col_need;          // what the written values need (bands fill it)
  n_xls_workbook* invo_writer = nullptr;
  n_xls_worksheet* invo_cur_sheet = nullptr;
  n_dwr_service_parm* invo_parm = nullptr;
  n_dwr_sub* invo_sub = nullptr;        // owned
  n_dwr_colors* invo_colors = nullptr;  // owned

  // Sheet limits of the writer's file version.
  long il_max_rows = 65536;
  long il_max_cols = 256;
  // What the row loop gave in the progress-window run (0: it did not run).
  int ii_work_result = 0;
  // The writer's result of closing the workbook (0: not closed yet).
  int ii_close_result = 0;

  // Where the export's stops are told, at the moment they happen; the caller owns it (the
  // writer's own messages go to the writer's sink).
  void of_set_message_sink(n_xls_message_sink sink);
  // 1 bound and the file open; -1 the DataWindow or the sheet name was refused (no file); else the
  // writer's result.
  // An existing file at as_filename is replaced only by the complete new file.
  int of_create(rt::dw::DataWindow* adw_dw, n_xls_workbook* anvo_writer, const QString& as_filename,
                n_dwr_service_parm* anvo_parm);
  int of_create(rt::dw::DataWindow* adw_dw, n_xls_workbook* anvo_writer, const QString& as_filename);
  int of_process();
  // Writes and closes the workbook: 1 when the file is complete, -1 when it could not be
  // written (the writer removed the partial file).
  int of_close();
  int of_cancel();
  int of_set_col_width();
  // Widens the columns whose values need more room than the layout gave them.
  int of_fit_col_width();
  int of_set_yield(bool ab_yield_status);
  int of_show_progress(int ai_progress);
  int of_getband(const QString& as_bandname, n_dwr_band*& anvo_band) const;
  bool of_is_newpage(long al_row) const;
  int of_analyse_dw(int ai_percent_of_analyse);
  int of_process_work();
  int of_addband(const QString& as_band_name, int ai_band_type, int ai_group_level);
  int of_addbands();
  int of_groupcount();

 public slots:
  void ue_cancle();
  void ue_process_work();

 private:
  void close_progress();
  // Tells why the export stops.
  void of_stop(const QString& text) const;
  n_xls_message_sink is_sink;
  std::unique_ptr<n_dwr_service_parm> io_parm;  // the three-argument of_create's options
  std::unique_ptr<n_dwr_grid> io_vgrid;
  std::unique_ptr<n_dwr_sub> io_sub;
  std::unique_ptr<n_dwr_colors> io_colors;
  std::vector<std::unique_ptr<n_dwr_band>> io_bands;
};
