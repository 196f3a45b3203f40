// The entries of the main window: rights and level tests, keys of the picture column,
// help, export, the way out, the header sort and the period statistics.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBrowser>

#include "mainwin/mainwin_fixture.h"
#include "rt/ui.h"
#include "rt/dw/render.h"
#include "rt/paths.h"
#include "rt/profile.h"
#include "support/disk_full.h"
#include "support/driver.h"
#include "support/other_station.h"
#include "varnel/accrual/posting.h"
#include "varnel/mainwin/functions.h"
#include "varnel/mainwin/w_exit.h"

using namespace mainwin_test;

namespace {
// Title expected on each refusal box in the rights cases.
const QString kTitle = QStringLiteral("提示！");
}

// Each case logs in with a level and a seven-character rights string, then fires one entry. It
// checks which window opened, or which refusal appeared and with which icon.
TEST_F(MainWin, EntriesTestRightsByLevel) {
  // The enumerators follow the order of names[], so names[c.entry] is the object name of that
  // entry.
  enum Entry { P4, P2, P3, P5, P8, P6, ST12, PHL4 };
  struct Case {
    QString lev, prems, hkbz;
    Entry entry;
    QString opens;    // window opened, or "" when refused
    QString refusal;  // text of the refusal box
  } cases[] = {
      {"9", "0000000", "0", P4, "w_readcard", ""},
      {"9", "0000000", "1", P4, "w_addvalue", ""},
      {"9", "0000000", "1", P2, "w_usepoint", ""},
      {"9", "0000000", "0", P2, "w_readcard", ""},
      {"9", "0000000", "0", P3, "w_sellcard", ""},
      {"9", "0000000", "0", P5, "w_manage", ""},
      {"1", "1111111", "1", P4, "", "该用户没有添加积分的权限！"},
      {"1", "1111111", "1", P2, "", "该用户没有使用积分卡的权限！"},
      {"1", "1111111", "1", P3, "", "该用户没有发放积分卡的权限！"},
      {"1", "1111111", "1", P5, "", "该用户没有积分卡管理的权限！"},
      {"1", "1111111", "1", PHL4, "", "该柜员没有导出交易数据的权限！"},
      {"1", "0000000", "1", P8, "w_query", ""},
      {"1", "0000000", "1", P6, "w_setup", ""},
      {"1", "0000000", "1", ST12, "w_birthdaybook", ""},
      {"8", "1010000", "1", P4, "w_addvalue", ""},
      {"8", "1010000", "1", P2, "", "该用户没有使用积分卡的权限！"},
      {"8", "1010000", "1", P3, "w_sellcard", ""},
      {"8", "1010000", "1", P5, "w_manage", ""},
      {"8", "1010000", "1", PHL4, "", "该柜员没有导出交易数据的权限！"},
      {"0", "1101111", "1", P3, "", "该用户没有发放积分卡的权限！"},
      {"0", "1101111", "1", P5, "w_manage", ""},
  };
  // the pictures of the column are reached by Enter as well, and Enter passes the click's test
  const char* names[] = {"p_4", "p_2", "p_3", "p_5", "p_8", "p_6", "st_12", "phl_4"};
  // Each case logs in afresh and opens a new main window, so the rights of the current login are
  // the ones tested.
  for (const Case& c : cases) {
    // Only P4, P2, P3, P5 and P8 are also tried by Enter. P6, ST12 and PHL4 run by click only.
    const bool column = c.entry == P4 || c.entry == P2 || c.entry == P3 || c.entry == P5 || c.entry == P8;
    for (const bool byEnter : {false, true}) {
      if (byEnter && !column) continue;
      SCOPED_TRACE(
          (c.lev + " " + c.prems + " " + names[c.entry] + (byEnter ? " by Enter" : " by click")).toStdString());
      login("0001", "甲", c.lev, c.prems);
      class main* w = openMain();
      testsupport::Driver d(w);
      // g_hkbz chooses the window. With "0", P4 and P2 open w_readcard; with "1", they open
      // w_addvalue and w_usepoint.
      g_hkbz = c.hkbz;
      // Both are cleared so that values left by an earlier case cannot satisfy this case's checks.
      vg_open_flag.clear();
      opened().clear();
      // The refusal box is registered before the action, so ui can match it when shown. allShown
      // then confirms it appeared.
      if (!c.refusal.isEmpty()) ui->expect(kTitle, c.refusal);
      if (byEnter) d.press(names[c.entry], Qt::Key_Return);
      else d.click(names[c.entry]);
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(opened(), c.opens.isEmpty() ? QStringList() : QStringList({c.opens}));
      // A refused export shows a stop sign; every other refusal shows the information icon.
      if (!c.refusal.isEmpty() && !ui->shown.empty()) {
        EXPECT_EQ(ui->shown.back().icon, c.entry == PHL4 ? rt::Icon::StopSign : rt::Icon::Information);
      }
      // This is checked for every P4 case, refused or not and with either g_hkbz. The flag is
      // therefore set whatever the outcome.
      if (c.entry == P4) {
        EXPECT_EQ(vg_open_flag, "w_addvalue");
      }
      // P2 likewise sets w_post in every case, including refusals and the w_readcard path.
      if (c.entry == P2) {
        EXPECT_EQ(vg_open_flag, "w_post");
      }
      // Closing everything keeps the next iteration's openMain from finding windows left over from
      // this one.
      testsupport::closeAllWindows();
    }
  }
}

