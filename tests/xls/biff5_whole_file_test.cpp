// Whole files written by the BIFF5 writer, read back by olefile and xlrd through the code page
// the file declares.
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

#include "points/xls/n_xls_format_v5.h"
#include "points/xls/n_xls_workbook_v5.h"
#include "points/xls/n_xls_worksheet_v5.h"
#include "points/export/f_dw2excel.h"
#include "support/scripted_ui.h"
#include "xls/xls_test_util.h"

namespace {

// Runs the check_biff5.py script on the written file and parses its output as one JSON object. A
// nonzero exit fails the test and prints the script's error text. Output that is not a JSON object
// gives an empty object, so every later lookup reads as missing.
QJsonObject readBack(const QString& path) {
  int rc = 0;
  QByteArray err;
  QByteArray json = xlstest::runPython(QStringLiteral("check_biff5.py"), {path}, &rc, &err);
  EXPECT_EQ(rc, 0) << err.toStdString();
  return QJsonDocument::fromJson(json).object();
}

// Searches the sheet's "cells" array in order for the entry whose "r" and "c" both match. With no
// match it returns an empty object, whose fields read as 0 or an empty string, so an absent cell
// fails the value checks instead of crashing.
QJsonObject cellAt(const QJsonObject& sheet, int r, int c) {
  for (const QJsonValue& v : sheet[QStringLiteral("cells")].toArray()) {
    QJsonObject o = v.toObject();
    if (o[QStringLiteral("r")].toInt() == r && o[QStringLiteral("c")].toInt() == c) return o;
  }
  return {};
}

QJsonArray rgb(int r, int g, int b) { return QJsonArray{r, g, b}; }

// Cell type codes as xlrd reports them: text, number, date and blank.
constexpr int kText = 1, kNumber = 2, kDate = 3, kBlank = 6;

}  // namespace

// Each test gets its own temporary directory, so the empty-directory check in the failure test
// sees only the files that test made.
class Biff5File : public ::testing::Test {
 protected:
  // The scripted UI stands in for message boxes, and each box a test triggers must first be
  // announced with ui->expect.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ui = testsupport::installScriptedUi();
  }
  // allShown fails the test if an expected box never appeared; the real UI is restored either way.
  void TearDown() override {
    EXPECT_TRUE(ui->allShown());
    testsupport::restoreQtUi();
  }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
  testsupport::ScriptedUi* ui = nullptr;
};

