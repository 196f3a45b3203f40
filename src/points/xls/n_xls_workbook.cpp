#include "points/xls/n_xls_workbook.h"

#include <filesystem>

#include <QFile>

#include "rt/ole/olestorage.h"
#include "rt/ole/olestream.h"

n_xls_workbook::n_xls_workbook()
    : invo_xfs(std::make_unique<n_cst_hash_long>()),
      invo_sub(std::make_unique<n_xls_subroutines_v97>()) {}

n_xls_workbook::~n_xls_workbook() {
  // A file opened but never written is not left behind looking complete.
  if (istg_doc && istg_doc->isOpen()) {
    istg_doc->Close();
    std::error_code ec;
    const std::filesystem::path p(QFile::encodeName(is_filename).toStdString());
    if (std::filesystem::is_regular_file(p, ec)) std::filesystem::remove(p, ec);
  }
}

qint32 n_xls_workbook::of_reg_format(n_xls_format* anvo_format) {
  if (anvo_format->ii_xf_index > 0) return anvo_format->ii_xf_index;
  const QString key = anvo_format->of_get_format_key();
  if (auto v = invo_xfs->of_get_value(key)) return *v;
  ++ii_xf_index;
  ++il_formatindex;
  invo_formats.push_back(anvo_format);
  invo_xfs->of_set_value(key, ii_xf_index);
  anvo_format->ii_xf_index = qint16(ii_xf_index);
  return ii_xf_index;
}

qint32 n_xls_workbook::of_get_xf(n_xls_format* anvo_format) {
  if (anvo_format->ii_xf_index >= 1) return anvo_format->ii_xf_index;
  if (auto v = invo_xfs->of_get_value(anvo_format->of_get_format_key())) return *v;
  return 15;
}

int n_xls_workbook::of_append(const QByteArray& ablb_data) {
  QByteArray rec = ablb_data.size() > iui_limit ? n_xls_data::of_add_continue(ablb_data, iui_limit)
                                                : ablb_data;
  il_datasize += quint32(rec.size());
  invo_data.of_append(rec);
  return 1;
}

int n_xls_workbook::of_append(const QByteArray& ablb_header, const QByteArray& ablb_data) {
  return of_append(ablb_header + ablb_data);
}

int n_xls_workbook::of_append(const QByteArray& ablb_header, const QByteArray& ablb_data,
                              const QByteArray& ablb_add_data) {
  return of_append(ablb_header + ablb_data + ablb_add_data);
}

void n_xls_workbook::of_append_framed(const QByteArray& records) {
  il_datasize += quint32(records.size());
  QByteArray copy = records;
  invo_data.of_append(copy);
}

int n_xls_workbook::of_open_storage(const QString& as_filename) {
  istg_doc = std::make_unique<rt::OleStorage>();
  int rc = istg_doc->Open(as_filename);
  if (rc < 0) {
    istg_doc.reset();
    return -1;
  }
  is_filename = as_filename;
  return rc;
}

int n_xls_workbook::of_write_ole_file(const QString& as_streamname) {
  int ok = 1;
  {
    rt::OleStream stream;
    if (stream.Open(*istg_doc, as_streamname) < 0) {
      ok = -1;
    } else {
      if (invo_data.of_write(stream) != 1) ok = -1;
      for (n_xls_worksheet* sheet : invo_worksheets)
        if (ok == 1 && sheet->of_write_data(stream) != 1) ok = -1;
      if (stream.Close() != 0) ok = -1;
    }
  }
  if (istg_doc->Close() != 0) ok = -1;
  if (ok != 1) {
    std::error_code ec;
    const std::filesystem::path p(QFile::encodeName(is_filename).toStdString());
    if (std::filesystem::is_regular_file(p, ec)) std::filesystem::remove(p, ec);
  }
  ib_written = true;
  ii_write_result = ok;
  return ok;
}
