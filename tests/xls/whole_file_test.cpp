// Whole files written by the BIFF8 writer, read back by olefile and xlrd.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

#include "points/xls/n_xls_format_v97.h"
#include "points/xls/n_xls_workbook_v5.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "points/xls/n_xls_worksheet_v97.h"
#include "points/export/f_dw2excel.h"
#include "support/scripted_ui.h"
#include "xls/xls_test_util.h"

namespace {

// Runs check_xls.py on the file and parses its stdout as one JSON object; maxRows goes through as
// the script's second argument, so tests that look at late rows raise it. A non-zero exit is a
// failure but not fatal: unparsable output gives an empty object and the checks that follow see
// default values.
QJsonObject readBack(const QString& path, int maxRows = 1000) {
  int rc = 0;
  QByteArray err;
  QByteArray json = xlstest::runPython(QStringLiteral("check_xls.py"), {path, QString::number(maxRows)}, &rc, &err);
  EXPECT_EQ(rc, 0) << err.toStdString();
  return QJsonDocument::fromJson(json).object();
}

// Linear search of the sheet's "cells" array for the entry with this row and column; a missing
// cell yields an empty object, so its checks fail on defaults such as 0 or an empty string instead
// of crashing.
QJsonObject cellAt(const QJsonObject& sheet, int r, int c) {
  for (const QJsonValue& v : sheet[QStringLiteral("cells")].toArray()) {
    QJsonObject o = v.toObject();
    if (o[QStringLiteral("r")].toInt() == r && o[QStringLiteral("c")].toInt() == c) return o;
  }
  return {};
}

QJsonArray rgb(int r, int g, int b) { return QJsonArray{r, g, b}; }

}  // namespace

// Each test writes into its own temporary directory, removed with the fixture, so files never meet
// across tests; SetUp stops the test if the directory could not be made.
class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
};