TEST_F(Biff5File, ValuesTypesFormatsFontsAndLayoutReadBack) {
  const QString file = path("small.xls");
  {
    // The workbook lives in its own block so it is destroyed before the file is read back.
    n_xls_workbook_v5 book;
    book.of_set_message_sink(uf_show_export_message);
    // of_create returns 1 once the file is open; sheets and formats are added only after it.
    ASSERT_EQ(book.of_create(file), 1);
    n_xls_worksheet* sheet = book.of_addworksheet(QStringLiteral("积分流水"));
    ASSERT_NE(sheet, nullptr);
    // With no name, the second sheet takes the default name, which reads back as "Sheet2".
    n_xls_worksheet* second = book.of_addworksheet();
    ASSERT_NE(second, nullptr);

    n_xls_format* title = book.of_addformat();
    title->of_set_font(QStringLiteral("宋体"));
    title->of_set_size(14);
    title->of_set_bold(true);
    title->of_set_align(QStringLiteral("center"));
    n_xls_format* date = book.of_addformat();
    date->of_set_num_format(QStringLiteral("yyyy-mm-dd"));
    n_xls_format* money = book.of_addformat();
    money->of_set_num_format(QStringLiteral("0.00"));
    money->of_set_italic(true);
    money->of_set_color(QStringLiteral("red"));
    money->of_set_bg_color(QStringLiteral("yellow"));
    money->of_set_bottom(1);
    n_xls_format* wrap = book.of_addformat();
    wrap->of_set_text_wrap(true);

    // Merges row 0, columns 0 to 3. The reader gives merges as half-open ranges, hence {0, 1, 0,
    // 4}. Columns 1 to 3 are filled with blank cells in the title's format, which is checked at
    // column 3.
    EXPECT_EQ(sheet->of_merge_write(0, 0, 0, 3, QStringLiteral("会员积分明细"), title), 1);
    EXPECT_EQ(sheet->of_write(1, 0, QStringLiteral("卡号")), 1);
    EXPECT_EQ(sheet->of_write(1, 1, 12345.0), 1);
    // A QDate is stored as a number with a date format, so the reader reports type 3 and splits
    // out the date parts.
    EXPECT_EQ(sheet->of_write(1, 2, QDate(2011, 5, 1), date), 1);
    EXPECT_EQ(sheet->of_write(1, 3, 88.5, money), 1);
    // The "\r\n" in this text reads back as a lone "\n".
    EXPECT_EQ(sheet->of_write(2, 0, QStringLiteral("第一行\r\n第二行"), wrap), 1);
    // Times and date-times are written as day serials. 18:00 is 18/24 = 0.75, and 2008-01-01 06:00
    // is day 39448 plus 6/24, giving 39448.25 in the 1900 date system that datemode 0 reports.
    EXPECT_EQ(sheet->of_write(2, 1, QTime(18, 0, 0)), 1);
    EXPECT_EQ(sheet->of_write(2, 2, QDateTime(QDate(2008, 1, 1), QTime(6, 0))), 1);
    // Writing only a format, here a null one, makes a blank cell.
    EXPECT_EQ(sheet->of_write(2, 3, static_cast<n_xls_format*>(nullptr)), 1);
    EXPECT_EQ(sheet->of_set_column_width(0, 20.0), 1);
    EXPECT_EQ(sheet->of_set_column_hidden(5, true), 1);
    EXPECT_EQ(sheet->of_set_row_height(2, 30.0), 1);
    // 0.3 is the header margin; the footer call passes no margin.
    EXPECT_EQ(sheet->of_set_header(QStringLiteral("&C加油站"), 0.3), 1);
    EXPECT_EQ(sheet->of_set_footer(QStringLiteral("第&P页"), std::nullopt), 1);
    // Rows 0..2 by columns 0..3 become the Print_Area name, and rows 0..1 become Print_Titles
    // across every column.
    sheet->of_print_area(0, 0, 2, 3);
    sheet->of_repeat_rows(0, 1);
    EXPECT_EQ(second->of_write(0, 0, QStringLiteral("second")), 1);
    EXPECT_EQ(book.of_close(), 1);
  }

  const QJsonObject o = readBack(file);
  // The compound file holds a single stream, "Book", which carries the BIFF5 workbook.
  EXPECT_EQ(o[QStringLiteral("streams")].toArray(), QJsonArray{QStringLiteral("Book")});
  // The reader reports BIFF 5.0 as 50. 936 is the code page a workbook starts with when none is
  // set.
  EXPECT_EQ(o[QStringLiteral("biff_version")].toInt(), 50);
  EXPECT_EQ(o[QStringLiteral("codepage")].toInt(), 936);
  EXPECT_EQ(o[QStringLiteral("datemode")].toInt(), 0);
  const QJsonArray sheets = o[QStringLiteral("sheets")].toArray();
  ASSERT_EQ(sheets.size(), 2);
  const QJsonObject s = sheets[0].toObject();
  EXPECT_EQ(s[QStringLiteral("name")].toString(), QStringLiteral("积分流水"));
  EXPECT_EQ(sheets[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Sheet2"));
  EXPECT_EQ(cellAt(sheets[1].toObject(), 0, 0)[QStringLiteral("value")].toString(), QStringLiteral("second"));
  EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), 3);
  EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), 4);
  EXPECT_EQ(s[QStringLiteral("merged")].toArray(), (QJsonArray{QJsonArray{0, 1, 0, 4}}));

  const QJsonObject t = cellAt(s, 0, 0);
  EXPECT_EQ(t[QStringLiteral("type")].toInt(), kText);
  EXPECT_EQ(t[QStringLiteral("value")].toString(), QStringLiteral("会员积分明细"));
  EXPECT_EQ(t[QStringLiteral("font")].toString(), QStringLiteral("宋体"));
  EXPECT_TRUE(t[QStringLiteral("bold")].toBool());
  // A 14-point size is stored in twentieths of a point: 14 * 20 = 280. halign 2 is centred.
  EXPECT_EQ(t[QStringLiteral("height")].toInt(), 280);
  EXPECT_EQ(t[QStringLiteral("halign")].toInt(), 2);
  EXPECT_EQ(cellAt(s, 0, 3)[QStringLiteral("type")].toInt(), kBlank);
  // The blank cells of the merge share the title's XF, so the whole merged area shows one format.
  EXPECT_EQ(cellAt(s, 0, 3)[QStringLiteral("xf")].toInt(), t[QStringLiteral("xf")].toInt());

  EXPECT_EQ(cellAt(s, 1, 0)[QStringLiteral("value")].toString(), QStringLiteral("卡号"));
  EXPECT_EQ(cellAt(s, 1, 0)[QStringLiteral("font")].toString(), QStringLiteral("Arial"));
  // A cell written without a format gets XF 15, the workbook's default cell format, whose font is
  // Arial.
  EXPECT_EQ(cellAt(s, 1, 0)[QStringLiteral("xf")].toInt(), 15);
  EXPECT_EQ(cellAt(s, 1, 1)[QStringLiteral("type")].toInt(), kNumber);
  EXPECT_EQ(cellAt(s, 1, 1)[QStringLiteral("value")].toDouble(), 12345.0);
  const QJsonObject d = cellAt(s, 1, 2);
  EXPECT_EQ(d[QStringLiteral("type")].toInt(), kDate);
  EXPECT_EQ(d[QStringLiteral("format")].toString(), QStringLiteral("yyyy-mm-dd"));
  EXPECT_EQ(d[QStringLiteral("date")].toArray(), (QJsonArray{2011, 5, 1, 0, 0, 0}));
  const QJsonObject m = cellAt(s, 1, 3);
  EXPECT_EQ(m[QStringLiteral("value")].toDouble(), 88.5);
  EXPECT_EQ(m[QStringLiteral("format")].toString(), QStringLiteral("0.00"));
  EXPECT_TRUE(m[QStringLiteral("italic")].toBool());
  // Named colours go through the palette: "red" reads back as (255, 0, 0) and "yellow" as (255,
  // 255, 0).
  EXPECT_EQ(m[QStringLiteral("colour")].toArray(), rgb(255, 0, 0));
  EXPECT_EQ(m[QStringLiteral("fill")].toArray(), rgb(255, 255, 0));
  EXPECT_EQ(m[QStringLiteral("border_bottom")].toInt(), 1);

  const QJsonObject w = cellAt(s, 2, 0);
  EXPECT_EQ(w[QStringLiteral("value")].toString(), QStringLiteral("第一行\n第二行"));
  EXPECT_EQ(w[QStringLiteral("wrap")].toInt(), 1);
  // 18:00 comes back as 0.75 of a day.
  EXPECT_EQ(cellAt(s, 2, 1)[QStringLiteral("value")].toDouble(), 0.75);
  EXPECT_EQ(cellAt(s, 2, 2)[QStringLiteral("value")].toDouble(), 39448.25);
  EXPECT_EQ(cellAt(s, 2, 3)[QStringLiteral("type")].toInt(), kBlank);

  // Column 0, set to 20.0, reads back as 5304 in 1/256 of a character width. Row 2's 30 points
  // read back as 600 twentieths (30 * 20).
  EXPECT_EQ(s[QStringLiteral("colwidths")].toObject()[QStringLiteral("0")].toInt(), 5304);
  EXPECT_EQ(s[QStringLiteral("colhidden")].toArray(), QJsonArray{5});
  EXPECT_EQ(s[QStringLiteral("rowheights")].toObject()[QStringLiteral("2")].toInt(), 600);
  // Header and footer codes such as &C and &P are stored exactly as written.
  EXPECT_EQ(s[QStringLiteral("header")].toString(), QStringLiteral("&C加油站"));
  EXPECT_EQ(s[QStringLiteral("footer")].toString(), QStringLiteral("第&P页"));

  // Print area and print titles, as names local to the first sheet.
  const QJsonArray names = o[QStringLiteral("names")].toArray();
  // In each name entry, the second field is the sheet index, and 0 makes the name local to the
  // first sheet. The fourth field lists areas as (first sheet, sheet past last, first row, row
  // past last, first column, column past last).
  ASSERT_EQ(names.size(), 2);
  EXPECT_EQ(names[0].toArray()[0].toString(), QStringLiteral("Print_Area"));
  EXPECT_EQ(names[0].toArray()[1].toInt(), 0);
  // Print area rows 0..2 and columns 0..3 become rows 0 to 3 and columns 0 to 4, half-open.
  EXPECT_EQ(names[0].toArray()[3].toArray(), (QJsonArray{QJsonArray{0, 1, 0, 3, 0, 4}}));
  EXPECT_EQ(names[1].toArray()[0].toString(), QStringLiteral("Print_Titles"));
  // Print titles cover rows 0..1, so rows 0 to 2, across all 256 columns.
  EXPECT_EQ(names[1].toArray()[3].toArray(), (QJsonArray{QJsonArray{0, 1, 0, 2, 0, 256}}));
}

