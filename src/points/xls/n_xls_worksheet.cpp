/*
 * Turns one worksheet's content into BIFF8 records and collects them in two buffers, a header part
 * (invo_header) and a data part (invo_data). Cell writes, merges, row settings and pictures go
 * straight into the data part. Column, page-setup, print, break and protection settings are only
 * stored in members until of_close turns them into records. Row and column heights, widths,
 * formats and hidden flags are also kept in keyed lookups through remember/stored, so later calls
 * and picture placement can reuse them. of_close must run after the last cell write because it
 * appends EOF to the data part; of_write_data then writes the header part before the data part to
 * the stream.
 */
#include "points/xls/n_xls_worksheet.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "points/xls/n_xls_workbook.h"
#include "points/xls/uf_bitops.h"
#include "rt/ole/olestream.h"

// invo_sub converts between the byte-array form of Unicode text taken by the QByteArray overloads
// below and QString.
n_xls_worksheet::n_xls_worksheet() : invo_sub(std::make_unique<n_xls_subroutines_v97>()) {}

n_xls_worksheet::~n_xls_worksheet() = default;

// Byte-array text is turned into a QString through invo_sub and then written by the QString
// overload, so both forms give the same cell.
int n_xls_worksheet::of_write(long ai_row, long ai_col, const QByteArray& ab_unicode_str) {
  return of_write(ai_row, ai_col, invo_sub->to_text(ab_unicode_str));
}

int n_xls_worksheet::of_write(long ai_row, long ai_col, const QByteArray& ab_unicode_str, n_xls_format* anvo_format) {
  return of_write(ai_row, ai_col, invo_sub->to_text(ab_unicode_str), anvo_format);
}

QByteArray n_xls_worksheet::of_get_name_unicode() const { return invo_sub->to_unicode(of_get_name()); }

int n_xls_worksheet::of_set_header(const QByteArray& ab_header, std::optional<double> ad_margin_head) {
  return of_set_header(invo_sub->to_text(ab_header), ad_margin_head);
}

int n_xls_worksheet::of_set_footer(const QByteArray& ab_footer, std::optional<double> ad_margin_foot) {
  return of_set_footer(invo_sub->to_text(ab_footer), ad_margin_foot);
}

// The header part goes out first and the data part only if that succeeded, so records appended
// with of_append_header always come before the cells in the stream, whenever they were appended;
// -1 if either write fails.
int n_xls_worksheet::of_write_data(rt::OleStream& astr_book) {
  int a = invo_header.of_write(astr_book);
  int b = a == 1 ? invo_data.of_write(astr_book) : -1;
  return a == 1 && b == 1 ? 1 : -1;
}

// Serials count days from 1899-12-30 with the fractional day added elsewhere; for example
// 1900-03-01 is 61 days past the base and keeps 61, while 1900-02-28 is 60 days past and becomes
// 59, so no date maps to 60.
double n_xls_worksheet::of_date_serial(const QDate& d) {
  // Readers count 1900 as a leap year: serial 60 is the 29th of February 1900, so days before
  // the 1st of March are one lower (1900-01-01 is serial 1).
  static const qint64 base = QDate(1899, 12, 30).toJulianDay();
  static const qint64 march_1900 = QDate(1900, 3, 1).toJulianDay();
  const qint64 jd = d.toJulianDay();
  return double(jd - base - (jd < march_1900 ? 1 : 0));
}

// Only whole seconds count, so milliseconds are dropped: 06:00:00 is 21600 / 86400 = 0.25 of a
// day.
double n_xls_worksheet::of_time_serial(const QTime& t) {
  const int seconds = t.hour() * 3600 + t.minute() * 60 + t.second();
  return double(seconds) / 24.0 / 3600.0;
}

// Records longer than ii_limit are split into continued pieces before being counted, so
// il_datasize grows by the bytes actually stored, split headers included.
int n_xls_worksheet::of_append_header(const QByteArray& ab_data) {
  QByteArray rec = ab_data.size() > ii_limit ? n_xls_data::of_add_continue(ab_data, ii_limit) : ab_data;
  il_datasize += quint32(rec.size());
  invo_header.of_append(rec);
  return 1;
}

int n_xls_worksheet::of_append_data(const QByteArray& ab_data) {
  QByteArray rec = ab_data.size() > ii_limit ? n_xls_data::of_add_continue(ab_data, ii_limit) : ab_data;
  il_datasize += quint32(rec.size());
  invo_data.of_append(rec);
  return 1;
}

// A prebuilt record is appended as it is, with no split against ii_limit, so it must already fit.
int n_xls_worksheet::of_append_data(const biff::record& ab_record) {
  il_datasize += quint32(ab_record.size());
  invo_data.of_append(ab_record.data(), ab_record.size());
  return 1;
}

// Keeps the smallest and largest row and column that hold a cell; a position outside the sheet
// returns -2 and leaves the bounds unchanged.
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

// Shows the message only when the sheet belongs to a workbook, but returns -1 either way so
// callers can pass the result straight on.
int n_xls_worksheet::refuse(const QString& text) {
  if (invo_workbook) invo_workbook->of_tell(QStringLiteral("错误"), text);
  return -1;
}

// ---- cells ----

qint32 n_xls_worksheet::of_xf(long ai_row, long ai_col, n_xls_format* anvo_format) {
  // Chooses the XF index by precedence: an explicit format first, then a format stored for the
  // row, then one stored for the column, otherwise 15. Key indexes are 1-based, 0 meaning not
  // found, hence k - 1. Any chosen format is registered with the workbook here.
  if (anvo_format) return qint16(invo_workbook->of_reg_format(anvo_format));
  if (ai_row >= 0) {
    if (quint32 k = invo_key_row_formats.of_get_key_index(quint32(ai_row)); k > 0)
      return qint16(invo_workbook->of_reg_format(invo_row_formats[k - 1]));
  }
  if (ai_col >= 0) {
    if (quint32 k = invo_key_col_formats.of_get_key_index(quint32(ai_col)); k > 0)
      return qint16(invo_workbook->of_reg_format(invo_col_formats[k - 1]));
  }
  // 15 is used as the XF index for a cell with no format of its own; of_set_row and
  // of_store_colinfo use the same fallback.
  return 15;
}

// The XF index is taken before the bounds check, and a refused cell returns -2 without appending a
// record.
int n_xls_worksheet::of_write(long r, long c, double adb_num, n_xls_format* f) {
  const qint32 xf = of_xf(r, c, f);
  if (of_check_dimensions(r, c) != 1) return -2;
  of_append_data(biff::record(0x0203, 14).v(quint32(r)).v(quint32(c)).v(quint32(xf)).d(adb_num));
  return 1;
}