TEST_F(WholeFile, SmallWorkbookKeepsValuesTypesFormatsAndLayout) {
  const QString file = path("small.xls");
  n_xls_workbook_v97 book;
  book.of_set_message_sink(uf_show_export_message);
  ASSERT_EQ(book.of_create(file), 1);
  n_xls_worksheet* sheet = book.of_addworksheet(QStringLiteral("积分流水"));
  ASSERT_NE(sheet, nullptr);

  n_xls_format* title = book.of_addformat();
  title->of_set_font(QStringLiteral("宋体"));
  title->of_set_size(14);
  title->of_set_bold(true);
  title->of_set_align(QStringLiteral("center"));
  n_xls_format* date = book.of_addformat();
  date->of_set_num_format(QStringLiteral("yyyy-mm-dd"));
  n_xls_format* money = book.of_addformat();
  money->of_set_num_format(QStringLiteral("0.00"));
  money->of_set_color(QStringLiteral("red"));
  money->of_set_italic(true);
  money->of_set_bg_color(13L);
  money->of_set_border(1);

  // Merges row 0 across columns 0 to 3 inclusive; xlrd reports the range half-open as (0,1,0,4),
  // and every cell in it carries the title's XF, checked at column 3.
  EXPECT_EQ(sheet->of_merge_write(0, 0, 0, 3, QStringLiteral("加油站积分报表"), title), 1);
  EXPECT_EQ(sheet->of_write(1, 0, QStringLiteral("卡号"), nullptr), 1);
  EXPECT_EQ(sheet->of_write(1, 1, QStringLiteral("日期"), nullptr), 1);
  // The card number goes in as a string so that its leading zeros survive; it must read back as
  // text, not as the number 123.
  EXPECT_EQ(sheet->of_write(2, 0, QStringLiteral("000123"), nullptr), 1);
  // With datemode 0, the 1900 date system, 2009-01-01 is serial 39814, the value checked below.
  EXPECT_EQ(sheet->of_write(2, 1, QDate(2009, 1, 1), date), 1);
  EXPECT_EQ(sheet->of_write(2, 2, 1234.5, money), 1);
  // A write with only a format makes a blank cell, which reads back as type 6 and still counts
  // towards ncols 4.
  EXPECT_EQ(sheet->of_write(2, 3, static_cast<n_xls_format*>(nullptr)), 1);
  // A character outside the system code page reaches the file unchanged.
  EXPECT_EQ(sheet->of_write(3, 0, QStringLiteral("𠀀€✓ line1\r\nline2"), nullptr), 1);
  EXPECT_EQ(sheet->of_set_row_height(0, 20.0), 1);
  EXPECT_EQ(sheet->of_set_column_width(0, 12.0), 1);
  EXPECT_EQ(sheet->of_set_column_width(1, 15.5), 1);
  EXPECT_EQ(book.of_close(), 1);

  QJsonObject out = readBack(file);
  // The small file is expected to report mini_stream true and the seven-megabyte file false, so
  // both ways the compound file can hold the stream are read.
  EXPECT_EQ(out[QStringLiteral("streams")].toArray(), QJsonArray{QStringLiteral("Workbook")});
  EXPECT_TRUE(out[QStringLiteral("mini_stream")].toBool());
  EXPECT_EQ(out[QStringLiteral("datemode")].toInt(), 0);
  QJsonObject s = out[QStringLiteral("sheets")].toArray()[0].toObject();
  EXPECT_EQ(s[QStringLiteral("name")].toString(), QStringLiteral("积分流水"));
  EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), 4);
  EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), 4);
  EXPECT_EQ(s[QStringLiteral("merged")].toArray(), (QJsonArray{QJsonArray{0, 1, 0, 4}}));
  // Both expected widths fit 256 units per character plus 184: 12*256+184 = 3256 and 15.5*256+184
  // = 4152; the 20-point row height reads back in twentieths, 20*20 = 400.
  EXPECT_EQ(s[QStringLiteral("colwidths")].toObject()[QStringLiteral("0")].toInt(), 3256);
  EXPECT_EQ(s[QStringLiteral("colwidths")].toObject()[QStringLiteral("1")].toInt(), 4152);
  EXPECT_EQ(s[QStringLiteral("rowheights")].toObject()[QStringLiteral("0")].toInt(), 400);

  QJsonObject t = cellAt(s, 0, 0);
  EXPECT_EQ(t[QStringLiteral("value")].toString(), QStringLiteral("加油站积分报表"));
  EXPECT_EQ(t[QStringLiteral("font")].toString(), QStringLiteral("宋体"));
  EXPECT_TRUE(t[QStringLiteral("bold")].toBool());
  // Font size 14 is held in twentieths of a point: 14*20 = 280; halign 2 is centre.
  EXPECT_EQ(t[QStringLiteral("height")].toInt(), 280);
  EXPECT_EQ(t[QStringLiteral("halign")].toInt(), 2);
  EXPECT_EQ(cellAt(s, 0, 3)[QStringLiteral("xf")], t[QStringLiteral("xf")]);

  QJsonObject card = cellAt(s, 2, 0);
  EXPECT_EQ(card[QStringLiteral("type")].toInt(), 1);
  EXPECT_EQ(card[QStringLiteral("value")].toString(), QStringLiteral("000123"));
  QJsonObject d = cellAt(s, 2, 1);
  EXPECT_EQ(d[QStringLiteral("type")].toInt(), 3);
  EXPECT_EQ(d[QStringLiteral("value")].toDouble(), 39814.0);
  EXPECT_EQ(d[QStringLiteral("format")].toString(), QStringLiteral("yyyy-mm-dd"));
  EXPECT_EQ(d[QStringLiteral("date")].toArray(), (QJsonArray{2009, 1, 1, 0, 0, 0}));
  QJsonObject m = cellAt(s, 2, 2);
  EXPECT_EQ(m[QStringLiteral("type")].toInt(), 2);
  EXPECT_EQ(m[QStringLiteral("value")].toDouble(), 1234.5);
  EXPECT_EQ(m[QStringLiteral("format")].toString(), QStringLiteral("0.00"));
  EXPECT_EQ(m[QStringLiteral("colour")].toArray(), rgb(255, 0, 0));
  EXPECT_TRUE(m[QStringLiteral("italic")].toBool());
  // Background index 13 must read back as the fill (255,255,0).
  EXPECT_EQ(m[QStringLiteral("fill")].toArray(), rgb(255, 255, 0));
  EXPECT_EQ(m[QStringLiteral("border_bottom")].toInt(), 1);
  EXPECT_EQ(cellAt(s, 2, 3)[QStringLiteral("type")].toInt(), 6);
  // The CR LF pair written in row 3 comes back as a single LF.
  EXPECT_EQ(cellAt(s, 3, 0)[QStringLiteral("value")].toString(), QStringLiteral("𠀀€✓ line1\nline2"));
}

