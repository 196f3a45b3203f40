/*
 * Builds a BIFF5 file. Sheets and formats are added through this class, and of_close runs
 * of_store_workbook once. That method completes the sheets, appends the globals records in a fixed
 * order to the shared buffer, works out where each sheet will start and writes the stream "Book".
 * Every 8-bit text (sheet names, number formats, font names) goes through of_encode_text in the
 * declared code page. A sheet name that cannot be encoded is refused when it is added, while a
 * format or font name that cannot is replaced. of_set_codepage has to come before the first sheet.
 */
#include "points/xls/n_xls_workbook_v5.h"

#include <QRegularExpression>

#include "platform/winapi/codepage.h"
#include "points/xls/n_xls_worksheet_v5.h"

n_xls_workbook_v5::n_xls_workbook_v5() {
  ii_biff_version = 0x0500;
  // Record data longer than 2080 bytes goes on in CONTINUE records, and a sheet's last row index
  // is 16383, the 0x3FFF that the print-title names use.
  iui_limit = 2080;
  iui_last_row = 16383;
  // The texts are written in the system's code page, and the file says so.
  iui_codepage = quint16(winapi::GetACP());
}

n_xls_workbook_v5::~n_xls_workbook_v5() = default;

int n_xls_workbook_v5::of_create(const QString& as_filename) {
  int ret = 1;
  // The default cell and link formats are made before the checks, so they exist even when creation
  // fails; each sheet added later gets the link format.
  auto [cell, link] = of_add_default_formats();
  invo_tmp_format = static_cast<n_xls_format_v5*>(cell);
  invo_url_format = static_cast<n_xls_format_v5*>(link);

  if (as_filename.isEmpty()) {
    of_tell(QStringLiteral("错误"), QStringLiteral("没有指定文件名称!"));
    ret = -1;
  } else if (!ib_fileclosed) {
    of_tell(QStringLiteral("错误"), QStringLiteral("当前WorkBook没有关闭"));
    ret = -1;
  } else if (of_open_storage(as_filename) < 0) {
    of_tell(QStringLiteral("错误"), QStringLiteral("文件不能共享\r\n") + QStringLiteral("打开文件失败!"));
    ret = -1;
  } else {
    ib_fileclosed = false;
  }
  // The palette is loaded only once the file is open, and its 1 becomes the result.
  if (ret == 1) ret = of_set_palette_xl97();
  return ret;
}

n_xls_worksheet* n_xls_workbook_v5::of_add_worksheet() { return of_add_worksheet(QStringLiteral("")); }

n_xls_worksheet* n_xls_workbook_v5::of_add_worksheet(const QString& as_worksheetname) {
  QString name = as_worksheetname.isNull() ? QStringLiteral("") : as_worksheetname;
  // A null name counts as empty; names of up to 31 characters pass this check.
  if (name.size() > 31) {
    of_tell(QStringLiteral("错误"), QStringLiteral("Worksheet名称必须少于31个字符!"));
    return nullptr;
  }
  static const QRegularExpression bad(QStringLiteral("[:*?/\\\\]"));
  if (name.contains(bad)) {
    of_tell(QStringLiteral("错误"), QStringLiteral("非法的Worksheet名称"));
    return nullptr;
  }
  // A blank or all-space name becomes is_sheetname plus il_worksheetindex + 1, e.g. "Sheet3" when
  // il_worksheetindex is 2. That generated name skips the length and character checks, but not the
  // duplicate and code-page checks below.
  if (name.trimmed().isEmpty()) name = is_sheetname + QString::number(il_worksheetindex + 1);
  // Names are compared exactly, so two names that differ only in case both pass.
  for (n_xls_worksheet* w : invo_worksheets) {
    if (w->is_worksheetname == name) {
      of_tell(QStringLiteral("错误"), QStringLiteral("重复的WorkSheet名称"));
      return nullptr;
    }
  }
  // Refusing here, while the sheet can still be declined, lets name_bytes treat encoding as
  // settled later.
  if (!of_encode_text(name)) {
    of_tell(QStringLiteral("错误"), QStringLiteral("Worksheet名称含有文件代码页不能表示的字符"));
    return nullptr;
  }
  auto sheet = std::make_unique<n_xls_worksheet_v5>();
  sheet->invo_url_format = invo_url_format;
  // is_sheetnames keeps the order sheets were added in; of_store_externs writes one EXTERNSHEET
  // per entry from it.
  is_sheetnames.push_back(name);
  return of_adopt_worksheet(std::move(sheet), name);
}

