// The two receipt reprint windows.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "redeem_fixture.h"
#include "rt/dw/datawindow.h"
#include "support/other_station.h"
#include "varnel/redeem/w_reprint.h"
#include "varnel/redeem/w_reprint1.h"

using redeemtest::RedeemFolder;

namespace {
class Reprint : public RedeemFolder {
 protected:
  void SetUp() override {
    RedeemFolder::SetUp();
    sql("UPDATE xtcs SET name = '加油站甲'");
    // Rows 10, 12 and 40000 (tsncode 1 and 3) are the ones the redemption reprint finds, 11 and 13
    // (tsncode 2 and 4) the ones the accrual reprint finds; tsncode 5 and 7 belong to neither.
    const char* rows[] = {
        "(10, 1, '兑换商品甲')", "(11, 2, '加油')", "(12, 3, '退回商品')",    "(13, 4, '冲正加油')",
        "(14, 5, '')",           "(15, 7, '')",     "(40000, 1, '大号商品')",
    };
    // A VALUES subquery lets one statement fill the columns every row shares while each row
    // supplies only its number, code and goods name.
    for (const char* r : rows)
      sql(QString("INSERT INTO lsz (lsh, tsncode, jfsp, rq, user_id, user_name, fse, ye, bz, beiyong1) "
                  "SELECT column1, column2, column3, '2026-12-01 09:00:00', '000001', '张三', 10, 90, 0, "
                  "'系统管理员' FROM (VALUES %1)")
              .arg(r));
    // Printing goes to a file, so whether a receipt was printed is read off whether the file
    // exists.
    pdf = path("reprint.pdf");
    rt::dw::setPrintToPdf(pdf);
  }
  void TearDown() override {
    rt::dw::setPrintToPdf("");
    RedeemFolder::TearDown();
  }
  QString pdfText() {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    // After 20 seconds without pdftotext finishing the text is empty, which fails the content
    // checks instead of hanging the test.
    if (!p.waitForFinished(20000)) return QString();
    // NFKC folds compatibility character forms that PDF extraction may give, so the goods names
    // compare as plain text.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  }
  // Types the number and clicks OK; true when a receipt was printed.
  bool reprint(w_reprint* w, const QString& number) {
    // Removed first so a receipt from an earlier case cannot count as printed by this one.
    QFile::remove(pdf);
    w->sle_1->SetText(number);
    w->p_2->click();
    return QFile::exists(pdf);
  }
  QString pdf;
};
}  // namespace

// Non-numeric text, an appended condition, a number too large and a fraction must all end as "does
// not exist" and never print.
TEST_F(Reprint, RedemptionReprintFindsOnlyRedemptionRows) {
  const struct {
    const char* number;
    bool found;
  } cases[] = {
      {"10", true},         {"12", true},           {"40000", true}, {"11", false}, {"13", false},
      {"14", false},        {"15", false},          {"99", false},   {"", false},   {"abc", false},
      {"10 or 1=1", false}, {"99999999999", false}, {"1.5", false},
  };
  ASSERT_TRUE(drive<w_reprint1>("w_reprint1", [&](w_reprint1* w) {
    EXPECT_EQ(w->windowTitle(), " :::重打积分兑换小票::: ");
    EXPECT_EQ(w->dw_1->DataObject(), "d_print1");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.number);
      ui->shown.clear();
      if (c.found) {
        ui->expect("打印提示", "请准备好打印机，按确定后打印");
        ui->expect("打   印   完   成", "数据送入打印机结束！");
      } else {
        ui->expect("提示：", "该兑换积分流水号不存在!");
      }
      EXPECT_EQ(reprint(w, c.number), c.found);
      EXPECT_TRUE(ui->allShown());
      EXPECT_FALSE(w->isClosing()) << "a reprint never closes the window";
      if (!c.found) {
        // After a refusal the whole number is selected, so the operator can type the next one
        // straight over it.
        EXPECT_EQ(w->sle_1->selectedText(), w->sle_1->text());
      }
    }
  }));
  EXPECT_EQ(scalar("SELECT count(*) FROM lsz"), "7") << "nothing written";
}

