// The BIFF5 workbook object: opening, sheet names, code page, palette, activation.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "points/xls/n_xls_workbook_v5.h"
#include "points/xls/n_xls_worksheet_v5.h"
#include "points/export/f_dw2excel.h"
#include "support/scripted_ui.h"
#include "xls/xls_test_util.h"

// Every box a test causes must be announced with ui->expect beforehand, or TearDown fails the
// test.
class Biff5Workbook : public ::testing::Test {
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

TEST_F(Biff5Workbook, CreateRegistersTheTwoStandardFormatsFirst) {
  n_xls_workbook_v5 book;
  book.of_set_message_sink(uf_show_export_message);
  // 0x0500 marks BIFF version 5.
  EXPECT_EQ(book.ii_biff_version, 0x0500);
  ui->expect(QStringLiteral("错误"), QStringLiteral("没有指定文件名称!"));
  EXPECT_EQ(book.of_create(QString()), -1);
  // The two standard formats are registered even when of_create fails, bringing il_formatindex to
  // 2. A later successful create finds both keys and adds none.
  EXPECT_EQ(book.il_formatindex, 2);
  EXPECT_EQ(book.of_create(file("a.xls")), 1);
  EXPECT_EQ(book.il_formatindex, 2);  // both keys known: nothing new
  // The temporary format has XF 15, the default, and the URL format has 16, so the next distinct
  // format receives 17.
  EXPECT_EQ(book.of_get_xf(book.invo_tmp_format), 15);
  EXPECT_EQ(book.of_get_xf(book.invo_url_format), 16);
  EXPECT_EQ(book.invo_url_format->ii_color, 12);
  EXPECT_EQ(book.invo_url_format->ii_underline, 1);
  // Palette entries start at colour 8, so colour 10 is ii_palette[2].
  EXPECT_EQ(book.ii_palette[2], (std::array<qint16, 4>{255, 0, 0, 0}));  // colour 10
  ui->expect(QStringLiteral("错误"), QStringLiteral("当前WorkBook没有关闭"));
  EXPECT_EQ(book.of_create(file("b.xls")), -1);
  n_xls_format* f = book.of_addformat();
  // A new format has XF index 0 until registered. One equal to the default shares 15; once its
  // size changes it becomes distinct and gets 17.
  EXPECT_EQ(f->ii_xf_index, 0);
  EXPECT_EQ(book.of_reg_format(f), 15);  // equal to the default: shares XF 15
  f->of_set_size(12);
  EXPECT_EQ(book.of_reg_format(f), 17);

  n_xls_workbook_v5 never;
  never.of_set_message_sink(uf_show_export_message);
  // Closing a book that was never created returns 1 and writes no file.
  EXPECT_EQ(never.of_close(), 1);
  EXPECT_FALSE(QFile::exists(file("never.xls")));
}

TEST_F(Biff5Workbook, SheetNames) {
  n_xls_workbook_v5 book;
  book.of_set_message_sink(uf_show_export_message);
  ASSERT_EQ(book.of_create(file("n.xls")), 1);
  struct Case {
    QString name;
    const char* refusal;  // null: accepted
  } cases[] = {
      {QString(31, QChar('a')), nullptr},
      {QString(32, QChar('b')), "Worksheet名称必须少于31个字符!"},
      {QStringLiteral("a:b"), "非法的Worksheet名称"},
      {QStringLiteral("a*b"), "非法的Worksheet名称"},
      {QStringLiteral("a?b"), "非法的Worksheet名称"},
      {QStringLiteral("a/b"), "非法的Worksheet名称"},
      {QStringLiteral("a\\b"), "非法的Worksheet名称"},
      {QStringLiteral("Sheet1"), nullptr},
      {QStringLiteral(" Sheet1"), nullptr},
      {QStringLiteral("sheet1"), nullptr},
      {QStringLiteral("Sheet1"), "重复的WorkSheet名称"},
  };
  int added = 0;
  for (const Case& c : cases) {
    if (c.refusal) ui->expect(QStringLiteral("错误"), QString::fromUtf8(c.refusal));
    n_xls_worksheet* w = book.of_addworksheet(c.name);
    EXPECT_EQ(w != nullptr, c.refusal == nullptr) << c.name.toStdString();
    if (w) {
      ++added;
      EXPECT_EQ(w->of_get_name(), c.name);
      // ii_index counts accepted sheets from 1, so refused names leave no gap.
      EXPECT_EQ(w->ii_index, added);
    }
  }
  EXPECT_EQ(book.il_worksheetindex, added);
  EXPECT_EQ(book.is_sheetnames.size(), size_t(added));
  // Blank names take the next default name.
  EXPECT_EQ(book.of_addworksheet(QString())->of_get_name(), QStringLiteral("Sheet5"));
  EXPECT_EQ(book.of_addworksheet(QStringLiteral("   "))->of_get_name(), QStringLiteral("Sheet6"));
}

TEST_F(Biff5Workbook, DefaultNameTakenByTheCallerIsADuplicate) {
  n_xls_workbook_v5 book;
  book.of_set_message_sink(uf_show_export_message);
  ASSERT_EQ(book.of_create(file("d.xls")), 1);
  // The caller's "Sheet2" is the first sheet, so the next default name, "Sheet2", collides and is
  // refused.
  ASSERT_NE(book.of_addworksheet(QStringLiteral("Sheet2")), nullptr);
  ui->expect(QStringLiteral("错误"), QStringLiteral("重复的WorkSheet名称"));
  EXPECT_EQ(book.of_addworksheet(), nullptr);
}

TEST_F(Biff5Workbook, ActivationAndFirstTabAreZeroBased) {
  n_xls_workbook_v5 book;
  book.of_set_message_sink(uf_show_export_message);
  ASSERT_EQ(book.of_create(file("act.xls")), 1);
  n_xls_worksheet* a = book.of_addworksheet();
  n_xls_worksheet* b = book.of_addworksheet();
  n_xls_worksheet* c = book.of_addworksheet();
  // of_activate sets the zero-based ii_activesheet and marks the sheet selected.
  EXPECT_EQ(b->of_activate(), 1);
  EXPECT_EQ(book.ii_activesheet, 1);
  EXPECT_TRUE(b->ib_selected);
  // c is the third sheet, so ii_firstsheet becomes 2.
  EXPECT_EQ(c->of_set_first_sheet(), 1);
  EXPECT_EQ(book.ii_firstsheet, 2);
  EXPECT_EQ(a->of_activate(), 1);
  EXPECT_EQ(book.ii_activesheet, 0);
  EXPECT_EQ(book.of_close(), 1);
  // Activating a does not deselect b, so two sheets count as selected at close. c, never
  // activated, stays unselected.
  EXPECT_EQ(book.ii_selected, 2);  // a and b
  EXPECT_FALSE(c->ib_selected);
}

TEST_F(Biff5Workbook, CustomColoursAndCodePages) {
  n_xls_workbook_v5 book;
  book.of_set_message_sink(uf_show_export_message);
  EXPECT_EQ(book.iui_codepage, 936);
  // Before of_create the code page may change freely. 1200 is refused, and the last accepted
  // value, 950, stays.
  EXPECT_EQ(book.of_set_codepage(1252), 1);
  EXPECT_EQ(book.of_set_codepage(950), 1);
  EXPECT_EQ(book.of_set_codepage(1200), -1);
  EXPECT_EQ(book.iui_codepage, 950);
  ASSERT_EQ(book.of_create(file("c.xls")), 1);
  struct Case {
    int index, r, g, b, result;
    const char* message;
  } cases[] = {
      {8, 1, 2, 3, 8, nullptr},
      {63, 255, 255, 255, 63, nullptr},
      {7, 0, 0, 0, -1, "颜色索引 7 超出范围 : 8 <= index <= 63"},
      {64, 0, 0, 0, -1, "颜色索引 64 超出范围 : 8 <= index <= 63"},
      {9, 256, 0, -1, -1, "颜色成分超出范围 : 0 <= color <= 255"},
  };
  for (const Case& c : cases) {
    if (c.message) ui->expect(QStringLiteral("错误"), QString::fromUtf8(c.message));
    EXPECT_EQ(book.of_set_custom_color(c.index, c.r, c.g, c.b), c.result) << c.index;
  }
  EXPECT_EQ(book.ii_palette[0], (std::array<qint16, 4>{1, 2, 3, 0}));
  EXPECT_EQ(book.ii_palette[55], (std::array<qint16, 4>{255, 255, 255, 0}));
  // The refused call for colour 9 left ii_palette[1] at its white default.
  EXPECT_EQ(book.ii_palette[1], (std::array<qint16, 4>{255, 255, 255, 0}));  // unchanged
  book.of_addworksheet();
  EXPECT_EQ(book.of_set_codepage(1252), -1);  // a sheet may already hold converted text
  EXPECT_EQ(book.iui_codepage, 950);
}