n_xls_format* n_xls_workbook_v5::of_add_format() {
  io_formats.push_back(std::make_unique<n_xls_format_v5>());
  return io_formats.back().get();
}

int n_xls_workbook_v5::of_set_codepage(quint16 aui_codepage) {
  // Refused once il_worksheetindex is above zero; the current code page stays.
  if (il_worksheetindex > 0) return -1;
  const quint16 before = iui_codepage;
  iui_codepage = aui_codepage;
  // An 8-bit code page writes a plain letter as its one byte.
  if (of_encode_text(QStringLiteral("A")) != QByteArray("A")) {
    iui_codepage = before;
    return -1;
  }
  return 1;
}

int n_xls_workbook_v5::of_close() {
  // A workbook that was never opened, or is already closed, answers 1; an already written one
  // answers that write's result again, so the stream is built only once.
  if (ib_fileclosed) return 1;
  if (ib_written) return ii_write_result;
  return of_store_workbook();
}

int n_xls_workbook_v5::of_set_custom_color(int ai_index, int ai_red, int ai_green, int ai_blue) {
  if (ai_index < 8 || ai_index > 63) {
    of_tell(QStringLiteral("错误"),
            QStringLiteral("颜色索引 ") + QString::number(ai_index) + QStringLiteral(" 超出范围 : 8 <= index <= 63"),
            rt::Icon::Information);
    return -1;
  }
  if (ai_red < 0 || ai_red > 255 || ai_green < 0 || ai_green > 255 || ai_blue < 0 || ai_blue > 255) {
    of_tell(QStringLiteral("错误"), QStringLiteral("颜色成分超出范围 : 0 <= color <= 255"), rt::Icon::Information);
    return -1;
  }
  // Entry 8 is kept at ii_palette[0] and entry 63 at ii_palette[55]; the fourth field stays 0.
  ii_palette[size_t(ai_index - 8)] = {qint16(ai_red), qint16(ai_green), qint16(ai_blue), 0};
  return ai_index;
}

// ---- stream assembly ----

int n_xls_workbook_v5::of_store_workbook() {
  // Sheets are completed first, so the sheet count, the selection and every sheet's size are final
  // before the globals that describe them.
  of_close_worksheets();
  of_store_bof(5);
  of_store_codepage();
  of_store_externs();
  of_store_names();
  of_store_window1();
  of_store_1904();
  // Fonts come before the XFs because this sets each format's font index, and number formats come
  // before them because each XF carries its format's ii_num_format.
  of_store_all_fonts();
  of_store_all_num_formats();
  of_store_all_xfs();
  of_store_all_styles();
  of_store_palette();
  // Offsets are worked out only now, because they depend on il_datasize once every globals record
  // before the BOUNDSHEETs is in the buffer.
  of_calc_sheet_offsets();
  for (n_xls_worksheet* w : invo_worksheets) of_store_boundsheet(w->is_worksheetname, w->il_offset);
  of_store_eof();
  return of_store_ole_file();
}

QByteArray n_xls_workbook_v5::name_bytes(const QString& name) const {
  // The name is cut to 255 bytes so its length fits the one-byte count in EXTERNSHEET and
  // BOUNDSHEET; a name that fails to encode comes out empty.
  return of_encode_text(name).value_or(QByteArray()).left(255);
}

int n_xls_workbook_v5::of_calc_sheet_offsets() {
  quint32 offset = il_datasize;
  // Each BOUNDSHEET is 4 header bytes, a 4-byte offset, 2 option bytes, a length byte and the
  // name, i.e. 11 plus the name's bytes; the 4 after the loop is the EOF record. With il_datasize
  // 1000 and one sheet "Sheet1", the sheet starts at 1000 + 17 + 4 = 1021.
  for (n_xls_worksheet* w : invo_worksheets) offset += 11 + quint32(name_bytes(w->is_worksheetname).size());
  offset += 4;
  of_set_sheet_offsets(offset);
  return 1;
}

int n_xls_workbook_v5::of_store_ole_file() { return of_write_ole_file(QStringLiteral("Book")); }

// ---- globals records ----

int n_xls_workbook_v5::of_store_bof(int ai_type) {
  QByteArray b;
  // Eight data bytes: the version, the substream type the caller gives and two fixed 16-bit
  // fields.
  biff::put_header(b, 0x0809, 8);
  biff::put_v(b, ii_biff_version);
  biff::put_v(b, quint32(ai_type));
  biff::put_v(b, 2412);
  biff::put_v(b, 1993);
  return of_append(b);
}

