/*
 * Writes a worksheet in the BIFF5 layout. The constructor narrows the sheet to 16,384 rows,
 * shortens the record limit and drops spans from page breaks. The overrides supply the refusal
 * texts, text cells, dimensions, WINDOW2, header and footer, BOF and the sheet references. Every
 * text goes through the workbook's code page, so invo_workbook must point at the workbook before
 * any text cell, page text or reference is written. The setters only keep bytes and margins; the
 * store methods write them later, when the base class's of_close calls them in its own order.
 */
#include "points/xls/n_xls_worksheet_v5.h"

#include "points/xls/n_xls_workbook.h"

n_xls_worksheet_v5::n_xls_worksheet_v5() {
  // BIFF5 rows end at 16,383: a row beyond is refused, never wrapped.
  il_xls_rowmax = 16384;
  // The minimums start one past the last row and column, so the first cell written lowers them.
  // They must follow the narrowed il_xls_rowmax.
  il_dim_rowmin = il_xls_rowmax + 1;
  il_dim_colmin = il_xls_colmax + 1;
  // Records longer than 2080 bytes are cut into CONTINUE records.
  ii_limit = 2080;
  ib_hidden_width_zero = true;
  ib_break_spans = false;
}

n_xls_worksheet_v5::~n_xls_worksheet_v5() = default;

const n_xls_worksheet::texts& n_xls_worksheet_v5::of_texts() const {
  // Built once and shared by every BIFF5 sheet.
  static const texts t{
      QStringLiteral("缩放比例范围是从 : 10-400"), QStringLiteral("打印缩放比例是从 : 10-400"),
      QStringLiteral(" 不包含完整信息"),           QStringLiteral(" 不能显示一个非法位图!"),
      QStringLiteral(":最大图像宽度是65535"),      QStringLiteral(":最大图像高度是65535"),
      QStringLiteral(" 不是24bit真彩位图BITMAP"),  QStringLiteral(": 仅仅提供平面位图"),
      QStringLiteral(": 不提供压缩的位图"),
  };
  return t;
}

std::unique_ptr<n_xls_format> n_xls_worksheet_v5::of_new_format() const { return std::make_unique<n_xls_format_v5>(); }

// ---- cells ----

int n_xls_worksheet_v5::of_write(long r, long c, const QString& as_str, n_xls_format* f) {
  QString text = invo_sub->of_str2xls(as_str.isNull() ? QStringLiteral("") : as_str);
  // The XF index is worked out before the range check, so even a cell outside the sheet looks up
  // its format.
  const qint32 xf = of_xf(r, c, f);
  if (!row_in_sheet(r) || !col_in_sheet(c)) return -2;
  // A character the code page cannot hold becomes "?", a text over 255 characters is cut;
  // the sheet counts such cells for the one report at the end.
  std::optional<QByteArray> bytes = invo_workbook->of_encode_text(text);
  bool shortened = false;
  if (!bytes) {
    text = invo_workbook->of_fit_codepage(text);
    shortened = true;
  }
  if (text.size() > il_xls_strmax) {
    text.truncate(il_xls_strmax);
    // Cutting can split a surrogate pair; the lone high half is dropped, so a 256-character text
    // ending in a pair keeps 254.
    if (text.back().isHighSurrogate()) text.chop(1);
    shortened = true;
  }
  // Encoding runs again because the text changed after the first attempt.
  if (shortened) bytes = invo_workbook->of_encode_text(text);
  if (!bytes) return refuse(QStringLiteral("单元格文本含有文件代码页不能表示的字符: ") + text);
  if (shortened) ++il_cells_shortened;
  // Only a cell that will really be written widens the used range; refused cells leave it as it
  // was.
  of_check_dimensions(r, c);
  QByteArray b;
  b.reserve(12 + bytes->size());
  biff::put_header(b, 0x0204, 8 + quint32(bytes->size()));
  biff::put_v(b, quint32(r));
  biff::put_v(b, quint32(c));
  biff::put_v(b, quint32(xf));
  biff::put_v(b, quint32(bytes->size()));
  b.append(*bytes);
  of_append_data(b);
  return 1;
}

