// The bytes of the records a BIFF5 workbook writes, read back from the file's "Book" stream.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <functional>

#include "points/xls/n_xls_format_v5.h"
#include "points/xls/n_xls_workbook_v5.h"
#include "points/xls/n_xls_worksheet_v5.h"
#include "points/export/f_dw2excel.h"
#include "support/scripted_ui.h"
#include "xls/xls_test_util.h"

using xlstest::dump;
using xlstest::hex;
using xlstest::Record;

namespace {

// An external Python helper copies the "Book" stream out of the compound file into a temporary
// file. A non-zero exit fails the test, but whatever the file holds is still returned.
QByteArray bookStream(const QString& path) {
  QTemporaryFile out;
  out.open();
  int rc = 0;
  QByteArray err;
  xlstest::runPython(QStringLiteral("read_stream.py"), {path, QStringLiteral("Book"), out.fileName()}, &rc, &err);
  EXPECT_EQ(rc, 0) << err.toStdString();
  out.seek(0);
  return out.readAll();
}

struct Written {
  QByteArray stream;
  std::vector<Record> globals;
  std::vector<std::vector<Record>> sheets;
  std::vector<qsizetype> sheetOffsets;  // stream position of each sheet's BOF

  std::vector<Record> sheet(quint16 id, int n = 0) const { return xlstest::only(sheets[n], id); }
  std::vector<Record> global(quint16 id) const { return xlstest::only(globals, id); }
  // "(none)" turns a missing record into a readable mismatch, instead of calling front() on an
  // empty list.
  QString sheetBody(quint16 id, int n = 0) const {
    auto r = sheet(id, n);
    return r.empty() ? QStringLiteral("(none)") : dump(r.front().body);
  }
  QString globalBody(quint16 id) const {
    auto r = global(id);
    return r.empty() ? QStringLiteral("(none)") : dump(r.front().body);
  }
  std::vector<quint16> sheetIds(int n = 0) const {
    std::vector<quint16> ids;
    for (const Record& r : sheets[n]) ids.push_back(r.id);
    return ids;
  }
};

// Writes a workbook with `sheets` sheets (Sheet1, ...), lets fill() work on the first one,
// and reads the stream back.
Written write(const std::function<void(n_xls_workbook_v5&, n_xls_worksheet_v5&)>& fill, int sheets = 1) {
  // The workbook is closed and destroyed inside the inner block before the file is read back.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("r.xls"));
  Written w;
  {
    n_xls_workbook_v5 book;
    book.of_set_message_sink(uf_show_export_message);
    EXPECT_EQ(book.of_create(file), 1);
    std::vector<n_xls_worksheet_v5*> list;
    for (int i = 0; i < sheets; ++i) list.push_back(static_cast<n_xls_worksheet_v5*>(book.of_addworksheet()));
    fill(book, *list.front());
    EXPECT_EQ(book.of_close(), 1);
  }
  w.stream = bookStream(file);
  qsizetype pos = 0;
  int part = -1;
  for (const Record& r : xlstest::records(w.stream)) {
    // A BOF whose third body byte is 0x10 opens a sheet; the globals' own BOF has 0x05 there.
    // Records before the first sheet BOF (part -1) belong to the globals.
    if (r.id == 0x0809 && r.body.size() >= 4 && quint8(r.body[2]) == 0x10) {
      ++part;
      w.sheets.emplace_back();
      w.sheetOffsets.push_back(pos);
    }
    (part < 0 ? w.globals : w.sheets[size_t(part)]).push_back(r);
    // Each record takes 4 header bytes plus its body, so `pos` is the stream offset of the next
    // record.
    pos += 4 + r.body.size();
  }
  return w;
}

// Joins the first four body bytes little-endian; this is the stream offset a BOUNDSHEET gives for
// its sheet.
quint32 offsetIn(const Record& boundsheet) {
  const QByteArray& b = boundsheet.body;
  return quint32(quint8(b[0])) | quint32(quint8(b[1])) << 8 | quint32(quint8(b[2])) << 16 | quint32(quint8(b[3])) << 24;
}

}  // namespace

