// Receipt printer binding and the split function it uses.
#include <gtest/gtest.h>

#include "settings/settings_fixture.h"
#include "support/disk_full.h"
#include "support/driver.h"
#include "varnel/settings/printers.h"
#include "varnel/settings/split.h"
#include "varnel/settings/w_setupprt.h"

using settings_test::SettingsFolder;

TEST(Split, PiecesCountsAndTheArrayLeftBehind) {
  struct Case {
    std::optional<QString> text, sep;
    int count;
    QStringList pieces;
  } cases[] = {
      {QString("x,y"), QString(","), 2, {"x", "y"}},
      {QString(""), QString(","), 1, {""}},
      {QString("a,"), QString(","), 2, {"a", ""}},
      {QString(",a"), QString(","), 2, {"", "a"}},
      {QString("a,,b"), QString(","), 3, {"a", "", "b"}},
      {QString(" a \t b "), QString("\t"), 2, {" a ", " b "}},
      {QString("a::b:c::"), QString("::"), 3, {"a", "b:c", ""}},
      {QString("a:::b"), QString("::"), 2, {"a", ":b"}},
      {QString("abc"), QString(""), 1, {"abc"}},
  };
  // Pieces are stored from index 1, so a[0] is never compared. For "a::b:c::" with "::", the
  // pieces are "a", "b:c" and an empty tail, so the count is 3. For "a:::b" the leftmost "::"
  // matches, which leaves ":b".
  for (const Case& c : cases) {
    SCOPED_TRACE((c.text.value_or("<null>") + " / " + c.sep.value_or("<null>")).toStdString());
    std::vector<QString> a;
    EXPECT_EQ(split(c.text, c.sep, a), c.count);
    QStringList got;
    // Reading a[1..count] also checks that split made the vector at least count+1 long.
    for (int i = 1; i <= c.count; ++i) got << a[size_t(i)];
    EXPECT_EQ(got, c.pieces);
  }
  // A longer vector is not shrunk: only slots 1 and 2 are overwritten, and "3".."5" stay as they
  // were.
  std::vector<QString> five = {"", "1", "2", "3", "4", "5"};
  EXPECT_EQ(split(QString("x\ny"), QString("\n"), five), 2);
  EXPECT_EQ(five, (std::vector<QString>{"", "x", "y", "3", "4", "5"}));
  // A null text or separator returns 0 and leaves the vector exactly as the previous call left it.
  EXPECT_EQ(split(std::nullopt, QString(","), five), 0);
  EXPECT_EQ(split(QString("a"), std::nullopt, five), 0);
  EXPECT_EQ(five, (std::vector<QString>{"", "x", "y", "3", "4", "5"}));
}

namespace {
class Printer : public SettingsFolder {
 protected:
  // Installs the printers given as lines of name, driver and port separated by tabs.
  void listed(const QString& lines) {
    // Clearing first makes each call replace the installed printers instead of adding to them.
    printers->list.clear();
    for (const QString& l : lines.split('\n', Qt::SkipEmptyParts)) {
      const QStringList f = l.split('\t');
      // f.value gives an empty string for a missing field, so a line without tabs still adds a
      // printer.
      printers->add(f.value(0), f.value(1), f.value(2));
    }
  }
  QStringList entries(w_setupprt* w) {
    QStringList out;
    // Text is 1-based, so entries run from 1 to count().
    for (int i = 1; i <= w->ddlb_printer->count(); ++i) out << w->ddlb_printer->Text(i);
    return out;
  }
};
}  // namespace

