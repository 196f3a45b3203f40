#pragma once
// A sheet of a BIFF8 workbook: cell, row, merge and picture records go to its data buffer at
// once; everything else is remembered and written by of_close.
#include "points/xls/n_xls_format_v97.h"
#include "points/xls/n_xls_worksheet.h"

class n_xls_worksheet_v97 : public n_xls_worksheet {
 public:
  n_xls_worksheet_v97();
  ~n_xls_worksheet_v97() override;

  // The longest cell text, in UTF-16 code units.
  static constexpr qsizetype max_text_units = 32767;

  int of_write(long ai_row, long ai_col, double adb_num) override;
  int of_write(long ai_row, long ai_col, const QString& as_str) override;
  int of_write(long ai_row, long ai_col, const QByteArray& ab_unicode_str) override;
  int of_write(long ai_row, long ai_col, const QTime& at_time) override;
  int of_write(long ai_row, long ai_col, const QDateTime& adt_datetime) override;
  int of_write(long ai_row, long ai_col, const QDate& ad_date) override;
  int of_write(long ai_row, long ai_col) override;
  int of_write(long ai_row, long ai_col, double adb_num, n_xls_format* anvo_format) override;
  int of_write(long ai_row, long ai_col, const QString& as_str,
               n_xls_format* anvo_format) override;
  int of_write(long ai_row, long ai_col, const QByteArray& ab_unicode_str,
               n_xls_format* anvo_format) override;
  int of_write(long ai_row, long ai_col, const QTime& at_time, n_xls_format* anvo_format) override;
  int of_write(long ai_row, long ai_col, const QDateTime& adt_datetime,
               n_xls_format* anvo_format) override;
  int of_write(long ai_row, long ai_col, const QDate& ad_date, n_xls_format* anvo_format) override;
  int of_write(long ai_row, long ai_col, n_xls_format* anvo_format) override;
  int of_set_row_height(long al_row, long al_height) override;
  int of_set_row_format(long al_row, n_xls_format* anvo_format) override;
  int of_set_row_hidden(long al_row, bool ab_hidden) override;
  int of_set_column_width(long al_col, long al_width) override;
  int of_set_column_format(long al_col, n_xls_format* anvo_format) override;
  int of_set_column_hidden(long al_col, bool ab_hidden) override;
  int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                     double adb_num, n_xls_format* anvo_format) override;
  int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                     const QByteArray& ab_unicode_str, n_xls_format* anvo_format) override;
  int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                     const QString& as_str, n_xls_format* anvo_format) override;
  int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                     const QTime& at_time, n_xls_format* anvo_format) override;
  int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                     const QDateTime& adt_datetime, n_xls_format* anvo_format) override;
  int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                     const QDate& ad_date, n_xls_format* anvo_format) override;
  int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                     n_xls_format* anvo_format) override;
  QString of_get_name() const override { return is_worksheetname; }
  QByteArray of_get_name_unicode() const override { return ib_worksheetname; }
  int of_select() override;
  int of_activate() override;
  int of_set_first_sheet() override;
  int of_protect(const QString& as_password) override;
  int of_set_column(long ai_firstcol, long ai_lastcol, std::optional<double> ad_width,
                    n_xls_format* anvo_format, std::optional<bool> ab_hidden) override;
  int of_set_selection(int ai_first_row, int ai_first_col, int ai_last_row,
                       int ai_last_col) override;
  int of_set_selection(int ai_row, int ai_col) override;
  int of_thaw_panes(double ad_y, double ad_x, std::optional<int> ai_rowtop,
                    std::optional<int> ai_colleft) override;
  int of_freeze_panes(int ai_row, int ai_col, std::optional<int> ai_rowtop,
                      std::optional<int> ai_colleft) override;
  int of_set_portrait() override;
  int of_set_landscape() override;
  int of_set_paper(int ai_paper_size) override;
  int of_set_paper() override;
  int of_set_header(const QString& as_header, std::optional<double> ad_margin_head) override;
  int of_set_footer(const QString& as_footer, std::optional<double> ad_margin_foot) override;
  int of_set_header(const QByteArray& ab_header, std::optional<double> ad_margin_head) override;
  int of_set_footer(const QByteArray& ab_footer, std::optional<double> ad_margin_foot) override;
  int of_center_horizontally() override;
  int of_center_horizontally(bool ab_option) override;
  int of_center_vertically() override;
  int of_center_vertically(bool ab_option) override;
  int of_set_margins(double ad_margin) override;
  int of_set_margins_lr(double ad_margin) override;
  int of_set_margins_tb(double ad_margin) override;
  int of_set_margin_left(double ad_margin) override;
  int of_set_margin_right(double ad_margin) override;
  int of_set_margin_top(double ad_margin) override;
  int of_set_margin_bottom(double ad_margin) override;
  int of_repeat_rows(int ai_first_row, int ai_last_row) override;
  int of_repeat_columns(int ai_first_col, int ai_last_col) override;
  int of_print_area(int ai_first_row, int ai_first_col, int ai_last_row,
                    int ai_last_col) override;
  int of_hide_gridlines(int ai_option) override;
  int of_print_row_col_headers(bool ab_print_headers) override;
  int of_fit_to_pages(int ai_width, int ai_height) override;
  int of_add_h_pagebreak(int ai_hbreak) override;
  int of_add_v_pagebreak(int ai_vbreak) override;
  int of_set_zoom(int ai_scale) override;
  int of_set_print_scale(int ai_scale) override;
  int of_set_row_height(long al_row, double ad_height) override;
  int of_set_column_width(long al_col, double ad_width) override;
  int of_insert_bitmap(long ai_row, long ai_col, const QString& as_bitmap_filename, int ai_x,
                       int ai_y, double ad_scale_width, double ad_scale_height) override;
  int of_insert_bitmap(long ai_row, long ai_col, const QString& as_bitmap_filename) override;
  int of_insert_bitmap(long ai_row, long ai_col, const QString& as_bitmap_filename, int ai_x,
                       int ai_y) override;
  int of_close() override;

  int of_sort_pagebreaks(std::vector<quint16>& ai_page_breaks) const;
  int of_store_dimensions();
  int of_store_window2();
  int of_store_defcol();
  int of_store_selection(const n_xls_selection& anvo_selection);
  int of_store_externcount(quint16 ai_count);
  int of_store_externsheet(const QString& as_sheetname);
  int of_store_panes(const n_xls_panes& anvo_panes);
  int of_store_setup();
  int of_store_header();
  int of_store_footer();
  int of_store_hcenter();
  int of_store_vcenter();
  int of_store_margin_bottom();
  int of_store_print_headers();
  int of_store_print_gridlines();
  int of_store_gridset();
  int of_store_wsbool();
  int of_store_hbreak();
  int of_store_protect();
  int of_store_password();
  int of_size_col(quint16 ai_col) const;
  int of_size_row(quint16 ai_row) const;
  int of_store_bof(quint16 ai_type);
  int of_store_eof();
  QByteArray of_get_data();
  quint32 of_encode_password(const QString& as_password) const;
  int of_store_obj_picture(quint16 ai_col_start, quint16 ai_x1, quint16 ai_row_start,
                           quint16 ai_y1, quint16 ai_col_end, quint16 ai_x2, quint16 ai_row_end,
                           quint16 ai_y2);
  int of_store_zoom();
  int of_store_margin_right();
  int of_store_margin_top();
  int of_store_colinfo(const n_xls_colinfo& anvo_colinfo);
  qint32 of_xf(long ai_row, long ai_col, n_xls_format* anvo_format);
  int of_set_row(long ai_row, std::optional<double> ad_height, n_xls_format* anvo_format,
                 std::optional<bool> ab_hidden);
  int of_position_image(quint16 ai_col_start, quint16 ai_row_start, quint16 ai_x1, quint16 ai_y1,
                        quint16 ai_width, quint16 ai_height);
  static std::optional<quint16> of_get_excel_height(std::optional<double> ad_value);
  static std::optional<quint16> of_get_excel_width(std::optional<double> ad_value);
  int of_merge_cells(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col);
  int of_store_margin_left();
  int of_store_vbreak();
  int of_process_bitmap(const QString& as_bitmap_filename, qint32& al_width, qint32& al_height,
                        qint32& al_size, QByteArray& ab_data);

 private:
  // The corners in order, or -2 when the range leaves the sheet.
  int merge_range(long r1, long c1, long r2, long c2, long& rf, long& cf, long& rl, long& cl);
  int merge_fill(long rf, long cf, long rl, long cl, n_xls_format* anvo_format);
  int refuse(const QString& text);

  std::optional<QByteArray> ib_data = QByteArray("", 0);
};