// After a click, each button keeps its second image. The names are compared exactly as stored,
// with backslash separators.
TEST_F(MainWin, EntriesSwapTheirImages) {
  class main* w = openMain();
  w->p_4->click();
  EXPECT_EQ(w->p_4->pictureName(), "image\\tjjf_1.gif");
  w->p_5->click();
  EXPECT_EQ(w->p_5->pictureName(), "image\\ckgl_1.gif");
  w->p_8->click();
  EXPECT_EQ(w->p_8->pictureName(), "image\\xxcx_1.gif");
  w->p_6->click();
  EXPECT_EQ(w->p_6->pictureName(), "image\\button_set1.gif");
  w->p_2->click();
  EXPECT_EQ(w->p_2->pictureName(), "image\\syjf.gif");
}

TEST_F(MainWin, SmsEntryOpensTheSmsWindowByName) {
  class main* w = openMain();
  w->p_10->click();
  EXPECT_EQ(opened(), QStringList({"w_sms"}));
  // A count of 1 leaves only the main window open after the SMS window was opened.
  EXPECT_EQ(rt::openWindowCount(), 1);  // the stand-in closed itself
}

TEST_F(MainWin, ArrowKeysMoveRoundTheColumn) {
  class main* w = openMain();
  // The window must be shown and active for keyboard focus to exist, so focusWidget and keyClick
  // have a target.
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w);
  rt::PictureButton* column[] = {w->p_4, w->p_2, w->p_3, w->p_5, w->p_8};
  auto focused = [] { return QApplication::focusWidget(); };
  w->p_4->setFocus();
  for (int i = 1; i <= 5; ++i) {
    QTest::keyClick(focused(), Qt::Key_Down);
    // i % 5 makes the fifth press land on column[0]. This checks that Down from p_8 wraps to p_4.
    EXPECT_EQ(focused(), column[i % 5]) << i;
  }
  EXPECT_EQ(w->p_4->pictureName(), "image\\tjjf_1.gif");  // focus image while focused
  EXPECT_EQ(w->p_8->pictureName(), "image\\xxcx.gif");    // and back when left
  // Up from the top wraps the other way, from p_4 to p_8.
  QTest::keyClick(w->p_4, Qt::Key_Up);
  EXPECT_EQ(focused(), w->p_8);
  EXPECT_TRUE(opened().isEmpty());  // moving runs no entry
  // Return on the focused p_8 runs its entry. It opens w_query and switches to the pressed image.
  QTest::keyClick(w->p_8, Qt::Key_Return);
  EXPECT_EQ(opened(), QStringList({"w_query"}));
  EXPECT_EQ(w->p_8->pictureName(), "image\\xxcx_1.gif");
  // keys the column does not know do nothing
  QTest::keyClick(w->p_8, Qt::Key_Left);
  EXPECT_EQ(focused(), w->p_8);
  w->p_3->setFocus();
  QTest::keyClick(w->p_3, Qt::Key_Up);
  EXPECT_EQ(focused(), w->p_2);
  QTest::keyClick(w->p_2, Qt::Key_Return);
  // opened() accumulates across the test, so w_readcard from p_2 follows the earlier w_query.
  EXPECT_EQ(opened(), QStringList({"w_query", "w_readcard"}));
}

