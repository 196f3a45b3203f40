// The bytes of the records a BIFF8 workbook writes, read back from the file's stream.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>

#include "points/xls/n_xls_format_v97.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "points/xls/n_xls_worksheet_v97.h"
#include "points/export/f_dw2excel.h"
#include "support/scripted_ui.h"
#include "xls/xls_test_util.h"

using xlstest::dump;
using xlstest::hex;
using xlstest::Record;

namespace {

struct Written {
  QByteArray stream;
  std::vector<Record> globals;
  std::vector<std::vector<Record>> sheets;
  std::vector<qsizetype> sheetOffsets;  // stream position of each sheet's BOF

  // Lookups return every record with one id, while the Body helpers dump only the first such
  // record, or "(none)" when there is none.
  std::vector<Record> sheet(quint16 id, int n = 0) const { return xlstest::only(sheets[n], id); }
  std::vector<Record> global(quint16 id) const { return xlstest::only(globals, id); }
  QString sheetBody(quint16 id, int n = 0) const {
    auto r = sheet(id, n);
    return r.empty() ? QStringLiteral("(none)") : dump(r.front().body);
  }
  QString globalBody(quint16 id) const {
    auto r = global(id);
    return r.empty() ? QStringLiteral("(none)") : dump(r.front().body);
  }
  // Ids come in write order, so a test can pin a sheet's whole record sequence.
  std::vector<quint16> sheetIds(int n = 0) const {
    std::vector<quint16> ids;
    for (const Record& r : sheets[n]) ids.push_back(r.id);
    return ids;
  }
};

// Writes a workbook with one sheet ("Sheet1"), lets fill() work on it, and reads it back.
Written write(const std::function<void(n_xls_workbook_v97&, n_xls_worksheet_v97&)>& fill, int sheets = 1) {
  // The temporary directory deletes the file when write returns, which is after the stream has
  // been read into memory.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("r.xls"));
  Written w;
  {
    // The book lives in this inner block, so it has ended before the file is read back. of_create
    // and of_close each report success as 1.
    n_xls_workbook_v97 book;
    book.of_set_message_sink(uf_show_export_message);
    EXPECT_EQ(book.of_create(file), 1);
    std::vector<n_xls_worksheet_v97*> list;
    // Only the first sheet is handed to fill. Later sheets are reached through the book's
    // worksheet list.
    for (int i = 0; i < sheets; ++i) list.push_back(static_cast<n_xls_worksheet_v97*>(book.of_addworksheet()));
    fill(book, *list.front());
    EXPECT_EQ(book.of_close(), 1);
  }
  w.stream = xlstest::workbookStream(file);
  qsizetype pos = 0;
  int part = -1;
  // A BOF whose type byte is 0x10 opens a new worksheet. The globals BOF has type 0x05, so every
  // record before the first sheet lands in globals.
  for (const Record& r : xlstest::records(w.stream)) {
    if (r.id == 0x0809 && r.body.size() >= 4 && quint8(r.body[2]) == 0x10) {
      ++part;
      w.sheets.emplace_back();
      w.sheetOffsets.push_back(pos);
    }
    (part < 0 ? w.globals : w.sheets[size_t(part)]).push_back(r);
    // Each record takes a 4-byte header (id and length) plus its body, so pos always holds the
    // stream position of the next record.
    pos += 4 + r.body.size();
  }
  return w;
}

n_xls_format* fmt(n_xls_workbook_v97& b) { return b.of_addformat(); }

}  // namespace

