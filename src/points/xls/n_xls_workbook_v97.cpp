/*
 * Builds a BIFF8 file, written as the stream "Workbook". Sheet names and number formats are held
 * as two bytes per character, and cell strings go into a shared string table (invo_sst) through
 * ue_add_string and ue_add_unicode. of_close runs of_store_workbook once. That method completes
 * the sheets and appends the globals, putting SST and EXTSST before the sheet directory and
 * SUPBOOK, EXTERNSHEET and NAME records after it. It therefore has to calculate those later
 * records' sizes before it can give each sheet its offset.
 */
#include "points/xls/n_xls_workbook_v97.h"

#include <QRegularExpression>

#include "points/xls/n_xls_worksheet_v97.h"
#include "rt/ole/olestorage.h"

n_xls_workbook_v97::n_xls_workbook_v97() : invo_sst(std::make_unique<n_cst_sst>()) {
  ii_biff_version = 0x0600;
  // Record data longer than 8224 bytes goes on in CONTINUE records.
  iui_limit = 8224;
}

n_xls_workbook_v97::~n_xls_workbook_v97() = default;

int n_xls_workbook_v97::of_create(const QString& as_filename) {
  int ret = 1;
  // As in the BIFF5 workbook, the default cell and link formats exist even when creation then
  // fails.
  auto [cell, link] = of_add_default_formats();
  invo_tmp_format = static_cast<n_xls_format_v97*>(cell);
  invo_url_format = static_cast<n_xls_format_v97*>(link);

  if (as_filename.isEmpty()) {
    of_tell(QStringLiteral("错误"), QStringLiteral("没有指定文件名称"));
    ret = -1;
  }
  if (ret == 1 && !ib_fileclosed) {
    of_tell(QStringLiteral("错误"), QStringLiteral("当前WorkBook不能关闭"));
    ret = -1;
  }
  if (ret == 1) {
    if (of_open_storage(as_filename) < 0) {
      of_tell(QStringLiteral("错误97"), QStringLiteral("文件不能共享\r\n") + QStringLiteral("不能打开文件"));
      ret = -1;
    } else {
      ib_fileclosed = false;
      ret = 1;
    }
  }
  if (ret == 1) ret = of_set_palette_xl97();
  return ret;
}

n_xls_worksheet* n_xls_workbook_v97::of_add_worksheet() { return of_add_worksheet(QStringLiteral("")); }

n_xls_worksheet* n_xls_workbook_v97::of_add_worksheet(const QString& as_worksheetname) {
  // The name is converted to two-byte characters and checked by the byte-array overload.
  return of_add_worksheet(invo_sub->to_unicode(as_worksheetname));
}

n_xls_worksheet* n_xls_workbook_v97::of_add_worksheet(const QByteArray& ab_worksheetname) {
  QByteArray name = ab_worksheetname.isNull() ? QByteArray("", 0) : ab_worksheetname;
  // text is a readable form of the name, with '_' for characters to_ansi cannot give; it serves
  // the checks below and is the name handed to of_adopt_worksheet.
  QString text = invo_sub->to_ansi(name, 0, QChar('_'));
  // Two bytes count as one character: a 62-byte name is 31 characters and passes, but 64 bytes do
  // not.
  const qsizetype length = name.size() / 2;
  if (length > 31) {
    of_tell(QStringLiteral("错误"), QStringLiteral("Worksheet名称长度必须少于31个字符!"));
    return nullptr;
  }
  static const QRegularExpression bad(QStringLiteral("[:*?/\\\\]"));
  if (text.contains(bad)) {
    of_tell(QStringLiteral("错误"), QStringLiteral("非法的WorkSheet名称!"));
    return nullptr;
  }
  // A blank name becomes is_sheetname plus il_worksheetindex + 1, converted the same way; that
  // name skips the length and character checks.
  if (text.trimmed().isEmpty()) {
    name = invo_sub->to_unicode(is_sheetname + QString::number(il_worksheetindex + 1));
    text = invo_sub->to_ansi(name, 0, QChar('_'));
  }
  for (n_xls_worksheet* w : invo_worksheets) {
    // The raw two-byte names are compared, so case differences pass. There is no code-page check,
    // since the name is written as two-byte text.
    if (w->ib_worksheetname == name) {
      of_tell(QStringLiteral("错误"), QStringLiteral("WorkSheet名称重复"));
      return nullptr;
    }
  }
  auto sheet = std::make_unique<n_xls_worksheet_v97>();
  sheet->invo_url_format = invo_url_format;
  sheet->ib_worksheetname = name;
  // The size of ib_sheetnames sets the counts of SUPBOOK and EXTERNSHEET and the reversed
  // references the NAME records use.
  ib_sheetnames.push_back(name);
  return of_adopt_worksheet(std::move(sheet), text);
}