TEST_F(Biff5File, DeclaredCodePageHoldsTheTextOrTheTextIsRefused) {
  // A Western code page: its own letters reach the file, Chinese text is refused, not garbled.
  const QString file = path("latin.xls");
  {
    n_xls_workbook_v5 book;
    book.of_set_message_sink(uf_show_export_message);
    // Before of_create the code page can still change, and 1252 is accepted.
    EXPECT_EQ(book.of_set_codepage(1252), 1);
    ASSERT_EQ(book.of_create(file), 1);
    ui->expect(QStringLiteral("错误"), QStringLiteral("Worksheet名称含有文件代码页不能表示的字符"));
    // A sheet name the code page cannot hold is refused with nullptr rather than written as
    // question marks.
    EXPECT_EQ(book.of_addworksheet(QStringLiteral("流水")), nullptr);
    n_xls_worksheet* sheet = book.of_addworksheet(QStringLiteral("Café"));
    ASSERT_NE(sheet, nullptr);
    // Once a sheet exists, its texts may already be converted, so switching returns -1 and 1252
    // stays.
    EXPECT_EQ(book.of_set_codepage(936), -1);  // texts are already being written
    // "ö", "ß" and "€" all exist in code page 1252 and read back unchanged.
    EXPECT_EQ(sheet->of_write(0, 0, QStringLiteral("Größe €5")), 1);
    // a cell's characters the code page cannot hold become "?", counted, without a box
    EXPECT_EQ(sheet->of_write(0, 1, QStringLiteral("积分")), 1);
    EXPECT_EQ(book.of_cells_shortened(), 1);
    ui->expect(QStringLiteral("错误"), QStringLiteral("页眉页脚含有文件代码页不能表示的字符: 积分"));
    // A header the code page cannot hold returns -1, and the box quotes the text. The file then
    // carries an empty header.
    EXPECT_EQ(sheet->of_set_header(QStringLiteral("积分"), 0.3), -1);
    // A font the code page cannot name is written as the default font; a number format it
    // cannot hold is written as General. The cells keep their values.
    n_xls_format* f = book.of_addformat();
    f->of_set_font(QStringLiteral("宋体"));
    f->of_set_num_format(QStringLiteral("0.0\"元\""));
    EXPECT_EQ(sheet->of_write(1, 0, 2.5, f), 1);
    EXPECT_EQ(book.of_close(), 1);
  }
  QJsonObject o = readBack(file);
  EXPECT_EQ(o[QStringLiteral("codepage")].toInt(), 1252);
  ASSERT_FALSE(o[QStringLiteral("sheets")].toArray().isEmpty());
  QJsonObject s = o[QStringLiteral("sheets")].toArray()[0].toObject();
  EXPECT_EQ(s[QStringLiteral("name")].toString(), QStringLiteral("Café"));
  EXPECT_EQ(cellAt(s, 0, 0)[QStringLiteral("value")].toString(), QStringLiteral("Größe €5"));
  EXPECT_EQ(cellAt(s, 0, 1)[QStringLiteral("value")].toString(), QStringLiteral("??"));
  EXPECT_EQ(s[QStringLiteral("header")].toString(), QString());
  EXPECT_EQ(cellAt(s, 1, 0)[QStringLiteral("value")].toDouble(), 2.5);
  EXPECT_EQ(cellAt(s, 1, 0)[QStringLiteral("font")].toString(), QStringLiteral("Arial"));
  EXPECT_EQ(cellAt(s, 1, 0)[QStringLiteral("format")].toString(), QStringLiteral("General"));

  // The system's code page (the default): CJK text reaches the file; a character outside
  // it is replaced.
  const QString cjk = path("cjk.xls");
  {
    n_xls_workbook_v5 book;
    book.of_set_message_sink(uf_show_export_message);
    // 1200 (UTF-16) and the unknown 4242 are both refused, and the code page stays at 936.
    EXPECT_EQ(book.of_set_codepage(1200), -1);  // not an 8-bit code page
    EXPECT_EQ(book.of_set_codepage(4242), -1);  // unknown
    EXPECT_EQ(book.iui_codepage, 936);
    ASSERT_EQ(book.of_create(cjk), 1);
    n_xls_worksheet* sheet = book.of_addworksheet(QStringLiteral("会员"));
    EXPECT_EQ(sheet->of_write(0, 0, QStringLiteral("张三 100元")), 1);
    EXPECT_EQ(sheet->of_write(0, 1, QStringLiteral("泰文กข")), 1);
    EXPECT_EQ(book.of_close(), 1);
  }
  o = readBack(cjk);
  ASSERT_FALSE(o[QStringLiteral("sheets")].toArray().isEmpty());
  s = o[QStringLiteral("sheets")].toArray()[0].toObject();
  EXPECT_EQ(s[QStringLiteral("name")].toString(), QStringLiteral("会员"));
  EXPECT_EQ(cellAt(s, 0, 0)[QStringLiteral("value")].toString(), QStringLiteral("张三 100元"));
  EXPECT_EQ(cellAt(s, 0, 1)[QStringLiteral("value")].toString(), QStringLiteral("泰文??"));
}

