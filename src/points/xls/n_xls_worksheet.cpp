#include "points/xls/n_xls_worksheet.h"

#include "points/xls/n_xls_workbook.h"
#include "rt/ole/olestream.h"

n_xls_worksheet::n_xls_worksheet() : invo_sub(std::make_unique<n_xls_subroutines_v97>()) {}

n_xls_worksheet::~n_xls_worksheet() = default;

int n_xls_worksheet::of_write(long ai_row, long ai_col, const QByteArray& ab_unicode_str) {
  return of_write(ai_row, ai_col, invo_sub->to_ansi(ab_unicode_str));
}

int n_xls_worksheet::of_write(long ai_row, long ai_col, const QByteArray& ab_unicode_str,
                              n_xls_format* anvo_format) {
  return of_write(ai_row, ai_col, invo_sub->to_ansi(ab_unicode_str), anvo_format);
}

QByteArray n_xls_worksheet::of_get_name_unicode() const {
  return invo_sub->to_unicode(of_get_name());
}

int n_xls_worksheet::of_set_header(const QByteArray& ab_header,
                                   std::optional<double> ad_margin_head) {
  return of_set_header(invo_sub->to_ansi(ab_header), ad_margin_head);
}

int n_xls_worksheet::of_set_footer(const QByteArray& ab_footer,
                                   std::optional<double> ad_margin_foot) {
  return of_set_footer(invo_sub->to_ansi(ab_footer), ad_margin_foot);
}

int n_xls_worksheet::of_write_data(rt::OleStream& astr_book) {
  int a = invo_header.of_write(astr_book);
  int b = a == 1 ? invo_data.of_write(astr_book) : -1;
  return a == 1 && b == 1 ? 1 : -1;
}

double n_xls_worksheet::of_date_serial(const QDate& d) {
  static const qint64 base = QDate(1899, 12, 30).toJulianDay();
  return double(d.toJulianDay() - base);
}

double n_xls_worksheet::of_time_serial(const QTime& t) {
  const int seconds = t.hour() * 3600 + t.minute() * 60 + t.second();
  return double(seconds) / 24.0 / 3600.0;
}

int n_xls_worksheet::of_append_header(const QByteArray& ab_data) {
  QByteArray rec = ab_data.size() > ii_limit ? n_xls_data::of_add_continue(ab_data, ii_limit)
                                             : ab_data;
  il_datasize += quint32(rec.size());
  invo_header.of_append(rec);
  return 1;
}

int n_xls_worksheet::of_append_data(const QByteArray& ab_data) {
  QByteArray rec = ab_data.size() > ii_limit ? n_xls_data::of_add_continue(ab_data, ii_limit)
                                             : ab_data;
  il_datasize += quint32(rec.size());
  invo_data.of_append(rec);
  return 1;
}

int n_xls_worksheet::of_check_dimensions(long al_row, long al_col) {
  if (!row_in_sheet(al_row) || !col_in_sheet(al_col)) return -2;
  const quint32 r = quint32(al_row), c = quint32(al_col);
  ib_dim_changed = true;
  if (r < il_dim_rowmin) il_dim_rowmin = r;
  if (r > il_dim_rowmax) il_dim_rowmax = r;
  if (c < il_dim_colmin) il_dim_colmin = c;
  if (c > il_dim_colmax) il_dim_colmax = c;
  return 1;
}
