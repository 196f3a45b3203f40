#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "accrual_fixture.h"
#include "support/other_station.h"
#include "varnel/accrual/accrual.h"

using accrual_test::Accrual;

namespace {
// Every text appears, in this order.
void expectInOrder(const QString& text, const QStringList& want) {
  qsizetype at = 0;
  for (const QString& w : want) {
    qsizetype i = text.indexOf(w, at);
    ASSERT_GE(i, 0) << w.toStdString() << " in\n" << text.toStdString();
    at = i + w.size();
  }
}
}  // namespace

TEST_F(Accrual, PostingPrintsItsReceipt) {
  sql("update xtcs set name = '石油一站'");
  rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", "1");
  rt::SetProfileString(ini_file, "PRINT", "PRINTER", "小票 打印机");
  // an older accrual and a later redemption: the receipt is the row just posted
  sql("insert into lsz (rq, user_id, user_name, tsncode, fse) values ('2026-12-01 08:00:00', '000999', '旧', 2, 1)");
  const QString pdf = path("receipt.pdf");
  rt::dw::setPrintToPdf(pdf);
  open("000123", [&](w_addvalue* w) {
    sql("update sell_user set ye = 1234.5");
    w->sle_9->SetText("1234.5");
    sale(w, "300", "2.");
    w->sle_beizhu->SetText("加满");
    ui->expect("提示");
    ui->expect("打印提示", "请准备好打印机，按确定后打印");
    ui->expect("打   印   完   成", "数据送入打印机结束！");
    post(w);
    EXPECT_EQ(w->dw_1->Describe("DataWindow.printer"), "小票 打印机");
    EXPECT_FALSE(w->dw_1->isVisible());
  });
  EXPECT_EQ(rt::dw::currentPrinter(), "小票 打印机");
  ASSERT_TRUE(QFile::exists(pdf));
  const QString text = pdfText(pdf);
  expectInOrder(text, {"积分交易清单", "日期:",      "2026-12-12 10:30:00",
                       "交易类型:",    "添加积分",   "积分卡号:",
                       "000123",       "姓名:",      "王五",
                       "积分油品",     "93号汽油",   "单价",
                       "6.38",         "元/升",      "交易金额",
                       "300.00",       "加油数量",   "47.02",
                       "本次积分:",    "47.02",      "积分余额:",
                       "1,281.52",     "备注:",      "加满",
                       "操作员:",      "系统管理员", "石油一站期待您再次光临"});
  // neither the journal number nor the salesperson is printed
  EXPECT_FALSE(text.contains("无"));
  EXPECT_EQ(g_message, "sell_ok");
}

// The receipt is the row this posting wrote, even when another station posts a sale of
// another card while the operator gets the printer ready.
TEST_F(Accrual, TheReceiptIsThePostingsOwnRow) {
  rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", "1");
  rt::SetProfileString(ini_file, "PRINT", "PRINTER", "");
  printers->add("小票机");
  printers->defaultName = "小票机";
  testsupport::OtherStation other(path("data/points"));
  open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    ui->expect("提示");
    ui->expect("打印提示", "请准备好打印机，按确定后打印", 1, [&] {
      ASSERT_TRUE(
          other.exec("insert into lsz (rq, user_id, tsncode, user_name, user_cphm, petrolfse, petrolliters, "
                     "petrolPrice, fse, ye, bz, jfsp, dgy, yhje, beiyong1, beiyong2) values "
                     "('2026-12-12 10:31:00', '000456', '2', '赵六', '冀B54321', 500, 78.3699, 6.38, 78.37, "
                     "9078.37, 0, '93号汽油', '无', 0, '另一站', '')"));
    });
    ui->expect("打   印   完   成", "数据送入打印机结束！");
    post(w);
  });
  EXPECT_TRUE(ui->allShown());
  ASSERT_EQ(printers->handed.size(), 1u);
  const QString text = pdfText(printers->handed[0].pdf);
  expectInOrder(text, {"000123", "王五", "300.00", "47.02"});
  for (const char* theirs : {"000456", "赵六", "另一站", "9,078.37"})
    EXPECT_FALSE(text.contains(QString::fromUtf8(theirs))) << theirs;
  EXPECT_EQ(scalar("select count(*) from lsz"), "2");
}