TEST_F(Biff5File, UtfSixteenFormsKeepEveryCharacterOnTheirWayToTheCodePage) {
  // The abstract classes' byte-string forms decode the UTF-16 text whole and hand it to the
  // text forms, which write it in the declared code page or refuse it there.
  const QString file = path("blob.xls");
  // to_unicode turns a QString into the byte-string form these overloads take. The helper gets the
  // same message sink as the workbook.
  n_xls_subroutines_v97 sub;
  sub.is_sink = uf_show_export_message;
  {
    n_xls_workbook_v5 book;
    book.of_set_message_sink(uf_show_export_message);
    ASSERT_EQ(book.of_create(file), 1);
    // Calls go through the n_xls_workbook base reference so that the byte-string overloads
    // declared there are the ones exercised.
    n_xls_workbook& base = book;
    n_xls_worksheet* sheet = base.of_addworksheet(sub.to_unicode(QStringLiteral("明细")));
    ASSERT_NE(sheet, nullptr);
    // The sheet keeps the decoded name, and of_get_name_unicode returns a byte form equal to the
    // input.
    EXPECT_EQ(sheet->of_get_name(), QStringLiteral("明细"));
    EXPECT_EQ(sheet->of_get_name_unicode(), sub.to_unicode(QStringLiteral("明细")));
    n_xls_format* f = base.of_addformat();
    EXPECT_EQ(f->of_set_font(sub.to_unicode(QStringLiteral("黑体"))), 1);
    // The format stores the decoded strings in is_font and is_num_format.
    EXPECT_EQ(f->is_font, QStringLiteral("黑体"));
    EXPECT_EQ(f->of_set_num_format(sub.to_unicode(QStringLiteral("0.00元"))), 1);
    EXPECT_EQ(f->is_num_format, QStringLiteral("0.00元"));
    EXPECT_EQ(sheet->of_write(0, 0, sub.to_unicode(QStringLiteral("积分卡"))), 1);
    EXPECT_EQ(sheet->of_write(1, 0, sub.to_unicode(QStringLiteral("余额")), f), 1);
    // Merging row 2, columns 0..1, reads back as the half-open {2, 3, 0, 2}.
    EXPECT_EQ(sheet->of_merge_write(2, 0, 2, 1, sub.to_unicode(QStringLiteral("合计")), f), 1);
    EXPECT_EQ(sheet->of_set_header(sub.to_unicode(QStringLiteral("页眉")), 0.4), 1);
    EXPECT_EQ(sheet->of_set_footer(sub.to_unicode(QStringLiteral("页脚")), 0.4), 1);
    // Thai is outside the system code page: it arrives as itself and only the code page
    // turns it into a question mark.
    EXPECT_EQ(sheet->of_write(3, 0, sub.to_unicode(QStringLiteral("ก"))), 1);
    // Only the Thai cell is counted, because every earlier text fits code page 936.
    EXPECT_EQ(book.of_cells_shortened(), 1);
    EXPECT_EQ(sheet->of_write(3, 1, QByteArray()), 1);  // null: an empty text
    EXPECT_EQ(book.of_close(), 1);
  }
  const QJsonObject o = readBack(file);
  ASSERT_FALSE(o[QStringLiteral("sheets")].toArray().isEmpty());
  const QJsonObject s = o[QStringLiteral("sheets")].toArray()[0].toObject();
  EXPECT_EQ(s[QStringLiteral("name")].toString(), QStringLiteral("明细"));
  EXPECT_EQ(cellAt(s, 0, 0)[QStringLiteral("value")].toString(), QStringLiteral("积分卡"));
  EXPECT_EQ(cellAt(s, 1, 0)[QStringLiteral("font")].toString(), QStringLiteral("黑体"));
  EXPECT_EQ(cellAt(s, 1, 0)[QStringLiteral("format")].toString(), QStringLiteral("0.00元"));
  EXPECT_EQ(cellAt(s, 2, 0)[QStringLiteral("value")].toString(), QStringLiteral("合计"));
  EXPECT_EQ(s[QStringLiteral("merged")].toArray(), (QJsonArray{QJsonArray{2, 3, 0, 2}}));
  EXPECT_EQ(s[QStringLiteral("header")].toString(), QStringLiteral("页眉"));
  EXPECT_EQ(s[QStringLiteral("footer")].toString(), QStringLiteral("页脚"));
  EXPECT_EQ(cellAt(s, 3, 0)[QStringLiteral("value")].toString(), QStringLiteral("?"));
  EXPECT_EQ(cellAt(s, 3, 1)[QStringLiteral("value")].toString(), QString());
}

