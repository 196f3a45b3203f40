#include <gtest/gtest.h>

#include "calendar/calendar_fixture.h"
#include "rt/dw/datawindow.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"
#include "varnel/calendar/w_birthdaybook.h"
#include "varnel/calendar/w_validalarm.h"

using caltest::addCustomers;
using testsupport::StartFolder;

namespace {
template <class W>
W* openList(const char* name) {
  EXPECT_EQ(rt::Open(name), 1);
  return static_cast<W*>(rt::findWindow(name));
}

// "id:text of column" for every row, in list order.
QString listed(rt::dw::DataWindow& dw, const QString& col) {
  QStringList out;
  for (long r = 1; r <= dw.RowCount(); ++r) out << dw.GetItemString(r, "id") + ":" + dw.Evaluate(col, r).toString();
  return out.join(" ");
}
}  // namespace

// ---- upcoming birthdays ----
class BirthdayList : public StartFolder {};

TEST_F(BirthdayList, ShowsTheWorkTableNearestFirst) {
  g_srtx = "3";
  sql("insert into shengri_tmp (id, name, shengri, scye, ye, srlx, syts) values "
      "('000001', '甲', '2026-08-15 00:00:00', 1234.5, 10, '农历', 2),"
      "('000002', '乙', '2026-05-03 00:00:00', 0, 0, '公历', 0),"
      "('000003', '丙', '2026-01-02 00:00:00', 7, 7, '公历', -360),"
      "('000004', '丁', '2026-12-01 00:00:00', 7, 7, null, 1)");
  auto* w = openList<w_birthdaybook>("w_birthdaybook");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "近期生日榜");
  EXPECT_EQ(w->st_1->text(), "注：显示倒计时3天以内过生日的客户");
  EXPECT_EQ(w->dw_1->objectName(), "dw_1");
  EXPECT_EQ(listed(*w->dw_1, "syts"), "000003:-360 000002:0 000004:1 000001:2");
  EXPECT_EQ(listed(*w->dw_1, "compute_sr"), "000003:1月2日 000002:5月3日 000004:12月1日 000001:8月15日(农历)");
  EXPECT_EQ(w->dw_1->displayText(7, 4), "1234.50");
  for (const char* h : {"id_t", "name_t", "xb_t", "gddh_t", "shouji_t", "compute_sr_t", "scye_t", "ye_t", "syts_t"})
    EXPECT_NE(w->dw_1->Describe(QString(h) + ".text"), "!") << h;
  EXPECT_EQ(w->dw_1->Describe("syts_t.text"), "倒计时");
  EXPECT_EQ(w->dw_1->Describe("b_print.type"), "button");
  // the list is read once: later rows do not appear
  sql("insert into shengri_tmp (id, syts) values ('000005', 1)");
  testsupport::pump(10);
  EXPECT_EQ(w->dw_1->RowCount(), 4);
  w->cb_1->click();
  testsupport::pump(10);
  EXPECT_EQ(rt::findWindow("w_birthdaybook"), nullptr);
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
  const QString expr = w->dw_1->Describe("id.Background.Color");
  ASSERT_TRUE(expr.contains('\t')) << expr.toStdString();
  QString e = expr.section('\t', 1);
  e.chop(1);
  EXPECT_EQ(w->dw_1->Evaluate(e, 1).toLong(), rt::dw::rgb(255, 255, 255));
  EXPECT_EQ(w->dw_1->Evaluate(e, 2).toLong(), rt::dw::rgb(246, 246, 246));
}

// ---- expiring cards ----
class ExpiryList : public StartFolder {};

// Today is 2026-12-12.
TEST_F(ExpiryList, InclusionBounds) {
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
  EXPECT_EQ(listed(*w->dw_1, "compute_djs"), "000001:0 000006:8 000008:13 000002:30");
  EXPECT_EQ(w->dw_1->LookUpDisplay(10, 2), "销户");
  EXPECT_EQ(w->dw_1->LookUpDisplay(10, 3), "冻结");
  EXPECT_EQ(w->dw_1->Describe("compute_djs_t.text"), "倒计时");
  w->cb_1->click();
  testsupport::pump(10);
  EXPECT_EQ(rt::findWindow("w_validalarm"), nullptr);
}