TEST_F(MainWin, HelpOpensTheHelpPageBelowTheStartFolder) {
  QDir().mkpath(path("help"));
  // The page is copied into help under the test folder, which the program must read rather than
  // the source tree.
  QFile::copy(testsupport::sourceDir() + "/resources/help/help.html", path("help/help.html"));
  class main* w = openMain();
  w->phl_1->click();
  w->phl_2->click();
  EXPECT_TRUE(ui->opened.empty());  // shown by the program, not by a desktop handler
  ASSERT_NE(rt::helpWindow(), nullptr);
  auto* text = rt::helpWindow()->findChild<QTextBrowser*>();
  ASSERT_NE(text, nullptr);
  // cleanPath on both sides keeps separators and "." segments from affecting the comparison.
  EXPECT_EQ(QDir::cleanPath(text->source().toLocalFile()), QDir::cleanPath(dir.path() + "/help/help.html"));
  // The words are checked in the source copy of the page, the one delivered with the program.
  QFile page(testsupport::sourceDir() + "/resources/help/help.html");
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  QString html = QString::fromUtf8(page.readAll());
  EXPECT_TRUE(html.contains("添加积分") && html.contains("使用积分") && html.contains("备份"));
}

TEST_F(MainWin, ExportHandsTheListAndRestoresTheFolder) {
  class main* w = openMain();
  rt::dw::DataWindow* got = nullptr;
  // The export is replaced by a lambda that records the list it receives and moves the current
  // folder to temp. The check after the click shows whether the entry puts the folder back.
  rt::registerFunction(rt::fn::f_dw2excel, [&](rt::dw::DataWindow* arg, const QString&) {
    got = arg;
    QDir::setCurrent(QDir::tempPath());
    return 1;
  });
  w->phl_4->click();
  EXPECT_EQ(got, static_cast<rt::dw::DataWindow*>(w->dw_1));
  // canonicalPath resolves links in the test folder's path, so it compares equal with the form
  // currentPath reports.
  EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
  // Unregistering restores the normal export for later tests.
  rt::registerFunction(rt::fn::f_dw2excel, nullptr);
}

// An empty, blank or unreadable date prompts. So does a date seven or more days before the test's
// day. The same day, six days back, or a later date closes the window directly.
TEST_F(MainWin, ExitPromptFollowsTheSevenDayRule) {
  struct Case {
    QString wring;
    bool prompt;
  } cases[] = {
      {"", true},           {"   ", true},         {"2026-12-12", false}, {"2026-12-06", false},
      {"2026-12-05", true}, {"2027-01-01", false}, {"nonsense", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wring.toStdString());
    // The reminder date is written to the settings file before each window opens.
    rt::SetProfileString(ini_file, "BACKUP_WRING", "WringDate", c.wring);
    class main* w = openMain();
    w->p_7->click();
    EXPECT_EQ(w->p_7->pictureName(), "image\\button_exit1.gif");
    EXPECT_EQ(rt::findWindow("w_exit") != nullptr, c.prompt);
    // The two checks are opposite: a prompt leaves the main window open behind w_exit, and no
    // prompt starts closing.
    EXPECT_EQ(w->isClosing(), !c.prompt);
    testsupport::closeAllWindows();
  }
}

// A choice the settings file does not take (a full disk) says so under "错误", naming the file,
// and the switch shows again what the file holds: the period list and the exit reminder.
TEST_F(MainWin, SwitchesTheSettingsFileDidNotTakeShowWhatItHolds) {
  // The expected text names the settings file in native path form.
  const QString text = "设置没有保存：无法写入配置文件 " + rt::nativePath(ini_file) + "！";
  // addLsz returns the new row's number. Only this row is on the test's day; the second row would
  // also appear under the whole-time item.
  const long long today = addLsz("2026-12-12 08:00:00", 2, "系统管理员");
  addLsz("2026-03-04 10:00:00", 2, "系统管理员");
  // LsCycle "1" starts the list on the day item, which the failed choice must return to.
  rt::SetProfileString(ini_file, "SHOW", "LsCycle", "1");
  rt::SetProfileString(ini_file, "BACKUP_WRING", "Checked", "");
  rt::SetProfileString(ini_file, "BACKUP_WRING", "WringDate", "");
  class main* w = openMain();
  testsupport::Driver d(w);
  ui->expect("错误", text);
  {
    // The disk is full only inside this block. The box, however, is checked after it.
    testsupport::DiskFull full;
    d.choose("ddlb_1", "全部时间段");
  }
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
  // The failed choice is undone: the combo shows the day item, the list keeps its single row, and
  // the file still holds "1".
  EXPECT_EQ(w->ddlb_1->text(), "本日交易");
  EXPECT_EQ(shown(w), QStringList({QString::number(today)}));
  EXPECT_EQ(rt::ProfileString(ini_file, "SHOW", "LsCycle", "?"), "1");
  // the exit reminder's "not within a week"
  w->p_7->click();
  auto* exit = qobject_cast<w_exit*>(rt::findWindow("w_exit"));
  ASSERT_NE(exit, nullptr);
  ui->expect("错误", text);
  {
    testsupport::DiskFull full;
    // Under a full disk, the checkbox falls back to unchecked and both reminder keys stay empty.
    testsupport::Driver(exit).click("cbx_1");
  }
  EXPECT_TRUE(ui->allShown());
  EXPECT_FALSE(exit->cbx_1->isChecked());
  EXPECT_EQ(rt::ProfileString(ini_file, "BACKUP_WRING", "Checked", "?"), "");
  EXPECT_EQ(rt::ProfileString(ini_file, "BACKUP_WRING", "WringDate", "?"), "");
  testsupport::closeAllWindows();
}

