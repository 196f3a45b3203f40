// The period picker and the exit backup prompt.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include "mainwin/mainwin_fixture.h"
#include "rt/profile.h"
#include "varnel/mainwin/w_exit.h"
#include "varnel/mainwin/w_qlsz_by_rq.h"

using namespace mainwin_test;
using testsupport::StartFolder;

namespace {
// The modal handler runs f against the picker while rt::Open has it open; it is removed afterwards
// so later opens do not run f again.
void drivePicker(std::function<void(w_qlsz_by_rq*)> f) {
  rt::setModalHandler([f](rt::Window* w) { f(static_cast<w_qlsz_by_rq*>(w)); });
  rt::Open("w_qlsz_by_rq");
  rt::setModalHandler(nullptr);
}
}  // namespace

class Picker : public StartFolder {};

TEST_F(Picker, OkChecksTheDatesInOrder) {
  struct Case {
    QString start, end;  // "" leaves the placeholder
    QString hint;
  } cases[] = {
      {"", "", "起始日期有误！请重新选择！"},
      {"2024-03-05", "", "终止日期有误！请重新选择！"},
      {"2024-03-10", "2024-03-05", "终止日期大于起始日期！请重新选择！"},
  };
  // Each case leaves a date unpicked or out of order, e.g. start 2024-03-10 with end 2024-03-05
  // gives the third hint; OK must keep the picker open and hand back neither the start date nor
  // select_date_ok.
  for (const Case& c : cases) {
    drivePicker([&](w_qlsz_by_rq* w) {
      EXPECT_FALSE(w->sle_7->isEnabled());
      EXPECT_TRUE(w->mc_3->isHidden());
      EXPECT_EQ(w->st_2->text(), "操作提示：点击日历图标选择起止日期");
      // An empty date in the case skips the pick, leaving that field at its placeholder.
      if (!c.start.isEmpty()) w->mc_3_datepicked(QDate::fromString(c.start, "yyyy-MM-dd"));
      if (!c.end.isEmpty()) w->mc_4_datepicked(QDate::fromString(c.end, "yyyy-MM-dd"));
      w->cb_1->click();
      EXPECT_EQ(w->st_2->text(), c.hint);
      EXPECT_FALSE(w->isClosing());
    });
    EXPECT_EQ(g_start_date, "");
    EXPECT_EQ(rt::message().StringParm, "");
  }
}

TEST_F(Picker, SameDayIsAcceptedAndHandedBack) {
  drivePicker([](w_qlsz_by_rq* w) {
    // p_6 opens mc_4 and p_5 opens mc_3; a second click on p_6 hides mc_4 while mc_3 stays, so
    // each icon drives only its own calendar.
    w->p_6->click();
    w->p_5->click();
    EXPECT_TRUE(w->mc_3->isVisible());
    EXPECT_TRUE(w->mc_4->isVisible());  // the icons act independently
    w->p_6->click();
    EXPECT_TRUE(w->mc_4->isHidden());
    // Picking the start hides its calendar and enables sle_7 for typing.
    w->mc_3_datepicked(QDate(2024, 3, 5));
    EXPECT_TRUE(w->mc_3->isHidden());
    EXPECT_TRUE(w->sle_7->isEnabled());
    // Equal start and end count as in order; only an end before the start is refused.
    w->mc_4_datepicked(QDate(2024, 3, 5));
    EXPECT_EQ(w->st_2->text(), "查询【2024-03-05 至 2024-03-05】的交易流水");
    w->cb_1->click();
  });
  EXPECT_EQ(g_start_date, "2024-03-05");
  EXPECT_EQ(g_end_date, "2024-03-05");
  EXPECT_EQ(rt::message().StringParm, "select_date_ok");
}

TEST_F(Picker, EndPickedFirstShowsThePlaceholderAndTypedDatesStayAsTyped) {
  drivePicker([](w_qlsz_by_rq* w) {
    // With only the end picked, the caption shows the start's placeholder text; the later start
    // pick does not redraw it.
    w->mc_4_datepicked(QDate(2024, 3, 5));
    EXPECT_EQ(w->st_2->text(), "查询【起始日期 至 2024-03-05】的交易流水");
    w->mc_3_datepicked(QDate(2024, 1, 9));
    EXPECT_EQ(w->st_2->text(), "查询【起始日期 至 2024-03-05】的交易流水");
    // Text typed into sle_7 wins over the picked date and is handed back exactly as typed,
    // 2024-1-9 rather than 2024-01-09.
    w->sle_7->SetText("2024-1-9");
    w->cb_1->click();
  });
  EXPECT_EQ(g_start_date, "2024-1-9");
  EXPECT_EQ(g_end_date, "2024-03-05");
}

TEST_F(Picker, CancelKeepsThePeriod) {
  g_start_date = "2020-01-01";
  g_end_date = "2020-01-31";
  drivePicker([](w_qlsz_by_rq* w) {
    w->mc_3_datepicked(QDate(2024, 3, 1));
    w->mc_4_datepicked(QDate(2024, 3, 5));
    // Cancel after picking both dates leaves the earlier globals and the empty signal word
    // untouched.
    w->cb_2->click();
  });
  EXPECT_EQ(g_start_date, "2020-01-01");
  EXPECT_EQ(g_end_date, "2020-01-31");
  EXPECT_EQ(rt::message().StringParm, "");
}