// A BIFF5 sheet has rows 0..16383 and columns 0..255, and anything outside returns -2.
TEST_F(Biff5File, RowsBeyondTheBiff5LimitAreRefusedNotWrapped) {
  const QString file = path("rows.xls");
  {
    n_xls_workbook_v5 book;
    book.of_set_message_sink(uf_show_export_message);
    ASSERT_EQ(book.of_create(file), 1);
    n_xls_worksheet* sheet = book.of_addworksheet();
    n_xls_format* f = book.of_addformat();
    // Each case is tried as a number, a text and a format-only blank at the same cell. Rows 65535
    // and 65536 check that the row is not cut to 16 bits, which would send 65536 to row 0.
    struct Case {
      long row, col;
      int rc;
    } cases[] = {{16383, 0, 1}, {16384, 0, -2}, {65535, 0, -2}, {65536, 0, -2},
                 {0, 255, 1},   {0, 256, -2},   {-1, 0, -2},    {0, -1, -2}};
    for (const Case& c : cases) {
      EXPECT_EQ(sheet->of_write(c.row, c.col, 1.0), c.rc) << c.row << "," << c.col;
      EXPECT_EQ(sheet->of_write(c.row, c.col, QStringLiteral("x")), c.rc) << c.row;
      EXPECT_EQ(sheet->of_write(c.row, c.col, f), c.rc) << c.row;
    }
    // Row height, row format, merge, column width, bitmap, print area and repeat ranges follow the
    // same bounds. A range with either end outside is refused whole.
    EXPECT_EQ(sheet->of_set_row_height(16384, 20.0), -2);
    EXPECT_EQ(sheet->of_set_row_format(20000, f), -2);
    // This merge is refused, so the file holds no merge at all, as the empty "merged" below shows.
    EXPECT_EQ(sheet->of_merge_write(16383, 0, 16384, 1, 1.0, f), -2);
    EXPECT_EQ(sheet->of_set_column_width(256, 10.0), -2);
    EXPECT_EQ(sheet->of_insert_bitmap(16384, 0, QStringLiteral("none.bmp")), -2);
    EXPECT_EQ(sheet->of_print_area(0, 0, 16384, 3), -2);
    EXPECT_EQ(sheet->of_print_area(0, 0, 16383, 256), -2);
    EXPECT_EQ(sheet->of_repeat_rows(16383, 16384), -2);
    EXPECT_EQ(sheet->of_repeat_columns(0, 256), -2);
    // The full-sheet print area is accepted and reads back as rows 0 to 16384 and columns 0 to
    // 256.
    EXPECT_EQ(sheet->of_print_area(0, 0, 16383, 255), 1);
    EXPECT_EQ(book.of_close(), 1);
  }
  const QJsonObject o = readBack(file);
  ASSERT_FALSE(o[QStringLiteral("sheets")].toArray().isEmpty());
  const QJsonObject s = o[QStringLiteral("sheets")].toArray()[0].toObject();
  // Only (16383, 0) and (0, 255) were accepted, so the sheet spans 16384 rows and 256 columns yet
  // holds exactly 2 cells. A wrapped row 65536 would have added a third cell at (0, 0).
  EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), 16384);
  EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), 256);
  EXPECT_EQ(s[QStringLiteral("cells")].toArray().size(), 2);
  EXPECT_TRUE(s[QStringLiteral("merged")].toArray().isEmpty());
  const QJsonArray names = o[QStringLiteral("names")].toArray();
  ASSERT_EQ(names.size(), 1);
  EXPECT_EQ(names[0].toArray()[3].toArray(), (QJsonArray{QJsonArray{0, 1, 0, 16384, 0, 256}}));
}

