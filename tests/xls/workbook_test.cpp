// The BIFF8 workbook object: opening, sheet names, palette, activation, sheet limits.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "points/xls/n_xls_workbook_v97.h"
#include "points/xls/n_xls_worksheet_v97.h"
#include "points/export/f_dw2excel.h"
#include "support/scripted_ui.h"
#include "xls/xls_test_util.h"

using xlstest::dump;
using xlstest::hex;

// Each test lists up front, with ui->expect, the messages it will cause; TearDown checks that all
// of them were shown and then restores the normal UI.
class Workbook : public ::testing::Test {
 protected:
  void SetUp() override { ui = testsupport::installScriptedUi(); }
  void TearDown() override {
    EXPECT_TRUE(ui->allShown());
    testsupport::restoreQtUi();
  }
  QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  testsupport::ScriptedUi* ui = nullptr;
  QTemporaryDir dir;
};

TEST_F(Workbook, CreateRegistersTheTwoStandardFormatsFirst) {
  ui->expect(QStringLiteral("错误"), QStringLiteral("没有指定文件名称"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("当前WorkBook不能关闭"));
  n_xls_workbook_v97 book;
  book.of_set_message_sink(uf_show_export_message);
  // An empty name fails with the first message; il_formatindex is 2 both before and after a
  // successful create, so the two standard formats are counted once and not again per create.
  EXPECT_EQ(book.of_create(QString()), -1);
  EXPECT_EQ(book.il_formatindex, 2);
  EXPECT_EQ(book.of_create(file("a.xls")), 1);
  EXPECT_EQ(book.il_formatindex, 2);
  // The two standard formats are XFs 15 and 16, so the first user format that differs from the
  // default gets 17.
  EXPECT_EQ(book.of_get_xf(book.invo_tmp_format), 15);
  EXPECT_EQ(book.of_get_xf(book.invo_url_format), 16);
  // A second create on a book that is already open fails with the second message.
  EXPECT_EQ(book.of_create(file("b.xls")), -1);
  auto* f = book.of_addformat();
  EXPECT_EQ(book.of_reg_format(f), 15);  // defaults share the default XF
  f->of_set_size(12);
  EXPECT_EQ(book.of_reg_format(f), 17);
  EXPECT_EQ(book.of_set_temp_dir(QStringLiteral("/tmp")), 0);
  EXPECT_EQ(book.of_set_codepage(936), 1);
}

TEST_F(Workbook, SheetNames) {
  ui->expect(QStringLiteral("错误"), QStringLiteral("Worksheet名称长度必须少于31个字符!"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("非法的WorkSheet名称!"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("非法的WorkSheet名称!"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("WorkSheet名称重复"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("WorkSheet名称重复"));
  n_xls_workbook_v97 book;
  book.of_set_message_sink(uf_show_export_message);
  ASSERT_EQ(book.of_create(file("n.xls")), 1);
  EXPECT_NE(book.of_addworksheet(QString(31, QChar('x'))), nullptr);
  // 31 characters pass, 32 are refused with the length message.
  EXPECT_EQ(book.of_addworksheet(QString(32, QChar('y'))), nullptr);
  EXPECT_EQ(book.of_addworksheet(QStringLiteral("a/b")), nullptr);
  EXPECT_EQ(book.of_addworksheet(QStringLiteral("a:b")), nullptr);
  // Square brackets are allowed in a name; '/' and ':' are not.
  EXPECT_NE(book.of_addworksheet(QStringLiteral("[期末]")), nullptr);
  EXPECT_NE(book.of_addworksheet(QStringLiteral("sheet3")), nullptr);
  // A name of blanks falls back to the default name; three sheets exist already, so it becomes
  // Sheet4.
  n_xls_worksheet* blank = book.of_addworksheet(QStringLiteral("   "));
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->of_get_name(), QStringLiteral("Sheet4"));
  EXPECT_EQ(book.of_addworksheet(QStringLiteral("Sheet4")), nullptr);
  // Duplicates are found by exact comparison: a change of case or added spaces makes a new name.
  EXPECT_NE(book.of_addworksheet(QStringLiteral("SHEET4")), nullptr);
  EXPECT_NE(book.of_addworksheet(QStringLiteral(" Sheet4 ")), nullptr);
  // The next default name is taken already: refused as a duplicate.
  EXPECT_NE(book.of_addworksheet(QStringLiteral("Sheet8")), nullptr);
  // Seven sheets now exist, so the default name is Sheet8, taken at 401; this is the second
  // duplicate message.
  EXPECT_EQ(book.of_addworksheet(), nullptr);
  // A character that the system code page lacks keeps its place in the file's name.
  n_xls_worksheet* thai = book.of_addworksheet(QStringLiteral("กข表"));
  ASSERT_NE(thai, nullptr);
  // The narrow name puts one '_' for each character the code page lacks, while of_get_name_unicode
  // keeps all three characters as UTF-16 little-endian.
  EXPECT_EQ(thai->is_worksheetname, QStringLiteral("__表"));
  EXPECT_EQ(thai->of_get_name_unicode(), hex("01 0E 02 0E 68 88"));
  // Refused names are not counted: the Thai-named sheet is the eighth one made.
  EXPECT_EQ(book.il_worksheetindex, 8);
  EXPECT_EQ(thai->ii_index, 8);
}

TEST_F(Workbook, DefaultNamesAndTheSheetOfAnEmptyWorkbook) {
  n_xls_workbook_v97 book;
  book.of_set_message_sink(uf_show_export_message);
  ASSERT_EQ(book.of_create(file("d.xls")), 1);
  EXPECT_EQ(book.of_addworksheet()->of_get_name(), QStringLiteral("Sheet1"));
  EXPECT_EQ(book.of_addworksheet()->of_get_name(), QStringLiteral("Sheet2"));
  n_xls_workbook_v97 empty;
  empty.of_set_message_sink(uf_show_export_message);
  ASSERT_EQ(empty.of_create(file("e.xls")), 1);
  // Closing a book without sheets adds Sheet1, so the file still holds one sheet.
  EXPECT_EQ(empty.of_close(), 1);
  EXPECT_EQ(empty.il_worksheetindex, 1);
  EXPECT_EQ(empty.invo_worksheets[0]->of_get_name(), QStringLiteral("Sheet1"));
  EXPECT_EQ(empty.of_close(), 1);  // a second close writes nothing
}

TEST_F(Workbook, ActivationIsStoredZeroBased) {
  const QString path = file("act.xls");
  {
    n_xls_workbook_v97 book;
    book.of_set_message_sink(uf_show_export_message);
    ASSERT_EQ(book.of_create(path), 1);
    book.of_addworksheet();
    n_xls_worksheet* second = book.of_addworksheet();
    n_xls_worksheet* third = book.of_addworksheet();
    EXPECT_EQ(second->of_activate(), 1);
    EXPECT_EQ(third->of_select(), 1);
    EXPECT_EQ(second->of_set_first_sheet(), 1);
    // The second of three sheets is stored as 1.
    EXPECT_EQ(book.ii_activesheet, 1);
    EXPECT_EQ(book.ii_firstsheet, 1);
    ASSERT_EQ(book.of_close(), 1);
  }
  auto recs = xlstest::records(xlstest::workbookStream(path));
  auto window1 = xlstest::only(recs, 0x003D);
  ASSERT_EQ(window1.size(), 1u);
  EXPECT_EQ(dump(window1[0].body.mid(10, 6)), dump(hex("01 00 01 00 02 00")));
  auto window2 = xlstest::only(recs, 0x023E);
  // One WINDOW2 record per sheet, in sheet order.
  ASSERT_EQ(window2.size(), 3u);
  // only the active sheet is displayed; the selected ones carry their own bit
  EXPECT_EQ(dump(window2[0].body.left(2)), dump(hex("B6 00")));  // first sheet not selected
  EXPECT_EQ(dump(window2[1].body.left(2)), dump(hex("B6 06")));
  EXPECT_EQ(dump(window2[2].body.left(2)), dump(hex("B6 02")));
}

TEST_F(Workbook, CustomColours) {
  ui->expect(QStringLiteral("错误"), QStringLiteral("颜色 index7 超出范围 : 8 <= index <= 64"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("颜色 index65 超出范围 : 8 <= index <= 64"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("颜色组成超出范围: 0 <= color <= 255"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("颜色组成超出范围: 0 <= color <= 255"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("颜色 index99 超出范围 : 8 <= index <= 64"));
  const QString path = file("pal.xls");
  {
    n_xls_workbook_v97 book;
    book.of_set_message_sink(uf_show_export_message);
    EXPECT_EQ(book.of_set_custom_color(9, 1, 1, 1), 9);  // before create: lost
    ASSERT_EQ(book.of_create(path), 1);
    EXPECT_EQ(book.of_set_custom_color(8, 1, 2, 3), 8);
    EXPECT_EQ(book.of_set_custom_color(63, 255, 255, 255), 63);
    EXPECT_EQ(book.of_set_custom_color(62, 9, 9, 9), 62);
    // Index 62 set twice keeps the later values, seen in the palette below.
    EXPECT_EQ(book.of_set_custom_color(62, 4, 5, 6), 62);
    EXPECT_EQ(book.of_set_custom_color(7, 0, 0, 0), -1);
    EXPECT_EQ(book.of_set_custom_color(65, 0, 0, 0), -1);
    EXPECT_EQ(book.of_set_custom_color(8, 256, 0, 0), -1);
    EXPECT_EQ(book.of_set_custom_color(8, 0, -1, 0), -1);
    // Both the index and a component are out of range, yet only the index message appears, so the
    // index is checked first.
    EXPECT_EQ(book.of_set_custom_color(99, 300, 0, 0), -1);
    EXPECT_EQ(book.of_set_custom_color(64, 1, 1, 1), -1);  // no such entry: nothing written
    ASSERT_EQ(book.of_close(), 1);
  }
  auto pal = xlstest::only(xlstest::records(xlstest::workbookStream(path)), 0x0092);
  ASSERT_EQ(pal.size(), 1u);
  const QByteArray& b = pal[0].body;
  // Entries take four bytes each after the first two, so bytes 2 to 9 are indices 8 and 9; index 9
  // does not show 1,1,1 because the call made before create was dropped. The last eight bytes are
  // indices 62 and 63.
  EXPECT_EQ(dump(b.mid(2, 8)), dump(hex("01 02 03 00 FF FF FF 00")));
  EXPECT_EQ(dump(b.right(8)), dump(hex("04 05 06 00 FF FF FF 00")));
}

TEST_F(Workbook, CellsOutsideTheSheetAreRefusedNotWrapped) {
  const QString path = file("lim.xls");
  {
    n_xls_workbook_v97 book;
    book.of_set_message_sink(uf_show_export_message);
    ASSERT_EQ(book.of_create(path), 1);
    n_xls_worksheet* s = book.of_addworksheet();
    struct Case {
      long row, col;
      int rc;
    } cases[] = {{65535, 255, 1}, {65536, 0, -2}, {70000, 0, -2}, {0, 256, -2},
                 {-1, 0, -2},     {0, -1, -2},    {131072, 1, -2}};
    // Each case tries a number, a text and a blank; only the first case is in range, and all three
    // of its writes go to the same cell.
    for (const Case& c : cases) {
      EXPECT_EQ(s->of_write(c.row, c.col, 1.0), c.rc) << c.row << "," << c.col;
      EXPECT_EQ(s->of_write(c.row, c.col, QStringLiteral("t")), c.rc) << c.row << "," << c.col;
      EXPECT_EQ(s->of_write(c.row, c.col), c.rc) << c.row << "," << c.col;
    }
    // texts up to what a string table entry counts go whole; longer ones are cut there,
    // before a surrogate pair that would be split, and counted once each
    const QString pair = QStringLiteral("\U0001F600");
    EXPECT_EQ(s->of_write(1, 0, QString(32768, QChar('x'))), 1);
    EXPECT_EQ(s->of_write(2, 0, QString(65535, QChar('y'))), 1);
    EXPECT_EQ(s->of_write(3, 0, QString(70000, QChar('w'))), 1);
    // 65534 characters plus a surrogate pair make 65536 UTF-16 units; a cut at 65535 would split
    // the pair, so the text is cut to 65534. Together with row 3's 70000 characters cut to 65535,
    // that makes two shortened cells.
    EXPECT_EQ(s->of_write(4, 0, QString(65534, QChar('v')) + pair), 1);
    EXPECT_EQ(s->of_write(5, 0, QString(300, QChar('z'))), 1);
    EXPECT_EQ(book.of_cells_shortened(), 2);
    ASSERT_EQ(book.of_close(), 1);
  }
  auto recs = xlstest::records(xlstest::workbookStream(path));
  // One NUMBER record, the in-range 1.0; six LABELSST, the "t" cell plus rows 1 to 5.
  EXPECT_EQ(xlstest::only(recs, 0x0203).size(), 1u);
  EXPECT_EQ(xlstest::only(recs, 0x00FD).size(), 6u);
  auto dim = xlstest::only(recs, 0x0200);
  ASSERT_EQ(dim.size(), 1u);
  EXPECT_EQ(dump(dim[0].body), dump(hex("01 00 00 00 00 00 01 00 00 00 00 01 00 00")));
  auto sst = xlstest::only(recs, 0x00FC);
  ASSERT_EQ(sst.size(), 1u);
  EXPECT_EQ(dump(sst[0].body.left(8)), dump(hex("06 00 00 00 06 00 00 00")));
}