TEST_F(MainWin, HeaderClicksSortAndMarkTheHeaders) {
  // Three rows are written directly with distinct ids and names, so each sort order can be told
  // apart.
  sql("INSERT INTO lsz (rq, tsncode, user_id, user_name, bz) VALUES "
      "('2026-12-12 08:00:00', 2, '000002', '乙', 0), ('2026-12-12 08:01:00', 2, '000003', '甲', 0), "
      "('2026-12-12 08:02:00', 2, '000001', '丙', 0)");
  class main* w = openMain();
  rt::dw::DataWindowControl* dw = w->dw_1;
  auto ids = [&] {
    QStringList l;
    for (long r = 1; r <= dw->RowCount(); ++r) l << dw->GetItemString(r, "user_id");
    return l;
  };
  // Row 0 is the header band. The first click sorts ascending, adds ▲, and sets the tag to the
  // column name followed by D.
  dw->click(0, "user_id_t");
  EXPECT_EQ(ids(), QStringList({"000001", "000002", "000003"}));
  EXPECT_EQ(dw->Describe("user_id_t.text"), "客户号▲");
  EXPECT_EQ(dw->Describe("user_id_t.tag"), "user_idD");
  dw->click(0, "user_id_t");
  EXPECT_EQ(ids(), QStringList({"000003", "000002", "000001"}));
  EXPECT_EQ(dw->Describe("user_id_t.text"), "客户号▼");
  dw->click(0, "user_id_t");
  EXPECT_EQ(dw->Describe("user_id_t.text"), "客户号▲");
  // The fourth click leaves user_id descending before another header is clicked.
  dw->click(0, "user_id_t");  // descending again
  // another header: ascending, and the first header loses its mark
  dw->click(0, "user_name_t");
  EXPECT_EQ(dw->Describe("user_name_t.text"), "姓名▲");
  EXPECT_EQ(dw->Describe("user_id_t.text"), "客户号");
  // each header keeps its own direction
  dw->click(0, "user_id_t");
  EXPECT_EQ(dw->Describe("user_id_t.text"), "客户号▲");
  // a click on a row changes nothing
  QStringList before = ids();
  // A click on data row 2, not on the header band, must neither re-sort nor move the mark.
  dw->click(2, "user_name");
  EXPECT_EQ(ids(), before);
  EXPECT_EQ(dw->Describe("user_id_t.text"), "客户号▲");
  // the two-line header of the date keeps its lines through marking and unmarking
  auto shownText = [&](const char* header) { return dw->definition()->findObject(header)->get("text"); };
  dw->click(0, "rq_t");
  EXPECT_EQ(shownText("rq_t"), "日期\n时间▲");
  dw->click(0, "user_id_t");
  EXPECT_EQ(shownText("rq_t"), "日期\n时间");
  EXPECT_EQ(dw->Describe("rq_t.text"), "\"日期\n时间\"");
}