TEST_F(Accrual, ReversalReceiptAndNoPrintWhenSwitchedOff) {
  const QString pdf = path("reversal.pdf");
  rt::dw::setPrintToPdf(pdf);
  open("000123", [&](w_addvalue* w) {
    // switched off: no print step at all
    sale(w, "100", "2.");
    ui->expect("提示");
    post(w);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(ui->shown.size(), 1u);
    // switched on by the operator for this posting
    w->cbx_1->setChecked(true);
    w->sle_9->SetText("1015.67");
    sale(w, "-1000", "2.");
    ui->expect("提示");
    ui->expect("打印提示");
    ui->expect("打   印   完   成");
    post(w);
  });
  const QString text = pdfText(pdf);
  expectInOrder(text, {"添加积分冲正", "-1000.00", "-156.74", "858.93"});
  // no printer bound: the current printer of the run is kept
  EXPECT_EQ(rt::dw::currentPrinter(), "");
}

TEST_F(Accrual, RedemptionLayoutByNumber) {
  sql("update xtcs set name = '石油一站'");
  sql("insert into lsz (rq, user_id, user_name, tsncode, fse, ye, beiyong1, jfsp) values "
      "('2026-12-10 15:04:05', '000123', '王五', 3, -200, 800, '小李', '毛巾')");
  sql("insert into lsz (rq, user_id, user_name, tsncode, fse, ye, beiyong1, jfsp) values "
      "('2026-12-11 15:04:05', '000123', '王五', 1, 150, 650, '小李', '雨伞')");
  rt::dw::DataWindow dw("d_print1");
  const QString pdf = path("redeem.pdf");
  rt::dw::setPrintToPdf(pdf);
  ui->expect("打印提示");
  ui->expect("打   印   完   成");
  print_receipt(dw, ReceiptKind::Redemption, 2, false, ReceiptOf::Reprint);
  EXPECT_EQ(dw.RowCount(), 1);
  expectInOrder(pdfText(pdf), {"积分交易清单", "2026-12-11 15:04:05", "使用积分", "000123", "王五", "兑换商品", "雨伞",
                               "兑换积分:", "150.00", "积分余额:", "650.00", "小李", "石油一站期待您再次光临"});
  // by its number
  QFile::remove(pdf);
  ui->expect("打印提示");
  ui->expect("打   印   完   成");
  print_receipt(dw, ReceiptKind::Redemption, 1, false, ReceiptOf::Reprint);
  expectInOrder(pdfText(pdf), {"使用积分冲正", "毛巾", "-200.00"});
  // the layouts answer as declared
  EXPECT_EQ(dw.Describe("DataWindow.detail.height"), "752");
  EXPECT_EQ(dw.Describe("xtcs_name.visible"), "0");
  rt::dw::DataWindow acc("d_printlsz");
  EXPECT_EQ(acc.Describe("DataWindow.detail.height"), "1016");
  EXPECT_EQ(acc.Describe("lsz_fse.format"), "#,##0.00");
  EXPECT_EQ(acc.Describe("lsz_rq.format"), "[shortdate] [time]");
  EXPECT_EQ(acc.Describe("compute_1.type"), "compute");
}