int n_xls_workbook_v5::of_store_codepage() {
  QByteArray h, d;
  biff::put_header(h, 0x0042, 2);
  biff::put_v(d, iui_codepage);
  return of_append(h, d);
}

int n_xls_workbook_v5::of_store_externs() {
  // An EXTERNCOUNT with the number of names comes first, then one EXTERNSHEET per name.
  of_store_externcount(quint16(is_sheetnames.size()));
  for (const QString& name : is_sheetnames) of_store_externsheet(name);
  return 1;
}

int n_xls_workbook_v5::of_store_externsheet(const QString& as_sheetname) {
  const QByteArray name = name_bytes(as_sheetname);
  QByteArray b;
  biff::put_header(b, 0x0017, quint32(name.size()) + 2);
  biff::put_C(b, quint32(name.size()));
  // The data is the name's length byte, a fixed byte 3 and the name, so name size + 2.
  biff::put_C(b, 3);
  b.append(name);
  return of_append(b);
}

int n_xls_workbook_v5::of_store_boundsheet(const QString& as_sheetname, quint32 al_offset) {
  const QByteArray name = name_bytes(as_sheetname);
  QByteArray h, d;
  biff::put_header(h, 0x0085, quint32(name.size()) + 7);
  // The data is a 4-byte stream offset, 2 zero option bytes, the length byte and the name, so name
  // size + 7.
  biff::put_V(d, al_offset);
  biff::put_v(d, 0);
  biff::put_C(d, quint32(name.size()));
  d.append(name);
  return of_append(h, d);
}

int n_xls_workbook_v5::of_store_all_num_formats() {
  std::vector<QString> texts;
  std::vector<QByteArray> bytes;
  QHash<QString, qsizetype> position;
  for (n_xls_format* f : invo_formats) {
    // A format with no text keeps whatever ii_num_format it already has.
    if (f->is_num_format.isEmpty()) continue;
    // position maps a text to its 1-based place among the written texts; value() returns 0 for an
    // unseen text, so no text may be stored at 0.
    qsizetype pos = position.value(f->is_num_format, 0);
    if (pos == 0) {
      // A format text the code page cannot hold, or longer than the record's 255 bytes, is
      // written as General: the cell keeps its value, only that display format is dropped.
      const std::optional<QByteArray> b = of_encode_text(f->is_num_format);
      if (!b || b->size() > 255) {
        // The failed text is not put into position, so each later format with the same text is
        // tried again and also set to 0.
        f->ii_num_format = 0;
        continue;
      }
      texts.push_back(f->is_num_format);
      bytes.push_back(*b);
      pos = qsizetype(texts.size());
      position.insert(f->is_num_format, pos);
    }
    // With texts "0.00", "#,##0", "0.00", the formats get 164, 165 and 164, and the loop below
    // writes FORMAT records 164 and 165 in that order.
    f->ii_num_format = qint16(pos + 163);
  }
  for (size_t i = 0; i < bytes.size(); ++i) of_store_num_format(bytes[i], quint16(i + 164));
  return 1;
}

int n_xls_workbook_v5::of_store_num_format(const QByteArray& ab_format, quint16 ai_index) {
  QByteArray h, d;
  // The data is a 2-byte index, a length byte and the encoded text, so text size + 3; the 255-byte
  // limit above keeps the length within one byte.
  biff::put_header(h, 0x041E, quint32(ab_format.size()) + 3);
  biff::put_v(d, ai_index);
  biff::put_C(d, quint32(ab_format.size()));
  return of_append(h, d, ab_format);
}

namespace {
// The font character set that goes with an 8-bit code page.
quint8 charset_of_codepage(quint16 codepage) {
  switch (codepage) {
    case 874:
      return 222;
    case 932:
      return 128;
    case 936:
      return 134;
    case 949:
      return 129;
    case 950:
      return 136;
    case 1250:
      return 238;
    case 1251:
      return 204;
    case 1253:
      return 161;
    case 1254:
      return 162;
    case 1255:
      return 177;
    case 1256:
      return 178;
    case 1257:
      return 186;
    case 1258:
      return 163;
    // Code pages without an entry here, 1252 among them, give 0.
    default:
      return 0;
  }
}
}  // namespace

