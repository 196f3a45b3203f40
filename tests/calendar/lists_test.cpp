/*
 * Tests the two list windows: w_birthdaybook, which shows the shengri_tmp work table, and
 * w_validalarm, which lists cards by how near their valid date is. Each test fills a table, opens
 * the window through openList and reads its DataWindow back with listed, Evaluate, Describe or
 * cutTexts. They check the note text, row order, computed columns, alternating row colours, that
 * no key text is clipped, and that the print button prints.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "calendar/calendar_fixture.h"
#include "rt/dw/datawindow.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/fixture_helpers.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"
#include "varnel/calendar/w_birthdaybook.h"
#include "varnel/calendar/w_validalarm.h"

using caltest::addCustomers;
using testsupport::StartFolder;

namespace {
// Casts without a check, so W must be the class registered under name.
template <class W>
W* openList(const char* name) {
  EXPECT_EQ(rt::Open(name), 1);
  return static_cast<W*>(rt::findWindow(name));
}

// "id:text of column" for every row, in list order.
QString listed(rt::dw::DataWindow& dw, const QString& col) {
  QStringList out;
  // Rows count from 1; col may be any expression evaluated per row, so computed columns read as
  // their shown text.
  for (long r = 1; r <= dw.RowCount(); ++r) out << dw.GetItemString(r, "id") + ":" + dw.Evaluate(col, r).toString();
  return out.join(" ");
}
}  // namespace

// ---- upcoming birthdays ----
class BirthdayList : public StartFolder {};

TEST_F(BirthdayList, ShowsTheWorkTableNearestFirst) {
  // g_srtx gives the day count shown in the note.
  g_srtx = "3";
  sql("insert into shengri_tmp (id, name, shengri, scye, ye, srlx, syts) values "
      "('000001', '甲', '2026-08-15 00:00:00', 1234.5, 10, '农历', 2),"
      "('000002', '乙', '2026-05-03 00:00:00', 0, 0, '公历', 0),"
      "('000003', '丙', '2026-01-02 00:00:00', 7, 7, '公历', -360),"
      "('000004', '丁', '2026-12-01 00:00:00', 7, 7, null, 1),"
      "('000006', '戊', '1984-02-29 00:00:00', 7, 7, '农历', 3)");
  auto* w = openList<w_birthdaybook>("w_birthdaybook");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "近期生日榜");
  EXPECT_EQ(w->st_1->text(), "注：显示倒计时3天以内过生日的客户");
  EXPECT_EQ(w->dw_1->objectName(), "dw_1");
  // Rows come out by syts ascending whatever their insert order, so the negative -360 leads.
  EXPECT_EQ(listed(*w->dw_1, "syts"), "000003:-360 000002:0 000004:1 000001:2 000006:3");
  // compute_sr is the month and day of shengri, with (农历) added only when srlx is 农历; the null
  // srlx of 000004 adds nothing.
  EXPECT_EQ(listed(*w->dw_1, "compute_sr"),
            "000003:1月2日 000002:5月3日 000004:12月1日 000001:8月15日(农历) 000006:2月29日(农历)");
  // The fourth row is 000001; its scye 1234.5 shows with two decimals.
  EXPECT_EQ(w->dw_1->displayText(7, 4), "1234.50");
  for (const char* h : {"id_t", "name_t", "xb_t", "gddh_t", "shouji_t", "compute_sr_t", "scye_t", "ye_t", "syts_t"})
    EXPECT_NE(w->dw_1->Describe(QString(h) + ".text"), "!") << h;
  EXPECT_EQ(w->dw_1->Describe("syts_t.text"), "倒计时");
  EXPECT_EQ(w->dw_1->Describe("b_print.type"), "button");
  // the list is read once: later rows do not appear
  sql("insert into shengri_tmp (id, syts) values ('000005', 1)");
  testsupport::settle();
  EXPECT_EQ(w->dw_1->RowCount(), 5);
  // cb_1 closes the window; pumpUntil waits until no window of that name is found.
  w->cb_1->click();
  EXPECT_TRUE(testsupport::pumpUntil([] { return rt::findWindow("w_birthdaybook") == nullptr; }));
}

TEST_F(BirthdayList, EmptyTable) {
  g_srtx = "7";
  auto* w = openList<w_birthdaybook>("w_birthdaybook");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  EXPECT_EQ(w->st_1->text(), "注：显示倒计时7天以内过生日的客户");
}

TEST_F(BirthdayList, AlternateLineColours) {
  sql("insert into shengri_tmp (id, syts) values ('000001', 1), ('000002', 2)");
  auto* w = openList<w_birthdaybook>("w_birthdaybook");
  ASSERT_NE(w, nullptr);
  // The colour is an expression; the part after the first tab, less its last character, is
  // evaluated per row: row 1 white, row 2 rgb(246, 246, 246).
  const QString expr = w->dw_1->Describe("id.Background.Color");
  ASSERT_TRUE(expr.contains('\t')) << expr.toStdString();
  QString e = expr.section('\t', 1);
  e.chop(1);
  EXPECT_EQ(w->dw_1->Evaluate(e, 1).toLong(), rt::dw::rgb(255, 255, 255));
  EXPECT_EQ(w->dw_1->Evaluate(e, 2).toLong(), rt::dw::rgb(246, 246, 246));
}

// The longest texts the key columns hold show whole, on screen and printed.
TEST_F(BirthdayList, KeyColumnsShowWhole) {
  // One row holds the longest texts and 888888 has an empty gddh; cutTexts lists the columns whose
  // text is cut, so an empty list means all show whole.
  sql("insert into shengri_tmp (id, name, xb, gddh, shouji, shengri, scye, ye, srlx, syts) values "
      "('000001', '欧阳娜娜', '女', '0571-12345678', '13912345678', '2026-12-28 00:00:00', 123456.5, 99999.5, "
      "'农历', -360),"
      "('888888', '张三', '男', '', '18800001111', '2026-11-30 00:00:00', 0, 0, '公历', 6)");
  auto* w = openList<w_birthdaybook>("w_birthdaybook");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(listed(*w->dw_1, "compute_sr"), "000001:12月28日(农历) 888888:11月30日");
  EXPECT_EQ(testsupport::cutTexts(*w->dw_1, {"id", "name", "xb", "gddh", "shouji", "compute_sr", "scye", "ye", "syts"}),
            QStringList());
  // the whole list lies inside the window
  EXPECT_LE(w->dw_1->geometry().right(), w->gb_1->geometry().right());
  EXPECT_LE(w->gb_1->geometry().right(), w->rect().right());
}

// The list's print button is drawn over the grid where the list places it, and a click
// on it prints the list.
TEST_F(BirthdayList, PrintButtonIsShownAndPrints) {
  sql("insert into shengri_tmp (id, name, shouji, shengri, srlx, syts) values "
      "('000001', '甲', '13912345678', '2026-12-28 00:00:00', '农历', 1)");
  auto* w = openList<w_birthdaybook>("w_birthdaybook");
  ASSERT_NE(w, nullptr);
  // Shown and settled first so the button has its final place and visibility before they are
  // checked.
  w->show();
  testsupport::settle();
  auto* b = w->dw_1->findChild<QPushButton*>("b_print");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->text(), "打印");
  EXPECT_TRUE(b->isVisible());
  // wholly inside the list as the window shows it
  const QRect inList(b->mapTo(w->dw_1, QPoint(0, 0)), b->size());
  EXPECT_TRUE(w->dw_1->rect().contains(inList)) << inList.x() << "," << inList.width();
  EXPECT_TRUE(w->rect().contains(QRect(b->mapTo(w, QPoint(0, 0)), b->size())));

  const QString pdf = QDir(dir.path()).filePath("birthdays.pdf");
  // Printing goes to this PDF file until the path is set back to empty right after the click.
  rt::dw::setPrintToPdf(pdf);
  QTest::mouseClick(b, Qt::LeftButton);
  rt::dw::setPrintToPdf("");
  ASSERT_TRUE(QFile::exists(pdf));
  // The text check needs pdftotext; without it the test ends here, after the file check.
  if (!QFile::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "no pdftotext";
  QProcess p;
  p.start("pdftotext", {pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  // the PDF's text may name some characters by their radical forms
  const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  for (const char* whole : {"000001", "13912345678", "12月28日(农历)", "倒计时"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(whole))) << whole << "\n" << text.toStdString();
}

// ---- expiring cards ----
class ExpiryList : public StartFolder {};

// Today is 2026-12-12.
TEST_F(ExpiryList, InclusionBounds) {
  // Days from today to valid: 0 to 30 are listed whatever bz is; negative, over 30, null and
  // 1899-12-31 are not.
  addCustomers({
      {"000001", rt::Null(), rt::Null(), "公历", 0, "139", "2026-12-12 00:00:00"},  // 0: in
      {"000002", rt::Null(), rt::Null(), "公历", 0, "139", "2027-01-11 00:00:00"},  // 30: in
      {"000003", rt::Null(), rt::Null(), "公历", 0, "139", "2027-01-12 00:00:00"},  // 31: out
      {"000004", rt::Null(), rt::Null(), "公历", 0, "139", "2026-12-11 00:00:00"},  // -1: out
      {"000005", rt::Null(), rt::Null(), "公历", 0, "139", rt::Null()},             // no date: out
      {"000006", rt::Null(), rt::Null(), "公历", 3, "139", "2026-12-20 00:00:00"},  // closed: in
      {"000007", rt::Null(), rt::Null(), "公历", 0, "139", "1899-12-31 00:00:00"},  // no date: out
      {"000008", rt::Null(), rt::Null(), "公历", 1, "139", "2026-12-25 23:59:59"},  // 13: in
  });
  auto* w = openList<w_validalarm>("w_validalarm");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "即将到期卡提醒");
  EXPECT_EQ(w->st_1->text(), "注：显示一个月以内积分到期的客户");
  // Listed by days left ascending; 000008's 23:59:59 still counts 13 days, so the time of day
  // plays no part.
  EXPECT_EQ(listed(*w->dw_1, "compute_djs"), "000001:0 000006:8 000008:13 000002:30");
  // Reads the display text of the bz code for row 2 (000006, bz 3) and row 3 (000008, bz 1).
  EXPECT_EQ(w->dw_1->LookUpDisplay(10, 2), "销户");
  EXPECT_EQ(w->dw_1->LookUpDisplay(10, 3), "冻结");
  EXPECT_EQ(w->dw_1->Describe("compute_djs_t.text"), "倒计时");
  w->cb_1->click();
  EXPECT_TRUE(testsupport::pumpUntil([] { return rt::findWindow("w_validalarm") == nullptr; }));
}

TEST_F(ExpiryList, KeyColumnsShowWhole) {
  addCustomers({
      {"000001", rt::Null(), rt::Null(), "公历", 4, "13912345678", "2026-12-30 00:00:00"},
      {"999999", rt::Null(), rt::Null(), "公历", 0, "18800001111", "2027-01-10 00:00:00"},
  });
  // The same long values go to every row, so both rows test the widest texts.
  sql("update sell_user set khrq = '2010-10-28 00:00:00', scfsrq = '2026-12-08 18:45:38', ye = 123456.5, "
      "gddh = '0571-12345678', name = '欧阳娜娜'");
  auto* w = openList<w_validalarm>("w_validalarm");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->dw_1->RowCount(), 2);
  EXPECT_EQ(testsupport::cutTexts(
                *w->dw_1, {"id", "name", "xb", "gddh", "shouji", "ye", "khrq", "scfsrq", "valid", "bz", "compute_djs"}),
            QStringList());
}