n_xls_format* n_xls_workbook_v97::of_add_format() {
  io_formats.push_back(std::make_unique<n_xls_format_v97>());
  return io_formats.back().get();
}

// Both return the string's index in the shared string table, which of_store_sst writes at close.
quint32 n_xls_workbook_v97::ue_add_unicode(QByteArrayView ab_string) { return invo_sst->of_add_string(ab_string); }

quint32 n_xls_workbook_v97::ue_add_string(const QString& as_value) { return invo_sst->of_add_string(as_value); }

int n_xls_workbook_v97::of_set_codepage(quint16 aui_codepage) {
  // Only iui_codepage changes, and this is allowed at any time; the CODEPAGE record still declares
  // 1200.
  iui_codepage = aui_codepage;
  return 1;
}

int n_xls_workbook_v97::of_close() {
  if (ib_fileclosed) return 1;
  if (ib_written) return ii_write_result;
  return of_store_workbook();
}

// ---- stream assembly ----

int n_xls_workbook_v97::of_store_workbook() {
  // Sheets are completed first, so their sizes and print settings are final before offsets and
  // name sizes are worked out.
  of_close_worksheets();
  of_store_bof(5);
  of_store_codepage();
  of_store_window1();
  of_store_1904();
  of_store_all_fonts();
  of_store_all_num_formats();
  of_store_all_xfs();
  of_store_all_styles();
  of_store_palette();
  // The SST is given il_datasize, the stream offset its first record will land at.
  of_store_sst(il_datasize);
  of_store_extsst();
  // Offsets are worked out after SST and EXTSST are in the buffer but before the BOUNDSHEETs,
  // externs and names, so the sizes of those records are added by calculation.
  of_calc_sheet_offsets();
  for (n_xls_worksheet* w : invo_worksheets) of_store_boundsheet(w->ib_worksheetname, w->il_offset);
  of_store_externs();
  of_store_names();
  of_store_eof();
  return of_store_ole_file();
}

int n_xls_workbook_v97::of_calc_sheet_offsets() {
  quint32 offset = il_datasize;
  // Each BOUNDSHEET is 4 header bytes, a 4-byte offset, 2 option bytes, a count byte, a flag byte
  // and the name bytes, i.e. 12 plus the name; "Sheet1" (12 bytes) adds 24. SUPBOOK, EXTERNSHEET,
  // the NAME records and the 4-byte EOF then come before the first sheet.
  for (n_xls_worksheet* w : invo_worksheets) offset += 12 + quint32(w->ib_worksheetname.size());
  offset += quint32(of_get_externs_size()) + quint32(of_get_names_size()) + 4;
  of_set_sheet_offsets(offset);
  return 1;
}

int n_xls_workbook_v97::of_store_boundsheet(const QByteArray& ab_sheetname, quint32 al_offset) {
  const quint32 cch = quint32(ab_sheetname.size() / 2);
  QByteArray h, d;
  // The data is the offset, option word 0, the character count, flag 1 and 2 × cch name bytes, so
  // 2 × cch + 8; an odd trailing byte of the name is left out.
  biff::put_header(h, 0x0085, 2 * cch + 8);
  biff::put_V(d, al_offset);
  biff::put_v(d, 0);
  biff::put_C(d, cch);
  biff::put_C(d, 1);
  d.append(ab_sheetname.constData(), 2 * cch);
  of_append(h, d);
  return 1;
}

int n_xls_workbook_v97::of_store_sst(quint32 al_offset) {
  // The SST produces its records already split, and each is appended without further framing.
  invo_sst->of_write_sst(al_offset, [this](const QByteArray& record) { of_append_framed(record); });
  return 1;
}

int n_xls_workbook_v97::of_store_extsst() {
  of_append_framed(invo_sst->of_get_extsst());
  return 1;
}

int n_xls_workbook_v97::of_store_ole_file() { return of_write_ole_file(QStringLiteral("Workbook")); }

// ---- globals records ----

int n_xls_workbook_v97::of_store_bof(int ai_type) {
  QByteArray b;
  // Sixteen data bytes: the version, the caller's substream type, two fixed 16-bit fields and two
  // fixed 32-bit fields.
  biff::put_header(b, 0x0809, 16);
  biff::put_v(b, ii_biff_version);
  biff::put_v(b, quint32(ai_type));
  biff::put_v(b, 6319);
  biff::put_v(b, 1997);
  biff::put_V(b, 16449);
  biff::put_V(b, 262);
  of_append(b);
  return 1;
}