// A cell without a value that still carries its format.
int n_xls_worksheet::of_write(long r, long c, n_xls_format* f) {
  const qint32 xf = of_xf(r, c, f);
  if (of_check_dimensions(r, c) != 1) return -2;
  of_append_data(biff::record(0x0201, 6).v(quint32(r)).v(quint32(c)).v(quint32(xf)));
  return 1;
}

int n_xls_worksheet::of_write(long r, long c, const QTime& t, n_xls_format* f) {
  // An invalid time, date or date-time gives a formatted cell without a value rather than a wrong
  // number.
  if (!t.isValid()) return of_write(r, c, f);
  return of_write(r, c, of_time_serial(t), f);
}

int n_xls_worksheet::of_write(long r, long c, const QDateTime& dt, n_xls_format* f) {
  if (!dt.isValid()) return of_write(r, c, f);
  // Date and time parts are summed: 1900-01-01 12:00 gives 1 + 0.5 = 1.5.
  return of_write(r, c, of_date_serial(dt.date()) + of_time_serial(dt.time()), f);
}

int n_xls_worksheet::of_write(long r, long c, const QDate& d, n_xls_format* f) {
  if (!d.isValid()) return of_write(r, c, f);
  return of_write(r, c, of_date_serial(d), f);
}

// The explicit cast picks the overload that takes a format, so these calls cannot resolve back to
// themselves.
int n_xls_worksheet::of_write(long r, long c, double v) {
  return of_write(r, c, v, static_cast<n_xls_format*>(nullptr));
}
int n_xls_worksheet::of_write(long r, long c, const QString& v) {
  return of_write(r, c, v, static_cast<n_xls_format*>(nullptr));
}
int n_xls_worksheet::of_write(long r, long c, const QTime& v) {
  return of_write(r, c, v, static_cast<n_xls_format*>(nullptr));
}
int n_xls_worksheet::of_write(long r, long c, const QDateTime& v) {
  return of_write(r, c, v, static_cast<n_xls_format*>(nullptr));
}
int n_xls_worksheet::of_write(long r, long c, const QDate& v) {
  return of_write(r, c, v, static_cast<n_xls_format*>(nullptr));
}
int n_xls_worksheet::of_write(long r, long c) { return of_write(r, c, static_cast<n_xls_format*>(nullptr)); }

// ---- merged ranges ----

int n_xls_worksheet::merge_range(long r1, long c1, long r2, long c2, long& rf, long& cf, long& rl, long& cl) {
  // Shared by every of_merge_write: a single cell is refused with a message; otherwise the corners
  // are ordered so rf <= rl and cf <= cl whatever order the caller gave.
  if (r1 == r2 && c1 == c2) return refuse(QStringLiteral("不能合并单元格!"));
  rf = std::min(r1, r2);
  rl = std::max(r1, r2);
  cf = std::min(c1, c2);
  cl = std::max(c1, c2);
  // A range that leaves the sheet is refused whole rather than recorded beyond it.
  if (!row_in_sheet(rf) || !row_in_sheet(rl) || !col_in_sheet(cf) || !col_in_sheet(cl)) return -2;
  return 1;
}

// Every cell of the range except the top-left one is written blank with the same format, so the
// whole merged area carries it; the merge record follows the cells.
int n_xls_worksheet::merge_fill(long rf, long cf, long rl, long cl, n_xls_format* f) {
  for (long r = rf; r <= rl; ++r)
    for (long c = cf; c <= cl; ++c)
      if (r != rf || c != cf) of_write(r, c, f);
  of_merge_cells(rf, cf, rl, cl);
  return 1;
}

int n_xls_worksheet::of_merge_write(long r1, long c1, long r2, long c2, double adb_num, n_xls_format* f) {
  long rf, cf, rl, cl;
  if (int rc = merge_range(r1, c1, r2, c2, rf, cf, rl, cl); rc != 1) return rc;
  // The format is flagged for merging before any cell of the range registers it.
  if (f) f->of_set_merge_range();
  of_write(rf, cf, adb_num, f);
  return merge_fill(rf, cf, rl, cl, f);
}

int n_xls_worksheet::of_merge_write(long r1, long c1, long r2, long c2, n_xls_format* f) {
  long rf, cf, rl, cl;
  if (int rc = merge_range(r1, c1, r2, c2, rf, cf, rl, cl); rc != 1) return rc;
  if (f) f->of_set_merge_range();
  of_write(rf, cf, f);
  return merge_fill(rf, cf, rl, cl, f);
}

int n_xls_worksheet::of_merge_write(long r1, long c1, long r2, long c2, const QString& s, n_xls_format* f) {
  long rf, cf, rl, cl;
  if (int rc = merge_range(r1, c1, r2, c2, rf, cf, rl, cl); rc != 1) return rc;
  if (f) f->of_set_merge_range();
  // Only a result of -1 from the text write stops the merge; any other result still fills and
  // merges the range.
  if (int rc = of_write(rf, cf, s, f); rc == -1) return -1;
  return merge_fill(rf, cf, rl, cl, f);
}

int n_xls_worksheet::of_merge_write(long r1, long c1, long r2, long c2, const QTime& t, n_xls_format* f) {
  // An invalid value merges the range as blank cells, mirroring the plain of_write overloads.
  if (!t.isValid()) return of_merge_write(r1, c1, r2, c2, f);
  return of_merge_write(r1, c1, r2, c2, of_time_serial(t), f);
}

int n_xls_worksheet::of_merge_write(long r1, long c1, long r2, long c2, const QDateTime& dt, n_xls_format* f) {
  if (!dt.isValid()) return of_merge_write(r1, c1, r2, c2, f);
  return of_merge_write(r1, c1, r2, c2, of_date_serial(dt.date()) + of_time_serial(dt.time()), f);
}

int n_xls_worksheet::of_merge_write(long r1, long c1, long r2, long c2, const QDate& d, n_xls_format* f) {
  if (!d.isValid()) return of_merge_write(r1, c1, r2, c2, f);
  return of_merge_write(r1, c1, r2, c2, of_date_serial(d), f);
}

