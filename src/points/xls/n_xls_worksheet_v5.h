#pragma once
// A sheet of a BIFF5 workbook: 16,384 rows, text cells as LABEL records with their text in the
// code page the workbook declares, records of at most 2080 bytes before CONTINUE.
#include "points/xls/n_xls_format_v5.h"
#include "points/xls/n_xls_worksheet.h"

class n_xls_worksheet_v5 : public n_xls_worksheet {
 public:
  n_xls_worksheet_v5();
  ~n_xls_worksheet_v5() override;

  // The longest cell text, in characters.
  static constexpr qsizetype il_xls_strmax = 255;

  using n_xls_worksheet::of_write;
  // A LABEL record: 1; -1 (after a message box) for a text longer than 255 characters or
  // holding a character the file's code page cannot hold; -2 outside the sheet.
  int of_write(long ai_row, long ai_col, const QString& as_str, n_xls_format* anvo_format) override;
  using n_xls_worksheet::of_set_footer;
  using n_xls_worksheet::of_set_header;
  // -1 (after a message box) for a text of 255 characters or more, or one the code page
  // cannot hold or that takes more than 255 bytes there.
  int of_set_header(const QString& as_header, std::optional<double> ad_margin_head) override;
  int of_set_footer(const QString& as_footer, std::optional<double> ad_margin_foot) override;

  int of_store_bof(quint16 ai_type) override;
  int of_store_dimensions() override;
  int of_store_window2() override;
  int of_store_externs() override;
  int of_store_externsheet(const QString& as_sheetname);
  int of_store_header() override;
  int of_store_footer() override;

 protected:
  const texts& of_texts() const override;
  std::unique_ptr<n_xls_format> of_new_format() const override;

 private:
  // The text in the workbook's code page for a header or footer, or -1 after a message box.
  int page_text(const QString& text, const QString& too_long, QByteArray& out);
};