TEST_F(WholeFile, SharedStringsSurviveContinueRecordsAndLargeTables) {
  const QString file = path("strings.xls");
  n_xls_workbook_v97 book;
  book.of_set_message_sink(uf_show_export_message);
  ASSERT_EQ(book.of_create(file), 1);
  n_xls_worksheet* sheet = book.of_addworksheet(QStringLiteral("Sheet1"));
  // 9000 distinct strings (more than one EXTSST record holds at 8 a bucket), one string that
  // needs several CONTINUE records, and CJK text that splits between characters.
  const int n = 9000;
  // Each text differs only in its number, so all 9000 become separate string table entries.
  for (int i = 0; i < n; ++i) ASSERT_EQ(sheet->of_write(i, 0, QStringLiteral("客户%1号").arg(i), nullptr), 1);
  // 20000 copies of one CJK character plus "end": at two bytes a character that is over 40000
  // bytes, several times what one record holds, so the entry must be split across CONTINUE
  // records.
  const QString longText = QString(20000, QChar(0x4E2D)) + QStringLiteral("end");
  ASSERT_EQ(sheet->of_write(n, 0, longText, nullptr), 1);
  // Repeats row 7's text: a new cell but no new table entry, leaving 9001 distinct strings.
  ASSERT_EQ(sheet->of_write(n + 1, 0, QStringLiteral("客户7号"), nullptr), 1);
  ASSERT_EQ(book.of_close(), 1);

  // maxRows raised to n+2 so the script reports the last two rows as well.
  QJsonObject out = readBack(file, n + 2);
  QJsonObject s = out[QStringLiteral("sheets")].toArray()[0].toObject();
  ASSERT_EQ(s[QStringLiteral("nrows")].toInt(), n + 2);
  EXPECT_EQ(cellAt(s, 0, 0)[QStringLiteral("value")].toString(), QStringLiteral("客户0号"));
  EXPECT_EQ(cellAt(s, 8999, 0)[QStringLiteral("value")].toString(), QStringLiteral("客户8999号"));
  EXPECT_EQ(cellAt(s, n, 0)[QStringLiteral("value")].toString(), longText);
  EXPECT_EQ(cellAt(s, n + 1, 0)[QStringLiteral("value")].toString(), QStringLiteral("客户7号"));

  // Every record, EXTSST included, keeps within the record limit.
  const QByteArray stream = xlstest::workbookStream(file);
  ASSERT_FALSE(stream.isEmpty());
  auto all = xlstest::records(stream);
  for (const auto& r : all) EXPECT_LE(r.body.size(), 8224 - 4 + 4) << std::hex << r.id;
  auto ext = xlstest::only(all, 0x00FF);
  ASSERT_EQ(ext.size(), 1u);
  EXPECT_LE(ext[0].body.size() + 4, 8224);
  // The EXTSST body is two bytes of strings per bucket, then 8 bytes per bucket. At 8 a bucket,
  // 9001 strings need ceil(9001/8) = 1126 buckets, 2+1126*8 = 9010 bytes, over the limit, so the
  // writer must choose a larger bucket, and the bucket count must still equal
  // ceil(9001/perBucket).
  const int perBucket = quint8(ext[0].body[0]) | (quint8(ext[0].body[1]) << 8);
  EXPECT_GT(perBucket, 8);
  EXPECT_EQ((ext[0].body.size() - 2) / 8, (9001 + perBucket - 1) / perBucket);
}

TEST_F(WholeFile, LongTextsReachTheReadersWhole) {
  // 40,000 characters, CJK and Latin mixed so that the string table splits both kinds; the
  // longest text an entry can count; and one beyond it, cut there.
  QString forty;
  // i%3 is zero only for i = 0, 3, 6, ..., so each "card " is followed by two "加油站" until 40000
  // characters are reached; truncate then cuts the last piece if it overshoots.
  for (int i = 0; forty.size() < 40000; ++i) forty += i % 3 ? QStringLiteral("加油站") : QStringLiteral("card ");
  forty.truncate(40000);
  // 65535 is the largest count a 16-bit character count can hold.
  const QString longest = QString(65535, QChar('y'));
  const QString file = path("long.xls");
  {
    n_xls_workbook_v97 book;
    book.of_set_message_sink(uf_show_export_message);
    ASSERT_EQ(book.of_create(file), 1);
    n_xls_worksheet* sheet = book.of_addworksheet(QStringLiteral("Sheet1"));
    ASSERT_EQ(sheet->of_write(0, 0, forty, nullptr), 1);
    ASSERT_EQ(sheet->of_write(1, 0, longest, nullptr), 1);
    // Two characters past that limit: the cell is cut to 65535 characters and counted once by
    // of_cells_shortened, so readers see the same text as row 1.
    ASSERT_EQ(sheet->of_write(2, 0, longest + QStringLiteral("zz"), nullptr), 1);
    EXPECT_EQ(book.of_cells_shortened(), 1);
    ASSERT_EQ(book.of_close(), 1);
  }
  QJsonObject s = readBack(file)[QStringLiteral("sheets")].toArray()[0].toObject();
  EXPECT_EQ(cellAt(s, 0, 0)[QStringLiteral("value")].toString(), forty);
  EXPECT_EQ(cellAt(s, 1, 0)[QStringLiteral("value")].toString(), longest);
  EXPECT_EQ(cellAt(s, 2, 0)[QStringLiteral("value")].toString(), longest);

  int rc = 0;
  QByteArray err;
  const QByteArray json =
      xlstest::runPython(QStringLiteral("../export/gnumeric_cells.py"), {file, dir.path()}, &rc, &err);
  ASSERT_EQ(rc, 0) << err.toStdString();
  // A QStringList built with a size starts as three empty strings; only rows 0 to 2 are copied
  // into their slots, so a row the reader lost compares as empty.
  QStringList gnumeric(3);
  for (const QJsonValue& v : QJsonDocument::fromJson(json).object()[QStringLiteral("cells")].toArray())
    if (v[QStringLiteral("r")].toInt() < 3)
      gnumeric[v[QStringLiteral("r")].toInt()] = v[QStringLiteral("value")].toString();
  EXPECT_EQ(gnumeric[0], forty);
  EXPECT_EQ(gnumeric[1], longest);
  EXPECT_EQ(gnumeric[2], longest);
}