// The record body is 10 bytes: a count of 1 and then first row, last row, first column and last
// column. A single cell returns -1 without a message, unlike merge_range.
int n_xls_worksheet::of_merge_cells(long r1, long c1, long r2, long c2) {
  if (r1 == r2 && c1 == c2) return -1;
  const long rf = std::min(r1, r2), rl = std::max(r1, r2);
  const long cf = std::min(c1, c2), cl = std::max(c1, c2);
  QByteArray b;
  biff::put_header(b, 0x00E5, 10);
  biff::put_v(b, 1);
  biff::put_v(b, quint32(rf));
  biff::put_v(b, quint32(rl));
  biff::put_v(b, quint32(cf));
  biff::put_v(b, quint32(cl));
  of_append_data(b);
  return 1;
}

// ---- rows ----

std::optional<quint16> n_xls_worksheet::of_get_excel_height(std::optional<double> ad_value) {
  // Converts points to 1/20-point units after rounding the fraction to a quarter: 15.3 gives 15 +
  // 0.25 = 15.25 and then 305. Zero, negative and NaN give 0, and 3276.75 or more is capped at
  // 65535, which is 3276.75 * 20.
  if (!ad_value) return std::nullopt;
  const double v = *ad_value;
  if (!(v > 0)) return quint16(0);
  if (v >= 3276.75) return quint16(65535);
  const double w1 = std::trunc(v);
  const double w2 = std::round((v - w1) * 4.0) / 4.0;
  return quint16(std::trunc((w1 + w2) * 20.0));
}

int n_xls_worksheet::of_set_row(long ai_row, std::optional<double> ad_height, n_xls_format* f,
                                std::optional<bool> ab_hidden) {
  if (!row_in_sheet(ai_row)) return -2;
  const quint32 row = quint32(ai_row);
  // Defaults when nothing is given or stored: height 255, flags 0x0140 and XF 15. 0x0080 is added
  // when a format applies and 0x0020 when the row is hidden.
  quint32 height = 255, grbit = 0x0140, xf = 15;
  if (f) {
    xf = quint16(invo_workbook->of_reg_format(f));
    grbit += 0x0080;
  } else if (quint32 k = invo_key_row_formats.of_get_key_index(row); k > 0) {
    xf = quint16(invo_workbook->of_reg_format(invo_row_formats[k - 1]));
    grbit += 0x0080;
  }
  // A stored height is scaled by 20 and clamped without the quarter rounding of
  // of_get_excel_height: a stored 15.3 gives 306, while passing 15.3 directly gives 305.
  if (!ad_height) {
    if (auto h = stored(invo_key_row_sizes, id_row_sizes, row); h && *h) {
      const double tw = std::trunc(**h * 20.0);
      height = tw < 0 ? 0 : tw > 65535 ? 65535 : quint32(tw);
    }
  } else {
    height = *of_get_excel_height(ad_height);
  }
  // When no hidden flag is passed, the row keeps the flag stored by an earlier call, so changing
  // only the height does not unhide it.
  if (!ab_hidden) {
    if (auto h = stored(invo_key_row_hiddens, ib_row_hiddens, row); h && *h) grbit += 0x0020;
  } else if (*ab_hidden) {
    grbit += 0x0020;
  }
  // The record is written before the new values are remembered, so lookups above see only earlier
  // settings; values that were not passed are not remembered, which keeps the previous ones.
  of_append_data(biff::record(0x0208, 16).v(row).v(0).v(0).v(height).v(0).v(0).v(grbit).v(xf));
  if (ab_hidden) remember(invo_key_row_hiddens, ib_row_hiddens, row, *ab_hidden);
  if (ad_height) remember(invo_key_row_sizes, id_row_sizes, row, ad_height);
  if (f) remember(invo_key_row_formats, invo_row_formats, row, f);
  return 1;
}

int n_xls_worksheet::of_set_row_height(long al_row, double ad_height) {
  return of_set_row(al_row, ad_height, nullptr, std::nullopt);
}
int n_xls_worksheet::of_set_row_height(long al_row, long al_height) {
  // A whole-number height goes through the same path as a fractional one.
  return of_set_row(al_row, double(al_height), nullptr, std::nullopt);
}
int n_xls_worksheet::of_set_row_format(long al_row, n_xls_format* f) {
  return of_set_row(al_row, std::nullopt, f, std::nullopt);
}
int n_xls_worksheet::of_set_row_hidden(long al_row, bool ab_hidden) {
  return of_set_row(al_row, std::nullopt, nullptr, ab_hidden);
}

// ---- columns ----

std::optional<quint16> n_xls_worksheet::of_get_excel_width(std::optional<double> ad_value) {
  // Converts a width in characters to 1/256 units: 8.43 gives (872 / 100) * 256 + 0.43 * 256,
  // about 2342. Widths below 1 use f * 256 * 1.8 instead, so 0.5 gives 230. Zero, negative and NaN
  // give 0, and 255.27 or more gives 65535.
  if (!ad_value) return std::nullopt;
  const double w = *ad_value;
  if (!(w > 0)) return quint16(0);
  if (w >= 255.27) return quint16(65535);
  const quint32 n = quint32(std::trunc(w));
  const double f = w - double(n);
  double units;
  if (n > 0) units = (double(n * 100 + 72) / 100.0) * 256.0 + f * 256.0;
  else units = (f * 256.0) * 1.8;
  return quint16(std::trunc(units));
}

int n_xls_worksheet::of_set_column(long first, long last, std::optional<double> ad_width, n_xls_format* f,
                                   std::optional<bool> ab_hidden) {
  // Only the two ends are checked; first > last is not rejected.
  if (!col_in_sheet(first) || !col_in_sheet(last)) return -2;
  auto entry = std::make_unique<n_xls_colinfo>();
  entry->ii_firstcol = quint16(first);
  entry->ii_lastcol = quint16(last);
  entry->id_width = ad_width;
  if (f) {
    // The entry owns its own copy of the format, registered now so it has an XF index when
    // of_store_colinfo runs.
    std::unique_ptr<n_xls_format> copy = of_new_format();
    copy->of_copy(f);
    invo_workbook->of_reg_format(copy.get());
    entry->invo_format = std::move(copy);
  }
  entry->ib_hidden = ab_hidden;
  // The same columns set again: the entry is replaced, so one record describes them.
  auto same = std::find_if(invo_colinfo.begin(), invo_colinfo.end(), [&](const auto& e) {
    return e->ii_firstcol == entry->ii_firstcol && e->ii_lastcol == entry->ii_lastcol;
  });
  if (same != invo_colinfo.end()) *same = std::move(entry);
  else invo_colinfo.push_back(std::move(entry));
  // With ib_hidden_width_zero set, a hidden column is remembered with width 0, so of_size_col
  // reports 0 pixels for it during picture placement.
  const std::optional<double> recorded =
      ib_hidden_width_zero && ab_hidden.value_or(false) ? std::optional<double>(0.0) : ad_width;
  // Each column of the range gets its own lookup entries, so single-column setters and of_xf can
  // later find values that were set for a whole range.
  for (long c = first; c <= last; ++c) {
    remember(invo_key_col_sizes, id_col_sizes, quint32(c), recorded);
    if (ab_hidden) remember(invo_key_col_hiddens, ib_col_hiddens, quint32(c), *ab_hidden);
    if (f) remember(invo_key_col_formats, invo_col_formats, quint32(c), f);
  }
  return 1;
}