// The receipt goes to the printer named in the settings, or to the default printer when none
// is named; a named printer that is not installed is not replaced by the default, and
// "printed" is said only once the printer system took the job.
TEST_F(Accrual, ReceiptPrinterFromTheSettings) {
  sql("insert into lsz (rq, user_id, user_name, tsncode, fse) values ('2026-12-01 08:00:00', '000123', '王五', 2, 1)");
  const QString noPrinter = "错误：   打印交易清单出错！可能是没有安装打印机。";
  struct Case {
    const char* what;
    QStringList installed;
    QString defaultPrinter, named;
    bool refuse;
    QString title, text, printedOn;
  } cases[] = {
      {"no printer at all", {}, "", "", false, "打   印   出   错", noPrinter, ""},
      {"named one missing", {"办公室"}, "办公室", "小票机", false, "打   印   出   错", noPrinter, ""},
      {"none named: the default",
       {"办公室", "小票机"},
       "办公室",
       "",
       false,
       "打   印   完   成",
       "数据送入打印机结束！",
       "办公室"},
      {"the named one",
       {"办公室", "小票机"},
       "办公室",
       "小票机",
       false,
       "打   印   完   成",
       "数据送入打印机结束！",
       "小票机"},
      {"job not taken", {"小票机"}, "", "小票机", true, "打   印   出   错", "错误 ：   打印交易清单出错！", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printers->list.clear();
    for (const QString& n : c.installed) printers->add(n);
    printers->defaultName = c.defaultPrinter;
    printers->refuseHandOver = c.refuse;
    printers->handed.clear();
    rt::dw::setCurrentPrinter(QString());
    rt::SetProfileString(ini_file, "PRINT", "PRINTER", c.named);
    rt::dw::DataWindow dw("d_printlsz");
    ui->expect("打印提示");
    ui->expect(c.title, c.text);
    print_receipt(dw, ReceiptKind::Accrual, 1, true, ReceiptOf::Reprint);
    EXPECT_TRUE(ui->allShown());
    if (c.printedOn.isEmpty()) {
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      EXPECT_TRUE(printers->handed.empty());
    } else {
      ASSERT_EQ(printers->handed.size(), 1u);
      EXPECT_EQ(printers->handed[0].printer, c.printedOn);
      EXPECT_TRUE(QFile::exists(printers->handed[0].pdf));
    }
  }
}

// A receipt query that finds no row prints no blank page: the operator is told that
// nothing was printed, and a posting before it stands.
TEST_F(Accrual, NothingToPrintIsReportedNotPrinted) {
  const QString nothing = "错误：   没有找到要打印的交易记录，小票没有打印！";
  const QString pdf = path("nothing.pdf");
  rt::dw::setPrintToPdf(pdf);
  // no merchant row to join: the posting's own receipt
  sql("delete from xtcs");
  rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", "1");
  open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    ui->expect("提示", "请再次确认积分充值额:[47.02]分?", 1);
    ui->expect("打印提示");
    ui->expect("打   印   出   错", nothing);
    post(w);
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
  });
  EXPECT_EQ(scalar("select count(*) from lsz"), "1");
  EXPECT_EQ(g_message, "sell_ok");
  // a journal number without a row, in either layout
  sql("insert into xtcs (name) values ('石油一站')");
  for (const char* layout : {"d_printlsz", "d_print1"}) {
    SCOPED_TRACE(layout);
    rt::dw::DataWindow dw(layout);
    ui->expect("打印提示");
    ui->expect("打   印   出   错", nothing);
    print_receipt(dw, QString(layout) == "d_print1" ? ReceiptKind::Redemption : ReceiptKind::Accrual, 999, false,
                  ReceiptOf::Reprint);
  }
  EXPECT_FALSE(QFile::exists(pdf));
}

// Another station holds the database while the posting's receipt is read: the operator is told
// that the database is busy, that the sale is stored and how to print its receipt again; the
// sale stands, once, and no receipt is printed.
TEST_F(Accrual, AReceiptAnotherStationKeepsFromBeingReadSaysTheSaleIsStored) {
  const QString pdf = path("held.pdf");
  rt::dw::setPrintToPdf(pdf);
  rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", "1");
  testsupport::OtherStation other(path("data/points"));
  open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    ui->expect("提示");
    ui->expect("打印提示", "请准备好打印机，按确定后打印", 1, [&] { ASSERT_TRUE(other.holdAll()); });
    ui->expect("打   印   出   错", QString(), 1, [&] { other.release(); });
    post(w);
  });
  EXPECT_TRUE(ui->allShown());
  ASSERT_FALSE(ui->shown.empty());
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
  EXPECT_EQ(committed("select count(*) from lsz where user_id = '000123'"), "1");
  EXPECT_EQ(ui->shown.back().text, rt::Transaction::busyText() +
                                       "\r\n交易已经保存，小票没有打印。可以用“重打小票”补打，流水号:" +
                                       committed("select lsh from lsz where user_id = '000123'") + "。");
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(g_message, "sell_ok");
}

