/*
 * Writes the cells and records of a BIFF8 sheet. A text cell goes to the workbook's shared string
 * table, and the sheet stores only an 0x00FD record that holds the row, the column, the format
 * index and the table's index. QString entry points first turn the text into UTF-16LE bytes
 * through invo_sub and then follow the byte-array paths. Headers and footers are kept by
 * of_set_header/of_set_footer and written later by of_store_header/of_store_footer. Frame records
 * go through of_append_header, while cell and window records go through of_append_data.
 */
#include "points/xls/n_xls_worksheet_v97.h"

#include <QFile>
#include <cmath>

#include "points/xls/n_xls_workbook.h"
#include "points/xls/uf_bitops.h"

n_xls_worksheet_v97::n_xls_worksheet_v97() {
  // The minimums start past the largest row and column, so the first cell that of_check_dimensions
  // sees lowers them to its own place.
  il_dim_rowmin = il_xls_rowmax + 1;
  il_dim_colmin = il_xls_colmax + 1;
  ii_limit = 8224;
}

n_xls_worksheet_v97::~n_xls_worksheet_v97() = default;

int n_xls_worksheet_v97::of_write(long r, long c, const QByteArray& ab_unicode_str, n_xls_format* f) {
  return write_text(r, c, ab_unicode_str, f);
}

int n_xls_worksheet_v97::write_text(long r, long c, QByteArrayView text, n_xls_format* f) {
  const qint32 xf = of_xf(r, c, f);
  if (!row_in_sheet(r) || !col_in_sheet(c)) return -2;
  // Sizes here are in bytes, two per code unit. Example: 131,072 bytes are 65,536 units, so keep
  // becomes 65,535. If unit 65,535 (bytes 131,068 and 131,069, low byte first) is a high
  // surrogate, keep drops to 65,534 and leaves 131,068 bytes.
  if (text.size() / 2 > max_text_units) {
    // The string table counts a text's units in 16 bits: a longer text is cut, never between
    // the halves of a surrogate pair, and counted for the one report at the end.
    qsizetype keep = max_text_units;
    const quint32 last = quint8(text[2 * keep - 2]) | quint32(quint8(text[2 * keep - 1])) << 8;
    if (last >= 0xD800 && last <= 0xDBFF) --keep;
    text.truncate(2 * keep);
    ++il_cells_shortened;
  }
  // Only cells inside the sheet get here, so a refused cell never widens the stored dimensions.
  of_check_dimensions(r, c);
  const quint32 index = invo_workbook->ue_add_unicode(text);
  // Ten bytes: the row, column and format as 16-bit fields and the string index as a 32-bit field.
  of_append_data(biff::record(0x00FD, 10).v(quint32(r)).v(quint32(c)).v(quint32(xf)).V(index));
  return 1;
}

int n_xls_worksheet_v97::of_write(long r, long c, const QString& as_str, n_xls_format* f) {
  // UTF-16 in memory is the file's UTF-16LE: the text goes to the table without a copy
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
  const QString text = invo_sub->of_str2xls(as_str);
  // The view points into text's buffer, which lives until write_text returns; size() counts UTF-16
  // units, hence the doubling.
  return write_text(r, c, QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), f);
}

int n_xls_worksheet_v97::of_write(long r, long c, const QByteArray& v) {
  return of_write(r, c, v, static_cast<n_xls_format*>(nullptr));
}

int n_xls_worksheet_v97::of_merge_write(long r1, long c1, long r2, long c2, const QByteArray& ab_unicode_str,
                                        n_xls_format* f) {
  long rf, cf, rl, cl;
  if (int rc = merge_range(r1, c1, r2, c2, rf, cf, rl, cl); rc != 1) return rc;
  if (f) f->of_set_merge_range();
  // Only -1 from the write stops here; merge_fill then covers the rest of the range with the same
  // format.
  if (int rc = of_write(rf, cf, ab_unicode_str, f); rc == -1) return -1;
  return merge_fill(rf, cf, rl, cl, f);
}

int n_xls_worksheet_v97::of_merge_write(long r1, long c1, long r2, long c2, const QString& s, n_xls_format* f) {
  return of_merge_write(r1, c1, r2, c2, invo_sub->to_unicode(invo_sub->of_str2xls(s)), f);
}

int n_xls_worksheet_v97::of_store_window2() {
  const quint32 grbit = of_window2_flags();
  QByteArray b;
  biff::put_header(b, 0x023E, 18);
  biff::put_v(b, grbit);
  biff::put_v(b, 0);
  biff::put_v(b, 0);
  biff::put_v(b, 64);
  biff::put_v(b, 0);
  biff::put_v(b, 0);
  biff::put_v(b, 0);
  biff::put_V(b, 0);
  of_append_data(b);
  return 1;
}

int n_xls_worksheet_v97::of_set_header(const QString& s, std::optional<double> m) {
  return of_set_header(invo_sub->to_unicode(s), m);
}
int n_xls_worksheet_v97::of_set_footer(const QString& s, std::optional<double> m) {
  return of_set_footer(invo_sub->to_unicode(s), m);
}

