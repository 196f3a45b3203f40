#pragma once
// The BIFF5 workbook: a compound file with the stream "Book" holding the globals (code page,
// sheet references, names, fonts, formats, XFs, palette, sheet directory) and the sheets. Its
// 8-bit texts are written in the code page that its CODEPAGE record declares.
#include "points/xls/n_xls_format_v5.h"
#include "points/xls/n_xls_workbook.h"

class n_xls_workbook_v5 : public n_xls_workbook {
 public:
  n_xls_workbook_v5();
  ~n_xls_workbook_v5() override;

  int of_create(const QString& as_filename) override;
  n_xls_worksheet* of_add_worksheet() override;
  using n_xls_workbook::of_add_worksheet;
  // The new sheet, or null after a message box for a name that is too long, holds one of
  // : * ? / \, repeats a sheet's name or has a character the code page cannot hold.
  n_xls_worksheet* of_add_worksheet(const QString& as_worksheetname) override;
  n_xls_format* of_add_format() override;
  // Sets the declared code page that the file's texts are written in: 1, or -1 for a code
  // page that is not an 8-bit one this system converts to, or once a sheet exists (its texts
  // are converted as they are written).
  int of_set_codepage(quint16 aui_codepage) override;
  int of_close() override;
  // Redefines palette entry 8 to 63; -1 after a message box for a value out of range.
  int of_set_custom_color(int ai_index, int ai_red, int ai_green, int ai_blue) override;

  // Stream assembly.
  int of_store_workbook();
  int of_calc_sheet_offsets();
  int of_store_ole_file();
  // Globals records.
  int of_store_bof(int ai_type);
  int of_store_codepage();
  int of_store_externs();
  int of_store_externsheet(const QString& as_sheetname);
  int of_store_boundsheet(const QString& as_sheetname, quint32 al_offset);
  int of_store_all_num_formats();
  int of_store_num_format(const QByteArray& ab_format, quint16 ai_index);
  int of_store_name_short(quint16 ai_index, qint16 ai_type, quint16 ai_rowmin, quint16 ai_rowmax, qint16 ai_colmin,
                          qint16 ai_colmax) override;
  int of_store_name_long(quint16 ai_index, quint16 ai_type, quint16 ai_rowmin, quint16 ai_rowmax, quint16 ai_colmin,
                         quint16 ai_colmax) override;

  n_xls_format_v5* invo_tmp_format = nullptr;
  n_xls_format_v5* invo_url_format = nullptr;
  std::vector<QString> is_sheetnames;
  quint32 globals_size() const { return il_datasize; }

 protected:
  n_xls_format* of_default_format() const override { return invo_tmp_format; }
  QByteArray of_font_record(n_xls_format& f) const override;
  QByteArray of_xf_record(n_xls_format& f, const QString& as_style) const override;

 private:
  // A sheet name in the code page (names are checked when the sheet is added).
  QByteArray name_bytes(const QString& name) const;
};