int n_xls_workbook_v97::of_store_codepage() {
  QByteArray h, d;
  biff::put_header(h, 0x0042, 2);
  // The declared code page is fixed at 1200; iui_codepage does not reach the file here.
  biff::put_v(d, 1200);
  return of_append(h, d);
}

int n_xls_workbook_v97::of_store_all_num_formats() {
  std::vector<QByteArray> formats;
  QHash<QByteArray, qsizetype> position;
  for (n_xls_format* f : invo_formats) {
    auto* fmt = static_cast<n_xls_format_v97*>(f);
    if (fmt->ib_num_format.isEmpty()) continue;
    // As in the BIFF5 workbook, positions are 1-based so that 0 from value() means unseen, and
    // index = position + 163. Texts are compared as bytes, and none is refused.
    qsizetype pos = position.value(fmt->ib_num_format, 0);
    if (pos == 0) {
      formats.push_back(fmt->ib_num_format);
      pos = qsizetype(formats.size());
      position.insert(fmt->ib_num_format, pos);
    }
    fmt->ii_num_format = qint16(pos + 163);
  }
  for (size_t i = 0; i < formats.size(); ++i) of_store_num_format(formats[i], quint16(i + 164));
  return 1;
}

int n_xls_workbook_v97::of_store_num_format(const QByteArray& ab_format, quint16 ai_index) {
  const quint32 cch = quint32(ab_format.size() / 2);
  QByteArray h, d;
  // The data is a 2-byte index, a 2-byte character count, flag byte 1 and the characters, so 5 + 2
  // × cch.
  biff::put_header(h, 0x041E, 5 + 2 * cch);
  biff::put_v(d, ai_index);
  biff::put_v(d, cch);
  biff::put_C(d, 1);
  d.append(ab_format.constData(), 2 * cch);
  of_append(h, d);
  return 1;
}

// ---- palette ----

int n_xls_workbook_v97::of_set_custom_color(int ai_index, int ai_red, int ai_green, int ai_blue) {
  if (ai_index < 8 || ai_index > 64) {
    of_tell(QStringLiteral("错误"),
            QStringLiteral("颜色 index") + QString::number(ai_index) + QStringLiteral(" 超出范围 : 8 <= index <= 64"),
            rt::Icon::Information);
    return -1;
  }
  if (ai_red < 0 || ai_red > 255 || ai_green < 0 || ai_green > 255 || ai_blue < 0 || ai_blue > 255) {
    of_tell(QStringLiteral("错误"), QStringLiteral("颜色组成超出范围: 0 <= color <= 255"), rt::Icon::Information);
    return -1;
  }
  // The palette has no entry 64: nothing to set there.
  if (ai_index > 63) return -1;
  ii_palette[size_t(ai_index - 8)] = {qint16(ai_red), qint16(ai_green), qint16(ai_blue), 0};
  return ai_index;
}

// ---- external references and names ----

int n_xls_workbook_v97::of_store_externs() {
  of_store_supbook();
  of_store_externsheet();
  return 1;
}

int n_xls_workbook_v97::of_store_supbook() {
  const quint32 n = quint32(ib_sheetnames.size());
  QByteArray h, d;
  biff::put_header(h, 0x01AE, 4);
  // The data is the sheet count and the fixed word 0x0401, 4 bytes in all.
  biff::put_v(d, n);
  biff::put_v(d, 0x0401);
  return of_append(h, d);
}

int n_xls_workbook_v97::of_store_externsheet() {
  const quint32 n = quint32(ib_sheetnames.size());
  QByteArray b;
  biff::put_header(b, 0x0017, 6 * n + 2);
  biff::put_v(b, n);
  // The n entries (supbook 0, first sheet, last sheet) are written from sheet n-1 down to 0, so
  // entry k refers to sheet n-1-k; with three sheets the entries are for sheets 2, 1 and 0.
  for (quint32 s = n; s-- > 0;) {
    biff::put_v(b, 0);
    biff::put_v(b, s);
    biff::put_v(b, s);
  }
  of_append(b);
  return 1;
}

qint32 n_xls_workbook_v97::of_get_externs_size() const {
  const quint32 n = quint32(ib_sheetnames.size());
  // SUPBOOK's 8 bytes plus the EXTERNSHEET's 4-byte header, 2-byte count and 6 bytes per entry, as
  // of_framed_size reckons it for iui_limit; this has to match what of_store_externsheet appends.
  return qint32(8 + n_xls_data::of_framed_size(6 + 6 * n, iui_limit));
}