// With nothing written, the globals must hold exactly this sequence: six FONTs, the 17 XFs, then
// PALETTE, BOUNDSHEET and EOF after the two leading ids.
TEST(Biff5Records, WorkbookGlobalsOfAPlainFile) {
  Written w = write([](auto&, auto&) {});
  std::vector<quint16> ids;
  for (const Record& r : w.globals) ids.push_back(r.id);
  std::vector<quint16> expected{0x0809, 0x0042, 0x0016, 0x0017, 0x003D, 0x0022};
  for (int i = 0; i < 6; ++i) expected.push_back(0x0031);
  for (int i = 0; i < 17; ++i) expected.push_back(0x00E0);
  for (quint16 id : {0x0293, 0x0092, 0x0085, 0x000A}) expected.push_back(id);
  EXPECT_EQ(ids, expected);

  struct Golden {
    quint16 id;
    const char* body;
  } cases[] = {
      {0x0809, "00 05 05 00 6C 09 C9 07"},
      {0x0042, "A8 03"},  // the system's code page, 936
      {0x0016, "01 00"},
      {0x0017, "06 03 53 68 65 65 74 31"},
      {0x003D, "00 00 00 00 BC 25 72 15 38 00 00 00 00 00 01 00 58 02"},
      {0x0022, "00 00"},
      // character set 134: the text is in code page 936
      {0x0031, "C8 00 00 00 FF 7F 90 01 00 00 00 00 86 00 05 41 72 69 61 6C"},
      {0x00E0, "00 00 00 00 F5 FF 20 00 C0 20 00 00 00 00 00 00"},
      {0x0293, "00 80 00 FF"},
  };
  // Only the first record of each id is compared to its golden body; the repeated FONTs and XFs
  // are checked by index below.
  for (const Golden& g : cases) EXPECT_EQ(w.globalBody(g.id), dump(hex(g.body))) << std::hex << g.id;
  // XF 15 is the default cell format, XF 16 the hyperlink format (font 6: blue, underlined).
  const auto xfs = w.global(0x00E0);
  EXPECT_EQ(dump(xfs[15].body), dump(hex("00 00 00 00 01 00 20 00 C0 20 00 00 00 00 00 00")));
  EXPECT_EQ(dump(xfs[16].body), dump(hex("06 00 00 00 01 00 20 08 C0 20 00 00 00 00 00 00")));
  // Index 5 is font 6: with font index 4 skipped, the six FONT records hold the fonts 0–3, 5 and
  // 6.
  EXPECT_EQ(dump(w.global(0x0031)[5].body), dump(hex("C8 00 00 00 0C 00 90 01 00 00 01 00 86 00 05 41 72 69 61 6C")));
  const QByteArray palette = w.global(0x0092).front().body;
  // Checks the length and both ends of the palette, not every entry.
  EXPECT_EQ(palette.size(), 226);
  EXPECT_EQ(dump(palette.left(14)), dump(hex("38 00 00 00 00 00 FF FF FF 00 FF 00 00 00")));
  EXPECT_EQ(dump(palette.right(4)), dump(hex("33 33 33 00")));

  // The sheet begins where its BOUNDSHEET says, right after the globals' EOF.
  const Record bs = w.global(0x0085).front();
  // Past the 4-byte offset, the sheet's own fields and its name.
  EXPECT_EQ(dump(bs.body.mid(4)), dump(hex("00 00 06 53 68 65 65 74 31")));
  ASSERT_EQ(w.sheetOffsets.size(), 1u);
  EXPECT_EQ(offsetIn(bs), quint32(w.sheetOffsets[0]));
}

