#pragma once
// The BIFF8 workbook: a compound file with the stream "Workbook" holding the globals (fonts,
// formats, XFs, palette, shared strings, sheet directory, references, names) and the sheets.
#include <array>

#include "points/xls/n_cst_sst.h"
#include "points/xls/n_xls_format_v97.h"
#include "points/xls/n_xls_workbook.h"

class n_xls_worksheet_v97;

class n_xls_workbook_v97 : public n_xls_workbook {
 public:
  n_xls_workbook_v97();
  ~n_xls_workbook_v97() override;

  int of_create(const QString& as_filename) override;
  QString of_shortened_text(long al_cells) const override {
    return QStringLiteral("有 %1 个单元格的文本已截短:超过65535个字符的部分被截去。").arg(al_cells);
  }
  n_xls_worksheet* of_add_worksheet() override;
  n_xls_worksheet* of_add_worksheet(const QString& as_worksheetname) override;
  n_xls_worksheet* of_add_worksheet(const QByteArray& ab_worksheetname) override;
  n_xls_format* of_add_format() override;
  quint32 ue_add_unicode(QByteArrayView ab_string) override;
  quint32 ue_add_string(const QString& as_value) override;
  int of_set_codepage(quint16 aui_codepage) override;
  int of_close() override;
  // Redefines palette entry 8 to 63; -1 after a message box for a value out of range.
  int of_set_custom_color(int ai_index, int ai_red, int ai_green, int ai_blue) override;

  // Stream assembly.
  int of_store_workbook();
  int of_calc_sheet_offsets();
  int of_store_boundsheet(const QByteArray& ab_sheetname, quint32 al_offset);
  int of_store_sst(quint32 al_offset);
  int of_store_extsst();
  int of_store_ole_file();
  // Globals records.
  int of_store_bof(int ai_type);
  int of_store_codepage();
  int of_store_all_num_formats();
  int of_store_num_format(const QByteArray& ab_format, quint16 ai_index);
  int of_store_externs();
  int of_store_supbook();
  int of_store_externsheet();
  qint32 of_get_externs_size() const;
  int of_store_name_short(quint16 ai_index, qint16 ai_type, quint16 ai_rowmin, quint16 ai_rowmax, qint16 ai_colmin,
                          qint16 ai_colmax) override;
  int of_store_name_long(quint16 ai_index, quint16 ai_type, quint16 ai_rowmin, quint16 ai_rowmax, quint16 ai_colmin,
                         quint16 ai_colmax) override;
  qint32 of_get_names_size() const;

  // Read by the sheets and by tests.
  n_xls_format_v97* invo_tmp_format = nullptr;
  n_xls_format_v97* invo_url_format = nullptr;
  std::vector<QByteArray> ib_sheetnames;
  n_cst_sst* sst() { return invo_sst.get(); }
  quint32 globals_size() const { return il_datasize; }

 protected:
  n_xls_format* of_default_format() const override { return invo_tmp_format; }
  QByteArray of_font_record(n_xls_format& f) const override;
  QByteArray of_xf_record(n_xls_format& f, const QString& as_style) const override;

 private:
  std::unique_ptr<n_cst_sst> invo_sst;
};