// Keeps the column's stored format and hidden flag, so changing the width alone does not reset
// them.
int n_xls_worksheet::of_set_column_width(long al_col, double ad_width) {
  if (!col_in_sheet(al_col)) return -2;
  const quint32 c = quint32(al_col);
  auto fmt = stored(invo_key_col_formats, invo_col_formats, c);
  auto hidden = stored(invo_key_col_hiddens, ib_col_hiddens, c);
  return of_set_column(al_col, al_col, ad_width, fmt.value_or(nullptr), hidden);
}

int n_xls_worksheet::of_set_column_width(long al_col, long al_width) {
  return of_set_column_width(al_col, double(al_width));
}

namespace {
// The outer optional is absent when nothing is stored for the column and the inner one when the
// stored entry has no width. Either case gives no width; otherwise the width is truncated and
// clamped to 0..65535, so 8.43 becomes 8.
std::optional<double> wholeWidth(std::optional<std::optional<double>> w) {
  if (!w || !*w) return std::nullopt;
  double v = std::trunc(**w);
  if (v < 0) v = 0;
  if (v > 65535) v = 65535;
  return v;
}
}  // namespace

// Reapplies the column's stored width and hidden flag together with the new format, because
// of_set_column replaces the whole entry for that column.
int n_xls_worksheet::of_set_column_format(long al_col, n_xls_format* f) {
  if (!col_in_sheet(al_col)) return -2;
  const quint32 c = quint32(al_col);
  auto width = wholeWidth(stored(invo_key_col_sizes, id_col_sizes, c));
  auto hidden = stored(invo_key_col_hiddens, ib_col_hiddens, c);
  return of_set_column(al_col, al_col, width, f, hidden);
}

int n_xls_worksheet::of_set_column_hidden(long al_col, bool ab_hidden) {
  if (!col_in_sheet(al_col)) return -2;
  const quint32 c = quint32(al_col);
  auto width = wholeWidth(stored(invo_key_col_sizes, id_col_sizes, c));
  auto fmt = stored(invo_key_col_formats, invo_col_formats, c);
  return of_set_column(al_col, al_col, width, fmt.value_or(nullptr), ab_hidden);
}

// Default column width of 8 characters. of_close writes it only when at least one column entry
// exists.
int n_xls_worksheet::of_store_defcol() {
  QByteArray b;
  biff::put_header(b, 0x0055, 2);
  biff::put_v(b, 8);
  of_append_header(b);
  return 1;
}

int n_xls_worksheet::of_store_colinfo(const n_xls_colinfo& e) {
  // A column without a width of its own keeps the default width.
  const quint16 width = of_get_excel_width(e.id_width).value_or(*of_get_excel_width(8.43));
  // The body is 11 bytes: first column, last column, width, XF and flags as 16-bit values, then
  // one reserved byte.
  const quint32 flags = e.ib_hidden.value_or(false) ? 1 : 0;
  quint32 xf = 15;
  if (e.invo_format) xf = quint16(invo_workbook->of_get_xf(e.invo_format.get()));
  QByteArray b;
  biff::put_header(b, 0x007D, 11);
  biff::put_v(b, e.ii_firstcol);
  biff::put_v(b, e.ii_lastcol);
  biff::put_v(b, width);
  biff::put_v(b, xf);
  biff::put_v(b, flags);
  biff::put_C(b, 0);
  of_append_header(b);
  return 1;
}

// ---- sheet state ----

int n_xls_worksheet::of_select() {
  ib_selected = true;
  return 1;
}

// ii_index is 1-based while the workbook keeps 0-based sheet numbers, hence the - 1. Activating a
// sheet also selects it.
int n_xls_worksheet::of_activate() {
  int rc = of_select();
  if (rc == 1) invo_workbook->ii_activesheet = qint16(ii_index - 1);
  return rc;
}

int n_xls_worksheet::of_set_first_sheet() {
  invo_workbook->ii_firstsheet = qint16(ii_index - 1);
  return 1;
}

// Hands the buffered data out once: ib_data is reset, so a second call returns an empty array.
QByteArray n_xls_worksheet::of_get_data() {
  if (!ib_data) return QByteArray();
  QByteArray d = *ib_data;
  ib_data.reset();
  return d;
}

// ---- window ----

int n_xls_worksheet::of_set_selection(int r1, int c1, int r2, int c2) {
  // Stored as given; of_store_selection orders the corners later.
  invo_selection.ii_first_row = quint16(r1);
  invo_selection.ii_first_col = qint16(c1);
  invo_selection.ii_last_row = quint16(r2);
  invo_selection.ii_last_col = qint16(c2);
  return 1;
}

int n_xls_worksheet::of_set_selection(int r, int c) { return of_set_selection(r, c, r, c); }

// Frozen panes take row and column counts. The optional top row and left column default to those
// counts in of_store_panes.
int n_xls_worksheet::of_freeze_panes(int ai_row, int ai_col, std::optional<int> ai_rowtop,
                                     std::optional<int> ai_colleft) {
  if (!invo_panes) invo_panes = std::make_unique<n_xls_panes>();
  invo_panes->id_y = ai_row;
  invo_panes->id_x = ai_col;
  invo_panes->ii_rowtop = ai_rowtop ? std::optional<quint16>(quint16(*ai_rowtop)) : std::nullopt;
  invo_panes->ii_colleft = ai_colleft ? std::optional<quint16>(quint16(*ai_colleft)) : std::nullopt;
  ib_frozen = true;
  return 1;
}

// Thawed panes take sizes that of_store_panes converts to pane units, and the top row and left
// column then default to 0.
int n_xls_worksheet::of_thaw_panes(double ad_y, double ad_x, std::optional<int> ai_rowtop,
                                   std::optional<int> ai_colleft) {
  if (!invo_panes) invo_panes = std::make_unique<n_xls_panes>();
  invo_panes->id_y = ad_y;
  invo_panes->id_x = ad_x;
  invo_panes->ii_rowtop = ai_rowtop ? std::optional<quint16>(quint16(*ai_rowtop)) : std::nullopt;
  invo_panes->ii_colleft = ai_colleft ? std::optional<quint16>(quint16(*ai_colleft)) : std::nullopt;
  ib_frozen = false;
  return 1;
}