TEST_F(Reprint, ReceiptShowsTheChosenRow) {
  if (!QFile::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "no pdftotext";
  drive<w_reprint1>("w_reprint1", [&](w_reprint1* w) {
    ui->setLenient(true);
    ASSERT_TRUE(reprint(w, "12"));
    const QString text = pdfText();
    EXPECT_TRUE(text.contains("退回商品")) << text.toStdString();
    EXPECT_FALSE(text.contains("兑换商品甲"));
  });
}

TEST_F(Reprint, AccrualReprintFindsOnlyAccrualRowsAndUsesTheReceiptPrinter) {
  // The accrual reprint makes the PRINT/PRINTER setting the current printer; the redemption
  // reprint test below sets the same value and checks the current printer stays empty.
  rt::SetProfileString(ini_file, "PRINT", "PRINTER", "小票机");
  rt::dw::setCurrentPrinter("");
  ASSERT_TRUE(drive<w_reprint>("w_reprint", [&](w_reprint* w) {
    EXPECT_EQ(w->windowTitle(), " :::重打添加积分小票::: ");
    EXPECT_EQ(w->dw_1->DataObject(), "d_printlsz");
    const struct {
      const char* number;
      bool found;
    } cases[] = {{"11", true}, {"13", true}, {"10", false}, {"12", false}, {"14", false}, {"x", false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.number);
      if (c.found) {
        ui->expect("打印提示");
        ui->expect("打   印   完   成");
      } else {
        ui->expect("提示：", "该添加积分流水号不存在!");
      }
      EXPECT_EQ(reprint(w, c.number), c.found);
    }
  }));
  EXPECT_EQ(rt::dw::currentPrinter(), "小票机");
}

TEST_F(Reprint, RedemptionReprintLeavesThePrinterAlone) {
  rt::SetProfileString(ini_file, "PRINT", "PRINTER", "小票机");
  rt::dw::setCurrentPrinter("");
  drive<w_reprint1>("w_reprint1", [&](w_reprint1* w) {
    ui->setLenient(true);
    EXPECT_TRUE(reprint(w, "10"));
  });
  EXPECT_EQ(rt::dw::currentPrinter(), "");
}

// A look-up that fails for another reason than a held database is told, in both windows, and
// is never taken for a number that does not exist.
TEST_F(Reprint, AFailingLookupIsToldNeverAMissingNumber) {
  // With the table renamed the look-up fails with a database error rather than finding no row.
  sql("ALTER TABLE lsz RENAME TO lsz_old");
  for (const char* window : {"w_reprint", "w_reprint1"}) {
    SCOPED_TRACE(window);
    ASSERT_TRUE(drive<w_reprint>(window, [&](w_reprint* w) {
      ui->expect("数据库错误");
      EXPECT_FALSE(reprint(w, "11"));
      EXPECT_FALSE(w->isClosing());
    }));
    EXPECT_TRUE(ui->allShown());
  }
}

TEST_F(Reprint, ExitClosesWithoutAReplyWord) {
  rt::message().StringParm = "keep";
  drive<w_reprint1>("w_reprint1", [&](w_reprint1* w) {
    EXPECT_FALSE(w->timerActive());
    w->p_1->click();
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(rt::message().StringParm, "keep");
}

// Without the merchant row the receipt query finds no row: no blank page, and the operator
// is told that nothing was printed, in both reprint windows.
TEST_F(Reprint, NothingToPrintIsReportedNotPrinted) {
  // Without the merchant row the receipt query returns nothing, which must give the stop-sign box
  // and no PDF.
  sql("DELETE FROM xtcs");
  const struct {
    const char* window;
    const char* number;
  } cases[] = {{"w_reprint", "11"}, {"w_reprint1", "10"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    ASSERT_TRUE(drive<w_reprint>(c.window, [&](w_reprint* w) {
      ui->expect("打印提示");
      ui->expect("打   印   出   错", "错误：   没有找到要打印的交易记录，小票没有打印！");
      EXPECT_FALSE(reprint(w, c.number));
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    }));
  }
}

// Another station holds the database when a receipt is asked for again, at the look-up or at
// the receipt's own read: the busy box alone (never "does not exist", never "no record"), the
// window stays open and nothing is printed.
TEST_F(Reprint, AHeldDatabaseIsBusyNotAMissingNumber) {
  testsupport::OtherStation other(path("data/points"));
  const auto check = [&](w_reprint* w, const QString& number) {
    for (bool atLookup : {true, false}) {
      SCOPED_TRACE(atLookup ? "at the look-up" : "at the receipt");
      ui->shown.clear();
      if (atLookup) {
        ASSERT_TRUE(other.holdAll());
      } else {
        // The hold is taken inside the print prompt, after the look-up has passed, so the
        // receipt's own read meets the lock.
        ui->expect("打印提示", "请准备好打印机，按确定后打印", 1, [&] { ASSERT_TRUE(other.holdAll()); });
      }
      ui->expect("错误", rt::Transaction::busyText());
      EXPECT_FALSE(reprint(w, number));
      other.release();
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      EXPECT_FALSE(w->isClosing());
      // A busy failure at either point must not leave a transaction behind for the next action to
      // commit.
      testsupport::expectNoOpenTransaction("after a reprint on a held database");
    }
  };
  ASSERT_TRUE(drive<w_reprint>("w_reprint", [&](w_reprint* w) { check(w, "11"); }));
  ASSERT_TRUE(drive<w_reprint1>("w_reprint1", [&](w_reprint1* w) { check(w, "10"); }));
}