TEST(Records, WorkbookGlobalsOfAPlainFile) {
  // With no cells, formats or settings, this pins the global records an untouched workbook emits
  // and their order.
  Written w = write([](auto&, auto&) {});
  std::vector<quint16> ids;
  for (const Record& r : w.globals) ids.push_back(r.id);
  std::vector<quint16> expected{0x0809, 0x0042, 0x003D, 0x0022};
  for (int i = 0; i < 6; ++i) expected.push_back(0x0031);
  // There are 17 default XFs, indices 0 to 16. Formats a test adds therefore start at XF 17, and
  // plain cells use XF 15.
  for (int i = 0; i < 17; ++i) expected.push_back(0x00E0);
  for (quint16 id : {0x0293, 0x0092, 0x00FC, 0x00FF, 0x0085, 0x01AE, 0x0017, 0x000A}) expected.push_back(id);
  EXPECT_EQ(ids, expected);

  struct Golden {
    quint16 id;
    const char* body;
  } cases[] = {
      {0x0809, "00 06 05 00 AF 18 CD 07 41 40 00 00 06 01 00 00"},
      {0x0042, "B0 04"},
      {0x003D, "00 00 00 00 BC 25 72 15 38 00 00 00 00 00 01 00 58 02"},
      {0x0022, "00 00"},
      {0x0031, "C8 00 00 00 FF 7F 90 01 00 00 00 00 00 00 05 01 41 00 72 00 69 00 61 00 6C 00"},
      {0x0293, "00 80 00 FF"},
      {0x00FC, "00 00 00 00 00 00 00 00"},
      {0x00FF, "08 00"},
      {0x01AE, "01 00 01 04"},
      {0x0017, "01 00 00 00 00 00 00 00"},
      {0x000A, ""},
  };
  // Only the first record of each id is compared here. The repeated FONT and XF records are
  // checked one by one below.
  for (const Golden& g : cases) EXPECT_EQ(w.globalBody(g.id), dump(hex(g.body))) << std::hex << g.id;

  auto fonts = w.global(0x0031);
  // fonts[5] is the sixth FONT record. Font indices skip 4, so this is font 6, the one xfs[16]
  // refers to.
  EXPECT_EQ(dump(fonts[5].body.left(10)), dump(hex("C8 00 00 00 0C 00 90 01 00 00")));
  EXPECT_EQ(quint8(fonts[5].body[10]), 1);  // single underline
  auto xfs = w.global(0x00E0);
  EXPECT_EQ(dump(xfs[0].body.mid(4, 2)), dump(hex("FF FF")));
  EXPECT_EQ(dump(xfs[15].body.left(6)), dump(hex("00 00 00 00 01 00")));
  EXPECT_EQ(dump(xfs[16].body.left(6)), dump(hex("06 00 00 00 01 00")));  // font 6
  QByteArray palette = w.global(0x0092).front().body;
  // A 2-byte colour count of 56 (0x38) plus 56 four-byte entries gives 2 + 224 = 226 bytes.
  EXPECT_EQ(palette.size(), 226);
  EXPECT_EQ(dump(palette.left(14)), dump(hex("38 00 00 00 00 00 FF FF FF 00 FF 00 00 00")));
  EXPECT_EQ(dump(palette.right(4)), dump(hex("33 33 33 00")));

  // The sheet directory points at the sheet's BOF.
  QByteArray bs = w.global(0x0085).front().body;
  // The first four bytes of BOUNDSHEET form a little-endian stream offset. It must equal the
  // position write() recorded for the sheet's BOF.
  const quint32 offset = quint32(quint8(bs[0])) | quint32(quint8(bs[1])) << 8 | quint32(quint8(bs[2])) << 16 |
                         quint32(quint8(bs[3])) << 24;
  EXPECT_EQ(qsizetype(offset), w.sheetOffsets[0]);
  EXPECT_EQ(dump(bs.mid(4)), dump(hex("00 00 06 01 53 00 68 00 65 00 65 00 74 00 31 00")));
}