TEST_F(MainWin, ListShowsCodesAndColours) {
  addLsz("2026-12-12 08:00:00", 7, "系统管理员", "-3", 1);
  class main* w = openMain();
  rt::dw::DataWindowControl* dw = w->dw_1;
  ASSERT_EQ(dw->RowCount(), 1);
  EXPECT_EQ(dw->Describe("evaluate('LookUpDisplay(tsncode)', 1)"), "清理积分");
  EXPECT_EQ(dw->Describe("evaluate('LookUpDisplay(bz)', 1)"), "失败");
  // rgb(255,0,0) evaluates to 255, the red byte being the lowest. Code 7 therefore takes the red
  // branch of this rule.
  EXPECT_EQ(dw->Evaluate("if(tsncode = 3 or tsncode = 4 or tsncode = 7, rgb(255,0,0), rgb(0,0,0))", 1).toLong(), 255);
  EXPECT_EQ(dw->Describe("czy.dbname").isEmpty(), false);
  EXPECT_EQ(dw->GetItemString(1, "czy"), "系统管理员");
  QStringList headers;
  for (const char* c : {"lsh", "user_id", "user_name", "tsncode", "rq", "fse", "ye", "bz", "jfsp", "dgy", "czy",
                        "petrolfse", "beiyong2", "yhje"})
    headers << dw->Describe(QString::fromUtf8(c) + "_t.text");
  // Only the date header comes back in double quotes, with its newline inside.
  EXPECT_EQ(headers, QStringList({"流水号", "客户号", "姓名", "交易类型", "\"日期\n时间\"", "本次积分", "总积分",
                                  "标志", "积分/兑换商品", "营销员工", "操作员", "加油金额", "备注", "优惠金额"}));
  // left to right in the list's order
  int x = -1;
  // This is the on-screen order, not the order of the header list above. petrolfse follows rq, and
  // bz comes near the end.
  for (const char* c : {"lsh", "user_id", "user_name", "tsncode", "rq", "petrolfse", "fse", "ye", "jfsp", "dgy", "czy",
                        "bz", "yhje", "beiyong2"}) {
    int at = dw->Describe(QString::fromUtf8(c) + "_t.x").toInt();
    EXPECT_GT(at, x) << c;
    x = at;
  }
}

// Going by the cases, the id ground is peach only for code 1. lsh ink is red for codes 3, 4 and 7.
// fse ink is red for a negative amount and for code 7. bz ink is red for flag 1.
TEST_F(MainWin, ListColoursFollowCodeSignAndFlag) {
  const long red = rt::dw::rgb(255, 0, 0), black = 0, white = rt::dw::rgb(255, 255, 255),
             peach = rt::dw::rgb(255, 235, 205);
  struct Case {
    int tsncode;
    QString fse;
    int bz;
    long idGround, lshInk, fseInk, bzInk;
  } cases[] = {
      {1, "-5", 0, peach, black, red, black}, {2, "10", 0, white, black, black, black},
      {3, "5", 0, white, red, black, black},  {4, "-10", 1, white, red, red, red},
      {7, "0", 0, white, red, red, black},    {6, "0", 1, white, black, black, red},
  };
  // All rows share one time, and row r is compared with cases[r-1]. The list must therefore keep
  // insertion order for equal times.
  for (const Case& c : cases) addLsz("2026-12-12 08:00:00", c.tsncode, "系统管理员", c.fse, c.bz);
  class main* w = openMain();
  rt::dw::DataWindowControl* dw = w->dw_1;
  const rt::dw::Definition* d = dw->definition();
  ASSERT_EQ(dw->RowCount(), long(std::size(cases)));
  for (long r = 1; r <= dw->RowCount(); ++r) {
    const Case& c = cases[r - 1];
    SCOPED_TRACE(r);
    auto at = [&](const char* object, const char* key) {
      // propAt evaluates the object's property expression for row r, so per-row colour rules are
      // resolved.
      return rt::dw::propAt(*dw, *d->findObject(object), key, r).toLong();
    };
    EXPECT_EQ(at("lsh", "background.color"), c.idGround);
    EXPECT_EQ(at("user_id", "background.color"), c.idGround);
    EXPECT_EQ(at("lsh", "color"), c.lshInk);
    EXPECT_EQ(at("fse", "color"), c.fseInk);
    EXPECT_EQ(at("bz", "color"), c.bzInk);
  }
}

// ---- period statistics ----
namespace {
// A missing key reads as an empty string through operator[].
struct Stats {
  QMap<QString, QString> v;
  QString operator[](const QString& k) const { return v.value(k); }
};
}  // namespace