QByteArray n_xls_workbook_v5::of_font_record(n_xls_format& f) const {
  // A font name the code page cannot hold, or too long for the record, is written as the
  // default font's.
  std::optional<QByteArray> name = of_encode_text(f.is_font);
  if (!name || name->size() > 255) name = QByteArray("Arial");
  QByteArray record = static_cast<n_xls_format_v5&>(f).of_get_font(*name);
  // The texts are in the file's code page: a font without a character set of its own declares
  // that code page's, or readers take the text for Western.
  constexpr int kCharsetOffset = 4 + 12;
  // The charset byte sits after 4 header bytes and 12 data bytes. With code page 936 and a format
  // charset of 0 it becomes 134; a format that sets its own charset keeps it.
  if (f.ii_font_charset == 0) record[kCharsetOffset] = char(charset_of_codepage(iui_codepage));
  return record;
}

QByteArray n_xls_workbook_v5::of_xf_record(n_xls_format& f, const QString& as_style) const {
  return static_cast<n_xls_format_v5&>(f).of_get_xf(as_style);
}

// ---- defined names ----

namespace {
// A 3-D area of one sheet, as the names' formulas hold it.
void area3d(QByteArray& d, quint16 index, quint32 reserved, quint16 r1, quint16 r2, quint32 c1, quint32 c2) {
  // The area takes 21 bytes. The sheet reference is written as 0xFFFF - index, so index 0 gives
  // 0xFFFF and index 2 gives 0xFFFD. Fixed and reserved 16-bit fields follow, then the sheet index
  // twice, two 16-bit rows and two 1-byte columns.
  biff::put_C(d, 0x3B);
  biff::put_v(d, quint32(0xFFFF - index) & 0xFFFF);
  biff::put_v(d, 0);
  biff::put_v(d, 0);
  biff::put_v(d, 0x1087);
  biff::put_v(d, reserved);
  biff::put_v(d, index);
  biff::put_v(d, index);
  biff::put_v(d, r1);
  biff::put_v(d, r2);
  biff::put_C(d, c1);
  biff::put_C(d, c2);
}
void nameFields(QByteArray& d, quint16 index, quint32 cce, quint32 type) {
  // 15 bytes: option word 0x0020, a zero byte, name length 1, the formula length, the 1-based
  // sheet number twice, four zero bytes and the one name byte, type.
  biff::put_v(d, 0x0020);
  biff::put_C(d, 0);
  biff::put_C(d, 1);
  biff::put_v(d, cce);
  biff::put_v(d, quint32(index) + 1);
  biff::put_v(d, quint32(index) + 1);
  for (int i = 0; i < 4; ++i) biff::put_C(d, 0);
  biff::put_C(d, type);
}
}  // namespace

int n_xls_workbook_v5::of_store_name_short(quint16 ai_index, qint16 ai_type, quint16 ai_rowmin, quint16 ai_rowmax,
                                           qint16 ai_colmin, qint16 ai_colmax) {
  QByteArray h, d;
  // 36 = 15 bytes of fields plus one 21-byte area, which is also the formula length 0x15.
  biff::put_header(h, 0x0018, 36);
  nameFields(d, ai_index, 0x0015, quint32(ai_type));
  area3d(d, ai_index, 0x8005, ai_rowmin, ai_rowmax, quint32(ai_colmin), quint32(ai_colmax));
  return of_append(h, d);
}

int n_xls_workbook_v5::of_store_name_long(quint16 ai_index, quint16 ai_type, quint16 ai_rowmin, quint16 ai_rowmax,
                                          quint16 ai_colmin, quint16 ai_colmax) {
  QByteArray b;
  // 61 = 15 bytes of fields plus a 46-byte (0x2E) formula: the 0x29 byte with its 2-byte length
  // 0x2B, two 21-byte areas and the final 0x10 byte (43 = 21 + 21 + 1).
  biff::put_header(b, 0x0018, 61);
  nameFields(b, ai_index, 0x002E, ai_type);
  biff::put_C(b, 0x29);
  biff::put_v(b, 0x002B);
  // The first area is the title columns over rows 0 to 0x3FFF, all of a sheet's rows; the second
  // is the title rows over columns 0 to 0xFF.
  area3d(b, ai_index, 0x8008, 0, 0x3FFF, ai_colmin, ai_colmax);
  area3d(b, ai_index, 0x8008, ai_rowmin, ai_rowmax, 0, 0xFF);
  biff::put_C(b, 0x10);
  return of_append(b);
}