int n_xls_worksheet_v97::of_set_header(const QByteArray& ab_header, std::optional<double> m) {
  // Sizes are in bytes: 510 bytes (255 units) are refused, while 509 bytes give 254.5 and pass,
  // and the odd byte is dropped below to leave 508.
  if (ab_header.size() / 2.0 >= 255) return refuse(QStringLiteral("头注区必须少于255个字符!"));
  // Whole code units only, so the record's count matches its bytes.
  ib_header = ab_header.isNull() ? QByteArray("", 0) : ab_header.left(ab_header.size() & ~1);
  id_margin_head = m.value_or(0.5);
  return 1;
}

int n_xls_worksheet_v97::of_set_footer(const QByteArray& ab_footer, std::optional<double> m) {
  if (ab_footer.size() / 2.0 >= 255) return refuse(QStringLiteral("脚注区必须少于255个字符!"));
  ib_footer = ab_footer.isNull() ? QByteArray("", 0) : ab_footer.left(ab_footer.size() & ~1);
  id_margin_foot = m.value_or(0.5);
  return 1;
}

namespace {
QByteArray headerFooterRecord(quint32 id, const QByteArray& text) {
  const quint32 cch = quint32(text.size() / 2);
  QByteArray b;
  // The length covers the 16-bit count, a flag byte of 1 and two bytes per unit: "AB" is 4 bytes,
  // so cch is 2 and the length is 7.
  biff::put_header(b, id, cch * 2 + 3);
  biff::put_v(b, cch);
  biff::put_C(b, 1);
  b.append(text.constData(), cch * 2);
  return b;
}
}  // namespace

int n_xls_worksheet_v97::of_store_header() { return of_append_data(headerFooterRecord(0x0014, ib_header)); }
int n_xls_worksheet_v97::of_store_footer() { return of_append_data(headerFooterRecord(0x0015, ib_footer)); }

int n_xls_worksheet_v97::of_store_externsheet(const QString& as_sheetname) {
  QByteArray b;
  // The sheet's own name makes a 2-byte record with count 1 and type 2; any other name is written
  // after its length, with type 3.
  if (as_sheetname == is_worksheetname) {
    biff::put_header(b, 0x0017, 2);
    biff::put_C(b, 1);
    biff::put_C(b, 2);
  } else {
    // One byte per character keeps the two counts right.
    QByteArray name = as_sheetname.toLatin1();
    biff::put_header(b, 0x0017, quint32(name.size()) + 2);
    biff::put_C(b, quint32(name.size()));
    biff::put_C(b, 3);
    b.append(name);
  }
  of_append_header(b);
  return 1;
}

// ---- frame ----

int n_xls_worksheet_v97::of_store_bof(quint16 ai_type) {
  QByteArray b;
  biff::put_header(b, 0x0809, 16);
  biff::put_v(b, invo_workbook->ii_biff_version);
  biff::put_v(b, ai_type);
  biff::put_v(b, 6319);
  biff::put_v(b, 1997);
  biff::put_V(b, 16449);
  biff::put_V(b, 262);
  of_append_header(b);
  return 1;
}

int n_xls_worksheet_v97::of_store_dimensions() {
  quint32 r1 = 0, r2 = 0, c1 = 0, c2 = 0;
  // An untouched sheet stores an all-zero range. Otherwise the last row and column are stored one
  // past the last used: a single cell at row 2, column 3 gives rows 2 to 3 and columns 3 to 4.
  if (ib_dim_changed) {
    r1 = il_dim_rowmin;
    r2 = il_dim_rowmax + 1;
    c1 = il_dim_colmin;
    c2 = il_dim_colmax + 1;
  }
  QByteArray b;
  // 14 bytes: two 32-bit rows, two 16-bit columns and a 16-bit zero.
  biff::put_header(b, 0x0200, 14);
  biff::put_V(b, r1);
  biff::put_V(b, r2);
  biff::put_v(b, c1);
  biff::put_v(b, c2);
  biff::put_v(b, 0);
  of_append_header(b);
  return 1;
}

const n_xls_worksheet::texts& n_xls_worksheet_v97::of_texts() const {
  static const texts t{
      QStringLiteral("缩放比例范围是: 10-400"),   QStringLiteral("打印缩放比例范围:10-400"),
      QStringLiteral(" 不包含完整的数据!"),       QStringLiteral(" 是不合法的位图"),
      QStringLiteral(": 最大图像宽度是65535"),    QStringLiteral(": 最大图像高度是65535"),
      QStringLiteral(" 不是24bit的真彩位图"),     QStringLiteral(":仅仅提供平面位图"),
      QStringLiteral(": 是压缩位图，不能被处理"),
  };
  return t;
}

std::unique_ptr<n_xls_format> n_xls_worksheet_v97::of_new_format() const {
  return std::make_unique<n_xls_format_v97>();
}