// run clicks the statistics link and, instead of opening w_jytongji, reads the single row of
// tongji_tmp at the moment the window would open.
class Statistics : public MainWin {
 protected:
  Stats run(class main* w) {
    bool seen = false;
    Stats s;
    // the statistics window reads the row through the same connection, uncommitted
    rt::registerWindow("w_jytongji", [&] {
      seen = true;
      const char* cols[] = {"jffse_all", "jfye_all",   "jffse",     "petrolfse", "jfsye", "jffsbs_all", "jfsybs_all",
                            "jffsbs",    "jfsybs",     "jfkhs_all", "jfxhe_all", "jfkhs", "jfxhs",      "xhqcjf_all",
                            "xhqcjf",    "start_date", "end_date",  "yhje",      "czy"};
      // Exactly one row is expected on every run.
      EXPECT_EQ(scalar("select count(*) from tongji_tmp"), "1");
      for (const char* c : cols) {
        QString v = scalar(QString("select %1 from tongji_tmp").arg(c));
        // Numeric columns are normalised to two decimals. The dates, the operator and any "<null>"
        // stay as read.
        if (QString(c) != "start_date" && QString(c) != "end_date" && QString(c) != "czy" && v != "<null>")
          v = rt::String(rt::Dec(v), "0.00");
        s.v[c] = v;
      }
      // Returning nullptr opens no window.
      return nullptr;
    });
    testsupport::Driver(w).click("phl_3");
    EXPECT_TRUE(seen);
    // Re-registering replaces the lambda, whose references to seen and s would dangle after run
    // returns.
    registerStandIns();
    return s;
  }
};

// With the day item, rows from the day before and from the next midnight count only in the _all
// figures.
TEST_F(Statistics, NetsReversalsAndCountsTheWholeJournal) {
  addCustomer("000001", 0, "100", "300");
  addCustomer("000002", 3, "5", "7");
  const QString op = "系统管理员";
  addLsz("2026-12-12 08:00:00", 2, op, "10", 0, "200", "3");
  addLsz("2026-12-12 09:00:00", 2, op, "20", 0, "300", "4");
  addLsz("2026-12-12 10:00:00", 4, op, "-10", 0, "-200", "3");  // a reversal, signed as posted
  addLsz("2026-12-12 11:00:00", 1, op, "-5");
  addLsz("2026-12-12 11:30:00", 3, op, "5");
  addLsz("2026-12-12 12:00:00", 1, op, "-7");
  addLsz("2026-12-12 13:00:00", 6, op, "0");
  addLsz("2026-12-12 14:00:00", 5, op, "-2");
  addLsz("2026-12-12 15:00:00", 7, op, "-1");
  addLsz("2026-12-11 15:00:00", 2, op, "50", 0, "500", "9");  // yesterday: whole journal only
  addLsz("2026-12-13 00:00:00", 2, op, "70", 0, "700", "9");  // next midnight: the next day
  addLsz("2026-12-12 16:00:00", 2, "李四", "30", 0, "100", "2");
  rt::SetProfileString(ini_file, "SHOW", "LsCycle", "1");
  class main* w = openMain();
  Stats s = run(w);
  EXPECT_EQ(s["jffse_all"], "300.00");
  EXPECT_EQ(s["jfye_all"], "100.00");
  EXPECT_EQ(s["jffse"], "50.00");       // 10 + 20 + 30 + (-10)
  EXPECT_EQ(s["petrolfse"], "400.00");  // 200 + 300 + 100 + (-200)
  EXPECT_EQ(s["jfsye"], "-7.00");       // -5 - 7 + 5
  EXPECT_EQ(s["jffsbs"], "2.00");       // 3 - 1
  EXPECT_EQ(s["jfsybs"], "1.00");       // 2 - 1
  EXPECT_EQ(s["jffsbs_all"], "4.00");   // 5 - 1
  EXPECT_EQ(s["jfsybs_all"], "1.00");
  EXPECT_EQ(s["jfkhs_all"], "1.00");
  EXPECT_EQ(s["jfxhe_all"], "1.00");
  EXPECT_EQ(s["jfkhs"], "1.00");
  EXPECT_EQ(s["jfxhs"], "1.00");
  EXPECT_EQ(s["xhqcjf"], "-3.00");
  EXPECT_EQ(s["xhqcjf_all"], "-3.00");
  EXPECT_EQ(s["yhje"], "6.00");  // 3 + 4 + 2 - 3
  EXPECT_EQ(s["start_date"], "2026-12-12");
  EXPECT_EQ(s["end_date"], "2026-12-12");
  EXPECT_EQ(s["czy"], "所有操作员");

  // one operator: the same figures for that operator, the discount included
  choose(w->ddlb_2, op);
  s = run(w);
  EXPECT_EQ(s["jffse"], "20.00");
  EXPECT_EQ(s["petrolfse"], "300.00");
  EXPECT_EQ(s["yhje"], "4.00");
  EXPECT_EQ(s["jffsbs"], "1.00");
  EXPECT_EQ(s["jffsbs_all"], "4.00");
  EXPECT_EQ(s["czy"], op);
  // Still one row, so each run refills tongji_tmp rather than appending.
  EXPECT_EQ(scalar("select count(*) from tongji_tmp"), "1");
}