// Three sheets: the first gets a CJK label and a print area, the second a number, activation and
// repeated rows and columns, the third the first-tab mark and repeated columns.
TEST(Biff5Records, SheetOffsetsNamesCodePageAndWindow) {
  Written w = write(
      [](n_xls_workbook_v5& book, n_xls_worksheet_v5& s) {
        s.of_write(0, 0, QStringLiteral("甲"));
        auto* second = book.invo_worksheets[1];
        second->of_write(3, 1, 2.0);
        second->of_activate();
        book.invo_worksheets[2]->of_set_first_sheet();
        s.of_print_area(1, 2, 3, 4);
        second->of_repeat_rows(0, 1);
        second->of_repeat_columns(0, 0);
        book.invo_worksheets[2]->of_repeat_columns(2, 3);
      },
      3);
  // Globals up to PALETTE, then three BOUNDSHEETs of 17 bytes and the EOF.
  const auto bs = w.global(0x0085);
  ASSERT_EQ(bs.size(), 3u);
  ASSERT_EQ(w.sheetOffsets.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(offsetIn(bs[i]), quint32(w.sheetOffsets[i]));
  EXPECT_EQ(w.globalBody(0x0016), dump(hex("03 00")));
  EXPECT_EQ(w.global(0x0017).size(), 3u);
  // Sheet 2 active (zero-based 1) and the only one selected, sheet 3 the first tab (2).
  EXPECT_EQ(w.globalBody(0x003D), dump(hex("00 00 00 00 BC 25 72 15 38 00 01 00 02 00 01 00 58 02")));
  // The window record of the second (active) sheet.
  EXPECT_EQ(w.sheetBody(0x023E, 1), dump(hex("B6 06 00 00 00 00 00 00 00 00")));
  // only the active sheet is the displayed one
  EXPECT_EQ(w.sheetBody(0x023E, 0), dump(hex("B6 00 00 00 00 00 00 00 00 00")));

  // Print area first, then the print titles, in sheet order.
  const auto names = w.global(0x0018);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(dump(names[0].body), dump(hex("20 00 00 01 15 00 01 00 01 00 00 00 00 00 06 3B FF FF "
                                          "00 00 00 00 87 10 05 80 00 00 00 00 01 00 03 00 02 04")));
  EXPECT_EQ(dump(names[1].body), dump(hex("20 00 00 01 2E 00 02 00 02 00 00 00 00 00 07 29 2B 00 "
                                          "3B FE FF 00 00 00 00 87 10 08 80 01 00 01 00 00 00 FF 3F 00 00 "
                                          "3B FE FF 00 00 00 00 87 10 08 80 01 00 01 00 00 00 01 00 00 FF 10")));
  EXPECT_EQ(dump(names[2].body), dump(hex("20 00 00 01 15 00 03 00 03 00 00 00 00 00 07 3B FD FF "
                                          "00 00 00 00 87 10 05 80 02 00 02 00 00 00 FF 3F 02 03")));

  // Text in the declared code page: one CJK character, two bytes.
  EXPECT_EQ(w.sheetBody(0x0204), dump(hex("00 00 00 00 0F 00 02 00 BC D7")));
}

// An empty sheet must write exactly this record order, with these bodies.
TEST(Biff5Records, AnUntouchedSheet) {
  Written w = write([](auto&, auto&) {});
  const std::vector<quint16> expected{0x0809, 0x0016, 0x0017, 0x002A, 0x002B, 0x0082, 0x0081, 0x00A1, 0x0200, 0x0029,
                                      0x0028, 0x0027, 0x0026, 0x0084, 0x0083, 0x0015, 0x0014, 0x023E, 0x001D, 0x000A};
  EXPECT_EQ(w.sheetIds(), expected);
  struct Golden {
    quint16 id;
    const char* body;
  } cases[] = {
      {0x0809, "00 05 10 00 6C 09 C9 07"},
      {0x0016, "01 00"},
      {0x0017, "01 02"},
      {0x002A, "00 00"},
      {0x002B, "01 00"},
      {0x0082, "00 00"},
      {0x0081, "C1 04"},
      {0x00A1,
       "00 00 64 00 01 00 00 00 00 00 02 00 58 02 58 02 00 00 00 00 00 00 E0 3F "
       "00 00 00 00 00 00 E0 3F 01 00"},
      {0x0200, "00 00 00 00 00 00 00 01 00 00"},
      {0x0029, "00 00 00 00 00 00 F0 3F"},
      {0x0027, "00 00 00 00 00 00 E8 3F"},
      {0x0084, "00 00"},
      {0x0015, "00"},
      {0x0014, "00"},
      {0x023E, "B6 06 00 00 00 00 00 00 00 00"},  // sheet 1 is selected at the close
      {0x001D, "03 00 00 00 00 00 00 01 00 00 00 00 00 00 00"},
  };
  for (const Golden& g : cases) EXPECT_EQ(w.sheetBody(g.id), dump(hex(g.body))) << std::hex << g.id;
}

TEST(Biff5Records, CellsMergesRowsAndDimensions) {
  // f and g are registered by hand first, getting XF 15 and 17 (0x0F and 0x11 in the cells).
  Written w = write([](n_xls_workbook_v5& book, n_xls_worksheet_v5& s) {
    n_xls_format* f = book.of_addformat();
    n_xls_format* g = book.of_addformat();
    g->of_set_bold(true);
    EXPECT_EQ(book.of_reg_format(f), 15);
    EXPECT_EQ(book.of_reg_format(g), 17);
    s.of_write(1, 2, 1.5, f);
    s.of_write(0, 0, QStringLiteral("ab"), f);
    s.of_write(3, 4, g);
    // CR LF and a lone CR both become LF: the label is stored as 61 0A 62 0A 63, length 5.
    s.of_write(5, 3, QStringLiteral("a\r\nb\rc"));
    // An empty string still gives a label, one with length 0.
    s.of_write(2, 7, QString());
    // The merged range is rows 2–3 and columns 1–4, so 8 cells: one NUMBER and 7 BLANKs. With the
    // earlier blank at (3,4), that makes 8 BLANKs, and (3,4) appears twice.
    s.of_merge_write(3, 4, 2, 1, 12.5, g);
    s.of_set_row_height(6, 15.0);
    s.of_set_row_hidden(6, true);
  });
  const auto numbers = w.sheet(0x0203);
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(dump(numbers[0].body), dump(hex("01 00 02 00 0F 00 00 00 00 00 00 00 F8 3F")));
  const auto labels = w.sheet(0x0204);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(dump(labels[0].body), dump(hex("00 00 00 00 0F 00 02 00 61 62")));
  EXPECT_EQ(dump(labels[1].body), dump(hex("05 00 03 00 0F 00 05 00 61 0A 62 0A 63")));
  EXPECT_EQ(dump(labels[2].body), dump(hex("02 00 07 00 0F 00 00 00")));
  const auto blanks = w.sheet(0x0201);
  EXPECT_EQ(dump(blanks.front().body), dump(hex("03 00 04 00 11 00")));
  // The merged range: its first cell, blanks row by row, then MERGEDCELLS; the marked format
  // (registered before the mark) keeps its XF.
  ASSERT_EQ(blanks.size(), 8u);
  // Only the row, column and XF words are compared; the value follows them.
  EXPECT_EQ(dump(numbers[1].body).left(17), dump(hex("02 00 01 00 11 00")));
  EXPECT_EQ(dump(blanks[1].body), dump(hex("02 00 02 00 11 00")));
  EXPECT_EQ(dump(blanks[7].body), dump(hex("03 00 04 00 11 00")));
  EXPECT_EQ(w.sheetBody(0x00E5), dump(hex("01 00 02 00 03 00 01 00 04 00")));
  const auto rows = w.sheet(0x0208);
  ASSERT_EQ(rows.size(), 2u);
  // Each call on row 6 writes its own ROW record, and the two differ in one flag byte only.
  EXPECT_EQ(dump(rows[0].body), dump(hex("06 00 00 00 00 00 2C 01 00 00 00 00 40 01 0F 00")));
  EXPECT_EQ(dump(rows[1].body), dump(hex("06 00 00 00 00 00 2C 01 00 00 00 00 60 01 0F 00")));
  EXPECT_EQ(w.sheetBody(0x0200), dump(hex("00 00 06 00 00 00 08 00 00 00")));
}

// Each expect is queued right before the call that must show that box, so allShown checks every
// refusal: a 255-character footer, zoom 401, print scale 9.
TEST(Biff5Records, ColumnsPageSetupPrintOptionsAndProtection) {
  auto* ui = testsupport::installScriptedUi();
  Written w = write([&](n_xls_workbook_v5& book, n_xls_worksheet_v5& s) {
    n_xls_format* f = book.of_addformat();
    f->of_set_italic(true);
    s.of_set_column(2, 4, 12.5, f, false);
    s.of_set_column(5, 5, 20.0, nullptr, true);
    // of_size_col gives 0 for the hidden column whatever width was asked.
    EXPECT_EQ(s.of_size_col(5), 0);  // a hidden column is recorded with width 0
    EXPECT_EQ(s.of_size_col(2), 92);
    s.of_set_landscape();
    s.of_set_paper(9);
    EXPECT_EQ(s.of_set_header(QStringLiteral("abc"), 0.3), 1);
    ui->expect(QStringLiteral("错误"), QStringLiteral("脚注字符少于255个字符!"));
    EXPECT_EQ(s.of_set_footer(QString(255, QChar('x')), 0.9), -1);
    ui->expect(QStringLiteral("错误"), QStringLiteral("缩放比例范围是从 : 10-400"));
    EXPECT_EQ(s.of_set_zoom(401), -1);
    EXPECT_EQ(s.of_set_zoom(75), 1);
    ui->expect(QStringLiteral("错误"), QStringLiteral("打印缩放比例是从 : 10-400"));
    EXPECT_EQ(s.of_set_print_scale(9), -1);
    // The breaks 10, 5, 10 and 0 come out as two breaks, 5 and 10: sorted, with the duplicate and
    // the zero dropped.
    s.of_add_h_pagebreak(10);
    s.of_add_h_pagebreak(5);
    s.of_add_h_pagebreak(10);
    s.of_add_h_pagebreak(0);
    s.of_protect(QStringLiteral("abc"));
    s.of_freeze_panes(1, 0, 1, 0);
    s.of_hide_gridlines(2);
  });
  EXPECT_TRUE(ui->allShown());
  testsupport::restoreQtUi();
  EXPECT_EQ(w.sheetBody(0x0055), dump(hex("08 00")));
  const auto cols = w.sheet(0x007D);
  ASSERT_EQ(cols.size(), 2u);
  // Newest entry first.
  EXPECT_EQ(dump(cols[0].body), dump(hex("05 00 05 00 B8 14 0F 00 01 00 00")));
  EXPECT_EQ(dump(cols[1].body), dump(hex("02 00 04 00 38 0D 11 00 00 00 00")));
  EXPECT_EQ(w.sheetBody(0x00A1).left(17), dump(hex("09 00 64 00 01 00")));
  EXPECT_EQ(w.sheetBody(0x0014), dump(hex("03 61 62 63")));
  EXPECT_EQ(w.sheetBody(0x0015), dump(hex("00")));
  EXPECT_EQ(w.sheetBody(0x00A0), dump(hex("4B 00 64 00")));
  EXPECT_EQ(w.sheetBody(0x001B), dump(hex("02 00 05 00 0A 00")));
  EXPECT_EQ(w.sheetBody(0x0012), dump(hex("01 00")));
  EXPECT_EQ(w.sheetBody(0x0013), dump(hex("1A CC")));
  EXPECT_EQ(w.sheetBody(0x0041), dump(hex("00 00 01 00 01 00 00 00 02 00")));
  EXPECT_EQ(w.sheetBody(0x001D).left(2), QStringLiteral("02"));
  EXPECT_EQ(w.sheetBody(0x023E), dump(hex("BC 06 00 00 00 00 00 00 00 00")));
  EXPECT_EQ(w.sheetBody(0x002B), dump(hex("00 00")));
  // PROTECT and PASSWORD follow SETUP, before DIMENSIONS.
  const auto ids = w.sheetIds();
  const auto setup = std::find(ids.begin(), ids.end(), 0x00A1);
  ASSERT_NE(setup, ids.end());
  EXPECT_EQ(*(setup + 1), 0x0012);
  EXPECT_EQ(*(setup + 2), 0x0013);
  EXPECT_EQ(*(setup + 3), 0x0200);
}

namespace {

// A bitmap file of w x h pixels; pixel bytes count up modulo 251.
QString bitmap(const QTemporaryDir& dir, const char* name, int w, int h, int planes = 1, int bits = 24,
               int compression = 0) {
  // Builds a 54-byte header (14 file bytes plus a 40-byte info block). Rows are 3*w bytes with no
  // padding, so the file size is 54 + 3*w*h.
  QByteArray data;
  auto le = [&](quint32 v, int n) {
    for (int i = 0; i < n; ++i) data.append(char((v >> (8 * i)) & 0xFF));
  };
  const int row = w * 3;
  data.append("BM");
  for (quint32 v : {quint32(54 + row * h), 0u, 54u, 40u, quint32(w), quint32(h)}) le(v, 4);
  le(quint32(planes), 2);
  le(quint32(bits), 2);
  le(quint32(compression), 4);
  for (int i = 0; i < 5; ++i) le(0, 4);
  for (int i = 0; i < row * h; ++i) data.append(char(i % 251));
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile out(path);
  out.open(QIODevice::WriteOnly);
  out.write(data);
  return path;
}

}  // namespace

// 60×40 pixels at 3 bytes give 7,200 pixel bytes, and the test puts 12 more bytes before them:
// 7,212.
TEST(Biff5Records, LongRecordsContinueAfter2080Bytes) {
  // A picture of 60 x 40 pixels: 7,212 bytes of image make an IMDATA record cut into a first
  // piece of 2076 data bytes and CONTINUE records of up to 2080.
  QTemporaryDir dir;
  const QString bmp = bitmap(dir, "p.bmp", 60, 40);
  Written w = write([&](auto&, n_xls_worksheet_v5& s) { EXPECT_EQ(s.of_insert_bitmap(1, 1, bmp), 1); });
  const auto ids = w.sheetIds();
  const auto obj = std::find(ids.begin(), ids.end(), 0x005D);
  ASSERT_NE(obj, ids.end());
  ASSERT_EQ(*(obj + 1), 0x007F);
  const auto& recs = w.sheets[0];
  const size_t at = size_t(obj - ids.begin()) + 1;
  const quint32 image = 12 + 60 * 3 * 40;
  EXPECT_EQ(recs[at].body.size(), 2076);
  // Bytes 4–7 read 2C 1C 00 00, which is 7,212 little-endian, the image length.
  EXPECT_EQ(dump(recs[at].body.left(8)), dump(hex("09 00 01 00 2C 1C 00 00")));
  ASSERT_EQ(recs[at + 1].id, 0x003C);
  EXPECT_EQ(recs[at + 1].body.size(), 2080);
  ASSERT_EQ(recs[at + 2].id, 0x003C);
  EXPECT_EQ(recs[at + 2].body.size(), 2080);
  ASSERT_EQ(recs[at + 3].id, 0x003C);
  // 7,220 data bytes, minus 2,076 and 2×2,080, leave 984 bytes for the last CONTINUE.
  EXPECT_EQ(quint32(recs[at + 3].body.size()), image + 8 - 2076 - 2 * 2080);
  // The pieces joined are the record's data, the image bytes unchanged.
  QByteArray joined = recs[at].body + recs[at + 1].body + recs[at + 2].body + recs[at + 3].body;
  EXPECT_EQ(quint32(joined.size()), image + 8);
  // The pixel bytes begin 8 + 12 bytes into the joined data and count up modulo 251, so byte 300
  // of them is 49.
  EXPECT_EQ(quint8(joined[8 + 12]), 0);
  EXPECT_EQ(quint8(joined[8 + 12 + 300]), 300 % 251);
  EXPECT_EQ(quint8(joined.back()), (60 * 3 * 40 - 1) % 251);
}

// Every case returns -1 and writes no picture records; the empty file is refused without a box.
TEST(Biff5Records, PicturesThatAreRefused) {
  auto* ui = testsupport::installScriptedUi();
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("none.bmp"));
  const QString empty = dir.filePath(QStringLiteral("empty.bmp"));
  const QString header = dir.filePath(QStringLiteral("header.bmp"));
  const QString png = dir.filePath(QStringLiteral("x.png"));
  {
    QFile e(empty);
    e.open(QIODevice::WriteOnly);
    QFile h(header);
    h.open(QIODevice::WriteOnly);
    h.write(QByteArray("BM") + QByteArray(52, '\0'));
    QFile p(png);
    p.open(QIODevice::WriteOnly);
    p.write(QByteArray(100, 'P'));
  }
  const QString paletted = bitmap(dir, "pal.bmp", 4, 4, 2, 8);
  const QString planes = bitmap(dir, "planes.bmp", 4, 4, 2, 24);
  const QString packed = bitmap(dir, "rle.bmp", 4, 4, 1, 24, 1);
  // 70,000 pixels wide is more than the 65,535 the width check allows; 210,000 pixel bytes in one
  // row.
  const QString wide = bitmap(dir, "wide.bmp", 70000, 1);
  struct Case {
    QString file;
    QString message;  // empty: refused without a message
  } cases[] = {
      {missing, QStringLiteral("不能打开文件") + missing},
      {empty, QString()},
      {header, header + QStringLiteral(" 不包含完整信息")},
      {png, png + QStringLiteral(" 不能显示一个非法位图!")},
      {wide, wide + QStringLiteral(":最大图像宽度是65535")},
      {paletted, paletted + QStringLiteral(" 不是24bit真彩位图BITMAP")},
      {planes, planes + QStringLiteral(": 仅仅提供平面位图")},
      {packed, packed + QStringLiteral(": 不提供压缩的位图")},
  };
  Written w = write([&](auto&, n_xls_worksheet_v5& s) {
    for (const Case& c : cases) {
      if (!c.message.isEmpty()) ui->expect(QStringLiteral("错误"), c.message);
      EXPECT_EQ(s.of_insert_bitmap(0, 0, c.file), -1) << c.file.toStdString();
    }
  });
  EXPECT_TRUE(ui->allShown());
  testsupport::restoreQtUi();
  EXPECT_TRUE(w.sheet(0x005D).empty());
  EXPECT_TRUE(w.sheet(0x007F).empty());
}

