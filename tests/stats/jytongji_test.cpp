#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "rt/dw/datawindow.h"
#include "rt/dw/print.h"
#include "rt/dw/view.h"
#include "support/driver.h"
#include "support/other_station.h"
#include "rt/profile.h"
#include "stats_fixture.h"
#include "varnel/stats/w_jytongji.h"

using stats_test::Stats;

namespace {
class Jytongji : public Stats {
 protected:
  // The row as the main window leaves it: written and committed before the window opens.
  void fill() {
    ASSERT_TRUE(testsupport::commitWrites(
        {{"delete from tongji_tmp"},
         {"INSERT INTO tongji_tmp (jffse_all, jfye_all, jffse, petrolfse, jfsye, jffsbs_all, jfsybs_all, "
          "jffsbs, jfsybs, jfkhs_all, jfxhe_all, jfkhs, jfxhs, xhqcjf_all, xhqcjf, yhje, start_date, "
          "end_date, czy) VALUES (987651, 987652, 1234.5, 4321.75, 88.25, 987653, 987654, 17, 5, 987655, "
          "987656, 3, 2, 987657, 66.5, 12.3, '2011-05-01', '2011-05-31', '所有操作员')"}}));
  }
  w_jytongji* open() {
    rt::Open("w_jytongji");
    return static_cast<w_jytongji*>(rt::findWindow("w_jytongji"));
  }
  static QString pdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(20000);
    // the font's radicals come back as their compatibility forms
    return QString::fromUtf8(p.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .replace(QString::fromUtf8("戶"), QString::fromUtf8("户"));
  }
  void TearDown() override {
    rt::dw::setPrintToPdf("");
    rt::dw::setCurrentPrinter("");
    Stats::TearDown();
  }
};
}  // namespace

TEST_F(Jytongji, ShowsTheRowAndPrintsTheTicket) {
  fill();
  w_jytongji* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "交易统计");
  ASSERT_EQ(w->dw_1->RowCount(), 1);
  EXPECT_TRUE(w->dw_2->isHidden());
  EXPECT_EQ(w->dw_1->DataObject(), "dw_tongji");
  EXPECT_EQ(w->dw_1->displayText(w->dw_1->definition()->columnIndex("jffse") + 1, 1), "1,234.50");
  EXPECT_EQ(w->dw_1->Describe("jfxhs_t.text"), "本期积分卡消户数:");

  const QString pdf = path("ticket.pdf");
  rt::dw::setPrintToPdf(pdf);
  ui->expect("打印提示", "请准备好打印机，按确定后打印");
  ui->expect("打   印   完   成", "数据送入打印机结束！");
  w->cb_2->click();
  EXPECT_TRUE(ui->allShown());
  // the print's read ends with it and writes nothing
  testsupport::expectNoOpenTransaction("after the print");
  EXPECT_EQ(rows("select jffsbs from tongji_tmp"), QStringList{"17"});

  const QString text = pdfText(pdf);
  for (const char* s : {"本交易期间数据统计",
                        "2011-05-01",
                        "至",
                        "2011-05-31",
                        "发放积分额:",
                        "1,234.50",
                        "发放积分笔数:",
                        "17",
                        "加油款项:",
                        "4,321.75",
                        "积分卡开户数:",
                        "使用积分额:",
                        "88.25",
                        "使用积分笔数:",
                        "优惠加油金额:",
                        "12.30",
                        "积分卡销户数:",
                        "清理积分:",
                        "66.50",
                        "操作员姓名:",
                        "所有操作员"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains("98765")) << text.toStdString();
  // the units: closed cards in 笔, opened cards in 户
  auto lineOf = [&](const QString& label) {
    for (const QString& l : text.split('\n'))
      if (l.contains(label)) return l.simplified();
    return QString();
  };
  EXPECT_TRUE(lineOf("积分卡销户数:").endsWith("笔")) << lineOf("积分卡销户数:").toStdString();
  EXPECT_TRUE(lineOf("积分卡开户数:").endsWith("户"));
  EXPECT_TRUE(lineOf("发放积分额:").endsWith("分"));
  EXPECT_TRUE(lineOf("加油款项:").endsWith("元"));

  // a second print gives the same figures
  QFile::remove(pdf);
  ui->expect("打印提示");
  ui->expect("打   印   完   成");
  w->cb_2->click();
  EXPECT_EQ(pdfText(pdf), text);
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());
}

