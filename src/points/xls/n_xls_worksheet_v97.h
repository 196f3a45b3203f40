#pragma once
// A sheet of a BIFF8 workbook: its text cells go to the shared string table, its texts are
// UTF-16; cell, row, merge and picture records go to its data buffer at once, everything
// else is remembered and written by of_close.
#include "points/xls/n_xls_format_v97.h"
#include "points/xls/n_xls_worksheet.h"

class n_xls_worksheet_v97 : public n_xls_worksheet {
 public:
  n_xls_worksheet_v97();
  ~n_xls_worksheet_v97() override;

  // The longest cell text, in UTF-16 code units: what a string table entry can count.
  static constexpr qsizetype max_text_units = 65535;

  using n_xls_worksheet::of_merge_write;
  using n_xls_worksheet::of_write;
  int of_write(long ai_row, long ai_col, const QByteArray& ab_unicode_str) override;
  int of_write(long ai_row, long ai_col, const QString& as_str, n_xls_format* anvo_format) override;
  int of_write(long ai_row, long ai_col, const QByteArray& ab_unicode_str, n_xls_format* anvo_format) override;
  int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col,
                     const QByteArray& ab_unicode_str, n_xls_format* anvo_format) override;
  int of_merge_write(long ai_first_row, long ai_first_col, long ai_last_row, long ai_last_col, const QString& as_str,
                     n_xls_format* anvo_format) override;
  QString of_get_name() const override { return is_worksheetname; }
  QByteArray of_get_name_unicode() const override { return ib_worksheetname; }
  using n_xls_worksheet::of_set_footer;
  using n_xls_worksheet::of_set_header;
  int of_set_header(const QString& as_header, std::optional<double> ad_margin_head) override;
  int of_set_footer(const QString& as_footer, std::optional<double> ad_margin_foot) override;
  int of_set_header(const QByteArray& ab_header, std::optional<double> ad_margin_head) override;
  int of_set_footer(const QByteArray& ab_footer, std::optional<double> ad_margin_foot) override;

  int of_store_dimensions() override;
  int of_store_window2() override;
  int of_store_externsheet(const QString& as_sheetname);
  int of_store_header() override;
  int of_store_footer() override;
  int of_store_bof(quint16 ai_type) override;

 protected:
  const texts& of_texts() const override;
  std::unique_ptr<n_xls_format> of_new_format() const override;

 private:
  // A text cell of UTF-16LE bytes.
  int write_text(long r, long c, QByteArrayView text, n_xls_format* f);
};