TEST_F(Biff5File, LongTextsAndManyRecordsReadBack) {
  // Cell texts up to the limit, a page header near its byte limit, a picture whose data runs
  // over several CONTINUE records, and enough cells to leave the small-stream area.
  const QString file = path("long.xls");
  const QString bmp = path("p.bmp");
  {
    // 60 x 40 pixels, 24 bits: 7,200 bytes of image data.
    QByteArray data;
    // Appends v as n little-endian bytes.
    auto le = [&](quint32 v, int n) {
      for (int i = 0; i < n; ++i) data.append(char((v >> (8 * i)) & 0xFF));
    };
    // Each row is 60 * 3 = 180 bytes, already a multiple of 4, so no padding is needed and the
    // image is 180 * 40 = 7,200 bytes.
    const int w = 60, h = 40, row = w * 3;
    // A 14-byte file header and a 40-byte info header, 54 bytes in all, come before the pixels.
    // The file size is therefore 54 + 7,200, and the pixel offset is 54.
    data.append("BM");
    le(54 + row * h, 4);
    le(0, 4);
    le(54, 4);
    // The info header holds its own size (40), width, height, one plane, 24 bits per pixel, no
    // compression, the image size and four zero fields.
    le(40, 4);
    le(w, 4);
    le(h, 4);
    le(1, 2);
    le(24, 2);
    le(0, 4);
    le(row * h, 4);
    for (int i = 0; i < 4; ++i) le(0, 4);
    // Every pixel byte is 0x7F.
    data.append(QByteArray(row * h, '\x7F'));
    QFile out(bmp);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
  }
  {
    n_xls_workbook_v5 book;
    book.of_set_message_sink(uf_show_export_message);
    ASSERT_EQ(book.of_create(file), 1);
    n_xls_worksheet* sheet = book.of_addworksheet();
    // 255 CJK characters take 2 bytes each in code page 936, 510 bytes in all. They are kept whole
    // because the cut for cell text counts characters, not bytes.
    EXPECT_EQ(sheet->of_write(0, 0, QString(255, QChar(0x79EF))), 1);  // 510 bytes
    EXPECT_EQ(sheet->of_write(0, 1, QString(256, QChar('a'))), 1);     // cut to 255
    // a pair of surrogates at the cut goes whole: "?" in this code page
    EXPECT_EQ(sheet->of_write(1, 1, QString(254, QChar('b')) + QString::fromUtf8("𠀀c")), 1);
    // Two cells are counted: the 256 'a' text and the 'b' text. The 255-character CJK text is not
    // counted.
    EXPECT_EQ(book.of_cells_shortened(), 2);
    // The header limit is in bytes. 127 CJK characters are 254 bytes and pass; 128 are 256 bytes
    // and are refused with a box.
    EXPECT_EQ(sheet->of_set_header(QString(127, QChar(0x79EF)), 0.5), 1);  // 254 bytes
    ui->expect(QStringLiteral("错误"), QStringLiteral("头注字符必须少于255个字符"));
    EXPECT_EQ(sheet->of_set_header(QString(128, QChar(0x79EF)), 0.5), -1);  // 256 bytes
    EXPECT_EQ(sheet->of_insert_bitmap(2, 2, bmp), 1);
    // Rows 3 to 3002 add 3000 rows of a number and a text each. This pushes the Book stream past
    // 4096 bytes, the compound-file cutoff below which a stream is kept in the small-stream area.
    for (int r = 3; r < 3003; ++r) {
      sheet->of_write(r, 0, double(r));
      sheet->of_write(r, 1, QStringLiteral("卡%1").arg(r));
    }
    EXPECT_EQ(book.of_close(), 1);
  }
  const QJsonObject o = readBack(file);
  EXPECT_GT(o[QStringLiteral("stream_size")].toInt(), 4096);
  const QJsonObject s = o[QStringLiteral("sheets")].toArray()[0].toObject();
  EXPECT_EQ(cellAt(s, 0, 0)[QStringLiteral("value")].toString(), QString(255, QChar(0x79EF)));
  EXPECT_EQ(cellAt(s, 0, 1)[QStringLiteral("value")].toString(), QString(255, QChar('a')));
  EXPECT_EQ(cellAt(s, 1, 1)[QStringLiteral("value")].toString(), QString(254, QChar('b')) + "?");
  EXPECT_EQ(s[QStringLiteral("header")].toString(), QString(127, QChar(0x79EF)));
  // The last row written is 3002, so nrows is 3003.
  EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), 3003);
  EXPECT_EQ(cellAt(s, 3002, 1)[QStringLiteral("value")].toString(), QStringLiteral("卡3002"));
  EXPECT_EQ(cellAt(s, 3002, 0)[QStringLiteral("value")].toDouble(), 3002.0);
}

