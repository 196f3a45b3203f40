#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>
#include <optional>
#include <sqlite3.h>

#include "platform/winapi/winapi.h"
#include "rt/controls.h"
#include "rt/dbcopy.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/fixture_helpers.h"
#include "support/start_folder.h"
#include "varnel/app/dbcheck.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/varnel.h"
#include "varnel/app/w_startwork.h"
#include "varnel/settings/dbfile.h"
#include "support/driver.h"
#include "support/key_strokes.h"
#include "support/other_station.h"

using testsupport::StartFolder;

namespace {
class fake_login : public rt::Window {
 public:
  fake_login() : rt::Window("w_login", rt::WindowKind::Main) {}
  static inline int opened = 0;
  void onOpen() override { ++opened; }
};

class StartUp : public StartFolder {
 protected:
  void SetUp() override {
    connect = false;
    StartFolder::SetUp();
    rt::registerWindow("w_login", [] { return new fake_login; });
    fake_login::opened = 0;
  }
};
}  // namespace

TEST_F(StartUp, ConnectsBelowTheWorkingFolderAndOpensLogin) {
  // the program lives elsewhere: only the working folder counts
  varnel app;
  app.create();
  ASSERT_TRUE(app.open("any command line"));
  EXPECT_EQ(fake_login::opened, 1);
  EXPECT_EQ(QDir::fromNativeSeparators(current_dir), QDir::currentPath());
  EXPECT_TRUE(ini_file.endsWith("\\toll.ini"));
  EXPECT_TRUE(g_dbname.endsWith("\\data\\points"));
  EXPECT_TRUE(rt::sqlca().isConnected());
  testsupport::expectNoOpenTransaction("after the start");
  EXPECT_EQ(rt::sqlca().DBParm, "ConnectString='driver=Microsoft Access Driver (*.mdb);DBQ=" + g_dbname + "'");
  EXPECT_EQ(vg_cardno, "999999");
  EXPECT_EQ(vk_tab, 9);
  app.destroy();
}

TEST_F(StartUp, MissingDatabaseShowsTheFailureBoxAndOpensNothing) {
  QFile::remove(path("data/points"));
  ui->expect("数据库连接失败");
  varnel app;
  app.create();
  EXPECT_FALSE(app.open(""));
  ASSERT_EQ(ui->shown.size(), 1u);
  EXPECT_TRUE(ui->shown[0].text.startsWith("请与管理员联系。错误号:-1\r\n错误原因:"))
      << ui->shown[0].text.toStdString();
  EXPECT_EQ(ui->shown[0].buttons, rt::Buttons::OK);
  EXPECT_EQ(fake_login::opened, 0);
  EXPECT_FALSE(QFile::exists(path("data/points")));
  EXPECT_EQ(rt::openWindowCount(), 0);
  app.destroy();
}