TEST(PickerDate, TwoDigitMonthAndDay) {
  EXPECT_EQ(w_qlsz_by_rq::date_text(QDate(2024, 3, 5)), "2024-03-05");
  EXPECT_EQ(w_qlsz_by_rq::date_text(QDate(2024, 12, 31)), "2024-12-31");
}

// ---- exit prompt ----
class ExitPrompt : public MainWin {
 protected:
  w_exit* openExit() {
    rt::Open("w_exit");
    return qobject_cast<w_exit*>(rt::findWindow("w_exit"));
  }
  QString wring(const QString& key) { return rt::ProfileString(ini_file, "BACKUP_WRING", key, "<none>"); }
};

// Ticking writes Checked as 1 and WringDate as the current day, 2026-12-12 here; unticking empties
// both. Ticked again, the same day's exit in main skips the prompt.
TEST_F(ExitPrompt, CheckBoxSilencesForAWeekAndUntickingClears) {
  class main* m = openMain();
  w_exit* w = openExit();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->cbx_1->isChecked());
  w->cbx_1->click();
  EXPECT_EQ(wring("Checked"), "1");
  EXPECT_EQ(wring("WringDate"), "2026-12-12");
  w->cbx_1->click();
  EXPECT_EQ(wring("Checked"), "");
  EXPECT_EQ(wring("WringDate"), "");
  w->cbx_1->click();
  w->Close();  // the close box: only the prompt goes
  EXPECT_FALSE(m->isClosing());
  m->p_7->click();  // the same day: the run ends without the prompt
  EXPECT_TRUE(m->isClosing());
}

TEST_F(ExitPrompt, LeavingWithoutCopyClosesBoth) {
  class main* m = openMain();
  w_exit* w = openExit();
  w->cb_2->click();
  EXPECT_TRUE(w->isClosing());
  EXPECT_TRUE(m->isClosing());
}

TEST_F(ExitPrompt, CancelledOrFailedFolderKeepsThePromptOpen) {
  class main* m = openMain();
  w_exit* w = openExit();
  // The folders list answers the folder dialog: "" acts as a cancelled pick and a missing folder
  // as a failed copy; both keep the prompt and main open.
  ui->folders = {""};
  ui->expect("备份数据库", "用户取消备份!");
  w->cb_1->click();
  ui->folders = {path("no/such/folder")};
  ui->expect("备份数据库", "备份数据库文件失败!\r\r请选择正确的备份路径！");
  w->cb_1->click();
  EXPECT_FALSE(w->isClosing());
  EXPECT_FALSE(m->isClosing());
}

namespace {
// Rows of the journal in a copied database file; -1 when it is no database.
int journalRows(const QString& file) {
  // n stays -1 unless open, prepare and one step all succeed, so the junk file, which may open but
  // fails to prepare, reads as -1; sqlite3_finalize and sqlite3_close accept null handles.
  sqlite3* db = nullptr;
  int n = -1;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM lsz", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}
}  // namespace

TEST_F(ExitPrompt, CopyIsAConsistentDatabaseAndReplacesAFile) {
  // Run twice: with an uncommitted delete of every journal row pending on the same connection, the
  // copy must still hold the one committed row.
  for (bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "work pending" : "nothing pending");
    class main* m = openMain();
    addLsz("2026-12-12 08:00:00", 2, "系统管理员");
    // work in progress on the connection (the statistics row, say) is not in the copy
    ui->allowHeld("备份数据库文件成功!");  // that work stays its owner's
    std::optional<rt::Unit> work;
    if (pending) {
      work.emplace(rt::sqlca());
      ASSERT_EQ(rt::sqlca().Exec("DELETE FROM lsz"), 0);
    }
    QDir(dir.path()).mkpath("backup");
    QFile junk(path("backup/points"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("an old file that is no database");
    junk.close();
    w_exit* w = openExit();
    ui->folders = {path("backup")};
    ui->expect("备份数据库", "备份数据库文件成功!");
    // The working folder is moved away before the copy and must be back at the test folder
    // afterwards.
    QDir::setCurrent(QDir::tempPath());
    w->cb_1->click();
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    EXPECT_TRUE(w->isClosing());
    EXPECT_TRUE(m->isClosing());
    // No .part file may remain, and the junk file must have been replaced by a database with one
    // journal row.
    EXPECT_FALSE(QFile::exists(path("backup/points.part")));
    EXPECT_EQ(journalRows(path("backup/points")), 1);  // the committed journal
    // The pending unit is ended and the windows closed before the journal is emptied for the next
    // pass.
    work.reset();
    testsupport::closeAllWindows();
    sql("DELETE FROM lsz");
  }
}

TEST_F(ExitPrompt, FailedCopyIsReportedAndTheRunEnds) {
  // the target name is taken by a folder: the copy cannot replace it
  QDir(dir.path()).mkpath("taken/points");
  class main* m = openMain();
  w_exit* w = openExit();
  ui->folders = {path("taken")};
  ui->expect("备份数据库", "备份数据库文件失败!");
  w->cb_1->click();
  EXPECT_TRUE(w->isClosing());
  EXPECT_TRUE(m->isClosing());
  // After the failure is reported both windows close, the folder is left as it was, and no .part
  // file remains.
  EXPECT_TRUE(QFileInfo(path("taken/points")).isDir());
  EXPECT_FALSE(QFile::exists(path("taken/points.part")));
}