TEST_F(WholeFile, LargeExportOverSevenMegabytesReadsBack) {
  const QString file = path("large.xls");
  n_xls_workbook_v97 book;
  book.of_set_message_sink(uf_show_export_message);
  ASSERT_EQ(book.of_create(file), 1);
  n_xls_worksheet* sheet = book.of_addworksheet(QStringLiteral("流水"));
  n_xls_format* base = book.of_addformat();
  base->of_set_border(1);
  base->of_set_num_format(QStringLiteral("#,##0.00"));
  // 30000 rows by 20 columns, text in odd columns and numbers in even ones; the size check below
  // expects this to pass seven megabytes.
  const int rows = 30000, cols = 20;
  double sum = 0;
  for (int r = 0; r < rows; ++r) {
    ASSERT_EQ(sheet->of_set_row_height(r, 15.0), 1);
    // A fresh format per row, copied from base and then given background index 8 to 11 in turn, so
    // the writer registers many formats that share most of their fields.
    n_xls_format* rowFormat = book.of_addformat();
    rowFormat->of_copy(base);
    rowFormat->of_set_bg_color(long(8 + r % 4));
    for (int c = 0; c < cols; ++c) {
      if (c % 2) {
        ASSERT_EQ(sheet->of_write(r, c, QStringLiteral("卡%1-%2").arg(r).arg(c), rowFormat), 1);
      } else {
        ASSERT_EQ(sheet->of_write(r, c, double(r) + c / 100.0, rowFormat), 1);
        sum += double(r) + c / 100.0;
      }
    }
  }
  ASSERT_EQ(sheet->of_merge_write(rows, 0, rows, 5, QStringLiteral("合计"), base), 1);
  ASSERT_EQ(book.of_close(), 1);
  EXPECT_GT(QFile(file).size(), 7 * 1024 * 1024);

  // Only two rows come back as cells; nrows, counts, number_sum and merged are expected to cover
  // the whole sheet.
  QJsonObject out = readBack(file, 2);
  EXPECT_FALSE(out[QStringLiteral("mini_stream")].toBool());
  QJsonObject s = out[QStringLiteral("sheets")].toArray()[0].toObject();
  EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), rows + 1);
  EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), cols);
  // Text cells: half of 30000*20 is 300000, plus the merged total cell, 300001.
  EXPECT_EQ(s[QStringLiteral("counts")].toObject()[QStringLiteral("1")].toInt(), rows * cols / 2 + 1);
  EXPECT_NEAR(s[QStringLiteral("number_sum")].toDouble(), sum, 1e-3);
  // The total merges row 30000, columns 0 to 5 inclusive, half-open (30000,30001,0,6); that row is
  // why nrows is rows+1.
  EXPECT_EQ(s[QStringLiteral("merged")].toArray(), (QJsonArray{QJsonArray{rows, rows + 1, 0, 6}}));
  EXPECT_EQ(cellAt(s, 1, 3)[QStringLiteral("value")].toString(), QStringLiteral("卡1-3"));
  // Row 1 gets background index 8 + 1%4 = 9, expected to read back as white; its height of 15
  // points reads back as 300 twentieths.
  EXPECT_EQ(cellAt(s, 1, 3)[QStringLiteral("fill")].toArray(), rgb(255, 255, 255));
  EXPECT_EQ(s[QStringLiteral("rowheights")].toObject()[QStringLiteral("1")].toInt(), 300);
}