// 0 shows gridlines on screen and in print, 1 hides only the printed ones, and any other value
// hides both.
int n_xls_worksheet::of_hide_gridlines(int ai_option) {
  if (ai_option == 0) {
    ib_print_gridlines = true;
    ib_screen_gridlines = true;
  } else if (ai_option == 1) {
    ib_print_gridlines = false;
    ib_screen_gridlines = true;
  } else {
    ib_print_gridlines = false;
    ib_screen_gridlines = false;
  }
  return 1;
}

// Scales outside 10..400 are refused with a message and the old zoom is kept.
int n_xls_worksheet::of_set_zoom(int ai_scale) {
  if (ai_scale < 10 || ai_scale > 400) return refuse(of_texts().zoom);
  ii_zoom = qint16(ai_scale);
  return 1;
}

int n_xls_worksheet::of_store_zoom() {
  // 100 writes no record.
  if (ii_zoom == 100) return 1;
  QByteArray b;
  // The zoom is written as the fraction ii_zoom / 100.
  biff::put_header(b, 0x00A0, 4);
  biff::put_v(b, quint32(ii_zoom));
  biff::put_v(b, 100);
  of_append_data(b);
  return 1;
}

int n_xls_worksheet::of_store_panes(const n_xls_panes& p) {
  qint64 x, y;
  quint32 top, left;
  // Frozen: x and y are the given column and row counts, truncated. Thawed: y = id_y * 20 + 255
  // and x = id_x * 113.879 + 390, so id_y 10 gives 455 and id_x 2 gives 617.
  if (ib_frozen) {
    y = qint64(std::trunc(p.id_y));
    x = qint64(std::trunc(p.id_x));
    top = p.ii_rowtop ? *p.ii_rowtop : quint32(y);
    left = p.ii_colleft ? *p.ii_colleft : quint32(x);
  } else {
    top = p.ii_rowtop.value_or(0);
    left = p.ii_colleft.value_or(0);
    y = qint64(std::trunc(p.id_y * 20 + 255));
    x = qint64(std::trunc(p.id_x * 113.879 + 390));
  }
  // Both values are cut to 16 bits. The active pane is 0 when both are set, 1 for only x, 2 for
  // only y and 3 for neither; of_store_selection reuses it, so panes must be stored before the
  // selection.
  const quint32 ux = quint32(x) & 0xFFFF, uy = quint32(y) & 0xFFFF;
  if (ux != 0 && uy != 0) ii_active_pane = 0;
  else if (ux != 0) ii_active_pane = 1;
  else if (uy != 0) ii_active_pane = 2;
  else ii_active_pane = 3;
  QByteArray b;
  biff::put_header(b, 0x0041, 10);
  biff::put_v(b, ux);
  biff::put_v(b, uy);
  biff::put_v(b, top);
  biff::put_v(b, left);
  biff::put_v(b, quint32(ii_active_pane));
  of_append_data(b);
  return 1;
}

// The range is ordered, but the active cell keeps the first row and column exactly as the caller
// gave them.
int n_xls_worksheet::of_store_selection(const n_xls_selection& s) {
  quint16 rf = s.ii_first_row, rl = s.ii_last_row;
  qint16 cf = s.ii_first_col, cl = s.ii_last_col;
  if (rf > rl) std::swap(rf, rl);
  if (cf > cl) std::swap(cf, cl);
  QByteArray b;
  // The body is 15 bytes: pane byte, active cell row and column, active range index 0, one range,
  // then the range's rows as 16-bit values and its columns as single bytes.
  biff::put_header(b, 0x001D, 15);
  biff::put_C(b, quint32(ii_active_pane));
  biff::put_v(b, s.ii_first_row);
  biff::put_v(b, quint32(s.ii_first_col));
  biff::put_v(b, 0);
  biff::put_v(b, 1);
  biff::put_v(b, rf);
  biff::put_v(b, rl);
  biff::put_C(b, quint32(cf));
  biff::put_C(b, quint32(cl));
  of_append_data(b);
  return 1;
}

// ---- page setup ----

int n_xls_worksheet::of_set_portrait() {
  ii_orientation = 1;
  return 1;
}
int n_xls_worksheet::of_set_landscape() {
  ii_orientation = 0;
  return 1;
}
int n_xls_worksheet::of_set_paper(int ai_paper_size) {
  ii_paper_size = quint16(ai_paper_size);
  return 1;
}
// Paper size 0 is written unchanged into the setup record.
int n_xls_worksheet::of_set_paper() { return of_set_paper(0); }

int n_xls_worksheet::of_center_horizontally() { return of_center_horizontally(true); }
int n_xls_worksheet::of_center_horizontally(bool b) {
  ii_hcenter = b ? 1 : 0;
  return 1;
}
int n_xls_worksheet::of_center_vertically() { return of_center_vertically(true); }
int n_xls_worksheet::of_center_vertically(bool b) {
  ii_vcenter = b ? 1 : 0;
  return 1;
}

// Sets all four margins. of_set_margins_lr and of_set_margins_tb set only their pair.
int n_xls_worksheet::of_set_margins(double m) {
  of_set_margin_left(m);
  of_set_margin_right(m);
  of_set_margin_top(m);
  of_set_margin_bottom(m);
  return 1;
}
int n_xls_worksheet::of_set_margins_lr(double m) {
  of_set_margin_left(m);
  of_set_margin_right(m);
  return 1;
}
int n_xls_worksheet::of_set_margins_tb(double m) {
  of_set_margin_top(m);
  of_set_margin_bottom(m);
  return 1;
}
int n_xls_worksheet::of_set_margin_left(double m) {
  id_margin_left = m;
  return 1;
}
int n_xls_worksheet::of_set_margin_right(double m) {
  id_margin_right = m;
  return 1;
}
int n_xls_worksheet::of_set_margin_top(double m) {
  id_margin_top = m;
  return 1;
}
int n_xls_worksheet::of_set_margin_bottom(double m) {
  id_margin_bottom = m;
  return 1;
}

// Fit-to-page and print scale exclude each other: this sets ib_fit_page and of_set_print_scale
// clears it. of_store_wsbool writes a different flag word for each state.
int n_xls_worksheet::of_fit_to_pages(int w, int h) {
  ib_fit_page = true;
  ii_fit_width = quint16(w);
  ii_fit_height = quint16(h);
  return 1;
}