TEST_F(StartUp, UnreadableDatabaseFailsTheSameWay) {
  QFile f(path("data/points"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("this is no database at all, just text that fills a page........");
  f.close();
  ui->expect("数据库连接失败");
  varnel app;
  app.create();
  EXPECT_FALSE(app.open(""));
  EXPECT_EQ(fake_login::opened, 0);
}

TEST_F(StartUp, AFileThatIsNoSoundDatabaseOfThisSystemIsNoConnection) {
  const QString db = path("data/points");
  const QByteArray delivered = [&] {
    QFile f(db);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  const struct {
    const char* what;
    std::function<void(QFile&)> damage;
    const char* why;
  } cases[] = {
      {"4 KiB of garbage in the middle",
       [&](QFile& f) {
         // the first page of the customer table, in the middle of the file
         f.close();
         testsupport::damageFirstPageOf(db, "sell_user");
       },
       "数据库文件已损坏，不能使用！请用备份恢复。"},
      {"zero length", [](QFile& f) { f.resize(0); }, "数据库文件中没有本系统的数据表，不是本系统的数据库！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      QFile f(db);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(delivered);
      c.damage(f);
    }
    ui->shown.clear();
    ui->expect("数据库连接失败", QString("请与管理员联系。错误号:-1\r\n错误原因:") + c.why);
    varnel app;
    app.create();
    EXPECT_FALSE(app.open(""));
    EXPECT_EQ(ui->shown.size(), 1u);
    EXPECT_FALSE(rt::sqlca().isConnected());
    EXPECT_EQ(fake_login::opened, 0);
  }
  // a database without the system's tables
  {
    QFile::remove(db);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_exec(h, "create table lsz (lsh integer)", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  ui->expect("数据库连接失败",
             "请与管理员联系。错误号:-1\r\n错误原因:数据库文件中没有本系统的数据表，不是本系统的数据库！");
  varnel app;
  app.create();
  EXPECT_FALSE(app.open(""));
  EXPECT_EQ(fake_login::opened, 0);
}

class App : public StartFolder {};

TEST_F(App, SqlErrorShowsNegativeCodesOnly) {
  rt::sqlca().Exec("select id from sell_user where id = 'none'");
  sql_error();  // success: nothing
  QString s;
  rt::sqlca().SelectInto("select id from sell_user where id = 'none'", {}, {s});
  EXPECT_EQ(rt::sqlca().SQLCode, 100);
  EXPECT_EQ(sql_error(), 0);
  rt::sqlca().Exec("select nosuchcolumn from sell_user");
  QString text = rt::sqlca().SQLErrText;
  ui->expect("数据库错误", text);
  ui->expect("数据库错误", text);
  EXPECT_EQ(sql_error(), 0);
  EXPECT_EQ(sql_error(), 0);  // the same box again
}

// A failure that says what was and was not stored says it in whichever box tells the failure:
// another station's, the vanished database's, the database's own text and a window's own box.
TEST_F(App, AFailureTellsWhatWasStoredInEveryBox) {
  ui->setLenient(true);
  const QString stored = "资料没有保存。";
  Outcome busy = Outcome::fail("", true), gone = Outcome::fail("x"), own = Outcome::fail("磁盘已满，数据不能写入！");
  gone.gone = true;
  const rt::Notice windowBox{"错误!", "修改失败!", rt::Icon::StopSign};
  const struct {
    const char* what;
    Outcome o;
    std::optional<rt::Notice> box;
    QString title, text;
  } cases[] = {
      {"busy", busy, windowBox, "错误", rt::Transaction::busyText()},
      {"gone", gone, windowBox, "数据库错误", rt::databaseGoneText()},
      {"the database's text", own, std::nullopt, "数据库错误", "磁盘已满，数据不能写入！"},
      {"the window's box", own, windowBox, "错误!", "修改失败!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui->shown.clear();
    show_failure(c.o.with_stored(stored), c.box);
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].title, c.title);
    EXPECT_EQ(ui->shown[0].text, c.text + "\r\n" + stored);
  }
}

TEST_F(App, FocusMovesOnlyWhenTheirKeyIsDown) {
  testsupport::keyStrokeLog().clear();
  EXPECT_EQ(on_rleftarrow(), 0);
  rt::setKeyDown(37, true);  // left arrow: not the one tested
  EXPECT_EQ(on_rleftarrow(), 0);
  EXPECT_TRUE(testsupport::keyStrokeLog().isEmpty());
  rt::setKeyDown(39, true);
  rt::setKeyDown(40, true);
  EXPECT_EQ(on_rleftarrow(), 1);
  EXPECT_EQ(on_udownarrow(), 1);
  EXPECT_EQ(on_enterdown(), 0);
  EXPECT_EQ(testsupport::keyStrokeLog(), QStringList({"9,0,0,0", "9,0,2,0", "9,0,0,0", "9,0,2,0"}));
  rt::clearKeyState();
  QCoreApplication::processEvents();
}

// ---- the schema upgrade ----
namespace {
// An older file: the tables without the newer columns.
void makeOldLayout() {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  for (const char* s :
       {"DROP TABLE sell_user",
        "CREATE TABLE sell_user (id TEXT COLLATE NOCASE CHECK(length(id) <= 25), name TEXT, ye NUMERIC)",
        "INSERT INTO sell_user (id, name, ye) VALUES ('000001', '张三', 10), ('000002', '李四', 20)", "DROP TABLE oper",
        "CREATE TABLE oper (id TEXT, name TEXT, passwd TEXT, lev TEXT, flag TEXT)", "DROP TABLE jfsp",
        "CREATE TABLE jfsp (id INTEGER, name TEXT)", "DROP TABLE jfdhsp",
        "CREATE TABLE jfdhsp (id INTEGER, name TEXT)"}) {
    ASSERT_EQ(t.Exec(s), 0) << s << t.SQLErrText.toStdString();
  }
  ASSERT_EQ(unit.commit(), 0);
}
}  // namespace

TEST_F(App, UpgradeAddsColumnsOnceAndFillsOnlyNewOnes) {
  makeOldLayout();
  EXPECT_EQ(check_table(), 0);
  EXPECT_FALSE(rt::sqlca().inTransaction());  // its work is committed
  EXPECT_EQ(rt::tableColumns(rt::sqlca(), "sell_user").join(","), "id,name,ye,zjlx,zjhm,srlx,changshengri");
  EXPECT_TRUE(rt::tableColumns(rt::sqlca(), "oper").contains("prems"));
  EXPECT_TRUE(rt::tableColumns(rt::sqlca(), "jfsp").contains("jfspsl"));
  EXPECT_TRUE(rt::tableColumns(rt::sqlca(), "jfdhsp").contains("dhspsl"));
  EXPECT_EQ(scalar("select count(*) from sell_user where zjlx = '身份证' and srlx = '公历' and zjhm is null"), "2");
  // a customer's lunar calendar survives the next run, which changes nothing
  sql("update sell_user set srlx = '农历', zjlx = '护照' where id = '000002'");
  EXPECT_EQ(check_table(), 0);
  EXPECT_EQ(scalar("select srlx || zjlx from sell_user where id = '000002'"), "农历护照");
  EXPECT_EQ(rt::tableColumns(rt::sqlca(), "sell_user").size(), 7);
}

// An upgrade that cannot be stored is all or nothing, and says so to its caller.
TEST_F(App, AFailedUpgradeStoresNothingAndSaysSo) {
  makeOldLayout();
  testsupport::failNextCommit(SQLITE_FULL);
  EXPECT_EQ(check_table(), -1);
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(rt::tableColumns(rt::sqlca(), "sell_user").join(","), "id,name,ye");
  EXPECT_FALSE(rt::tableColumns(rt::sqlca(), "oper").contains("prems"));
  EXPECT_EQ(check_table(), 0);  // the next start does it
  EXPECT_TRUE(rt::tableColumns(rt::sqlca(), "oper").contains("prems"));
}

TEST_F(App, UpgradeRepairsAPartlyUpgradedFile) {
  makeOldLayout();
  sql("ALTER TABLE sell_user ADD COLUMN zjlx TEXT");
  sql("ALTER TABLE sell_user ADD COLUMN srlx TEXT");
  sql("update sell_user set zjlx = '军官证', srlx = '农历'");
  check_table();
  EXPECT_TRUE(rt::tableColumns(rt::sqlca(), "sell_user").contains("zjhm"));
  EXPECT_EQ(scalar("select count(*) from sell_user where zjlx = '军官证' and srlx = '农历'"), "2");
}

// A file without the card numbers' unique index gets it; card numbers stored twice are
// named to the operator and stay as they are until someone sorts them out.
TEST_F(App, UpgradeMakesCardNumbersUnique) {
  auto hasIndex = [&] {
    return scalar("select count(*) from sqlite_master where type = 'index' and name = 'ux_sell_user_id'");
  };
  makeOldLayout();
  sql("INSERT INTO sell_user (id, name, ye) VALUES ('000002', '李四二', 5), ('000003', '王五', 1), "
      "('000003', '王五二', 2), (null, '无卡', 0), (null, '无卡二', 0)");
  ui->expect("提示", "客户资料中以下卡号有重复记录，请处理后重新登录：000002，000003");
  EXPECT_EQ(check_table(), 0);
  ASSERT_EQ(ui->shown.size(), 1u);
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(hasIndex(), "0");
  EXPECT_EQ(scalar("select count(*) from sell_user"), "7");
  // sorted out: the next start makes the index, and a second row is refused from then on
  sql("DELETE FROM sell_user WHERE name IN ('李四二', '王五二')");
  EXPECT_EQ(check_table(), 0);
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(hasIndex(), "1");
  {
    rt::Unit unit;
    EXPECT_NE(rt::sqlca().Exec("INSERT INTO sell_user (id, name) VALUES ('000001', '又一个')"), 0);
    EXPECT_EQ(rt::sqlca().SQLDBCode, SQLITE_CONSTRAINT_UNIQUE);
  }
  EXPECT_EQ(check_table(), 0);
  EXPECT_EQ(ui->shown.size(), 1u);
}

TEST_F(App, UpgradeLeavesTheDeliveredFileAlone) {
  QStringList before = rt::tableColumns(rt::sqlca(), "sell_user");
  check_table();
  EXPECT_EQ(rt::tableColumns(rt::sqlca(), "sell_user"), before);
}

// An older file without the catalogue indexes, some of whose numbers repeat: the
// repeats are reported and kept, every other catalogue gets its index, and once the
// repeats are gone the next run adds the rest without a word.
TEST_F(App, UpgradeGivesCatalogueNumbersTheirIndexAndReportsRepeats) {
  for (const char* ix : {"ux_jfsp_id", "ux_yuangong_id", "ux_card_class_id"}) sql(QString("DROP INDEX ") + ix);
  sql("INSERT INTO jfsp (id, jfsp, petrolprice) VALUES (4, '0#', 7.2), (4, '-10#', 9.5), (5, '92#', 7.5)");
  sql("INSERT INTO yuangong (id, name) VALUES ('00002', '甲'), ('00002', '乙')");
  auto indexed = [&](const char* ix) {
    return scalar(QString("select count(*) from sqlite_master where type = 'index' and name = '%1'").arg(ix));
  };
  ui->expect("提示信息",
             "下列设置中有编号相同的记录，保存时无法区分它们：\r\n油品设置(jfsp)：编号4有2条\r\n"
             "营销员工设置(yuangong)：编号00002有2条\r\n请在相应的设置窗口中删除或改正重复的编号。");
  EXPECT_EQ(check_table(), 0);
  EXPECT_TRUE(ui->allShown());
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(scalar("select count(*) from jfsp"), "3");
  EXPECT_EQ(indexed("ux_jfsp_id"), "0");
  EXPECT_EQ(indexed("ux_yuangong_id"), "0");
  EXPECT_EQ(indexed("ux_card_class_id"), "1");
  sql("UPDATE jfsp SET id = 6 WHERE jfsp = '-10#'");
  sql("DELETE FROM yuangong WHERE name = '乙'");
  check_table();
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(indexed("ux_jfsp_id"), "1");
  EXPECT_EQ(indexed("ux_yuangong_id"), "1");
}

// ---- the business-day start window ----
namespace {
void driveStartWork(std::function<void(w_startwork*)> f) {
  rt::setModalHandler([f](rt::Window* w) { f(static_cast<w_startwork*>(w)); });
  rt::Open("w_startwork");
  rt::setModalHandler(nullptr);
}
}  // namespace

TEST_F(App, StartWorkSetsTheDayAndEmptiesTheJournal) {
  QStringList cols = rt::tableColumns(rt::sqlca(), "lsz");
  sql("insert into lsz (rq, tsncode, user_id, user_name) values ('2026-12-11 09:00:00', 2, '000001', '张三')");
  ui->expect("提示!", "营业日期已设定，请开始刷卡营业!");
  driveStartWork([&](w_startwork* w) {
    EXPECT_EQ(g_srtx, "0");
    EXPECT_EQ(w->sle_1->text(), "2026-12-12");
    w->sle_1->SetText("2026-12-13");
    w->p_2_clicked();
  });
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
  EXPECT_EQ(scalar("select current_data || '|' || jdbz from xtcs"), "2026-12-13 10:30:00|p");
  EXPECT_EQ(scalar("select count(*) from lsz"), "0");
  EXPECT_EQ(rt::tableColumns(rt::sqlca(), "lsz"), cols);  // the current layout stays
  EXPECT_EQ(g_srtx, "p");
  EXPECT_EQ(vg_open_flag, "w_post");
  // numbering starts again
  sql("insert into lsz (rq, tsncode, user_id, user_name) values ('2026-12-13 09:00:00', 2, '000001', '张三')");
  EXPECT_EQ(scalar("select lsh from lsz"), "1");
}

TEST_F(App, StartWorkFailureRollsBackAndRestoresGlobals) {
  sql("insert into lsz (rq, tsncode, user_id, user_name) values ('2026-12-11 09:00:00', 2, '000001', '张三')");
  const QString before = scalar("select current_data || '|' || jdbz from xtcs");
  // the date is stored and the journal emptied, the globals are changed; then restarting the
  // journal's numbering fails
  sqlite3_set_authorizer(
      rt::sqlca().handle(),
      [](void*, int action, const char* table, const char*, const char*, const char*) {
        return action == SQLITE_DELETE && table && QString(table).toLower() == "sqlite_sequence" ? SQLITE_DENY
                                                                                                 : SQLITE_OK;
      },
      nullptr);
  vg_open_flag = "w_addvalue";
  ui->expect("错误!", "修改系统参数失败!");
  driveStartWork([](w_startwork* w) { w->p_2_clicked(); });
  sqlite3_set_authorizer(rt::sqlca().handle(), nullptr, nullptr);
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(scalar("select current_data || '|' || jdbz from xtcs"), before);
  EXPECT_EQ(scalar("select count(*) from lsz"), "1");
  EXPECT_EQ(g_srtx, "0");
  EXPECT_EQ(vg_open_flag, "w_addvalue");
}

// Another station holds the database past the busy timeout: the day start says so (not as its
// own failure), writes nothing, leaves the globals and holds nothing.
TEST_F(App, StartWorkWhileAnotherStationWritesSaysSo) {
  testsupport::OtherStation other(path("data/points"));
  sql("insert into lsz (rq, tsncode, user_id, user_name) values ('2026-12-11 09:00:00', 2, '000001', '张三')");
  const QString before = scalar("select current_data || '|' || jdbz from xtcs");
  ASSERT_TRUE(other.hold());
  vg_open_flag = "w_addvalue";
  ui->expect("错误", rt::Transaction::busyText());
  driveStartWork([](w_startwork* w) { testsupport::Driver(w).click("p_2"); });
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
  testsupport::expectNoOpenTransaction("after the day start could not begin");
  other.release();
  expectNothingHeld();
  EXPECT_EQ(scalar("select current_data || '|' || jdbz from xtcs"), before);
  EXPECT_EQ(scalar("select count(*) from lsz"), "1");
  EXPECT_EQ(g_srtx, "0");
  EXPECT_EQ(vg_open_flag, "w_addvalue");
}

// A database another station holds while the check reads is busy, never damaged nor another
// system's: the start's quick check and its full check say so, and once the station is done
// the same file is sound. A chosen file is read alone, as it lies: no station's hold keeps its
// check waiting.
TEST_F(App, ADatabaseHeldDuringTheCheckIsBusyNotDamaged) {
  const QString db = path("data/points");
  testsupport::OtherStation other(db);
  ASSERT_TRUE(other.holdAll());
  for (bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "quick check" : "integrity check");
    QString why;
    EXPECT_EQ(databaseFault(rt::sqlca(), quick, &why), DbFault::Busy);
    EXPECT_EQ(why, rt::Transaction::busyText());
    EXPECT_FALSE(rt::sqlca().inTransaction());
  }
  EXPECT_TRUE(settings::isSystemDatabase(db));
  other.release();
  EXPECT_EQ(databaseFault(rt::sqlca(), true), DbFault::None);
  EXPECT_TRUE(settings::isSystemDatabase(db));
  // a file that is no database of this system is not busy
  const QString plain = path("plain");
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(plain.toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_exec(h, "create table lsz (lsh integer)", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  const rt::DbResult r = settings::checkDatabaseFile(plain);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.busy());
  EXPECT_EQ(r.cause, rt::DbResult::Cause::NotOurs);
}

TEST_F(App, StartWorkDateCheckAndExit) {
  const QString before = scalar("select current_data || '|' || jdbz from xtcs");
  ui->expect("错误!", "日期不正确!");
  driveStartWork([](w_startwork* w) {
    w->sle_1->setFocus();
    w->sle_1->clear();
    QTest::keyClicks(w->sle_1, "2026-13-01");
    QTest::keyClick(w->sle_1, Qt::Key_Return);
    EXPECT_EQ(w->sle_1->selectedText(), "2026-13-01");
    w->p_1_clicked();
  });
  EXPECT_EQ(rt::message().StringParm, "");
  EXPECT_EQ(g_srtx, "0");
  EXPECT_EQ(scalar("select current_data || '|' || jdbz from xtcs"), before);
}

TEST_F(App, StartWorkRefusesWhatItCannotStore) {
  // a business date that is no date, or no parameter row to hold it: nothing is written
  const struct {
    const char* what;
    QString typed;
    bool removeRow;
  } cases[] = {
      {"thirteenth month", "2026-13-01", false},
      {"not a date", "abc", false},
      {"empty", "", false},
      {"no parameter row", "2026-12-13", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sql("delete from lsz");
    sql("insert into lsz (rq, tsncode, user_id, user_name) values ('2026-12-11 09:00:00', 2, '000001', '张三')");
    if (c.removeRow) sql("delete from xtcs");
    const QString before =
        scalar("select count(*) || '|' || ifnull(max(current_data), '') || '|' || ifnull(max(jdbz), '') from xtcs");
    rt::message().StringParm.clear();
    vg_open_flag = "w_addvalue";
    ui->expect("错误!", "修改系统参数失败!");
    driveStartWork([&](w_startwork* w) {
      w->sle_1->SetText(c.typed);
      w->p_2_clicked();
      EXPECT_EQ(w->p_2->pictureName(), "image\\lt_button1.gif");
    });
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(
        scalar("select count(*) || '|' || ifnull(max(current_data), '') || '|' || ifnull(max(jdbz), '') from xtcs"),
        before);
    EXPECT_EQ(scalar("select count(*) from lsz"), "1");
    EXPECT_EQ(g_srtx, "0");
    EXPECT_EQ(vg_open_flag, "w_addvalue");
  }
}

TEST_F(App, StartWorkPicturesAreNoTabStopsAndSwapOnce) {
  driveStartWork([](w_startwork* w) {
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), " :::工作准备::: ");
    EXPECT_EQ(w->st_1->text(), "请设定本次营业日期");
    EXPECT_TRUE(w->p_2->hasFocus());
    EXPECT_EQ(w->p_2->pictureName(), "image\\lt_button.gif");
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit.gif");
    // the date is the only tab stop
    w->sle_1->setFocus();
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_TRUE(w->sle_1->hasFocus());
    }
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit.gif");
    // the exit picture takes its focus image and keeps it; Enter on it does nothing
    w->p_1->setFocus();
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit1.gif");
    QTest::keyClick(w->p_1, Qt::Key_Return);
    EXPECT_TRUE(rt::findWindow("w_startwork"));
    w->sle_1->setFocus();
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit1.gif");
    w->p_1_clicked();
  });
}