TEST_F(WholeFile, FailuresAreReportedAndLeaveNoFile) {
  // The scripted UI takes the place of real dialogs; allShown at the end checks that the message
  // expected for the missing folder did appear.
  auto* ui = testsupport::installScriptedUi();
  {
    // A folder that does not exist: the file cannot be created.
    ui->expect(QStringLiteral("错误97"), QStringLiteral("文件不能共享\r\n不能打开文件"));
    n_xls_workbook_v97 book;
    book.of_set_message_sink(uf_show_export_message);
    // The folder "missing" is never made, so out.xls cannot be created inside it.
    EXPECT_EQ(book.of_create(path("missing/out.xls")), -1);
    EXPECT_EQ(book.of_close(), 1);  // nothing was opened, nothing to write
  }
  {
    // A disk that takes no more than 64 KB: the write fails, of_close says so and no
    // truncated file remains.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing the
    // test process; the old handler is kept to put back.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    // Only the soft limit is lowered, which is why it can be raised back afterwards.
    setrlimit(RLIMIT_FSIZE, &small);
    int rc = 0;
    {
      n_xls_workbook_v97 book;
      book.of_set_message_sink(uf_show_export_message);
      EXPECT_EQ(book.of_create(path("full.xls")), 1);
      n_xls_worksheet* sheet = book.of_addworksheet();
      // 20000 text cells, far more than 64 KB once written; return codes are ignored here because
      // the failure is expected from of_close.
      for (int r = 0; r < 20000; ++r) sheet->of_write(r, 0, QStringLiteral("x%1").arg(r), nullptr);
      // The result is kept and checked only after the limit and the handler are restored, so
      // nothing after this point runs under the cap.
      rc = book.of_close();
      EXPECT_EQ(book.of_close(), -1);  // asked again, the answer stays
    }
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(rc, -1);
    // QDir::Hidden includes dot files, so a hidden temporary left beside the target would also
    // fail this check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  }
  {
    // An export abandoned after the file was opened leaves nothing behind.
    n_xls_workbook_v97 book;
    book.of_set_message_sink(uf_show_export_message);
    ASSERT_EQ(book.of_create(path("abandoned.xls")), 1);
    // The book is destroyed at the closing brace without of_close; the file created by of_create
    // must then be gone.
    book.of_addworksheet()->of_write(0, 0, 1.0);
  }
  EXPECT_FALSE(QFile::exists(path("abandoned.xls")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  EXPECT_TRUE(ui->allShown());
  testsupport::restoreQtUi();
}

// A file whose mode keeps the user from writing it is not opened, whichever file version, and
// stays as it was; a writable one is replaced by the complete new file.
TEST_F(WholeFile, ReadOnlyFileIsRefusedAndKept) {
  auto* ui = testsupport::installScriptedUi();
  n_xls_workbook_v97 v97;
  n_xls_workbook_v5 v5;
  // Both workbook versions go through the same steps through their base type; each case carries
  // the title and text its version is expected to show.
  struct Case {
    n_xls_workbook* book;
    const char* title;
    const char* text;
  } cases[] = {{&v97, "错误97", "文件不能共享\r\n不能打开文件"}, {&v5, "错误", "文件不能共享\r\n打开文件失败!"}};
  const QString file = path("old.xls");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case starts from a freshly written file.
    QFile::remove(file);
    {
      // Closed at the end of its scope, so "old" is on disk before the mode is changed.
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("old");
    }
    // Read bits only, for owner, group and others.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    c.book->of_set_message_sink(uf_show_export_message);
    ui->expect(QString::fromUtf8(c.title), QString::fromUtf8(c.text));
    EXPECT_EQ(c.book->of_create(file), -1);
    EXPECT_TRUE(ui->allShown());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // old.xls is the only entry, so a refused create leaves no temporary file beside it either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.xls"});
  }
  // writable by its owner: replaced
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  n_xls_workbook_v97 book;
  ASSERT_EQ(book.of_create(file), 1);
  EXPECT_TRUE(book.of_replaces_file());
  book.of_addworksheet()->of_write(0, 0, 1.0);
  EXPECT_EQ(book.of_close(), 1);
  // One sheet read back shows that the three bytes "old" were replaced by a complete workbook.
  EXPECT_EQ(readBack(file)[QStringLiteral("sheets")].toArray().size(), 1);
  testsupport::restoreQtUi();
}