int n_xls_worksheet_v5::of_store_dimensions() {
  // With no cell written, the record carries rows 0 to 0 and columns 0 to 256.
  quint32 r1 = 0, r2 = 0, c1 = 0, c2 = 256;
  if (ib_dim_changed) {
    r1 = il_dim_rowmin;
    // The ends are one past the last cell used: cells in rows 2 to 5 give r1 = 2, r2 = 6.
    r2 = il_dim_rowmax + 1;
    c1 = il_dim_colmin;
    c2 = il_dim_colmax + 1;
  }
  QByteArray b;
  biff::put_header(b, 0x0200, 10);
  biff::put_v(b, r1);
  biff::put_v(b, r2);
  biff::put_v(b, c1);
  biff::put_v(b, c2);
  biff::put_v(b, 0);
  return of_append_header(b);
}

// ---- window ----

int n_xls_worksheet_v5::of_store_window2() {
  QByteArray b;
  biff::put_header(b, 0x023E, 10);
  biff::put_v(b, of_window2_flags());
  biff::put_v(b, 0);
  biff::put_v(b, 0);
  biff::put_V(b, 0);
  return of_append_data(b);
}

// ---- page setup ----

int n_xls_worksheet_v5::page_text(const QString& text, const QString& too_long, QByteArray& out) {
  const QString t = text.isNull() ? QStringLiteral("") : text;
  // Text is checked by its character count and then by its encoded length, since a multibyte code
  // page can make 200 characters exceed 255 bytes.
  if (t.size() >= 255) return refuse(too_long);
  const std::optional<QByteArray> bytes = invo_workbook->of_encode_text(t);
  if (!bytes) return refuse(QStringLiteral("页眉页脚含有文件代码页不能表示的字符: ") + t);
  if (bytes->size() > 255) return refuse(too_long);
  out = *bytes;
  return 1;
}

int n_xls_worksheet_v5::of_set_header(const QString& s, std::optional<double> m) {
  QByteArray bytes;
  if (int rc = page_text(s, QStringLiteral("头注字符必须少于255个字符"), bytes); rc != 1) return rc;
  ib_header = bytes;
  id_margin_head = m.value_or(0.5);
  return 1;
}

int n_xls_worksheet_v5::of_set_footer(const QString& s, std::optional<double> m) {
  QByteArray bytes;
  if (int rc = page_text(s, QStringLiteral("脚注字符少于255个字符!"), bytes); rc != 1) return rc;
  ib_footer = bytes;
  id_margin_foot = m.value_or(0.5);
  return 1;
}

namespace {
QByteArray pageTextRecord(quint32 id, const QByteArray& text) {
  QByteArray b;
  biff::put_header(b, id, 1 + quint32(text.size()));
  // One length byte; page_text keeps the text at 255 bytes or fewer.
  biff::put_C(b, quint32(text.size()));
  b.append(text);
  return b;
}
}  // namespace

int n_xls_worksheet_v5::of_store_header() { return of_append_data(pageTextRecord(0x0014, ib_header)); }

int n_xls_worksheet_v5::of_store_footer() { return of_append_data(pageTextRecord(0x0015, ib_footer)); }

// ---- references ----

int n_xls_worksheet_v5::of_store_externsheet(const QString& as_sheetname) {
  QByteArray b;
  // The sheet's own reference carries no name.
  if (as_sheetname == is_worksheetname) {
    biff::put_header(b, 0x0017, 2);
    biff::put_C(b, 1);
    biff::put_C(b, 2);
  } else {
    // The workbook accepts only names its code page holds.
    const QByteArray name = invo_workbook->of_encode_text(as_sheetname).value_or(QByteArray());
    biff::put_header(b, 0x0017, quint32(name.size()) + 2);
    biff::put_C(b, quint32(name.size()));
    biff::put_C(b, 3);
    b.append(name);
  }
  return of_append_header(b);
}

// ---- frame ----

int n_xls_worksheet_v5::of_store_bof(quint16 ai_type) {
  QByteArray b;
  biff::put_header(b, 0x0809, 8);
  biff::put_v(b, invo_workbook->ii_biff_version);
  biff::put_v(b, ai_type);
  biff::put_v(b, 2412);
  biff::put_v(b, 1993);
  return of_append_header(b);
}

int n_xls_worksheet_v5::of_store_externs() {
  // The count comes from the workbook's index, followed by one reference per sheet in workbook
  // order, this sheet included. The result is 1 whatever the appends returned.
  of_store_externcount(quint16(invo_workbook->il_worksheetindex));
  for (n_xls_worksheet* w : invo_workbook->invo_worksheets) of_store_externsheet(w->is_worksheetname);
  return 1;
}
