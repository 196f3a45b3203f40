// The export's colour mapper: system colours resolved, fixed colours, custom palette entries
// from 63 downwards, a full palette.
#include <gtest/gtest.h>

#include <vector>

#include "export/string_test_util.h"
#include "platform/winapi/winapi.h"
#include "points/export/n_dwr_colors.h"
#include "points/xls/n_xls_workbook.h"
#include "points/xls/n_xls_workbook_v97.h"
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

TEST(ColourMapper, FullPaletteRefusesTheFiftySeventh) {
  Mapper m;
  std::vector<qint32> colours;
  for (int i = 0; i < 56; ++i) colours.push_back(0x010203 + i * 0x000100);
  for (int i = 0; i < 56; ++i) EXPECT_EQ(m.colors.of_get_custom_color_index(colours[size_t(i)]), 63 - i);
  // the 52nd to 56th take the entries the fixed colours point at
  EXPECT_EQ(m.colors.of_get_custom_color_index(colours[51]), 12);
  EXPECT_EQ(m.colors.of_get_custom_color_index(colours[55]), 8);
  EXPECT_EQ(m.book.calls.size(), 56u);
  EXPECT_EQ(m.book.calls.back().index, 8);
  // a new colour: -1, nothing added, the writer not asked
  EXPECT_EQ(m.colors.of_get_custom_color_index(0x123456), -1);
  EXPECT_EQ(m.colors.of_get_keys_count(), 56u);
  EXPECT_EQ(m.book.calls.size(), 56u);
  // every known colour keeps its index; fixed colours keep theirs
  for (int i = 0; i < 56; ++i) EXPECT_EQ(m.colors.of_get_custom_color_index(colours[size_t(i)]), 63 - i);
  EXPECT_EQ(m.colors.of_get_custom_color_index(0), 8);
  EXPECT_EQ(m.colors.of_get_custom_color_index(16711680), 12);
}

TEST(ColourMapper, NegativeColourIsRecordedAndRefusedByTheWriter) {
  Mapper m;
  EXPECT_EQ(m.colors.of_get_color(-5), -5);
  EXPECT_EQ(m.colors.of_get_custom_color_index(-5), 63);
  ASSERT_EQ(m.book.calls.size(), 1u);
  EXPECT_EQ(m.book.calls[0], (RecordingWorkbook::Call{63, -5, 0, 0}));
  EXPECT_EQ(m.colors.of_get_custom_color_index(-5), 63);
  EXPECT_EQ(m.book.calls.size(), 1u);

  // the BIFF8 writer refuses the components with its own message; the index stands
  testsupport::ScriptedUi* ui = testsupport::installScriptedUi();
  ui->expect(QString::fromUtf8("错误"), QString::fromUtf8("颜色组成超出范围: 0 <= color <= 255"));
  n_xls_workbook_v97 book;
  n_dwr_colors colors;
  colors.invo_writer = &book;
  EXPECT_EQ(colors.of_get_custom_color_index(-1), 63);
  EXPECT_EQ(colors.of_get_custom_color_index(0x00FF80), 62);  // a valid one is accepted silently
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.size(), 1u);
  testsupport::restoreQtUi();
}