TEST_F(Printer, ListsNamesTrimmedAndPreselectsTheBoundOne) {
  // The second name carries spaces on both sides. The list shows it trimmed, and the bound key
  // "Receipt 58" still preselects it.
  listed("Office\tdrv\tLPT1:\n  Receipt 58 \tPOS\tUSB001\nreceipt\tx\ty");
  setKey("PRINT", "PRINTER", "Receipt 58");
  drive<w_setupprt>("w_setupprt", [&](w_setupprt* w) {
    EXPECT_EQ(entries(w), QStringList({"Office", "Receipt 58", "receipt"}));
    EXPECT_EQ(w->ddlb_printer->text(), "Receipt 58");
  });
  setKey("PRINT", "PRINTER", "receipt");
  // "receipt" is the third entry, so selectedIndex is 3. selectedIndex counts from 1, while
  // setCurrentIndex counts from 0.
  drive<w_setupprt>("w_setupprt", [&](w_setupprt* w) { EXPECT_EQ(w->ddlb_printer->selectedIndex(), 3); });
}

TEST_F(Printer, BindWritesTheChosenNameAndCloses) {
  listed("Office\tdrv\tLPT1:\n  Receipt 58 \tPOS\tUSB001");
  ui->expect("提示！", "绑定小票打印机成功！");
  drive<w_setupprt>("w_setupprt", [&](w_setupprt* w) {
    // With no key bound nothing is preselected, and selectedIndex reports 0.
    EXPECT_EQ(w->ddlb_printer->selectedIndex(), 0);
    // Index 1 (0-based) is "Receipt 58", and the key stores that trimmed name.
    w->ddlb_printer->setCurrentIndex(1);
    w->cb_1->click();
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(key("PRINT", "PRINTER"), "Receipt 58");
}

TEST_F(Printer, NothingChosenWarnsAndKeepsTheKey) {
  struct Case {
    const char* what;
    QString list;
    QStringList shown;
  } cases[] = {
      {"no printers", "", {}},
      {"bound printer gone", "Office\tdrv\tLPT1:", {"Office"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    listed(c.list);
    const QString bound = "Office-old";
    // The bound name is not in the list, so nothing is selected and binding must warn.
    setKey("PRINT", "PRINTER", bound);
    ui->expect("提示！", "没有选定有效的打印机！");
    drive<w_setupprt>("w_setupprt", [&](w_setupprt* w) {
      EXPECT_EQ(entries(w), c.shown);
      EXPECT_EQ(w->ddlb_printer->selectedIndex(), 0);
      w->cb_1->click();
      EXPECT_FALSE(w->isClosing());
      // cb_2 closes the dialog so that drive returns.
      w->cb_2->click();
    });
    EXPECT_EQ(key("PRINT", "PRINTER"), bound);
  }
}

TEST_F(Printer, FailedWriteIsReportedAndTheDialogStays) {
  listed("Office\tdrv\tLPT1:");
  breakSettingsFile();
  ui->expect("错误", "绑定小票打印机失败！");
  drive<w_setupprt>("w_setupprt", [&](w_setupprt* w) {
    w->ddlb_printer->setCurrentIndex(0);
    w->cb_1->click();
    EXPECT_FALSE(w->isClosing());
  });
}

// The settings file opens, but the disk is full: the binding fails and says so.
TEST_F(Printer, WriteFailingAfterAGoodOpenIsReported) {
  listed("Office\tdrv\tLPT1:");
  setKey("PRINT", "PRINTER", "Old");
  ui->expect("错误", "绑定小票打印机失败！");
  drive<w_setupprt>("w_setupprt", [&](w_setupprt* w) {
    testsupport::Driver d(w);
    d.choose("ddlb_printer", "Office");
    // The full disk covers only the click, so the choice above is made normally.
    testsupport::DiskFull full;
    d.click("cb_1");
    EXPECT_FALSE(w->isClosing());
  });
  // Every box queued with expect must have been shown.
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(key("PRINT", "PRINTER"), "Old");
}

TEST_F(Printer, ExitWritesNothing) {
  listed("Office\tdrv\tLPT1:");
  drive<w_setupprt>("w_setupprt", [&](w_setupprt* w) {
    w->ddlb_printer->setCurrentIndex(0);
    w->cb_2->click();
  });
  EXPECT_EQ(key("PRINT", "PRINTER"), "<none>");
}