TEST_F(Biff5File, FailuresAreReportedAndLeaveNoFile) {
  {
    ui->expect(QStringLiteral("错误"), QStringLiteral("没有指定文件名称!"));
    n_xls_workbook_v5 book;
    book.of_set_message_sink(uf_show_export_message);
    // An empty file name shows its box and returns -1.
    EXPECT_EQ(book.of_create(QString()), -1);
    ui->expect(QStringLiteral("错误"), QStringLiteral("文件不能共享\r\n打开文件失败!"));
    // A path inside a directory that does not exist cannot be opened.
    EXPECT_EQ(book.of_create(path("missing/out.xls")), -1);
    EXPECT_EQ(book.of_close(), 1);  // never opened: nothing written
  }
  {
    // A disk that takes no more than 64 KB: the write fails, of_close says so and no
    // truncated file remains.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    int rc = 0, again = 0;
    {
      n_xls_workbook_v5 book;
      book.of_set_message_sink(uf_show_export_message);
      EXPECT_EQ(book.of_create(path("full.xls")), 1);
      n_xls_worksheet* sheet = book.of_addworksheet();
      // 12000 text cells are meant to exceed the 64 KB limit, so the write fails during of_close.
      for (int r = 0; r < 12000; ++r) sheet->of_write(r, 0, QStringLiteral("x%1").arg(r));
      rc = book.of_close();
      again = book.of_close();
    }
    // The limit and signal handler are restored before any check, so later output and tests run
    // without the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(again, -1);  // asked again, the answer stays
    // The failed close leaves no file, and this directory holds nothing else, so the list is
    // empty.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
  }
  {
    // An export abandoned after the file was opened leaves nothing behind.
    n_xls_workbook_v5 book;
    book.of_set_message_sink(uf_show_export_message);
    ASSERT_EQ(book.of_create(path("abandoned.xls")), 1);
    // The book is destroyed here without of_close.
    book.of_addworksheet()->of_write(0, 0, 1.0);
  }
  // Destroying a book whose file is open deletes that file.
  EXPECT_FALSE(QFile::exists(path("abandoned.xls")));
}