int n_xls_workbook_v97::of_store_name_short(quint16 ai_index, qint16 ai_type, quint16 ai_rowmin, quint16 ai_rowmax,
                                            qint16 ai_colmin, qint16 ai_colmax) {
  // Because the entries are reversed, sheet ai_index is entry n - ai_index - 1; with three sheets,
  // sheet 0 uses entry 2, which refers to sheet 0.
  const quint32 ext_ref = quint16(quint16(ib_sheetnames.size()) - ai_index - 1);
  QByteArray h, d;
  // 27 = 16 bytes of fields plus the 11-byte formula (cce 11): the 0x3B byte, the entry, two rows
  // and two columns of 2 bytes each.
  biff::put_header(h, 0x0018, 27);
  biff::put_v(d, 0x0020);
  biff::put_C(d, 0);
  biff::put_C(d, 1);
  biff::put_v(d, 11);
  biff::put_v(d, ai_index);
  biff::put_v(d, quint32(ai_index) + 1);
  for (int i = 0; i < 5; ++i) biff::put_C(d, 0);
  biff::put_C(d, quint32(ai_type));
  biff::put_C(d, 0x3B);
  biff::put_v(d, ext_ref);
  biff::put_v(d, ai_rowmin);
  biff::put_v(d, ai_rowmax);
  biff::put_v(d, quint32(ai_colmin));
  biff::put_v(d, quint32(ai_colmax));
  of_append(h, d);
  return 1;
}

int n_xls_workbook_v97::of_store_name_long(quint16 ai_index, quint16 ai_type, quint16 ai_rowmin, quint16 ai_rowmax,
                                           quint16 ai_colmin, quint16 ai_colmax) {
  const quint32 ext_ref = quint16(quint16(ib_sheetnames.size()) - ai_index - 1);
  QByteArray h, d;
  // 42 = 16 bytes of fields plus the 26-byte formula: the 0x29 byte with its 2-byte length 23, two
  // 11-byte areas and the final 0x10 byte.
  biff::put_header(h, 0x0018, 42);
  biff::put_v(d, 0x0020);
  biff::put_C(d, 0);
  biff::put_C(d, 1);
  biff::put_v(d, 26);
  biff::put_v(d, ai_index);
  biff::put_v(d, quint32(ai_index) + 1);
  for (int i = 0; i < 5; ++i) biff::put_C(d, 0);
  biff::put_C(d, ai_type);
  biff::put_C(d, 0x29);
  biff::put_v(d, 23);
  biff::put_C(d, 0x3B);
  biff::put_v(d, ext_ref);
  // The first area is the title columns over rows 0 to 0xFFFF; the second is the title rows over
  // columns 0 to 0xFF.
  biff::put_v(d, 0);
  biff::put_v(d, 0xFFFF);
  biff::put_v(d, ai_colmin);
  biff::put_v(d, ai_colmax);
  biff::put_C(d, 0x3B);
  biff::put_v(d, ext_ref);
  biff::put_v(d, ai_rowmin);
  biff::put_v(d, ai_rowmax);
  biff::put_v(d, 0);
  biff::put_v(d, 0x00FF);
  biff::put_C(d, 0x10);
  of_append(h, d);
  return 1;
}

qint32 n_xls_workbook_v97::of_get_names_size() const {
  // 31 and 46 are the short and long NAME records with their 4-byte headers. A print area counts
  // when ii_print_rowmin is nonzero; titles count as one long name when both title starts are
  // nonzero and one short name when only one is. These choices have to agree with what
  // of_store_names writes, or every sheet offset is off.
  qint32 size = 0;
  for (n_xls_worksheet* w : invo_worksheets)
    if (w->ii_print_rowmin) size += 31;
  for (n_xls_worksheet* w : invo_worksheets) {
    if (w->ii_title_rowmin && w->ii_title_colmin) size += 46;
    else if (w->ii_title_rowmin || w->ii_title_colmin) size += 31;
  }
  return size;
}

QByteArray n_xls_workbook_v97::of_font_record(n_xls_format& f) const {
  // The format builds the whole font record; unlike BIFF5, no charset byte is changed here.
  return static_cast<n_xls_format_v97&>(f).of_get_font();
}

QByteArray n_xls_workbook_v97::of_xf_record(n_xls_format& f, const QString& as_style) const {
  return static_cast<n_xls_format_v97&>(f).of_get_xf(as_style);
}