TEST_F(Statistics, PeriodBoundsOfEachItem) {
  // A Sunday clock makes the week item start on the Monday six days earlier, and every end date is
  // today.
  rt::setClock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));  // a Sunday
  addLsz("2026-03-04 10:00:00", 2, "系统管理员");
  class main* w = openMain();
  struct Case {
    QString item, start, end;
  } cases[] = {
      {"本日交易", "2026-12-13", "2026-12-13"},   {"本周交易", "2026-12-07", "2026-12-13"},
      {"本月交易", "2026-12-01", "2026-12-13"},   {"本年交易", "2026-01-01", "2026-12-13"},
      {"全部时间段", "2026-03-04", "2026-12-13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.toStdString());
    w->ddlb_1->SelectItem(c.item);
    Stats s = run(w);
    EXPECT_EQ(s["start_date"], c.start);
    EXPECT_EQ(s["end_date"], c.end);
  }
  // a custom period never confirmed takes no row
  w->ddlb_1->SelectItem("自定义周期");
  Stats s = run(w);
  EXPECT_EQ(s["start_date"], "<null>");
  EXPECT_EQ(s["jffsbs"], "0.00");
  EXPECT_EQ(s["jffsbs_all"], "1.00");
  // Setting both globals acts as a confirmed custom period. The range holds the single row, so the
  // period count becomes 1.
  g_start_date = "2026-03-01";
  g_end_date = "2026-03-04";
  s = run(w);
  EXPECT_EQ(s["start_date"], "2026-03-01");
  EXPECT_EQ(s["end_date"], "2026-03-04");
  EXPECT_EQ(s["jffsbs"], "1.00");
}

namespace {
// A sale (or, with a negative amount, its reversal) posted on the card as the accrual window
// posts it, with the points and the discount typed; the balance shown is the card's own.
void postSale(const QString& card, const QString& amount, const QString& points, const QString& discount,
              const QString& oper, const QString& when) {
  accrual::Sale s;
  s.cardno = card;
  s.cardType = "92号汽油";
  s.amount = amount;
  s.points = points;
  s.discount = discount;
  // A salesperson is set only when a discount is typed.
  s.salesperson = discount.isEmpty() ? QString() : QString("00002 李四");
  s.price = rt::Dec("8");
  std::optional<rt::Decimal> ye;
  // The ASSERT requires SelectInto to return 0. The balance read is the one shown to the posting.
  ASSERT_EQ(rt::sqlca().SelectInto("select ye from sell_user where id = ?", {card}, {ye}), 0);
  s.shownBalance = rt::String(ye.value_or(rt::Decimal()), "0.00");
  s.operatorName = oper;
  s.now = rt::parseDateTime(when);
  const Outcome o = accrual::post_sale(s);
  // The posting's error text is printed when it does not post.
  ASSERT_TRUE(o.posted()) << o.error.toStdString();
}
}  // namespace

// The fuel amount nets each reversal once: the posting stores it negative, and the sheet
// equals the sums over the journal the postings wrote.
TEST_F(Statistics, FiguresAreTheJournalsSumsOfWhatThePostingWrote) {
  const QString op = "系统管理员";
  addCustomer("000001", 0, "0");
  addCustomer("000002", 0, "0");
  postSale("000001", "333", "33.3", "", op, "2026-12-12 08:00:00");
  postSale("000002", "500", "50", "5", op, "2026-12-12 09:00:00");
  postSale("000001", "256.5", "25.65", "", op, "2026-12-12 10:00:00");
  postSale("000002", "-111", "-11.1", "2", op, "2026-12-12 11:00:00");
  postSale("000001", "90", "9", "", op, "2026-12-11 11:00:00");  // yesterday: not in the day
  // The reversal's fuel amount is stored negative, which is what the sheet nets once.
  ASSERT_EQ(scalar("select petrolfse from lsz where tsncode = 4"), "-111");
  rt::SetProfileString(ini_file, "SHOW", "LsCycle", "1");
  Stats s = run(openMain());
  // The day is a half-open range, so the next midnight falls outside it.
  const QString day = " from lsz where rq >= '2026-12-12' and rq < '2026-12-13'";
  auto sum = [&](const QString& what) { return rt::String(rt::Dec(scalar("select " + what + day)), "0.00"); };
  // 333 + 500 + 256.5 − 111 = 978.5. The earlier day's 90 is excluded.
  EXPECT_EQ(s["petrolfse"], "978.50");
  EXPECT_EQ(s["petrolfse"], sum("sum(petrolfse)"));
  // 33.3 + 50 + 25.65 − 11.1 = 97.85.
  EXPECT_EQ(s["jffse"], "97.85");
  EXPECT_EQ(s["jffse"], sum("sum(fse)"));
  EXPECT_EQ(s["jffsbs"], "2.00");  // three sales, one reversal
  EXPECT_EQ(s["jffsbs"], sum("sum(tsncode = 2) - sum(tsncode = 4)"));
  // the discount is stored as typed: the reversal's is taken off
  EXPECT_EQ(s["yhje"], "3.00");
  EXPECT_EQ(s["yhje"], sum("sum(case when tsncode = 2 then yhje else -yhje end)"));
  // The whole-journal balance equals the sum of all cards' stored balances.
  EXPECT_EQ(s["jfye_all"], rt::String(rt::Dec(scalar("select sum(ye) from sell_user")), "0.00"));
}

