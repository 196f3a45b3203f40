// The writer and the export show nothing themselves: with no user interface at hand they run,
// answer their results, and hand each message to the sink their caller set, in order.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "points/export/n_dwr_service.h"
#include "points/xls/n_xls_subroutines_v97.h"
#include "points/xls/n_xls_workbook_v5.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "points/xls/n_xls_worksheet.h"
#include "rt/ui.h"

namespace {

// A form that must never be used: every call fails the test.
class NoUi : public rt::Ui {
 public:
  // Each override records a failure that names what was attempted and returns a plain value, so
  // the code under test runs on.
  int messageBox(const QString& title, const QString& text, rt::Icon, rt::Buttons, int) override {
    ADD_FAILURE() << "box shown: " << title.toStdString() << " / " << text.toStdString();
    return 1;
  }
  rt::FileDialogResult saveFileName(const QString&, const QString&, const QString&, const QString&) override {
    ADD_FAILURE() << "file dialog";
    return {};
  }
  rt::FileDialogResult openFileName(const QString&, const QString&, const QString&, const QString&) override {
    ADD_FAILURE() << "file dialog";
    return {};
  }
  int folderName(const QString&, QString&) override {
    ADD_FAILURE() << "folder dialog";
    return 0;
  }
  int run(const QString&, const QStringList&) override {
    ADD_FAILURE() << "program started";
    return -1;
  }
  int openDocument(const QString&) override {
    ADD_FAILURE() << "document opened";
    return -1;
  }
  void beep(int) override { ADD_FAILURE() << "beep"; }
  void wait(int) override { ADD_FAILURE() << "wait"; }
};

using Icon = rt::Icon;
// Told keeps the parts of a notice the tests compare.
struct Told {
  QString title, text;
  Icon icon;
};

class MessageSink : public ::testing::Test {
 protected:
  // SetUp installs NoUi and keeps the previous interface for TearDown to restore, so later tests
  // find it unchanged.
  void SetUp() override { previous = rt::setUi(std::make_unique<NoUi>()); }
  void TearDown() override { rt::setUi(std::move(previous)); }
  // The sink appends notices to told in arrival order. expectTold checks the count first, then
  // each entry.
  n_xls_message_sink sink() {
    return [this](const rt::Notice& m) { told.push_back({m.title, m.text, m.icon}); };
  }
  void expectTold(const std::vector<Told>& expected) {
    ASSERT_EQ(told.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(told[i].title, expected[i].title) << i;
      EXPECT_EQ(told[i].text, expected[i].text) << i;
      EXPECT_EQ(told[i].icon, expected[i].icon) << i;
    }
  }
  std::unique_ptr<rt::Ui> previous;
  std::vector<Told> told;
  QTemporaryDir dir;
};

}  // namespace