int n_xls_worksheet::of_set_print_scale(int ai_scale) {
  // Scales outside 10..400 are refused with a message and leave fit-to-page as it was.
  if (ai_scale < 10 || ai_scale > 400) return refuse(of_texts().print_scale);
  ib_fit_page = false;
  ii_print_scale = qint16(ai_scale);
  return 1;
}

int n_xls_worksheet::of_store_setup() {
  QByteArray b;
  // The body is 34 bytes: paper, scale, start page 1, fit width and height, orientation doubled
  // (portrait 1 becomes 2, landscape 0 stays 0), two resolutions of 600, header and footer margins
  // as doubles, and a copies count of 1.
  biff::put_header(b, 0x00A1, 34);
  biff::put_v(b, ii_paper_size);
  biff::put_v(b, quint32(ii_print_scale));
  biff::put_v(b, 1);
  biff::put_v(b, ii_fit_width);
  biff::put_v(b, ii_fit_height);
  biff::put_v(b, quint32(ii_orientation) * 2);
  biff::put_v(b, 600);
  biff::put_v(b, 600);
  biff::put_d(b, id_margin_head);
  biff::put_d(b, id_margin_foot);
  biff::put_v(b, 1);
  of_append_header(b);
  return 1;
}
namespace {
// A record with a two-byte body holding one value.
QByteArray shortRecord(quint32 id, quint32 value) {
  QByteArray b;
  biff::put_header(b, id, 2);
  biff::put_v(b, value);
  return b;
}
// A record with an eight-byte body holding one double.
QByteArray marginRecord(quint32 id, double value) {
  QByteArray b;
  biff::put_header(b, id, 8);
  biff::put_d(b, value);
  return b;
}
}  // namespace

// These are appended to the data part, so they follow the cells in the stream.
int n_xls_worksheet::of_store_hcenter() { return of_append_data(shortRecord(0x0083, ii_hcenter)); }
int n_xls_worksheet::of_store_vcenter() { return of_append_data(shortRecord(0x0084, ii_vcenter)); }
int n_xls_worksheet::of_store_margin_left() { return of_append_data(marginRecord(0x0026, id_margin_left)); }
int n_xls_worksheet::of_store_margin_right() { return of_append_data(marginRecord(0x0027, id_margin_right)); }
int n_xls_worksheet::of_store_margin_top() { return of_append_data(marginRecord(0x0028, id_margin_top)); }
int n_xls_worksheet::of_store_margin_bottom() { return of_append_data(marginRecord(0x0029, id_margin_bottom)); }

// ---- print options ----

// Ranges that leave the sheet are refused: a row past the last one would turn into a
// relative reference in the names that carry these ranges.
int n_xls_worksheet::of_repeat_rows(int first, int last) {
  if (!row_in_sheet(first) || !row_in_sheet(last)) return -2;
  ii_title_rowmin = quint16(first);
  ii_title_rowmax = quint16(last);
  return 1;
}

int n_xls_worksheet::of_repeat_columns(int first, int last) {
  if (!col_in_sheet(first) || !col_in_sheet(last)) return -2;
  ii_title_colmin = qint16(first);
  ii_title_colmax = qint16(last);
  return 1;
}

int n_xls_worksheet::of_print_area(int r1, int c1, int r2, int c2) {
  // The corners are stored without ordering them.
  if (!row_in_sheet(r1) || !row_in_sheet(r2) || !col_in_sheet(c1) || !col_in_sheet(c2)) return -2;
  ii_print_rowmin = quint16(r1);
  ii_print_colmin = qint16(c1);
  ii_print_rowmax = quint16(r2);
  ii_print_colmax = qint16(c2);
  return 1;
}

int n_xls_worksheet::of_print_row_col_headers(bool b) {
  ib_print_headers = b;
  return 1;
}

// Records appended with of_append_header, so they come before the cells in the stream.
int n_xls_worksheet::of_store_print_headers() {
  return of_append_header(shortRecord(0x002A, ib_print_headers ? 1 : 0));
}
int n_xls_worksheet::of_store_print_gridlines() {
  return of_append_header(shortRecord(0x002B, ib_print_gridlines ? 1 : 0));
}
// Holds the inverse of the print gridlines flag: 0 when gridlines print, 1 when they do not.
int n_xls_worksheet::of_store_gridset() { return of_append_header(shortRecord(0x0082, ib_print_gridlines ? 0 : 1)); }
int n_xls_worksheet::of_store_wsbool() { return of_append_header(shortRecord(0x0081, ib_fit_page ? 0x05C1 : 0x04C1)); }

int n_xls_worksheet::of_store_externcount(quint16 ai_count) { return of_append_header(shortRecord(0x0016, ai_count)); }

// ---- page breaks ----

int n_xls_worksheet::of_add_h_pagebreak(int b) {
  ii_hbreaks.push_back(quint16(b));
  return 1;
}
int n_xls_worksheet::of_add_v_pagebreak(int b) {
  ii_vbreaks.push_back(quint16(b));
  return 1;
}

// Drops zeros and duplicates and sorts what remains: [5, 0, 3, 5] becomes [3, 5]. Key indexes are
// 1-based.
int n_xls_worksheet::of_sort_pagebreaks(std::vector<quint16>& breaks) const {
  n_associated_ulong_srv keys;
  for (quint16 v : breaks)
    if (v > 0 && keys.of_get_key_index(v) == 0) keys.of_add_key(v);
  keys.of_sort_keys();
  std::vector<quint16> sorted;
  for (quint32 i = 1; i <= keys.of_get_keys_count(); ++i) sorted.push_back(quint16(*keys.of_get_key(i)));
  breaks.swap(sorted);
  return 1;
}

namespace {
// Breaks with their spans (first and last row or column the break covers), or bare.
QByteArray breakRecord(quint32 id, const std::vector<quint16>& breaks, bool spans, quint32 spanEnd) {
  // The body is a count plus 2 bytes per break, or 6 per break when spans are written: three
  // spanned breaks make 3 * 6 + 2 = 20 bytes.
  QByteArray b;
  biff::put_header(b, id, (spans ? 6 : 2) * quint32(breaks.size()) + 2);
  biff::put_v(b, quint32(breaks.size()));
  for (quint16 v : breaks) {
    biff::put_v(b, v);
    if (!spans) continue;
    biff::put_v(b, 0);
    biff::put_v(b, spanEnd);
  }
  return b;
}
}  // namespace

