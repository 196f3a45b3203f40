// The export's colour mapper: system colours resolved, fixed colours, custom palette entries
// from 63 downwards, a full palette.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>
#include <vector>

#include "export/export_test_util.h"
#include "platform/winapi/winapi.h"
#include "points/export/n_dwr_colors.h"
#include "points/xls/n_xls_workbook.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "points/export/f_dw2excel.h"
#include "support/scripted_ui.h"

namespace {

// A workbook that records the palette entries it is asked to set.
class RecordingWorkbook : public n_xls_workbook {
 public:
  struct Call {
    int index, red, green, blue;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  int of_set_custom_color(int index, int red, int green, int blue) override {
    calls.push_back({index, red, green, blue});
    return index;
  }
};

struct Mapper {
  RecordingWorkbook book;
  n_dwr_colors colors;
  Mapper() { colors.invo_writer = &book; }
};

}  // namespace

TEST(ColourMapper, ResolvesSystemColoursOnly) {
  n_dwr_colors colors;
  struct Case {
    qint32 in, out;
  } cases[] = {
      {0, 0},
      {255, 255},
      {16777215, 16777215},
      {-5, -5},
      {-2147483647 - 1, -2147483647 - 1},
      {536870912, 536870912},
      {67108864, qint32(winapi::GetSysColor(15))},
      {268435456, qint32(winapi::GetSysColor(12))},
      {134217752, qint32(winapi::GetSysColor(24))},
      {134217728 + 5, qint32(winapi::GetSysColor(5))},
      {134217728, qint32(winapi::GetSysColor(0))},
      // none of the special values: looked up as themselves minus 134217728, unsigned;
      // the table has no such entries
      {33554432, 0},
      {1073741824, 0},
      {553648127, 0},
      {16777216, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(colors.of_get_color(c.in), c.out) << c.in;
  // the table really resolves: window background white, button face grey
  EXPECT_EQ(colors.of_get_color(134217728 + 5), 0xFFFFFF);
  EXPECT_NE(colors.of_get_color(67108864), 0);
}

TEST(ColourMapper, FixedColoursTakeNoPaletteEntry) {
  Mapper m;
  struct Case {
    qint32 color;
    qint16 index;
  } cases[] = {{536870912, 65}, {0, 8}, {16777215, 9}, {255, 10}, {65280, 11}, {16711680, 12}};
  for (const Case& c : cases) EXPECT_EQ(m.colors.of_get_custom_color_index(c.color), c.index) << c.color;
  EXPECT_EQ(m.colors.of_get_keys_count(), 0u);
  EXPECT_TRUE(m.book.calls.empty());
  // transparent passes the resolver unchanged and then means "no fill"
  EXPECT_EQ(m.colors.of_get_custom_color_index(m.colors.of_get_color(536870912)), 65);
}

TEST(ColourMapper, CustomColoursFromSixtyThreeDownOncePerColour) {
  Mapper m;
  const qint32 a = 15793151, b = 8388608;  // 0xF0FBFF, 0x800000
  EXPECT_EQ(m.colors.of_get_custom_color_index(a), 63);
  EXPECT_EQ(m.colors.of_get_custom_color_index(b), 62);
  EXPECT_EQ(m.colors.of_get_custom_color_index(a), 63);
  using Call = RecordingWorkbook::Call;
  EXPECT_EQ(m.book.calls, (std::vector<Call>{{63, 255, 251, 240}, {62, 0, 0, 128}}));
  EXPECT_EQ(m.colors.of_get_keys_count(), 2u);
}

TEST(ColourMapper, FullPaletteKeepsTheFixedEntriesAndUsesTheNearestColour) {
  Mapper m;
  // 60 distinct row colours, as a colour expression over a long list gives them
  std::vector<qint32> colours;
  for (int i = 0; i < 60; ++i) colours.push_back(0x102030 + i * 0x000300);
  for (int i = 0; i < 51; ++i) EXPECT_EQ(m.colors.of_get_custom_color_index(colours[size_t(i)]), 63 - i);
  EXPECT_EQ(m.book.calls.size(), 51u);
  EXPECT_EQ(m.book.calls.back().index, 13);
  // the palette is full: no entry of a fixed colour is touched, the nearest held colour is used
  EXPECT_EQ(m.colors.of_get_custom_color_index(colours[51]), 13);
  EXPECT_EQ(m.colors.of_get_custom_color_index(colours[59]), 13);
  EXPECT_EQ(m.colors.of_get_custom_color_index(colours[0] + 1), 63);
  EXPECT_EQ(m.colors.of_get_custom_color_index(254), 10);      // nearly red
  EXPECT_EQ(m.colors.of_get_custom_color_index(0xFEFFFF), 9);  // nearly white
  EXPECT_EQ(m.colors.of_get_custom_color_index(0x010000), 8);  // nearly black
  EXPECT_EQ(m.book.calls.size(), 51u);
  for (const RecordingWorkbook::Call& c : m.book.calls) EXPECT_GE(c.index, 13);
  EXPECT_EQ(m.colors.of_get_keys_count(), 51u);
  // every known colour keeps its index; fixed colours keep theirs
  for (int i = 0; i < 51; ++i) EXPECT_EQ(m.colors.of_get_custom_color_index(colours[size_t(i)]), 63 - i);
  EXPECT_EQ(m.colors.of_get_custom_color_index(255), 10);
  EXPECT_EQ(m.colors.of_get_custom_color_index(16711680), 12);
}

TEST(ColourMapper, FixedColoursKeepTheirPaletteInTheWrittenFile) {
  // red text after 60 custom colours is still red in the workbook's palette
  QTemporaryDir dir;
  const QString path = dir.filePath("palette.xls");
  n_xls_workbook_v97 book;
  book.of_set_message_sink(uf_show_export_message);
  ASSERT_EQ(book.of_create(path), 1);
  n_dwr_colors colors;
  colors.invo_writer = &book;
  n_xls_worksheet* sheet = book.of_addworksheet(QStringLiteral("s"));
  for (int i = 0; i < 60; ++i) {
    n_xls_format* f = book.of_addformat();
    f->of_set_color(long(colors.of_get_custom_color_index(0x102030 + i * 0x000300)));
    sheet->of_write(i + 1, 0, QStringLiteral("x"), f);
  }
  n_xls_format* red = book.of_addformat();
  red->of_set_color(long(colors.of_get_custom_color_index(255)));
  sheet->of_write(0, 0, QStringLiteral("red"), red);
  ASSERT_EQ(book.of_close(), 1);
  const QJsonObject sh = exporttest::sheet(exporttest::readXls(path));
  EXPECT_EQ(exporttest::cell(sh, 0, 0).value("colour").toArray(), (QJsonArray{255, 0, 0}));
  EXPECT_EQ(exporttest::cell(sh, 1, 0).value("colour").toArray(), (QJsonArray{0x30, 0x20, 0x10}));
}

TEST(ColourMapper, NegativeColourIsNoColour) {
  Mapper m;
  EXPECT_EQ(m.colors.of_get_color(-5), -5);
  EXPECT_EQ(m.colors.of_get_custom_color_index(-5), -1);
  EXPECT_EQ(m.colors.of_get_custom_color_index(-1), -1);
  EXPECT_TRUE(m.book.calls.empty());
  EXPECT_EQ(m.colors.of_get_keys_count(), 0u);

  // with the BIFF8 writer no message comes up and the next colour still gets the first entry
  testsupport::ScriptedUi* ui = testsupport::installScriptedUi();
  n_xls_workbook_v97 book;
  book.of_set_message_sink(uf_show_export_message);
  n_dwr_colors colors;
  colors.invo_writer = &book;
  EXPECT_EQ(colors.of_get_custom_color_index(-1), -1);
  EXPECT_EQ(colors.of_get_custom_color_index(0x00FF80), 63);
  EXPECT_TRUE(ui->shown.empty());
  testsupport::restoreQtUi();
}