// Both file versions: each refusal comes back as its result and reaches the sink in the order
// it happened; the writing around the refusals goes on and the file is complete.
TEST_F(MessageSink, TheWriterHandsItsRefusalsToTheSinkInOrder) {
  // Each version has its own wording for the same six refusals, so one sequence of calls serves
  // both.
  struct Case {
    const char* version;
    std::function<std::unique_ptr<n_xls_workbook>()> make;
    std::vector<Told> expected;
  } cases[] = {
      {"97",
       [] { return std::make_unique<n_xls_workbook_v97>(); },
       {{"错误", "没有指定文件名称", Icon::StopSign},
        {"错误", "Worksheet名称长度必须少于31个字符!", Icon::StopSign},
        {"错误", "WorkSheet名称重复", Icon::StopSign},
        {"错误", "颜色 index70 超出范围 : 8 <= index <= 64", Icon::Information},
        {"错误", "不能合并单元格!", Icon::StopSign},
        {"错误", "缩放比例范围是: 10-400", Icon::StopSign}}},
      {"5",
       [] { return std::make_unique<n_xls_workbook_v5>(); },
       {{"错误", "没有指定文件名称!", Icon::StopSign},
        {"错误", "Worksheet名称必须少于31个字符!", Icon::StopSign},
        {"错误", "重复的WorkSheet名称", Icon::StopSign},
        {"错误", "颜色索引 70 超出范围 : 8 <= index <= 63", Icon::Information},
        {"错误", "不能合并单元格!", Icon::StopSign},
        {"错误", "缩放比例范围是从 : 10-400", Icon::StopSign}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    told.clear();
    const QString file = dir.filePath(QStringLiteral("m%1.xls").arg(QLatin1String(c.version)));
    {
      std::unique_ptr<n_xls_workbook> book = c.make();
      book->of_set_message_sink(sink());
      // Refused in order: no name, a 32-character sheet name, a duplicate, colour 70, a one-cell
      // merge and zoom 5. The writes between them succeed.
      EXPECT_EQ(book->of_create(QString()), -1);
      ASSERT_EQ(book->of_create(file), 1);
      EXPECT_EQ(book->of_addworksheet(QString(32, QChar('x'))), nullptr);
      n_xls_worksheet* sheet = book->of_addworksheet(QStringLiteral("a"));
      ASSERT_NE(sheet, nullptr);
      EXPECT_EQ(book->of_addworksheet(QStringLiteral("a")), nullptr);
      EXPECT_EQ(book->of_set_custom_color(70, 0, 0, 0), -1);
      EXPECT_EQ(sheet->of_write(0, 0, 1.5, nullptr), 1);
      EXPECT_EQ(sheet->of_merge_write(2, 2, 2, 2, 1.0, nullptr), -1);
      EXPECT_EQ(sheet->of_set_zoom(5), -1);
      EXPECT_EQ(sheet->of_write(1, 0, 2.5, nullptr), 1);
      // The writer is destroyed when the block ends, before notices and file size are checked.
      EXPECT_EQ(book->of_close(), 1);
    }
    expectTold(c.expected);
    EXPECT_GT(QFileInfo(file).size(), 0);
  }
}

TEST_F(MessageSink, WithoutASinkTheRefusalIsOnlyItsResult) {
  // With no sink, NoUi records nothing, so each refusal is only its -1.
  n_xls_workbook_v97 book;
  EXPECT_EQ(book.of_create(QString()), -1);
  ASSERT_EQ(book.of_create(dir.filePath(QStringLiteral("n.xls"))), 1);
  n_xls_worksheet* sheet = book.of_addworksheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->of_set_zoom(401), -1);
  EXPECT_EQ(book.of_close(), 1);
  n_xls_subroutines_v97 sub;
  // An unknown letter for a double still answers 8 zero bytes.
  EXPECT_EQ(sub.of_pack('x', 1.0), QByteArray(8, '\0'));
}

TEST_F(MessageSink, ThePackerTellsAnUnknownLetter) {
  n_xls_subroutines_v97 sub;
  // 'D' with a double answers 8 zero bytes and 'q' with an unsigned value answers empty bytes,
  // each with its own notice.
  sub.is_sink = sink();
  EXPECT_EQ(sub.of_pack('D', 1.0), QByteArray(8, '\0'));
  EXPECT_TRUE(sub.of_pack('q', quint32(1)).isEmpty());
  expectTold({{"错误", "参数类型错误of_pack('D',double)", Icon::StopSign},
              {"错误", "非法的参数类型of_pack('q', ulong)", Icon::StopSign}});
}

// The export's stop goes to its own sink; the writer it was given is left untouched.
TEST_F(MessageSink, TheExportTellsWhyItStops) {
  n_xls_workbook_v97 writer;
  n_dwr_service svc;
  svc.of_set_message_sink(sink());
  // A null report ends of_create with -1 and one notice, before any file exists.
  EXPECT_EQ(svc.of_create(nullptr, &writer, dir.filePath(QStringLiteral("e.xls"))), -1);
  expectTold({{"错误", "报表为空", Icon::StopSign}});
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("e.xls"))));
}