int n_xls_worksheet::of_store_hbreak() {
  // Works on a copy, so the stored break list keeps the caller's order and duplicates; with no
  // breaks left no record is written.
  std::vector<quint16> tmp = ii_hbreaks;
  of_sort_pagebreaks(tmp);
  if (tmp.empty()) return 1;
  // Row breaks span columns 0 to 255.
  return of_append_header(breakRecord(0x001B, tmp, ib_break_spans, 255));
}

int n_xls_worksheet::of_store_vbreak() {
  std::vector<quint16> tmp = ii_vbreaks;
  of_sort_pagebreaks(tmp);
  if (tmp.empty()) return 1;
  // Column breaks span rows 0 to 65535.
  return of_append_header(breakRecord(0x001A, tmp, ib_break_spans, 65535));
}

// ---- protection ----

int n_xls_worksheet::of_protect(const QString& as_password) {
  // Only sets state; of_store_protect and of_store_password write records in of_close.
  ib_protect = true;
  is_password = as_password;
  return 1;
}

quint32 n_xls_worksheet::of_encode_password(const QString& as_password) const {
  const qsizetype n = as_password.size();
  // An empty password encodes as 0.
  if (n == 0) return 0;
  quint32 verifier = 0;
  // Each character code is shifted left by its 1-based position, and bits above the low 15 are
  // folded back into the low end. The results are XORed together, then XORed with the length and
  // with a fixed constant.
  for (qsizetype i = 0; i < n; ++i) {
    const quint32 v = uf_bitshl(as_password.at(i).unicode(), qint16(i + 1));
    const quint32 low = uf_bitand(v, 0x7FFF);
    const quint32 high = uf_bitshr(uf_bitand(v, uf_bitshl(0x7FFF, 15)), 15);
    verifier = uf_bitxor(verifier, uf_bitor(low, high));
  }
  verifier = uf_bitxor(verifier, quint32(n));
  return uf_bitxor(verifier, 0xCE4B);
}

int n_xls_worksheet::of_store_protect() {
  // An unprotected sheet writes neither the protection nor the password record.
  if (!ib_protect) return 1;
  return of_append_header(shortRecord(0x0012, 1));
}

int n_xls_worksheet::of_store_password() {
  if (!ib_protect) return 1;
  return of_append_header(shortRecord(0x0013, of_encode_password(is_password)));
}

int n_xls_worksheet::of_close() {
  // The record order below is fixed. Records stored through of_append_header go ahead of the cells
  // in the stream, while margins, centring, window, zoom, panes, selection and EOF go after them
  // in the data part. Cells written after this call would follow EOF.
  of_store_bof(0x0010);
  if (!invo_colinfo.empty()) {
    of_store_defcol();
    // Column entries are written in reverse order of creation.
    for (auto it = invo_colinfo.rbegin(); it != invo_colinfo.rend(); ++it) of_store_colinfo(**it);
  }
  of_store_externs();
  of_store_print_headers();
  of_store_print_gridlines();
  of_store_gridset();
  of_store_wsbool();
  of_store_hbreak();
  of_store_vbreak();
  of_store_setup();
  of_store_protect();
  of_store_password();
  of_store_dimensions();
  of_store_margin_bottom();
  of_store_margin_top();
  of_store_margin_right();
  of_store_margin_left();
  of_store_vcenter();
  of_store_hcenter();
  of_store_footer();
  of_store_header();
  of_store_window2();
  of_store_zoom();
  // Panes come before the selection because of_store_panes sets ii_active_pane, which the
  // selection record uses.
  if (invo_panes) of_store_panes(*invo_panes);
  of_store_selection(invo_selection);
  of_store_eof();
  return 1;
}

// A record with an empty body that closes the sheet's record stream.
int n_xls_worksheet::of_store_eof() {
  QByteArray b;
  biff::put_header(b, 0x000A, 0);
  of_append_data(b);
  return 1;
}

// ---- pictures ----

int n_xls_worksheet::of_size_col(quint16 ai_col) const {
  // Converts a stored width to pixels as 7 * w + 5, truncated: width 10 gives 75. No stored width
  // gives 64, and a width of 0 gives 0.
  auto w = stored(invo_key_col_sizes, id_col_sizes, ai_col);
  if (!w || !*w) return 64;  // no width of its own: the default width
  if (**w == 0) return 0;
  return int(std::trunc(7 * **w + 5));
}

int n_xls_worksheet::of_size_row(quint16 ai_row) const {
  // Converts a stored height to pixels as h * 4 / 3, truncated: height 15 gives 20. No stored
  // height gives 17, and 0 gives 0.
  auto h = stored(invo_key_row_sizes, id_row_sizes, ai_row);
  if (!h || !*h) return 17;
  if (**h == 0) return 0;
  return int(std::trunc(**h * 4 / 3));
}

int n_xls_worksheet::of_process_bitmap(const QString& name, qint32& al_width, qint32& al_height, qint32& al_size,
                                       QByteArray& ab_data) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("不能打开文件") + name);
  QByteArray data = file.readAll();
  file.close();
  // An empty file fails with -1 and shows no message.
  if (data.isEmpty()) return -1;
  if (data.size() <= 54) return refuse(name + of_texts().bmp_short);
  if (!data.startsWith("BM")) return refuse(name + of_texts().bmp_not_bmp);
  // Reads little-endian 16- and 32-bit values from the file bytes.
  auto u16 = [&](int o) { return quint32(quint8(data[o])) | (quint32(quint8(data[o + 1])) << 8); };
  auto i32 = [&](int o) { return qint32(u16(o) | (u16(o + 2) << 16)); };
  al_width = i32(18);
  al_height = i32(22);
  // The pixels are taken from byte 54 on, bottom row first: a file laid out otherwise (a
  // larger header, pixels elsewhere, rows top-down) would make a picture of wrong pixels.
  if (i32(14) != 40 || i32(10) != 54 || al_width < 0 || al_height < 0) return refuse(name + of_texts().bmp_not_bmp);
  // Width and height must fit the 16-bit fields of the header built below.
  if (al_width > 65535) return refuse(name + of_texts().bmp_width);
  if (al_height > 65535) return refuse(name + of_texts().bmp_height);
  const quint32 planes = u16(26), bits = u16(28);
  if (bits != 24) return refuse(name + of_texts().bmp_bits);
  if (planes != 1) return refuse(name + of_texts().bmp_planes);
  if (i32(30) != 0) return refuse(name + of_texts().bmp_compressed);
  // The image data as copied: a core header and every byte from offset 54 on; its size
  // follows the bytes, so the record's lengths match what it carries.
  QByteArray out;
  // A 12-byte header: its own size, width and height as 16-bit values, 1 plane and 24 bits. Size
  // 10x2 at 3 bytes per pixel with rows padded to 4 bytes gives 12 + 2 * 32 = 76, when the file
  // has no trailing bytes.
  biff::put_V(out, 12);
  biff::put_v(out, quint32(al_width));
  biff::put_v(out, quint32(al_height));
  biff::put_v(out, 1);
  biff::put_v(out, 24);
  out.append(data.constData() + 54, data.size() - 54);
  al_size = qint32(out.size());
  ab_data = out;
  return 1;
}