// The receipt's row cannot be read for another reason than a held database: the failure is
// told with the sale's number to reprint, never as a journal number that does not exist.
TEST_F(Accrual, AReceiptWhoseReadFailsIsNeverAMissingRow) {
  rt::dw::setPrintToPdf(path("failed.pdf"));
  rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", "1");
  open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    ui->expect("提示");
    ui->expect("打印提示", "请准备好打印机，按确定后打印", 1, [&] { sql("alter table xtcs rename to xtcs_away"); });
    ui->expect("数据库错误");
    post(w);
  });
  EXPECT_TRUE(ui->allShown());
  ASSERT_FALSE(ui->shown.empty());
  EXPECT_TRUE(ui->shown.back().text.endsWith("\r\n交易已经保存，小票没有打印。可以用“重打小票”补打，流水号:" +
                                             committed("select lsh from lsz where user_id = '000123'") + "。"))
      << ui->shown.back().text.toStdString();
  EXPECT_FALSE(QFile::exists(path("failed.pdf")));
}

// A receipt that printed nothing (no row, its named printer not installed) leaves nothing
// behind: the next print decides its printer for itself.
TEST_F(Accrual, AReceiptThatPrintedNothingLeavesNoPrinterBehind) {
  sql("insert into lsz (rq, user_id, user_name, tsncode, fse) values ('2026-12-01 08:00:00', '000123', '王五', 2, 1)");
  printers->list.clear();
  printers->add("办公室");
  printers->defaultName = "办公室";
  rt::SetProfileString(ini_file, "PRINT", "PRINTER", "小票机");
  rt::dw::DataWindow dw("d_printlsz");
  ui->expect("打印提示");
  ui->expect("打   印   出   错", "错误：   没有找到要打印的交易记录，小票没有打印！");
  print_receipt(dw, ReceiptKind::Accrual, 999, true, ReceiptOf::Reprint);
  // the operator names no printer now: the default one serves
  rt::SetProfileString(ini_file, "PRINT", "PRINTER", "");
  rt::dw::DataWindow list("d_printlsz");
  ui->expect("打印提示");
  ui->expect("打   印   完   成", "数据送入打印机结束！");
  print_receipt(list, ReceiptKind::Accrual, 1, true, ReceiptOf::Reprint);
  EXPECT_TRUE(ui->allShown());
  ASSERT_EQ(printers->handed.size(), 1u);
  EXPECT_EQ(printers->handed[0].printer, "办公室");
}

// The receipt keeps the layout's margins (30 units left and right, 20 top and bottom), not
// the print job's own.
TEST_F(Accrual, ReceiptKeepsTheLayoutMargins) {
  sql("update xtcs set name = '石油一站'");
  sql("insert into lsz (rq, user_id, user_name, tsncode, fse) values ('2026-12-01 08:00:00', '000123', '王五', 2, 1)");
  const QString pdf = path("margins.pdf");
  rt::dw::setPrintToPdf(pdf);
  rt::dw::DataWindow dw("d_printlsz");
  ui->expect("打印提示");
  ui->expect("打   印   完   成");
  print_receipt(dw, ReceiptKind::Accrual, 1, false, ReceiptOf::Reprint);
  QProcess p;
  p.start("pdftotext", {"-bbox", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  auto box = [&](const QString& text) {
    QRegularExpression word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + text + "</word>");
    QRegularExpressionMatch m = word.match(html);
    return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
  };
  // in points: "交易类型:" lies 5 units from the left edge, the title 8 units below the top;
  // 30 units across are 4.9 points and 20 down 3.75, where the job's own 5 mm are 14.2
  EXPECT_NEAR(box("交易类型:").x(), 4.9 + 0.8, 1.0) << html.toStdString();
  EXPECT_NEAR(box("积分交易清单").y(), 3.75 + 1.5, 2.0) << html.toStdString();
}
