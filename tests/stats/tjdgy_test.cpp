/*
 * Drives the w_tjdgy window end to end on a fresh database: the fixture writes journal rows, the
 * window is opened and activated, cb_1 runs the statistic, and dw_1 is read back as sorted text.
 * The cases cover reversals netted by their magnitude, names with trailing blanks, whole-day
 * periods, refused periods with their focus and selection, failures undone with the last result
 * kept, mode switching and the calendars, the export right, and rows written by the accrual
 * window.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <sqlite3.h>

#include "rt/paths.h"
#include "stats_fixture.h"
#include "varnel/accrual/w_addvalue.h"
#include "varnel/app/globals.h"
#include "varnel/stats/w_tjdgy.h"
#include "support/driver.h"

using stats_test::Stats;

namespace {
class Tjdgy : public Stats {
 protected:
  w_tjdgy* open() {
    rt::Open("w_tjdgy");
    // The window is found by its class name after rt::Open and then activated, so the focus checks
    // below see real focus.
    auto* w = static_cast<w_tjdgy*>(rt::findWindow("w_tjdgy"));
    activate(w);
    return w;
  }
  // The list as "dgy|khs|ffjfcs|ffjfe|syjfcs|syjfe", amounts with two places, sorted by name.
  static QStringList list(w_tjdgy* w) {
    QStringList out;
    for (long r = 1; r <= w->dw_1->RowCount(); ++r) {
      QStringList cols;
      cols << w->dw_1->GetItemString(r, "dgy");
      for (const char* c : {"khs", "ffjfcs"}) cols << w->dw_1->GetItemString(r, c);
      // A null amount shows as -999.00, which no expectation contains, so a missing figure fails
      // the comparison.
      cols << w->dw_1->GetItemDecimal(r, "ffjfe").value_or(rt::Decimal(-999)).toString(2);
      cols << w->dw_1->GetItemString(r, "syjfcs");
      cols << w->dw_1->GetItemDecimal(r, "syjfe").value_or(rt::Decimal(-999)).toString(2);
      out << cols.join('|');
    }
    out.sort();
    return out;
  }
  static void period(w_tjdgy* w, const QString& start, const QString& end) {
    // rb_4 switches the window to period mode first, because in whole-journal mode the date texts
    // are not looked at.
    w->rb_4->click();
    w->sle_7->SetText(start);
    w->sle_8->SetText(end);
  }
};
}  // namespace

TEST_F(Tjdgy, WholeJournalNetsReversalsPerSalesperson) {
  // Worked figures for 甲: issues of 10+10+10+10+10.25=50.25, less two reversals of 3, give ffjfcs
  // 5-2=3 and ffjfe 44.25; the tsncode-6 row gives khs 1, and the tsncode-1 rows give syjfcs 2 and
  // syjfe 7.5+2.5=10.
  for (const char* f : {"10", "10", "10", "10", "10.25"}) journal("2011-05-03 10:00:00", 2, f, "甲");
  journal("2011-05-03 10:00:00", 4, "3", "甲");
  journal("2011-05-03 10:00:00", 4, "3", "甲");
  journal("2011-05-03 10:00:00", 6, "0", "甲");
  journal("2011-05-03 10:00:00", 1, "7.5", "甲");
  journal("2011-05-03 10:00:00", 1, "2.5", "甲");
  // reversals without their originals write nothing
  journal("2011-05-03 10:00:00", 4, "5", "乙");
  journal("2011-05-03 10:00:00", 3, "5", "乙");
  // no salesperson: none, empty, null
  journal("2011-05-03 10:00:00", 1, "9", "无");
  journal("2011-05-03 10:00:00", 3, "9", "无");
  journal("2011-05-03 10:00:00", 2, "9", "");
  // Through the fixture's text helper, "" stays an empty text and "null" becomes a SQL null, so
  // both kinds of missing name are tried.
  journal("2011-05-03 10:00:00", 2, "9", "null");

  w_tjdgy* w = open();
  w->sle_7->SetText("not looked at");
  w->cb_1->click();
  const QStringList expected = {"乙|0|0|0.00|0|0.00", "甲|1|3|44.25|2|10.00"};
  EXPECT_EQ(list(w), expected);
  // Only the two named salespeople get rows in dgtj.
  EXPECT_EQ(rows("select count(*) from dgtj"), QStringList{"2"});

  // a second run on the same journal gives the same list
  w->cb_1->click();
  EXPECT_EQ(list(w), expected);
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join("\n").toStdString();
}

// The customer editor writes a salesperson's number as typed, issuing and accrual write it
// padded with blanks: one salesperson, one row, every figure summed across both forms.
TEST_F(Tjdgy, TrailingBlanksNameTheSameSalesperson) {
  // Worked figures for 00001: the tsncode-6 row gives khs 1, the issues of 10 and 5 give ffjfcs 2
  // and 15.00, and the accrual of 4 with two blanks gives syjfcs 1.
  journal("2011-05-03 10:00:00", 6, "0", "00001");
  journal("2011-05-03 10:00:00", 2, "10", "00001 ");
  journal("2011-05-03 10:00:00", 2, "5", "00001");
  journal("2011-05-03 10:00:00", 1, "4", "00001  ");
  journal("2011-05-03 10:00:00", 2, "8", "00002 ");
  // 无 followed by a blank is still excluded.
  journal("2011-05-03 10:00:00", 2, "9", "无 ");
  w_tjdgy* w = open();
  w->cb_1->click();
  EXPECT_EQ(list(w), QStringList({"00001|1|2|15.00|1|4.00", "00002|0|1|8.00|0|0.00"}));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join("\n").toStdString();
}

TEST_F(Tjdgy, EmptyWhenNoRowNamesASalesperson) {
  journal("2011-05-03 10:00:00", 2, "9", "无");
  journal("2011-05-03 10:00:00", 2, "9", "");
  w_tjdgy* w = open();
  w->cb_1->click();
  EXPECT_EQ(w->dw_1->RowCount(), 0);
}

TEST_F(Tjdgy, PeriodTakesWholeDaysAndStopsAtTheNextMidnight) {
  journal("2011-05-03 00:00:00", 2, "1", "丙");  // start day, midnight: in
  // The rows inside the day add to 1+2=3 over two rows, the figures expected for 丙.
  journal("2011-05-03 23:59:59", 2, "2", "丙");  // last moment of the end day: in
  journal("2011-05-04 00:00:00", 2, "4", "丙");  // the next day: out
  journal("2011-05-04 00:00:01", 2, "16", "丙");
  journal("2011-05-02 23:59:59", 2, "8", "丙");
  journal("2011-06-01 10:00:00", 1, "5", "丁");  // outside: listed, nothing written
  w_tjdgy* w = open();
  period(w, "2011-05-03", "2011-05-03");
  w->cb_1->click();
  EXPECT_EQ(list(w), (QStringList{"丁|0|0|0.00|0|0.00", "丙|0|2|3.00|0|0.00"}));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join("\n").toStdString();
}

// A read that fails while the statistic runs is shown in the system's words, never the
// engine's, and the run is undone with the last result kept.
TEST_F(Tjdgy, FailedReadIsShownInTheSystemsWordsAndUndone) {
  // Baseline: 5, less the reversal's magnitude 2, gives ffjfe 3 with ffjfcs 0.
  journal("2011-05-03 10:00:00", 2, "5", "甲");
  journal("2011-05-03 10:00:00", 4, "-2", "甲");
  w_tjdgy* w = open();
  w->cb_1->click();
  ASSERT_EQ(list(w), QStringList{"甲|0|0|3.00|0|0.00"});
  // another station holds the database while the reversals are summed
  sqlite3_create_function(
      rt::sqlca().handle(), "abs", 1, SQLITE_UTF8, nullptr,
      [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_error_code(c, SQLITE_BUSY); }, nullptr, nullptr);
  // The box must carry the runtime's busy text, not the engine's message.
  ui->expect("数据库错误", rt::Transaction::busyText());
  w->cb_1->click();
  EXPECT_TRUE(ui->allShown());
  EXPECT_FALSE(rt::sqlca().inTransaction());
  // dgtj still holds the baseline, 甲 with 3, so the partial run was rolled back.
  EXPECT_EQ(rows("select dgy, ffjfe from dgtj"), QStringList{"甲|3"});
  EXPECT_EQ(list(w), QStringList{"甲|0|0|3.00|0|0.00"});
}

TEST_F(Tjdgy, RefusedPeriodKeepsTheLastResult) {
  journal("2011-05-03 10:00:00", 2, "5", "甲");
  const QString fmt = "输入日期错误!请输入 yyyy-mm-dd 格式!";
  const QString order = "输入日期错误!终止日期应该 >= 起始日期!";
  struct Case {
    QString start, end, message;
    bool startField;
  } cases[] = {{"起始日期", "2011-05-03", fmt, true},
               {"2011-5-3x", "2011-05-03", fmt, true},
               {"2011-05-03", "终止日期", fmt, false},
               {"2011-05-04", "2011-05-03", order, false}};
  w_tjdgy* w = open();
  // A first good run sets the result that each refused period must leave in place.
  w->cb_1->click();
  ASSERT_EQ(w->dw_1->RowCount(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.toStdString() + " " + c.end.toStdString());
    period(w, c.start, c.end);
    ui->expect("错误!", c.message);
    w->cb_1->click();
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    // The field at fault gets focus with its whole text selected.
    rt::SingleLineEdit* field = c.startField ? w->sle_7 : w->sle_8;
    EXPECT_EQ(w->focusWidget(), field);
    EXPECT_EQ(field->selectedText(), field->text());
    // the list and the table still hold the last run: the refused run left nothing open
    EXPECT_EQ(w->dw_1->RowCount(), 1);
    testsupport::expectNoOpenTransaction("after a refused run");
    EXPECT_EQ(rows("select dgy, ffjfcs from dgtj"), QStringList{"甲|1"});
  }
}

TEST_F(Tjdgy, ModesFieldsAndCalendars) {
  w_tjdgy* w = open();
  EXPECT_EQ(w->windowTitle(), "统计导购员销售情况");
  EXPECT_TRUE(w->rb_2->isChecked());
  EXPECT_FALSE(w->rb_4->isChecked());
  EXPECT_FALSE(w->sle_7->isEnabled());
  EXPECT_FALSE(w->sle_8->isEnabled());
  EXPECT_EQ(w->sle_7->text(), "起始日期");
  EXPECT_EQ(w->sle_8->text(), "终止日期");
  EXPECT_TRUE(w->mc_3->isHidden());
  EXPECT_TRUE(w->mc_4->isHidden());
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  EXPECT_EQ(w->dw_1->DataObject(), "d_tjdgy");

  // calendar buttons do nothing in whole-journal mode
  w->p_5->click();
  w->p_6->click();
  EXPECT_TRUE(w->mc_3->isHidden());
  EXPECT_TRUE(w->mc_4->isHidden());

  w->rb_4->click();
  EXPECT_TRUE(w->sle_7->isEnabled());
  EXPECT_TRUE(w->sle_8->isEnabled());
  EXPECT_EQ(w->focusWidget(), w->sle_7);
  EXPECT_EQ(w->sle_7->selectedText(), "起始日期");

  // p_5 toggles mc_3: a second click hides it and disables it again.
  w->p_5->click();
  EXPECT_FALSE(w->mc_3->isHidden());
  EXPECT_TRUE(w->mc_3->isEnabled());
  w->p_5->click();
  EXPECT_TRUE(w->mc_3->isHidden());
  EXPECT_FALSE(w->mc_3->isEnabled());
  w->p_5->click();
  w->p_6->click();
  EXPECT_FALSE(w->mc_3->isHidden());
  EXPECT_FALSE(w->mc_4->isHidden());

  // Picking a date writes it as yyyy-mm-dd, hides that calendar and moves focus on: to p_6 after
  // the start date and to cb_1 after the end date.
  w->mc_3_dateselected(QDate(2011, 5, 3));
  EXPECT_EQ(w->sle_7->text(), "2011-05-03");
  EXPECT_TRUE(w->mc_3->isHidden());
  EXPECT_EQ(w->focusWidget(), w->p_6);
  w->mc_4_dateselected(QDate(2011, 12, 25));
  EXPECT_EQ(w->sle_8->text(), "2011-12-25");
  EXPECT_TRUE(w->mc_4->isHidden());
  EXPECT_EQ(w->focusWidget(), w->cb_1);

  // a calendar left open across the switch back still fills its disabled field
  w->p_5->click();
  // Going back to whole-journal mode disables the field but leaves the open calendar shown.
  w->rb_2->click();
  EXPECT_FALSE(w->sle_7->isEnabled());
  EXPECT_FALSE(w->mc_3->isHidden());
  w->mc_3_dateselected(QDate(2011, 1, 9));
  EXPECT_EQ(w->sle_7->text(), "2011-01-09");
  EXPECT_TRUE(w->mc_3->isHidden());

  // back to period mode: texts kept, the start selected
  w->rb_4->click();
  EXPECT_EQ(w->sle_7->text(), "2011-01-09");
  EXPECT_EQ(w->sle_8->text(), "2011-12-25");
  EXPECT_EQ(w->sle_7->selectedText(), "2011-01-09");

  w->cb_2->click();
  // cb_2 closes the window; events are pumped until it can no longer be found.
  EXPECT_TRUE(testsupport::pumpUntil([] { return rt::findWindow("w_tjdgy") == nullptr; }));
}

TEST_F(Tjdgy, ExportNeedsTheExportRight) {
  struct Case {
    QString lev;
    std::optional<QString> prems;
    QStringList boxes;
    bool exported;
  } cases[] = {
      {"9", QString("0000000"), {}, true},
      {"2", QString("1111111"), {}, true},
      {"1", QString("1111111"), {"提示！|该柜员没有导出客户信息的权限！"}, false},
      {"2", QString("1111011"), {"提示！|该柜员没有导出客户信息的权限！"}, false},
      {"2",
       std::nullopt,
       {"错误！|操作员权限设置错误！请管理员重新设置该操作员权限！", "提示！|该柜员没有导出客户信息的权限！"},
       false},
  };
  w_tjdgy* w = open();
  // current_dir is taken before the loop, so every case checks that the export left the working
  // folder where it started.
  const QString start = current_dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lev.toStdString() + " " + c.prems.value_or("null").toStdString());
    login(c.lev, c.prems);
    ui->shown.clear();
    ui->setLenient(true);
    rt::dw::DataWindow* exported = nullptr;
    // The registered f_dw2excel records which datawindow it was given and then moves the working
    // folder, so the check below shows the window puts the folder back after exporting.
    rt::registerFunction(rt::fn::f_dw2excel, [&](rt::dw::DataWindow* arg, const QString&) {
      exported = arg;
      QDir::setCurrent(QDir::tempPath());  // a save dialog may leave another folder
      return 1;
    });
    w->p_1->click();
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(exported, c.exported ? static_cast<rt::dw::DataWindow*>(w->dw_1) : nullptr);
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(rt::nativePath(start)).canonicalPath());
    if (!c.boxes.isEmpty()) {
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    }
  }
}

// Rows as the accrual window writes them, a reversal stored with negative points: the
// salesperson's accrued points net to what the card's own journal sums to.
TEST_F(Tjdgy, ReversalsPostedByTheAccrualWindowNetOnce) {
  sql("insert into jfsp (id, jfsp, petrolprice) values (2, '93号汽油', 10)");
  // The only employee, 00001, is the salesperson the final list expects.
  sql("insert into yuangong (id, name) values ('00001', '张一')");
  sql("insert into card_class (id, card_class) values (3, '金汽油卡')");
  sql("insert into sell_user (id, name, cphm, jfcs, scye, ye, valid, bz, jyklx) "
      "values ('000123', '王五', '冀A12345', 0, 0, 0, '2030-01-01 00:00:00', 0, '金汽油卡')");
  g_hkbz = "0";
  g_limt_qiyou = rt::Decimal(5000);
  // Three accruals go through the window, two of 100 and one of -50, and each is confirmed at its
  // prompt.
  for (const char* amount : {"100", "100", "-50"}) {
    vg_cardno = "000123";
    rt::setModalHandler([&](rt::Window* win) {
      auto* w = qobject_cast<w_addvalue*>(win);
      if (!w) return;
      testsupport::Driver d(w);
      d.enter("sle_10", amount);
      d.choose("ddlb_xyyg", w->ddlb_xyyg->Text(1));
      ui->expect("提示", "", 1);
      d.click("p_2");
    });
    rt::Open("w_addvalue");
    rt::setModalHandler(nullptr);
  }
  // The window writes these as fse 10, 10 and -5, the reversal as tsncode 4 with a negative
  // amount.
  ASSERT_EQ(rows("select tsncode || ' ' || fse from lsz order by lsh"), (QStringList{"2 10", "2 10", "4 -5"}));
  const QString perCard = rows("select sum(fse) from lsz where user_id = '000123' and tsncode in (2, 4)").value(0);
  EXPECT_EQ(perCard, "15");
  w_tjdgy* w = open();
  w->cb_1->click();
  // Two issues less one reversal give ffjfcs 1, and 10+10-5 gives 15.00, which matches the card's
  // own sum.
  EXPECT_EQ(list(w), QStringList{"00001|0|1|15.00|0|0.00"});  // the number without its padding
}