int n_xls_worksheet::of_position_image(quint16 col_start, quint16 row_start, quint16 x1, quint16 y1, quint16 width,
                                       quint16 height) {
  quint16 col_end = col_start, row_end = row_start;
  // An offset at or beyond the start cell's pixel size is reset to 0.
  if (x1 >= of_size_col(col_start)) x1 = 0;
  if (y1 >= of_size_row(row_start)) y1 = 0;
  // Subtracting 1 makes w and h the last pixel, not one past it. Columns, then rows, are consumed
  // while that pixel lies beyond them: width 100 from column 0 at 64 pixels leaves 35 in column 1.
  quint16 w = quint16(width + x1 - 1);
  quint16 h = quint16(height + y1 - 1);
  while (col_end < 255 && w >= of_size_col(col_end)) {
    w = quint16(w - of_size_col(col_end));
    ++col_end;
  }
  while (row_end < 65535 && h >= of_size_row(row_end)) {
    h = quint16(h - of_size_row(row_end));
    ++row_end;
  }
  // A zero-sized start or end cell would divide by zero below, so placement fails with -1.
  if (of_size_col(col_start) == 0 || of_size_col(col_end) == 0 || of_size_row(row_start) == 0 ||
      of_size_row(row_end) == 0)
    return -1;
  // Offsets are scaled to 1/1024 of the cell width and 1/256 of the cell height: 35 of 64 pixels
  // gives 560, and 2 of 17 gives 30.
  const quint16 ox1 = quint16(std::trunc(double(x1) / of_size_col(col_start) * 1024));
  const quint16 oy1 = quint16(std::trunc(double(y1) / of_size_row(row_start) * 256));
  const quint16 ox2 = quint16(std::trunc(double(w) / of_size_col(col_end) * 1024));
  const quint16 oy2 = quint16(std::trunc(double(h) / of_size_row(row_end) * 256));
  return of_store_obj_picture(col_start, ox1, row_start, oy1, col_end, ox2, row_end, oy2);
}

int n_xls_worksheet::of_store_obj_picture(quint16 cs, quint16 x1, quint16 rs, quint16 y1, quint16 ce, quint16 x2,
                                          quint16 re, quint16 y2) {
  QByteArray b;
  // A fixed 60-byte picture object whose only variable fields are the anchor columns, rows and
  // offsets.
  biff::put_header(b, 0x005D, 60);
  biff::put_V(b, 1);
  biff::put_v(b, 8);
  biff::put_v(b, 1);
  biff::put_v(b, 0x0614);
  biff::put_v(b, cs);
  biff::put_v(b, x1);
  biff::put_v(b, rs);
  biff::put_v(b, y1);
  biff::put_v(b, ce);
  biff::put_v(b, x2);
  biff::put_v(b, re);
  biff::put_v(b, y2);
  biff::put_v(b, 0);
  biff::put_V(b, 0);
  biff::put_v(b, 0);
  biff::put_C(b, 9);
  biff::put_C(b, 9);
  biff::put_C(b, 0);
  biff::put_C(b, 0);
  biff::put_C(b, 8);
  biff::put_C(b, 255);
  biff::put_C(b, 1);
  biff::put_C(b, 0);
  biff::put_v(b, 0);
  biff::put_V(b, 9);
  biff::put_v(b, 0);
  biff::put_v(b, 0);
  biff::put_v(b, 0);
  biff::put_v(b, 1);
  biff::put_V(b, 0);
  of_append_data(b);
  return 1;
}

int n_xls_worksheet::of_insert_bitmap(long ai_row, long ai_col, const QString& file, int ai_x, int ai_y, double sw,
                                      double sh) {
  if (!row_in_sheet(ai_row) || !col_in_sheet(ai_col)) return -2;
  qint32 width = 0, height = 0, size = 0;
  QByteArray data;
  if (int rc = of_process_bitmap(file, width, height, size, data); rc != 1) return rc;
  // The scale factors apply to the pixel size used for placement; the image bytes are kept
  // unchanged.
  width = qint32(std::trunc(width * sw));
  height = qint32(std::trunc(height * sh));
  // Placement appends the object record first, so the image data record follows it.
  if (int rc = of_position_image(quint16(ai_col), quint16(ai_row), quint16(ai_x), quint16(ai_y), quint16(width),
                                 quint16(height));
      rc != 1)
    return rc;
  QByteArray b;
  b.reserve(12 + data.size());
  // The length counts 8 bytes of fields before the data: two 16-bit values and the 32-bit size.
  // The reserve adds the 4-byte record header.
  biff::put_header(b, 0x007F, quint32(size) + 8);
  biff::put_v(b, 9);
  biff::put_v(b, 1);
  biff::put_V(b, quint32(size));
  b.append(data);
  of_append_data(b);
  return 1;
}

int n_xls_worksheet::of_insert_bitmap(long r, long c, const QString& file) {
  return of_insert_bitmap(r, c, file, 0, 0, 1.0, 1.0);
}

int n_xls_worksheet::of_insert_bitmap(long r, long c, const QString& file, int x, int y) {
  return of_insert_bitmap(r, c, file, x, y, 1.0, 1.0);
}
// Starts from 0x00B4 and adds one bit each for the active sheet, screen gridlines, frozen panes
// and selection. A sheet with no workbook never gets the active bit.
quint32 n_xls_worksheet::of_window2_flags() const {
  quint32 grbit = 0x00B4;
  // Only the active sheet is the one displayed, or readers open the workbook on another.
  if (invo_workbook && invo_workbook->ii_activesheet == qint32(ii_index) - 1) grbit |= 0x0400;
  if (ib_screen_gridlines) grbit |= 0x0002;
  if (ib_frozen) grbit |= 0x0008;
  if (ib_selected) grbit |= 0x0200;
  return grbit;
}