TEST(Records, SheetOfAPlainFile) {
  // The sheet's records come in a fixed order and end with EOF (0x000A). DIMENSIONS is all zeros
  // because no cell was written.
  Written w = write([](auto&, auto&) {});
  EXPECT_EQ(w.sheetIds(),
            (std::vector<quint16>{0x0809, 0x002A, 0x002B, 0x0082, 0x0081, 0x00A1, 0x0200, 0x0029, 0x0028, 0x0027,
                                  0x0026, 0x0084, 0x0083, 0x0015, 0x0014, 0x023E, 0x001D, 0x000A}));
  struct Golden {
    quint16 id;
    const char* body;
  } cases[] = {
      {0x0809, "00 06 10 00 AF 18 CD 07 41 40 00 00 06 01 00 00"},
      {0x002A, "00 00"},
      {0x002B, "01 00"},
      {0x0082, "00 00"},
      {0x0081, "C1 04"},
      {0x00A1,
       "00 00 64 00 01 00 00 00 00 00 02 00 58 02 58 02 00 00 00 00 00 00 E0 3F "
       "00 00 00 00 00 00 E0 3F 01 00"},
      {0x0200, "00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {0x0029, "00 00 00 00 00 00 F0 3F"},
      {0x0028, "00 00 00 00 00 00 F0 3F"},
      {0x0027, "00 00 00 00 00 00 E8 3F"},
      {0x0026, "00 00 00 00 00 00 E8 3F"},
      {0x0084, "00 00"},
      {0x0083, "00 00"},
      {0x0015, "00 00 01"},
      {0x0014, "00 00 01"},
      {0x023E, "B6 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"},
      {0x001D, "03 00 00 00 00 00 00 01 00 00 00 00 00 00 00"},
  };
  for (const Golden& g : cases) EXPECT_EQ(w.sheetBody(g.id), dump(hex(g.body))) << std::hex << g.id;
}

TEST(Records, CellsAndSharedStrings) {
  Written w = write([](n_xls_workbook_v97&, n_xls_worksheet_v97& s) {
    // of_write is overloaded for a double, a string, no value (a blank cell), QDate, QDateTime and
    // QTime. Each overload returns 1 on success.
    EXPECT_EQ(s.of_write(0, 0, 1.5), 1);
    EXPECT_EQ(s.of_write(2, 1, QStringLiteral("abc")), 1);
    EXPECT_EQ(s.of_write(0, 3), 1);
    EXPECT_EQ(s.of_write(3, 1, QStringLiteral("de")), 1);
    EXPECT_EQ(s.of_write(4, 1, QStringLiteral("abc")), 1);
    EXPECT_EQ(s.of_write(5, 0, QDate(2009, 1, 1)), 1);
    EXPECT_EQ(s.of_write(6, 0, QDateTime(QDate(2009, 1, 1), QTime(18, 30, 15))), 1);
    EXPECT_EQ(s.of_write(7, 0, QTime(6, 0, 0)), 1);
    EXPECT_EQ(s.of_write(8, 0, QDate(1899, 12, 29)), 1);
  });
  // The number and the four date and time values each become a NUMBER record (0x0203), in write
  // order. Strings and blanks do not.
  auto numbers = w.sheet(0x0203);
  ASSERT_EQ(numbers.size(), 5u);
  EXPECT_EQ(dump(numbers[0].body), dump(hex("00 00 00 00 0F 00 00 00 00 00 00 00 F8 3F")));
  auto value = [](const Record& r) {
    double d;
    // The double follows the row, column and XF fields of two bytes each, hence offset 6.
    memcpy(&d, r.body.constData() + 6, 8);
    return d;
  };
  // 2009-01-01 is day 39814 in the 1900 date system, with no fraction for time.
  EXPECT_EQ(value(numbers[1]), 39814.0);
  // A time of day adds its share of 24 hours. 18:30:15 is 66615 seconds, so it adds 66615 / 86400
  // of a day.
  EXPECT_DOUBLE_EQ(value(numbers[2]), 39814.0 + (18 * 3600 + 30 * 60 + 15) / 24.0 / 3600.0);
  // A bare time has no day part, so 06:00 is a quarter of a day.
  EXPECT_EQ(value(numbers[3]), 0.25);
  EXPECT_EQ(value(numbers[4]), -2.0);  // before March 1900: one lower, as readers count
  auto labels = w.sheet(0x00FD);
  ASSERT_EQ(labels.size(), 3u);
  // Each LABELSST holds row, column, XF 15 and a four-byte shared-string index. The second abc
  // reuses the first one's index 0, and de gets index 1.
  EXPECT_EQ(dump(labels[0].body), dump(hex("02 00 01 00 0F 00 00 00 00 00")));
  EXPECT_EQ(dump(labels[1].body), dump(hex("03 00 01 00 0F 00 01 00 00 00")));
  EXPECT_EQ(dump(labels[2].body), dump(hex("04 00 01 00 0F 00 00 00 00 00")));
  EXPECT_EQ(w.sheetBody(0x0201), dump(hex("00 00 03 00 0F 00")));
  EXPECT_EQ(w.sheetBody(0x0200), dump(hex("00 00 00 00 09 00 00 00 00 00 04 00 00 00")));
  // SST counts three string cells in all but stores only the two unique strings, each with its
  // length, a flag byte and UTF-16 characters.
  EXPECT_EQ(w.globalBody(0x00FC), dump(hex("03 00 00 00 02 00 00 00 03 00 01 61 00 62 00 63 00 02 00 01 64 00 65 00")));
  // EXTSST: the first string's stream position and its offset in the SST record.
  qsizetype sstPos = 0;
  // The sizes of the globals before SST are summed to find where the SST record begins in the
  // stream.
  for (const Record& r : w.globals) {
    if (r.id == 0x00FC) break;
    sstPos += 4 + r.body.size();
  }
  QByteArray ext = w.global(0x00FF).front().body;
  const quint32 abs = quint32(quint8(ext[2])) | quint32(quint8(ext[3])) << 8 | quint32(quint8(ext[4])) << 16 |
                      quint32(quint8(ext[5])) << 24;
  // The first string sits 12 bytes into SST, after its 4-byte header and its two 4-byte counts.
  // EXTSST gives this both as a stream position and as an offset within the record.
  EXPECT_EQ(qsizetype(abs), sstPos + 12);
  EXPECT_EQ(dump(ext.mid(6)), dump(hex("0C 00 00 00")));
}

TEST(Records, XfChoiceOfCells) {
  Written w = write([](n_xls_workbook_v97& b, n_xls_worksheet_v97& s) {
    // Formats get XFs in the order of of_addformat: rowF is 17, colF is 18 and own is 19.
    n_xls_format* rowF = fmt(b);
    rowF->of_set_bold(true);
    n_xls_format* colF = fmt(b);
    colF->of_set_italic(true);
    n_xls_format* own = fmt(b);
    own->of_set_size(20);
    s.of_set_row_format(3, rowF);
    s.of_set_column_format(2, colF);
    // Row 3 has a row format and column 2 has a column format. Where both apply, the row's format
    // wins.
    s.of_write(3, 2, 1.0);
    s.of_write(4, 2, 1.0);
    // Neither row 4 nor column 1 has a format, so this cell takes the default XF 15.
    s.of_write(4, 1, 1.0);
    // An explicit format beats both row and column formats. Writing cell (3,2) again adds a second
    // NUMBER record instead of replacing the first, which is why five are counted.
    s.of_write(3, 2, 1.0, own);
    s.of_write(5, 5, 1.0, own);
  });
  auto numbers = w.sheet(0x0203);
  ASSERT_EQ(numbers.size(), 5u);
  auto xf = [](const Record& r) { return quint8(r.body[4]) | (quint8(r.body[5]) << 8); };
  EXPECT_EQ(xf(numbers[0]), 17);  // the row's format
  EXPECT_EQ(xf(numbers[1]), 18);  // the column's format
  EXPECT_EQ(xf(numbers[2]), 15);
  EXPECT_EQ(xf(numbers[3]), 19);
  EXPECT_EQ(xf(numbers[4]), 19);
}

TEST(Records, MergedRanges) {
  auto* ui = testsupport::installScriptedUi();
  // Only one message is scripted, although two calls below fail with -1.
  ui->expect(QStringLiteral("错误"), QStringLiteral("不能合并单元格!"));
  Written w = write([](n_xls_workbook_v97& b, n_xls_worksheet_v97& s) {
    n_xls_format* f = fmt(b);
    // The arguments are first row, first column, last row, last column, value and format. This
    // merge is one row spanning columns 1 to 3.
    EXPECT_EQ(s.of_merge_write(2, 1, 2, 3, 5.0, f), 1);
    // Corners given in reverse are normalised to rows 3 to 5 and columns 2 to 4, as the second
    // range shows. With no value, each of the 9 cells becomes a blank.
    EXPECT_EQ(s.of_merge_write(5, 4, 3, 2, static_cast<n_xls_format*>(nullptr)), 1);
    // A range of a single cell is refused with -1.
    EXPECT_EQ(s.of_merge_write(4, 4, 4, 4, 1.0, f), -1);
    EXPECT_EQ(s.of_merge_cells(7, 7, 7, 7), -1);
    // Columns past 255 or rows past 65535 give -2 and write nothing.
    EXPECT_EQ(s.of_merge_write(0, 250, 1, 256, QStringLiteral("x"), f), -2);
    EXPECT_EQ(s.of_merge_write(65535, 0, 65536, 1, 1.0, f), -2);
  });
  EXPECT_TRUE(ui->allShown());
  testsupport::restoreQtUi();
  auto merges = w.sheet(0x00E5);
  ASSERT_EQ(merges.size(), 2u);
  EXPECT_EQ(dump(merges[0].body), dump(hex("01 00 02 00 02 00 01 00 03 00")));
  EXPECT_EQ(dump(merges[1].body), dump(hex("01 00 03 00 05 00 02 00 04 00")));
  // Value first, then blanks row by row, then the range; all with the merge format's XF.
  std::vector<quint16> ids;
  for (const Record& r : w.sheets[0])
    if (r.id == 0x0203 || r.id == 0x0201 || r.id == 0x00E5) ids.push_back(r.id);
  std::vector<quint16> expected{0x0203, 0x0201, 0x0201, 0x00E5};
  for (int i = 0; i < 9; ++i) expected.push_back(0x0201);
  expected.push_back(0x00E5);
  EXPECT_EQ(ids, expected);
  auto blanks = w.sheet(0x0201);
  // The first merge's blanks carry XF 17, the merge format. The second merge's blanks, which have
  // a null format, carry the default XF 15.
  EXPECT_EQ(dump(blanks[0].body), dump(hex("02 00 02 00 11 00")));
  EXPECT_EQ(dump(blanks[2].body), dump(hex("03 00 02 00 0F 00")));
}

TEST(Records, RowsRememberWhatEachCallGave) {
  Written w = write([](n_xls_workbook_v97& b, n_xls_worksheet_v97& s) {
    // Every accepted call writes one ROW record holding the row's height, hidden flag and format
    // as they stand after that call. Row 4 therefore appears five times, each record building on
    // the one before.
    EXPECT_EQ(s.of_set_row_height(0, 15.0), 1);
    n_xls_format* f = fmt(b);
    f->of_set_bold(true);
    EXPECT_EQ(s.of_set_row_height(4, 15.0), 1);
    EXPECT_EQ(s.of_set_row_hidden(4, true), 1);
    EXPECT_EQ(s.of_set_row_format(4, f), 1);
    // 12.3 points round to 245 twips, the nearest quarter point.
    EXPECT_EQ(s.of_set_row_height(4, 12.3), 1);
    EXPECT_EQ(s.of_set_row_hidden(4, false), 1);
    EXPECT_EQ(s.of_set_row_height(5, 0.0), 1);
    EXPECT_EQ(s.of_set_row_format(6, nullptr), 1);
    EXPECT_EQ(s.of_set_row_height(65535, 12L), 1);
    // Rows beyond 65535 and negative rows are refused with -2 and write nothing, which leaves nine
    // ROW records.
    EXPECT_EQ(s.of_set_row_height(65536, 12.0), -2);
    EXPECT_EQ(s.of_set_row_hidden(-1, true), -2);
  });
  auto rows = w.sheet(0x0208);
  ASSERT_EQ(rows.size(), 9u);
  const char* golden[] = {
      "00 00 00 00 00 00 2C 01 00 00 00 00 40 01 0F 00", "04 00 00 00 00 00 2C 01 00 00 00 00 40 01 0F 00",
      "04 00 00 00 00 00 2C 01 00 00 00 00 60 01 0F 00", "04 00 00 00 00 00 2C 01 00 00 00 00 E0 01 11 00",
      "04 00 00 00 00 00 F5 00 00 00 00 00 E0 01 11 00", "04 00 00 00 00 00 F6 00 00 00 00 00 C0 01 11 00",
      "05 00 00 00 00 00 00 00 00 00 00 00 40 01 0F 00", "06 00 00 00 00 00 FF 00 00 00 00 00 40 01 0F 00",
      "FF FF 00 00 00 00 F0 00 00 00 00 00 40 01 0F 00",
  };
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(dump(rows[i].body), dump(hex(golden[i]))) << i;
  // Rows alone leave the used range empty.
  EXPECT_EQ(w.sheetBody(0x0200), dump(QByteArray(14, '\0')));
}

TEST(Records, RowHeightsRoundToQuarterPoints) {
  struct Case {
    double points;
    int twips;
  } cases[] = {{12, 240}, {12.3, 245}, {12.9, 260}, {15.75, 315}, {0.1, 0}, {0.2, 5}, {-3, 0}, {5000, 65535}};
  // Points times 20 give twips, rounded to the nearest 5 (a quarter point). 12.3 gives 246, which
  // rounds to 245; 12.9 gives 258, which rounds to 260; 0.2 gives 4, which rounds to 5; 0.1 gives
  // 2, which rounds to 0. Negative heights give 0, and anything above 65535 is capped.
  for (const Case& c : cases) EXPECT_EQ(*n_xls_worksheet_v97::of_get_excel_height(c.points), c.twips) << c.points;
}

TEST(Records, ColumnsAndTheirWidths) {
  struct Width {
    double chars;
    int units;
  } widths[] = {{0, 0},       {0.1, 46},  {0.5, 230}, {0.99, 456},  {1.0, 440},   {2.5, 824}, {8, 2232},
                {8.43, 2342}, {10, 2744}, {12, 3256}, {20.5, 5432}, {255, 65464}, {-1, 0},    {300, 65535}};
  // From one character up, the width is 440 units plus 256 for each further character: 8 gives 440
  // + 7 × 256 = 2232, and 8.43 gives 2342. Below one character another scale applies, so 0.99
  // gives 456, more than 1.0 does. Negatives give 0, and the result is capped at 65535.
  for (const Width& c : widths) EXPECT_EQ(*n_xls_worksheet_v97::of_get_excel_width(c.chars), c.units) << c.chars;

  Written w = write([](n_xls_workbook_v97& b, n_xls_worksheet_v97& s) {
    EXPECT_EQ(s.of_set_column_width(0, 8.43), 1);
    EXPECT_EQ(s.of_set_column_width(3, 12.5), 1);
    EXPECT_EQ(s.of_set_column_hidden(3, true), 1);
    n_xls_format* f = fmt(b);
    f->of_set_italic(true);
    EXPECT_EQ(s.of_set_column(4, 2, 10.0, f, true), 1);
    EXPECT_EQ(s.of_set_column_hidden(7, true), 1);  // no width of its own
    EXPECT_EQ(s.of_set_column_width(256, 10.0), -2);
    EXPECT_EQ(s.of_set_column(250, 300, 10.0, nullptr, std::nullopt), -2);
  });
  // The record right after the sheet's BOF is DEFCOLWIDTH.
  EXPECT_EQ(w.sheets[0][1].id, 0x0055);
  EXPECT_EQ(dump(w.sheets[0][1].body), dump(hex("08 00")));
  auto cols = w.sheet(0x007D);
  // column 3 set twice is described once, as set last
  ASSERT_EQ(cols.size(), 4u);
  // COLINFO records come out newest first: column 7, the range set by of_set_column, column 3,
  // then column 0. Column 7 has no width of its own and gets 2342 units, the width for 8.43
  // characters.
  EXPECT_EQ(dump(cols[0].body), dump(hex("07 00 07 00 26 09 0F 00 01 00 00")));
  EXPECT_EQ(dump(cols[1].body), dump(hex("04 00 02 00 B8 0A 11 00 01 00 00")));
  EXPECT_EQ(dump(cols[2].body), dump(hex("03 00 03 00 B8 0C 0F 00 01 00 00")));
  EXPECT_EQ(dump(cols[3].body), dump(hex("00 00 00 00 26 09 0F 00 00 00 00")));
}

TEST(Records, WindowPanesAndZoom) {
  struct Case {
    const char* name;
    std::function<void(n_xls_worksheet_v97&)> set;
    const char* window2;
    const char* pane;  // nullptr: no PANE record
    const char* selection;
    const char* scl;
  } cases[] = {
      {"frozen row", [](auto& s) { s.of_freeze_panes(1, 0, 1, 0); },
       "BE 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00", "00 00 01 00 01 00 00 00 02 00",
       "02 00 00 00 00 00 00 01 00 00 00 00 00 00 00", nullptr},
      {"frozen both", [](auto& s) { s.of_freeze_panes(2, 3, std::nullopt, std::nullopt); },
       "BE 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00", "03 00 02 00 02 00 03 00 00 00",
       "00 00 00 00 00 00 00 01 00 00 00 00 00 00 00", nullptr},
      {"split", [](auto& s) { s.of_thaw_panes(15, 10, 0, 0); }, "B6 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00",
       "F8 05 2B 02 00 00 00 00 00 00", "00 00 00 00 00 00 00 01 00 00 00 00 00 00 00", nullptr},
      {"selection and zoom",
       [](auto& s) {
         // Only this case sets a zoom, and only it expects an SCL record. The other cases expect
         // none.
         s.of_set_selection(5, 3, 2, 1);
         s.of_set_zoom(75);
         s.of_hide_gridlines(3);
       },
       "B4 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00", nullptr, "03 05 00 03 00 00 00 01 00 02 00 05 00 01 03",
       "4B 00 64 00"},
  };
  for (const Case& c : cases) {
    // Each case writes a fresh workbook, so one case's settings cannot carry into the next.
    Written w = write([&](auto&, auto& s) { c.set(s); });
    EXPECT_EQ(w.sheetBody(0x023E), dump(hex(c.window2))) << c.name;
    EXPECT_EQ(w.sheetBody(0x0041), c.pane ? dump(hex(c.pane)) : QStringLiteral("(none)")) << c.name;
    EXPECT_EQ(w.sheetBody(0x001D), dump(hex(c.selection))) << c.name;
    EXPECT_EQ(w.sheetBody(0x00A0), c.scl ? dump(hex(c.scl)) : QStringLiteral("(none)")) << c.name;
  }
  auto* ui = testsupport::installScriptedUi();
  ui->expect(QStringLiteral("错误"), QStringLiteral("缩放比例范围是: 10-400"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("缩放比例范围是: 10-400"));
  write([](auto&, auto& s) {
    // The zoom must lie in 10 to 400 inclusive. Each value outside that range shows the range
    // message once and returns -1, while both bounds are accepted.
    EXPECT_EQ(s.of_set_zoom(9), -1);
    EXPECT_EQ(s.of_set_zoom(401), -1);
    EXPECT_EQ(s.of_set_zoom(10), 1);
    EXPECT_EQ(s.of_set_zoom(400), 1);
  });
  EXPECT_TRUE(ui->allShown());
  testsupport::restoreQtUi();
}

TEST(Records, PageSetupHeaderFooterAndMargins) {
  auto* ui = testsupport::installScriptedUi();
  ui->expect(QStringLiteral("错误"), QStringLiteral("头注区必须少于255个字符!"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("打印缩放比例范围:10-400"));
  Written w = write([](auto&, auto& s) {
    s.of_set_landscape();
    s.of_set_paper(9);
    EXPECT_EQ(s.of_set_header(QStringLiteral("第&P页"), 0.3), 1);
    // A header must be shorter than 255 characters. At 255 it is refused with -1 and its message,
    // and the earlier header stays, as the four-character header record below shows.
    EXPECT_EQ(s.of_set_header(QString(255, QChar('h')), 0.1), -1);
    // 254 characters are accepted. The footer body is a 2-byte length, a flag byte and 254 UTF-16
    // characters, so 3 + 508 bytes.
    EXPECT_EQ(s.of_set_footer(QString(254, QChar('f')), std::nullopt), 1);
    EXPECT_EQ(s.of_set_print_scale(401), -1);
    s.of_fit_to_pages(2, 3);
    // A single margin value sets the margins, and both margin records checked below read 0.5.
    s.of_set_margins(0.5);
    s.of_center_horizontally();
    s.of_print_row_col_headers(true);
  });
  EXPECT_TRUE(ui->allShown());
  testsupport::restoreQtUi();
  EXPECT_EQ(w.sheetBody(0x00A1), dump(hex("09 00 64 00 01 00 02 00 03 00 00 00 58 02 58 02 33 33 33 33 33 33 D3 3F "
                                          "00 00 00 00 00 00 E0 3F 01 00")));
  EXPECT_EQ(w.sheetBody(0x0014), dump(hex("04 00 01 2C 7B 26 00 50 00 75 98")));
  EXPECT_EQ(w.sheet(0x0015).front().body.size(), 3 + 508);
  EXPECT_EQ(w.sheetBody(0x0083), dump(hex("01 00")));
  EXPECT_EQ(w.sheetBody(0x0026), dump(hex("00 00 00 00 00 00 E0 3F")));
  EXPECT_EQ(w.sheetBody(0x0029), dump(hex("00 00 00 00 00 00 E0 3F")));
  // Fitting to pages changes WSBOOL from the plain sheet's C1 04 to C1 05.
  EXPECT_EQ(w.sheetBody(0x0081), dump(hex("C1 05")));
  EXPECT_EQ(w.sheetBody(0x002A), dump(hex("01 00")));
}

TEST(Records, PageBreaksAndProtection) {
  Written w = write([](auto&, auto& s) {
    // Horizontal breaks are sorted and duplicates removed, and 0 is dropped, which leaves 3 and
    // 10.
    for (int b : {10, 3, 10, 0}) s.of_add_h_pagebreak(b);
    s.of_add_v_pagebreak(4);
    s.of_protect(QStringLiteral("password"));
  });
  EXPECT_EQ(w.sheetBody(0x001B), dump(hex("02 00 03 00 00 00 FF 00 0A 00 00 00 FF 00")));
  EXPECT_EQ(w.sheetBody(0x001A), dump(hex("01 00 04 00 00 00 FF FF")));
  EXPECT_EQ(w.sheetBody(0x0012), dump(hex("01 00")));
  // of_protect writes PROTECT set to 1 and PASSWORD holding the encoded password.
  EXPECT_EQ(w.sheetBody(0x0013), dump(hex("AF 83")));

  n_xls_worksheet_v97 s;
  // An empty password encodes to 0.
  EXPECT_EQ(s.of_encode_password(QStringLiteral("")), 0u);
  EXPECT_EQ(s.of_encode_password(QStringLiteral("secret")), 0xDAA7u);
  // A lone break at 0 writes no HORIZONTALPAGEBREAKS record, and without of_protect there is no
  // PROTECT record.
  Written none = write([](auto&, auto& sh) { sh.of_add_h_pagebreak(0); });
  EXPECT_EQ(none.sheetBody(0x001B), QStringLiteral("(none)"));
  EXPECT_EQ(none.sheetBody(0x0012), QStringLiteral("(none)"));
}

TEST(Records, PicturesFromBitmaps) {
  QTemporaryDir dir;
  auto bitmap = [&](const char* name, int width, int height, int planes, int bits) {
    // BMP rows are padded to a multiple of 4 bytes: 64 pixels × 3 gives 192 bytes, and 100 × 3
    // gives 300.
    const int row = (width * 3 + 3) / 4 * 4;
    QByteArray b("BM");
    // The pixels begin after 54 bytes of headers: 14 for the file header and 40 for the
    // information header.
    const quint32 size = 54 + row * height;
    for (quint32 v : {size, 0u, 54u, 40u}) b.append(reinterpret_cast<const char*>(&v), 4);
    b.append(reinterpret_cast<const char*>(&width), 4);
    b.append(reinterpret_cast<const char*>(&height), 4);
    b.append(char(planes)).append('\0').append(char(bits)).append('\0');
    b.append(QByteArray(24, '\0'));
    b.append(QByteArray(row * height, '\x7F'));
    QFile f(dir.filePath(QString::fromLatin1(name)));
    f.open(QIODevice::WriteOnly);
    f.write(b);
    return f.fileName();
  };
  const QString small = bitmap("small.bmp", 64, 17, 1, 24);
  const QString wide = bitmap("wide.bmp", 100, 50, 1, 24);
  // Two planes and 8 bits per pixel make this a bitmap that is not 24-bit, so it must be refused.
  const QString paletted = bitmap("pal.bmp", 4, 4, 2, 8);
  auto* ui = testsupport::installScriptedUi();
  ui->expect(QStringLiteral("错误"), paletted + QStringLiteral(" 不是24bit的真彩位图"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("不能打开文件") + dir.filePath("nope.bmp"));
  Written w = write([&](auto&, auto& s) {
    EXPECT_EQ(s.of_insert_bitmap(0, 0, small), 1);
    EXPECT_EQ(s.of_insert_bitmap(2, 1, wide, 10, 5), 1);
    // Both refusals show their scripted message and return -1 without adding OBJ or IMDATA
    // records, which leaves two of each.
    EXPECT_EQ(s.of_insert_bitmap(0, 0, paletted), -1);
    EXPECT_EQ(s.of_insert_bitmap(0, 0, dir.filePath("nope.bmp")), -1);
  });
  EXPECT_TRUE(ui->allShown());
  testsupport::restoreQtUi();
  auto objs = w.sheet(0x005D);
  ASSERT_EQ(objs.size(), 2u);
  EXPECT_EQ(dump(objs[0].body.mid(0, 26)),
            dump(hex("01 00 00 00 08 00 01 00 14 06 00 00 00 00 00 00 00 00 00 00 F0 03 00 00 F0 00")));
  EXPECT_EQ(dump(objs[1].body.mid(10, 16)), dump(hex("01 00 A0 00 02 00 4B 00 02 00 D0 02 05 00 2D 00")));
  auto images = w.sheet(0x007F);
  ASSERT_EQ(images.size(), 2u);
  // IMDATA holds an 8-byte prefix, a 12-byte core header and 17 rows of 192 bytes: 8 + 12 + 3264 =
  // 3284 bytes, which is 0xCCC as in the length field.
  EXPECT_EQ(images[0].body.size(), 8 + 12 + 192 * 17);
  EXPECT_EQ(dump(images[0].body.left(18)), dump(hex("09 00 01 00 CC 0C 00 00 0C 00 00 00 40 00 11 00 01 00")));
}

TEST(Records, BitmapsLaidOutOtherwiseAreRefusedBeforeAnythingIsWritten) {
  // 24-bit bitmaps as current image programs write them: a larger information header (the
  // pixels after it), or rows stored top-down (a negative height).
  QTemporaryDir dir;
  auto bitmap = [&](const char* name, quint32 header, qint32 width, qint32 height) {
    // std::abs keeps row and size counts right when the width or height is negative.
    const int row = (std::abs(width) * 3 + 3) / 4 * 4;
    const quint32 rows = quint32(std::abs(height));
    QByteArray b("BM");
    const quint32 offset = 14 + header;
    const quint32 size = offset + row * rows;
    for (quint32 v : {size, 0u, offset, header}) b.append(reinterpret_cast<const char*>(&v), 4);
    b.append(reinterpret_cast<const char*>(&width), 4);
    b.append(reinterpret_cast<const char*>(&height), 4);
    b.append('\1').append('\0').append(char(24)).append('\0');
    // The header length counts its own size field, width, height, planes and bit depth (16 bytes),
    // so the rest of the header is zero-filled.
    b.append(QByteArray(int(header) - 16, '\0'));
    b.append(QByteArray(int(row * rows), '\x7F'));
    QFile f(dir.filePath(QString::fromLatin1(name)));
    f.open(QIODevice::WriteOnly);
    f.write(b);
    return f.fileName();
  };
  const QString files[] = {bitmap("v4.bmp", 108, 10, 5), bitmap("v5.bmp", 124, 10, 5),
                           bitmap("topdown.bmp", 40, 10, -5), bitmap("mirror.bmp", 40, -10, 5)};
  const QString plain = bitmap("plain.bmp", 40, 10, 5);
  auto* ui = testsupport::installScriptedUi();
  // Each refused file expects its own message, in the order the files are inserted.
  for (const QString& f : files) ui->expect(QStringLiteral("错误"), f + QStringLiteral(" 是不合法的位图"));
  Written w = write([&](auto&, auto& s) {
    for (const QString& f : files) EXPECT_EQ(s.of_insert_bitmap(0, 0, f), -1) << f.toStdString();
    // Refusals write nothing, so only this plain bitmap adds an OBJ and an IMDATA record.
    EXPECT_EQ(s.of_insert_bitmap(1, 1, plain), 1);  // the layout the writer knows goes on
  });
  EXPECT_TRUE(ui->allShown());
  testsupport::restoreQtUi();
  EXPECT_EQ(w.sheet(0x005D).size(), 1u);
  EXPECT_EQ(w.sheet(0x007F).size(), 1u);
}

TEST(Records, DefinedNamesForPrintAreasAndTitles) {
  Written w = write(
      [](n_xls_workbook_v97& b, n_xls_worksheet_v97&) {
        // Sheets after the first are reached through invo_worksheets. Here sheet index 1 gets a
        // print area.
        static_cast<n_xls_worksheet_v97*>(b.invo_worksheets[1])->of_print_area(0, 0, 9, 3);
        auto* first = static_cast<n_xls_worksheet_v97*>(b.invo_worksheets[0]);
        // Repeated rows and repeated columns on one sheet share one NAME record, so four calls
        // give three names.
        first->of_repeat_rows(0, 1);
        first->of_repeat_columns(0, 0);
        static_cast<n_xls_worksheet_v97*>(b.invo_worksheets[2])->of_repeat_rows(2, 2);
      },
      3);
  auto names = w.global(0x0018);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(dump(names[0].body),
            dump(hex("20 00 00 01 0B 00 01 00 02 00 00 00 00 00 00 06 3B 01 00 00 00 09 00 00 00 03 00")));
  EXPECT_EQ(dump(names[1].body),
            dump(hex("20 00 00 01 1A 00 00 00 01 00 00 00 00 00 00 07 29 17 00 3B 02 00 00 00 FF FF "
                     "00 00 00 00 3B 02 00 00 00 01 00 00 00 FF 00 10")));
  EXPECT_EQ(dump(names[2].body.mid(15)), dump(hex("07 3B 00 00 02 00 02 00 00 00 FF 00")));
  // EXTERNSHEET starts with a count of three references.
  EXPECT_EQ(w.globalBody(0x0017), dump(hex("03 00 00 00 02 00 02 00 00 00 01 00 01 00 00 00 00 00 00 00")));
  // The directory still points at each sheet's BOF.
  auto dir = w.global(0x0085);
  ASSERT_EQ(dir.size(), 3u);
  // The NAME records lengthen the globals, so each BOUNDSHEET offset has to move with them.
  for (size_t i = 0; i < 3; ++i) {
    const QByteArray& bs = dir[i].body;
    const quint32 offset = quint32(quint8(bs[0])) | quint32(quint8(bs[1])) << 8 | quint32(quint8(bs[2])) << 16 |
                           quint32(quint8(bs[3])) << 24;
    EXPECT_EQ(qsizetype(offset), w.sheetOffsets[i]) << i;
  }
}

TEST(Records, RepeatedColumnsCoverEveryRow) {
  // Repeated columns alone cover rows 0 to 65535 of columns 2 and 3.
  Written w = write([](n_xls_workbook_v97&, n_xls_worksheet_v97& s) { s.of_repeat_columns(2, 3); });
  auto names = w.global(0x0018);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(dump(names[0].body),
            dump(hex("20 00 00 01 0B 00 00 00 01 00 00 00 00 00 00 07 3B 00 00 00 00 FF FF 02 00 03 00")));
}

TEST(Records, FontAndNumberFormatTables) {
  Written w = write([](n_xls_workbook_v97& b, n_xls_worksheet_v97& s) {
    auto* a = fmt(b);
    // Two formats with the same format string share one FORMAT record, number 164. The built-in
    // format 14 needs no record, and 0.00 gets 165.
    a->of_set_num_format(QStringLiteral("yyyy-mm-dd"));
    auto* a2 = fmt(b);
    a2->of_set_num_format(QStringLiteral("yyyy-mm-dd"));
    a2->of_set_bold(true);
    auto* builtin = fmt(b);
    builtin->of_set_num_format(14);
    builtin->of_set_italic(true);
    auto* other = fmt(b);
    other->of_set_num_format(QStringLiteral("0.00"));
    other->of_set_bold(true);
    s.of_write(0, 0, 1.0, a);
    s.of_write(0, 1, 1.0, a2);
    s.of_write(0, 2, 1.0, builtin);
    s.of_write(0, 3, 1.0, other);
  });
  auto formats = w.global(0x041E);
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(dump(formats[0].body),
            dump(hex("A4 00 0A 00 01 79 00 79 00 79 00 79 00 2D 00 6D 00 6D 00 2D 00 64 00 64 00")));
  // 25 bytes: the index, the length, a flag and ten UTF-16 characters, so 2 + 2 + 1 + 20.
  EXPECT_EQ(formats[0].body.size(), 25);
  EXPECT_EQ(dump(formats[1].body.left(5)), dump(hex("A5 00 04 00 01")));
  // Fonts: five defaults, the link font 6, bold 7, italic 8; index 4 is never given.
  auto fonts = w.global(0x0031);
  // Bold is shared by a2 and other, so only bold and italic add fonts, which makes eight.
  ASSERT_EQ(fonts.size(), 8u);
  auto xfs = w.global(0x00E0);
  ASSERT_EQ(xfs.size(), 21u);
  auto fontAndFormat = [](const Record& r) { return dump(r.body.left(4)); };
  // Each XF starts with its font and format indices. a keeps font 0 with format 164, a2 adds bold
  // font 7, builtin has italic font 8 with format 14, and other has bold font 7 with 165.
  EXPECT_EQ(fontAndFormat(xfs[17]), dump(hex("00 00 A4 00")));
  EXPECT_EQ(fontAndFormat(xfs[18]), dump(hex("07 00 A4 00")));
  EXPECT_EQ(fontAndFormat(xfs[19]), dump(hex("08 00 0E 00")));
  EXPECT_EQ(fontAndFormat(xfs[20]), dump(hex("07 00 A5 00")));
  // Used-attribute flags: number format and font.
  EXPECT_EQ(quint8(xfs[18].body[9]), 0x0C);
}