// Another station holds the database past the busy timeout: the statistics say so once,
// read nothing, open no window and hold nothing.
TEST_F(Statistics, AStatisticsRunThatCannotBeginSaysSoAndShowsNothing) {
  // The other station opens the same database file from outside the program's own connection.
  testsupport::OtherStation other(path("data/points"));
  class main* w = openMain();
  ASSERT_NE(w, nullptr);
  // BEGIN IMMEDIATE takes the write lock and keeps it until release, past the busy timeout.
  ASSERT_TRUE(other.exec("BEGIN IMMEDIATE; UPDATE sell_user SET ye = ye + 1"));
  bool shown = false;
  rt::registerWindow("w_jytongji", [&] {
    shown = true;
    return nullptr;
  });
  ui->expect("错误", rt::Transaction::busyText());
  testsupport::Driver(w).click("phl_3");
  EXPECT_TRUE(ui->allShown());
  // A size of 1 means the busy box was the only box shown.
  EXPECT_EQ(ui->shown.size(), 1u);
  EXPECT_FALSE(shown);
  // The failed start must not leave a transaction open on the program's connection.
  testsupport::expectNoOpenTransaction("after the statistics could not begin");
  other.release();
  // Only after the other station releases can the test require that nothing is held.
  expectNothingHeld();
  registerStandIns();
}

// Another station holds the whole database: an entry that tests a right says busy and only
// that, opens and exports nothing; once the station lets go the same entry works.
TEST_F(MainWin, AHeldDatabaseIsBusyNotNoRight) {
  testsupport::OtherStation other(path("data/points"));
  bool exported = false;
  rt::registerFunction(rt::fn::f_dw2excel, [&](rt::dw::DataWindow*, const QString&) {
    exported = true;
    return 1;
  });
  const std::pair<const char*, QString> cases[] = {
      {"p_4", "w_addvalue"}, {"p_2", "w_usepoint"}, {"p_3", "w_sellcard"}, {"phl_4", ""}};
  for (const auto& [entry, opens] : cases) {
    SCOPED_TRACE(entry);
    // Level 0 with all rights on lets every entry pass once the database is free.
    login("0001", "甲", "0", "1111111");
    class main* w = openMain();
    ASSERT_NE(w, nullptr);
    testsupport::Driver d(w);
    // With g_hkbz "1", p_4 and p_2 open w_addvalue and w_usepoint.
    g_hkbz = "1";
    opened().clear();
    exported = false;
    // Clearing shown lets the size checks count only this iteration's boxes.
    ui->shown.clear();
    // The hold is taken just before the click and released right after, so only the first click
    // meets a busy database.
    ASSERT_TRUE(other.holdAll());
    ui->expect("错误", rt::Transaction::busyText());
    d.click(entry);
    other.release();
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), 1u);
    EXPECT_TRUE(opened().isEmpty());
    EXPECT_FALSE(exported);
    testsupport::expectNoOpenTransaction("after an entry on a held database");

    d.click(entry);
    // The size stays 1, so the second click shows no new box. phl_4 exports instead of opening a
    // window.
    EXPECT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(opened(), opens.isEmpty() ? QStringList() : QStringList{opens});
    EXPECT_EQ(exported, opens.isEmpty());
    testsupport::closeAllWindows();
  }
  rt::registerFunction(rt::fn::f_dw2excel, nullptr);
}
