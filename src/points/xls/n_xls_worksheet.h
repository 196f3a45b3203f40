#pragma once
// A sheet of the workbook being written, whichever file version. The interface the export
// writes through, and the state, setters, record framing and records that the file versions
// share, and the order of the sheet's records; each version writes its own text, frame and
// window records.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <memory>
#include <optional>
#include <vector>

#include "points/xls/n_associated_ulong_srv.h"
#include "points/xls/n_xls_colinfo.h"
#include "points/xls/n_xls_data.h"
#include "points/xls/n_xls_format.h"
#include "points/xls/n_xls_panes.h"
#include "points/xls/n_xls_selection.h"
#include "points/xls/n_xls_subroutines_v97.h"

namespace rt {
class OleStream;
}
class n_xls_workbook;

class n_xls_worksheet {
 public:
  n_xls_worksheet();
  virtual ~n_xls_worksheet();
  n_xls_worksheet(const n_xls_worksheet&) = delete;
  n_xls_worksheet& operator=(const n_xls_worksheet&) = delete;

  QString is_worksheetname;
  std::unique_ptr<n_xls_subroutines_v97> invo_sub;

  // Cells: 1 written, -1 refused (after a message to the workbook's sink), -2 outside the sheet.
  virtual int of_write(long ai_row, long ai_col, double adb_num);
  virtual int of_write(long ai_row, long ai_col, const QString& as_str);
  virtual int of_write(long ai_row, long ai_col, const QByteArray& ab_unicode_str);
  virtual int of_write(long ai_row, long ai_col, const QTime& at_time);
  virtual int of_write(long ai_row, long ai_col, const QDateTime& adt_datetime);
  virtual int of_write(long ai_row, long ai_col, const QDate& ad_date);
  virtual int of_write(long ai_row, long ai_col);
  virtual int of_write(long ai_row, long ai_col, double adb_num, n_xls_format* anvo_format);
  virtual int of_write(long ai_row, long ai_col, const QString& as_str, n_xls_format* anvo_format) = 0;
  virtual int of_write(long ai_row, long ai_col, const QByteArray& ab_unicode_str, n_xls_format* anvo_format);
  virtual int of_write(long ai_row, long ai_col, const QTime& at_time, n_xls_format* anvo_format);
  virtual int of_write(long ai_row, long ai_col, const QDateTime& adt_datetime, n_xls_format* anvo_format);
  virtual int of_write(long ai_row, long ai_col, const QDate& ad_date, n_xls_format* anvo_format);
  virtual int of_write(long ai_row, long ai_col, n_xls_format* anvo_format);
  // Rows and columns: 1, or -2 for a row or column outside the sheet.
  virtual int of_set_row_height(long al_row, long al_height);
  virtual int of_set_row_format(long al_row, n_xls_format* anvo_format);
  virtual int of_set_row_hidden(long al_row, bool ab_hidden);
  virtual int of_set_column_width(long al_col, long al_width);
  virtual int of_set_column_format(long al_col, n_xls_format* anvo_format);
  virtual int of_set_column_hidden(long al_col, bool ab_hidden);
  // Merged ranges: 1, -1 for a single cell (after a message box), -2 outside the sheet.
  virtual int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col, double adb_num,
                             n_xls_format* anvo_format);
  // UTF-16LE text over a merged range: the text form's result.
  virtual int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                             const QByteArray& ab_unicode_str, n_xls_format* anvo_format) {
    return of_merge_write(ai_first_row, ai_first_col, ai_last_row, ai_last_col, invo_sub->to_text(ab_unicode_str),
                          anvo_format);
  }
  virtual int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                             const QString& as_str, n_xls_format* anvo_format);
  virtual int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                             const QTime& at_time, n_xls_format* anvo_format);
  virtual int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                             const QDateTime& adt_datetime, n_xls_format* anvo_format);
  virtual int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                             const QDate& ad_date, n_xls_format* anvo_format);
  virtual int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                             n_xls_format* anvo_format);
  virtual QString of_get_name() const { return is_worksheetname; }
  virtual QByteArray of_get_name_unicode() const;
  virtual int of_select();
  virtual int of_activate();
  virtual int of_set_first_sheet();
  virtual int of_protect(const QString& as_password);
  virtual int of_set_column(long ai_firstcol, long ai_lastcol, std::optional<double> ad_width,
                            n_xls_format* anvo_format, std::optional<bool> ab_hidden);
  virtual int of_set_selection(int ai_first_row, int ai_first_col, int ai_last_row, int ai_last_col);
  virtual int of_set_selection(int ai_row, int ai_col);
  virtual int of_thaw_panes(double ad_y, double ad_x, std::optional<int> ai_rowtop, std::optional<int> ai_colleft);
  virtual int of_freeze_panes(int ai_row, int ai_col, std::optional<int> ai_rowtop, std::optional<int> ai_colleft);
  virtual int of_set_portrait();
  virtual int of_set_landscape();
  virtual int of_set_paper(int ai_paper_size);
  virtual int of_set_paper();
  virtual int of_set_header(const QString& as_header, std::optional<double> ad_margin_head) = 0;
  virtual int of_set_footer(const QString& as_footer, std::optional<double> ad_margin_foot) = 0;
  virtual int of_set_header(const QByteArray& ab_header, std::optional<double> ad_margin_head);
  virtual int of_set_footer(const QByteArray& ab_footer, std::optional<double> ad_margin_foot);
  virtual int of_center_horizontally();
  virtual int of_center_horizontally(bool ab_option);
  virtual int of_center_vertically();
  virtual int of_center_vertically(bool ab_option);
  virtual int of_set_margins(double ad_margin);
  virtual int of_set_margins_lr(double ad_margin);
  virtual int of_set_margins_tb(double ad_margin);
  virtual int of_set_margin_left(double ad_margin);
  virtual int of_set_margin_right(double ad_margin);
  virtual int of_set_margin_top(double ad_margin);
  virtual int of_set_margin_bottom(double ad_margin);
  // Print titles and print area: 1, or -2 for a row or column outside the sheet.
  virtual int of_repeat_rows(int ai_first_row, int ai_last_row);
  virtual int of_repeat_columns(int ai_first_col, int ai_last_col);
  virtual int of_print_area(int ai_first_row, int ai_first_col, int ai_last_row, int ai_last_col);
  virtual int of_hide_gridlines(int ai_option);
  virtual int of_print_row_col_headers(bool ab_print_headers);
  virtual int of_fit_to_pages(int ai_width, int ai_height);
  virtual int of_add_h_pagebreak(int ai_hbreak);
  virtual int of_add_v_pagebreak(int ai_vbreak);
  virtual int of_set_zoom(int ai_scale);
  virtual int of_set_print_scale(int ai_scale);
  virtual int of_set_row_height(long al_row, double ad_height);
  virtual int of_set_column_width(long al_col, double ad_width);
  virtual int of_insert_bitmap(long ai_row, long ai_col, const QString& as_bitmap_filename, int ai_x, int ai_y,
                               double ad_scale_width, double ad_scale_height);
  virtual int of_insert_bitmap(long ai_row, long ai_col, const QString& as_bitmap_filename);
  virtual int of_insert_bitmap(long ai_row, long ai_col, const QString& as_bitmap_filename, int ai_x, int ai_y);

  // Completes the sheet's records; called once by the workbook's store step.
  virtual int of_close();
  // Writes the sheet's records into the stream: 1, or -1 when the stream refused them.
  virtual int of_write_data(rt::OleStream& astr_book);

  // Day serials of the 1900 date system (days from 1899-12-30, time as a fraction of a day).
  static double of_date_serial(const QDate& d);
  static double of_time_serial(const QTime& t);

  // Records and helpers that every file version writes the same way.
  int of_sort_pagebreaks(std::vector<quint16>& ai_page_breaks) const;
  int of_store_defcol();
  int of_store_selection(const n_xls_selection& anvo_selection);
  int of_store_externcount(quint16 ai_count);
  int of_store_panes(const n_xls_panes& anvo_panes);
  int of_store_setup();
  int of_store_hcenter();
  int of_store_vcenter();
  int of_store_margin_bottom();
  int of_store_margin_right();
  int of_store_margin_top();
  int of_store_margin_left();
  int of_store_print_headers();
  int of_store_print_gridlines();
  int of_store_gridset();
  int of_store_wsbool();
  int of_store_hbreak();
  int of_store_vbreak();
  int of_store_protect();
  int of_store_password();
  int of_store_zoom();
  int of_store_colinfo(const n_xls_colinfo& anvo_colinfo);
  int of_store_eof();
  int of_size_col(quint16 ai_col) const;
  int of_size_row(quint16 ai_row) const;
  QByteArray of_get_data();
  quint32 of_encode_password(const QString& as_password) const;
  int of_store_obj_picture(quint16 ai_col_start, quint16 ai_x1, quint16 ai_row_start, quint16 ai_y1, quint16 ai_col_end,
                           quint16 ai_x2, quint16 ai_row_end, quint16 ai_y2);
  // XF index of a cell: its own format, else its row's, else its column's, else 15.
  qint32 of_xf(long ai_row, long ai_col, n_xls_format* anvo_format);
  int of_set_row(long ai_row, std::optional<double> ad_height, n_xls_format* anvo_format,
                 std::optional<bool> ab_hidden);
  int of_position_image(quint16 ai_col_start, quint16 ai_row_start, quint16 ai_x1, quint16 ai_y1, quint16 ai_width,
                        quint16 ai_height);
  static std::optional<quint16> of_get_excel_height(std::optional<double> ad_value);
  static std::optional<quint16> of_get_excel_width(std::optional<double> ad_value);
  int of_merge_cells(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col);
  int of_process_bitmap(const QString& as_bitmap_filename, qint32& al_width, qint32& al_height, qint32& al_size,
                        QByteArray& ab_data);

  // What the workbook sets and reads.
  quint16 ii_index = 0;
  QByteArray ib_worksheetname;
  n_xls_workbook* invo_workbook = nullptr;
  n_xls_format* invo_url_format = nullptr;
  bool ib_selected = false;
  // Cells whose text was cut or had characters replaced to fit the file version.
  long il_cells_shortened = 0;
  quint32 il_offset = 0;
  quint32 il_datasize = 0;
  std::optional<quint16> ii_print_rowmin, ii_print_rowmax, ii_title_rowmin, ii_title_rowmax;
  std::optional<qint16> ii_print_colmin, ii_print_colmax, ii_title_colmin, ii_title_colmax;

 protected:
  // The texts of the refusals that differ between file versions.
  struct texts {
    QString zoom, print_scale;
    QString bmp_short, bmp_not_bmp, bmp_width, bmp_height, bmp_bits, bmp_planes, bmp_compressed;
  };
  virtual const texts& of_texts() const = 0;
  // A new format of the sheet's file version (column entries keep their own copy).
  virtual std::unique_ptr<n_xls_format> of_new_format() const = 0;
  // The records each file version writes in its own layout, in the order of_close puts them.
  virtual int of_store_bof(quint16 ai_type) = 0;
  // The sheet's references to the workbook's sheets, where the file version keeps them; 1.
  virtual int of_store_externs() { return 1; }
  virtual int of_store_dimensions() = 0;
  virtual int of_store_footer() = 0;
  virtual int of_store_header() = 0;
  virtual int of_store_window2() = 0;
  // The WINDOW2 option flags of the sheet's settings.
  quint32 of_window2_flags() const;
  // Tells a refusal to the workbook's sink and answers -1.
  int refuse(const QString& text);
  // The corners in order, or -2 when the range leaves the sheet (-1 for a single cell).
  int merge_range(long r1, long c1, long r2, long c2, long& rf, long& cf, long& rl, long& cl);
  // Blank cells over the range but its first cell, then the range's MERGEDCELLS record.
  int merge_fill(long rf, long cf, long rl, long cl, n_xls_format* anvo_format);

  // Appends one whole record, cut into CONTINUE records when longer than ii_limit.
  int of_append_header(const QByteArray& ab_data);
  int of_append_data(const QByteArray& ab_data);
  int of_append_data(const biff::record& ab_record);
  // Records a cell position in the used range: 1, or -2 outside the sheet.
  int of_check_dimensions(long al_row, long al_col);
  bool row_in_sheet(long row) const { return row >= 0 && row < long(il_xls_rowmax); }
  bool col_in_sheet(long col) const { return col >= 0 && col < long(il_xls_colmax); }

  // The value stored for a key of a per-row or per-column store, or none.
  template <class T>
  static std::optional<T> stored(const n_associated_ulong_srv& keys, const std::vector<T>& values, quint32 key) {
    quint32 k = keys.of_get_key_index(key);
    if (k == 0 || k > values.size()) return std::nullopt;
    return values[k - 1];
  }
  template <class T>
  static void remember(n_associated_ulong_srv& keys, std::vector<T>& values, quint32 key, const T& value) {
    quint32 k = keys.of_find_key(key);
    if (k == 0) k = keys.of_add_key(key);
    if (values.size() < k) values.resize(k);
    values[k - 1] = value;
  }

  quint16 ii_limit = 8224;
  n_xls_data invo_header;
  n_xls_data invo_data;

  quint32 il_xls_rowmax = 65536;
  quint32 il_xls_colmax = 256;
  quint32 il_dim_rowmin = 65537;
  quint32 il_dim_colmin = 257;
  quint32 il_dim_rowmax = 0;
  quint32 il_dim_colmax = 0;
  bool ib_dim_changed = false;

  // Per-row and per-column settings, by key position.
  n_associated_ulong_srv invo_key_row_sizes, invo_key_row_formats, invo_key_row_hiddens;
  n_associated_ulong_srv invo_key_col_sizes, invo_key_col_formats, invo_key_col_hiddens;
  std::vector<std::optional<double>> id_row_sizes, id_col_sizes;
  std::vector<n_xls_format*> invo_row_formats, invo_col_formats;
  std::vector<bool> ib_row_hiddens, ib_col_hiddens;
  std::vector<std::unique_ptr<n_xls_colinfo>> invo_colinfo;

  // Window.
  qint16 ii_active_pane = 3;
  bool ib_frozen = false;
  bool ib_print_gridlines = true;
  bool ib_screen_gridlines = true;
  qint16 ii_zoom = 100;
  n_xls_selection invo_selection;
  std::unique_ptr<n_xls_panes> invo_panes;

  // Page setup and printing.
  quint16 ii_paper_size = 0;
  qint16 ii_orientation = 1;
  QByteArray ib_header = QByteArray("", 0);
  QByteArray ib_footer = QByteArray("", 0);
  quint16 ii_vcenter = 0;
  quint16 ii_hcenter = 0;
  double id_margin_head = 0.5;
  double id_margin_foot = 0.5;
  double id_margin_left = 0.75;
  double id_margin_right = 0.75;
  double id_margin_top = 1.0;
  double id_margin_bottom = 1.0;
  bool ib_print_headers = false;
  bool ib_fit_page = false;
  quint16 ii_fit_width = 0;
  quint16 ii_fit_height = 0;
  qint16 ii_print_scale = 100;
  std::vector<quint16> ii_hbreaks, ii_vbreaks;

  bool ib_protect = false;
  QString is_password;

  // A column recorded as hidden keeps width 0 in the per-column sizes.
  bool ib_hidden_width_zero = false;
  // Page breaks carry the span of cells they cut (BIFF8) or only their row or column.
  bool ib_break_spans = true;
  std::optional<QByteArray> ib_data = QByteArray("", 0);
};