TEST_F(Jytongji, PrinterFromTheSettingsAndFailures) {
  fill();
  w_jytongji* w = open();
  // a named receipt printer is bound before the job opens; none there: the job cannot open
  ASSERT_EQ(rt::SetProfileString(ini_file, "PRINT", "PRINTER", "小票机"), 1);
  rt::dw::setPrintToPdf("");
  ui->expect("打印提示");
  ui->expect("打   印   出   错", "错误：   打印交易清单出错！可能是没有安装打印机。");
  w->cb_2->click();
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
  EXPECT_EQ(w->dw_2->Describe("DataWindow.printer"), "小票机");
  EXPECT_EQ(rt::dw::currentPrinter(), "");  // not there: not the run's printer
  // the failed print holds nothing
  testsupport::expectNoOpenTransaction("after a failed print");
  // the machine's default printer does not stand in for the named one
  printers->add("办公室");
  printers->defaultName = "办公室";
  ui->expect("打印提示");
  ui->expect("打   印   出   错", "错误：   打印交易清单出错！可能是没有安装打印机。");
  w->cb_2->click();
  EXPECT_TRUE(printers->handed.empty());
  // installed, it prints there; a job the printer system does not take is no success
  printers->add("小票机");
  ui->expect("打印提示");
  ui->expect("打   印   完   成", "数据送入打印机结束！");
  w->cb_2->click();
  ASSERT_EQ(printers->handed.size(), 1u);
  EXPECT_EQ(printers->handed[0].printer, "小票机");
  EXPECT_TRUE(pdfText(printers->handed[0].pdf).contains("本交易期间数据统计"));
  printers->refuseHandOver = true;
  ui->expect("打印提示");
  ui->expect("打   印   出   错", "错误 ：   打印交易清单出错！");
  w->cb_2->click();
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(printers->handed.size(), 1u);
  testsupport::expectNoOpenTransaction("after a failed print");
}

// Another station holds the whole database: figures that could not be read are said to be so,
// never shown as none, and a sheet without them is not printed; once the station lets go both
// work.
TEST_F(Jytongji, AHeldDatabaseIsBusyAndPrintsNothing) {
  fill();
  testsupport::OtherStation other(path("data/points"));
  const QString pdf = path("ticket.pdf");
  rt::dw::setPrintToPdf(pdf);
  ASSERT_TRUE(other.holdAll());
  ui->expect("错误", rt::Transaction::busyText());
  w_jytongji* w = open();
  other.release();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.size(), 1u);
  ui->shown.clear();

  ui->expect("打印提示", "请准备好打印机，按确定后打印", 1, [&] { ASSERT_TRUE(other.holdAll()); });
  ui->expect("错误", rt::Transaction::busyText());
  w->cb_2->click();
  other.release();
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.size(), 2u);
  EXPECT_FALSE(QFile::exists(pdf));
  testsupport::expectNoOpenTransaction("after a print on a held database");

  ui->expect("打印提示", "请准备好打印机，按确定后打印");
  ui->expect("打   印   完   成", "数据送入打印机结束！");
  w->cb_2->click();
  EXPECT_TRUE(ui->allShown());
  EXPECT_TRUE(QFile::exists(pdf));
  testsupport::closeAllWindows();
  w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->dw_1->RowCount(), 1);
}

TEST_F(Jytongji, ClosingWithoutPrintingHoldsAndWritesNothing) {
  fill();
  w_jytongji* w = open();
  w->cb_1->click();
  EXPECT_TRUE(testsupport::pumpUntil([] { return rt::findWindow("w_jytongji") == nullptr; }));
  testsupport::expectNoOpenTransaction("after the window closed");
  EXPECT_EQ(committed("select group_concat(jffsbs) from tongji_tmp"), "17");
}

// A named printer that is not installed fails its job and is not the run's printer after it:
// a list's 打 印 goes on printing where it printed before; its 打印预览 with nothing on the
// desktop to show the printout says so.
TEST_F(Jytongji, AMissingNamedPrinterIsNotKeptForTheRun) {
  fill();
  printers->add("办公室");
  printers->add("小票机");
  printers->defaultName = "办公室";
  rt::dw::setPrintToPdf("");
  w_jytongji* w = open();
  rt::dw::DataWindowControl list(nullptr, "dw_1");
  list.setDataObject("d_js");
  list.resize(800, 400);
  testsupport::Driver lists(&list);
  struct Step {
    const char* what;
    QString named;  // the settings' receipt printer
    QString sheetBox, listPrintedOn;
  } steps[] = {
      {"none named: the default", "", "打   印   完   成", "办公室"},
      {"the named one, kept for the run", "小票机", "打   印   完   成", "小票机"},
      {"a named one not installed", "旧小票机", "打   印   出   错", "小票机"},
      {"and again", "旧小票机", "打   印   出   错", "小票机"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_EQ(rt::SetProfileString(ini_file, "PRINT", "PRINTER", s.named), 1);
    const size_t before = printers->handed.size();
    ui->expect("打印提示");
    ui->expect(s.sheetBox);
    w->cb_2->click();
    EXPECT_EQ(printers->handed.size(), before + (s.sheetBox == "打   印   完   成" ? 1 : 0));
    lists.click("b_print");
    EXPECT_TRUE(ui->allShown());
    ASSERT_EQ(printers->handed.size(), before + (s.sheetBox == "打   印   完   成" ? 2 : 1));
    EXPECT_EQ(printers->handed.back().printer, s.listPrintedOn);
  }
  // the preview: nothing on this desktop shows the printout
  ui->viewers = false;
  ui->expect("打印预览", "打印预览失败：没有可以显示预览的程序。");
  lists.click("b_preview");
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
}