// The limit counts the 4-byte header, so a 2,080-byte record stays whole with 2,076 data bytes.
// 5,000 bytes carry 4,996 of data: 2,076 + 2,080 + 840.
TEST(Biff5Records, ContinueSplitsAtTheBiff5Limit) {
  struct Case {
    int size;                    // whole record, header included
    std::vector<int> pieceData;  // data bytes of the first piece and each CONTINUE
  } cases[] = {
      {2080, {2076}}, {2081, {2076, 1}}, {4160, {2076, 2080}}, {4164, {2076, 2080, 4}}, {5000, {2076, 2080, 840}},
  };
  for (const Case& c : cases) {
    QByteArray rec;
    biff::put_header(rec, 0x007F, quint32(c.size - 4));
    for (int i = 4; i < c.size; ++i) rec.append(char(i % 256));
    // Records of up to 2,080 bytes are not passed to of_add_continue at all.
    const QByteArray out = rec.size() > 2080 ? n_xls_data::of_add_continue(rec, 2080) : rec;
    const auto pieces = xlstest::records(out);
    ASSERT_EQ(pieces.size(), c.pieceData.size()) << c.size;
    QByteArray joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].id, i == 0 ? 0x007F : 0x003C) << c.size;
      EXPECT_EQ(pieces[i].body.size(), c.pieceData[i]) << c.size << " piece " << i;
      joined += pieces[i].body;
    }
    EXPECT_EQ(joined, rec.mid(4)) << c.size;
    // Each extra piece adds a 4-byte header: 4,164 becomes 4,172, and of_framed_size must predict
    // the same size.
    EXPECT_EQ(out.size(), c.size + 4 * int(c.pieceData.size() - 1));
    EXPECT_EQ(n_xls_data::of_framed_size(quint32(c.size), 2080), quint32(out.size()));
  }
}
