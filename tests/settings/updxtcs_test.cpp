// System parameters: the form, the save with its globals, and the system initialisation.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include "rt/sql.h"
#include "support/driver.h"
#include "settings/settings_fixture.h"
#include "support/other_station.h"
#include "varnel/settings/w_updxtcs.h"

using settings_test::SettingsFolder;

namespace {
class SystemParameters : public SettingsFolder {
 protected:
  w_updxtcs* open() { return openPlain<w_updxtcs>("w_updxtcs"); }
  QString row() {
    return scalar("select name || '|' || jdbz || '|' || hkbz || '|' || limt_qiyou || '|' || lint_chaiyou from xtcs");
  }
};
}  // namespace

TEST_F(SystemParameters, InitialisationButtonOnlyForExactlyOne) {
  const std::pair<std::optional<QString>, bool> cases[] = {{std::nullopt, false},
                                                           {QString("0"), false},
                                                           {QString("2"), false},
                                                           {QString(" 1"), false},
                                                           {QString("1"), true}};
  for (const auto& [flag, shown] : cases) {
    SCOPED_TRACE(flag.value_or("<none>").toStdString());
    QFile::remove(path("toll.ini"));
    if (flag) setKey("SETUP", "CSH_FLAG", *flag);
    w_updxtcs* w = open();
    EXPECT_EQ(w->cb_1->isVisibleTo(w), shown);
    EXPECT_EQ(w->dw_1->RowCount(), 1);
    testsupport::closeAllWindows();
  }
}

TEST_F(SystemParameters, SaveWritesTheRowSetsThreeGlobalsAndCloses) {
  g_limt_qiyou = rt::Decimal(5000);
  w_updxtcs* w = open();
  EXPECT_EQ(w->dw_1->GetItemString(1, "name"), "请修改商户名称");
  w->dw_1->SetItem(1, "name", QString("城东加油站"));
  w->dw_1->SetItem(1, "jdbz", QString("5"));
  w->dw_1->SetItem(1, "hkbz", 1);
  w->dw_1->SetItem(1, "limt_qiyou", 800);
  ui->expect("提示", "更改系统参数成功!");
  w->p_1->click();
  EXPECT_TRUE(w->isClosing());
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(row(), "城东加油站|5|1|800|10000");
  EXPECT_EQ(xt_name, "城东加油站");
  EXPECT_EQ(g_srtx, "5");
  EXPECT_EQ(g_hkbz, "1");
  // the limits reach the globals only through the main window's reload
  EXPECT_EQ(g_limt_qiyou, rt::Decimal(5000));
  EXPECT_EQ(ui->shown[0].icon, rt::Icon::Information);
}

TEST_F(SystemParameters, SaveWithoutChangeStillReadsBackAndCommits) {
  w_updxtcs* w = open();
  ui->expect("提示", "更改系统参数成功!");
  w->p_1->click();
  EXPECT_EQ(xt_name, "请修改商户名称");
  EXPECT_EQ(g_srtx, "3");
  EXPECT_EQ(g_hkbz, "0");
}

TEST_F(SystemParameters, FailedSavesRollBackKeepGlobalsAndClose) {
  struct Case {
    const char* what;
    const char* setup;
  } cases[] = {
      {"write refused", "CREATE TRIGGER no_upd BEFORE UPDATE ON xtcs BEGIN SELECT RAISE(ABORT, 'refused'); END"},
      {"no row", "DELETE FROM xtcs"},
      {"two rows", "INSERT INTO xtcs (name, jdbz, hkbz) VALUES ('另一家', '2', 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sql(QString::fromUtf8(c.setup));
    const QString before = row();
    xt_name = "旧";
    g_srtx = "7";
    g_hkbz = "0";
    w_updxtcs* w = open();
    if (w->dw_1->RowCount() > 0) w->dw_1->SetItem(1, "jdbz", QString("9"));
    ui->expect("错误!", "更改系统参数失败!");
    w->p_1->click();
    EXPECT_TRUE(w->isClosing());
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    EXPECT_EQ(row(), before);
    EXPECT_EQ(xt_name, "旧");
    EXPECT_EQ(g_srtx, "7");
    EXPECT_EQ(g_hkbz, "0");
    testsupport::closeAllWindows();
    // back to the delivered row for the next case
    sql("DROP TRIGGER IF EXISTS no_upd");
    sql("DELETE FROM xtcs");
    sql("INSERT INTO xtcs (name, current_data, jdbz, hkbz, limt_qiyou, lint_chaiyou) "
        "VALUES ('请修改商户名称', '2000-01-01 00:00:00', '3', 0, 5000, 10000)");
  }
}

namespace {
// The name of the control that has the focus ("none").
std::string focused() {
  QWidget* f = QApplication::focusWidget();
  return f ? f->objectName().toStdString() : "none";
}
}  // namespace

// The window does not block the settings hub: the operator looks at the hub and comes back to
// the field being edited, open with what was typed; the next key goes in and Tab goes on from
// there, whether the initialisation button is shown or not.
TEST_F(SystemParameters, AWindowSwitchKeepsTheFieldBeingEdited) {
  struct Case {
    const char* what;
    const char* flag;   // CSH_FLAG
    int tabs;           // from the field the window opens in
    const char* typed;  // over the field, or none
    const char* key;    // typed on coming back
    const char* field;
    const char* next;  // Tab's next field
    const char* stored;
  } cases[] = {
      {"the field the window opened in", "0", 0, nullptr, "x", "name", "current_data", "请修改商户名称x"},
      {"the business date, initialisation shown", "1", 1, "2026-12-1", "2", "current_data", "jdbz", "2026-12-12"},
      {"the business date", "0", 1, "2026-12-1", "2", "current_data", "jdbz", "2026-12-12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setKey("SETUP", "CSH_FLAG", c.flag);
    w_updxtcs* w = open();
    ASSERT_NE(w, nullptr);
    testsupport::Driver d(w);
    ASSERT_EQ(focused(), "name");
    for (int i = 0; i < c.tabs; ++i) d.key(Qt::Key_Tab);
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor && w->dw_1->isAncestorOf(editor)) << focused();
    ASSERT_EQ(focused(), c.field);
    if (c.typed) {
      d.key(Qt::Key_A, Qt::ControlModifier);
      d.keys(QString::fromUtf8(c.typed));
    }
    const QString typed = editor->text();
    testsupport::anotherWindowTakesTheFocus(w);
    ASSERT_FALSE(editor.isNull()) << "the field was closed";
    EXPECT_EQ(QApplication::focusWidget(), editor.data()) << focused();
    EXPECT_EQ(editor->text(), typed);
    d.keys(QString::fromUtf8(c.key));
    EXPECT_EQ(editor->text(), typed + c.key);
    d.key(Qt::Key_Tab);
    EXPECT_EQ(focused(), c.next);
    EXPECT_TRUE(w->dw_1->GetItemString(1, c.field).startsWith(QString::fromUtf8(c.stored)))
        << w->dw_1->GetItemString(1, c.field).toStdString();
    EXPECT_TRUE(ui->shown.empty());
    testsupport::closeAllWindows();
  }
}

// A value its field refuses, then 确定: the type box once, while it has the focus, then the
// failed save; nothing is written and the window closes.
TEST_F(SystemParameters, ARefusedValueIsToldOnce) {
  const QString before = row();
  w_updxtcs* w = open();
  ASSERT_NE(w, nullptr);
  testsupport::Driver d(w);
  for (int i = 0; i < 4; ++i) d.key(Qt::Key_Tab);
  ASSERT_EQ(focused(), "limt_qiyou");
  d.key(Qt::Key_A, Qt::ControlModifier);
  d.keys("abc");
  // each box is a window of its own that takes the focus while it is up
  ui->expect("w_xtcs", "项目 abc 不符合数据类型", 1, [&] { testsupport::anotherWindowTakesTheFocus(w); });
  ui->expect("错误!", "更改系统参数失败!");
  d.click("p_1");
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(boxes(), QStringList({"w_xtcs|项目 abc 不符合数据类型", "错误!|更改系统参数失败!"}));
  EXPECT_TRUE(w->isClosing());
  EXPECT_EQ(row(), before);
  expectNothingHeld();
}

TEST_F(SystemParameters, ExitDropsTheEdits) {
  w_updxtcs* w = open();
  w->dw_1->SetItem(1, "name", QString("不保存"));
  w->p_2->click();
  EXPECT_TRUE(w->isClosing());
  EXPECT_EQ(scalar("select name from xtcs"), "请修改商户名称");
}

TEST_F(SystemParameters, InitialisationEmptiesJournalAndCardsOnly) {
  setKey("SETUP", "CSH_FLAG", "1");
  sql("insert into sell_user (id, name, bz) values ('000001', '甲', 0)");
  sql("insert into lsz (rq, tsncode, user_id, user_name, fse) values ('2026-12-01 08:00:00', 2, '000001', '甲', 12.5)");
  const QString opers = scalar("select count(*) from oper");
  const QString params = row();
  w_updxtcs* w = open();
  // asked first: 否 (the default) keeps everything
  const QString question = "系统初始化将删除全部交易流水和客户资料，是否继续？";
  ui->expect("提示", question, 2);
  w->cb_1->click();
  ASSERT_EQ(ui->shown.size(), 1u);
  EXPECT_EQ(ui->shown[0].buttons, rt::Buttons::YesNo);
  EXPECT_EQ(ui->shown[0].defaultButton, 2);
  EXPECT_EQ(scalar("select count(*) from lsz"), "1");
  EXPECT_EQ(scalar("select count(*) from sell_user"), "1");
  // 是: done, and said so
  ui->expect("提示", question, 1);
  ui->expect("提示", "系统初始化完成！");
  w->cb_1->click();
  EXPECT_TRUE(ui->allShown());
  EXPECT_FALSE(w->isClosing());
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(scalar("select count(*) from lsz"), "0");
  EXPECT_EQ(scalar("select count(*) from sell_user"), "0");
  EXPECT_EQ(rt::tableColumns(rt::sqlca(), "lsz"),
            QStringList({"lsh",       "rq",           "tsncode",     "user_id", "user_name", "user_dw",  "user_cphm",
                         "petrolfse", "petrolliters", "petrolPrice", "fse",     "ye",        "bz",       "jfsp",
                         "dgy",       "jfdhsp",       "yhje",        "unit",    "beiyong1",  "beiyong2", "beiyong3"}));
  EXPECT_EQ(scalar("select count(*) from sqlite_master where type = 'index' and lower(tbl_name) = 'lsz' and name like "
                   "'ix_lsz%'"),
            "3");
  EXPECT_EQ(scalar("select count(*) from oper"), opers);
  EXPECT_EQ(row(), params);
  // the new journal takes rows as every writer expects, numbered automatically
  sql("insert into lsz (rq, user_id, user_name, fse) values ('2026-12-12 10:30:00', '000002', '乙', 1)");
  EXPECT_EQ(scalar("select lsh from lsz"), "1");
  // a text too long for its column is refused as before
  rt::Unit unit;
  EXPECT_NE(
      rt::sqlca().Exec("insert into lsz (rq, user_id, user_name) values ('2026-12-12 10:30:00', '1234567', '丙')"), 0);
  EXPECT_EQ(rt::sqlca().SQLDBCode, SQLITE_CONSTRAINT_CHECK);
}

TEST_F(SystemParameters, InitialisationStopsAtTheFailingStepAndRollsBack) {
  setKey("SETUP", "CSH_FLAG", "1");
  sql("insert into sell_user (id, name, bz) values ('000001', '甲', 0)");
  sql("insert into lsz (rq, tsncode, user_id, user_name) values ('2026-12-01 08:00:00', 2, '000001', '甲')");
  {
    SCOPED_TRACE("card file refuses the delete");
    sql("CREATE TRIGGER keep_cards BEFORE DELETE ON sell_user BEGIN SELECT RAISE(ABORT, 'kept'); END");
    w_updxtcs* w = open();
    ui->expect("提示", "系统初始化将删除全部交易流水和客户资料，是否继续？", 1);
    ui->expect("错误!", "删除卡信息表错误!");
    w->cb_1->click();
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    EXPECT_FALSE(w->isClosing());
    EXPECT_EQ(scalar("select count(*) from lsz"), "1");
    EXPECT_EQ(scalar("select count(*) from sell_user"), "1");
    testsupport::closeAllWindows();
    sql("DROP TRIGGER keep_cards");
  }
  {
    SCOPED_TRACE("no journal");
    sql("DROP TABLE lsz");
    w_updxtcs* w = open();
    ui->expect("提示", "系统初始化将删除全部交易流水和客户资料，是否继续？", 1);
    ui->expect("错误!", "删除流水表错误!");
    w->cb_1->click();
    EXPECT_EQ(scalar("select count(*) from sell_user"), "1");
    EXPECT_TRUE(rt::tableColumns(rt::sqlca(), "lsz").isEmpty());
  }
}

// A COMMIT of the initialisation that fails: the failure box only, never the success, and
// every row kept.
TEST_F(SystemParameters, AFailedCommitOfTheInitialisationKeepsTheData) {
  setKey("SETUP", "CSH_FLAG", "1");
  sql("insert into sell_user (id, name, bz) values ('000001', '甲', 0)");
  sql("insert into lsz (rq, tsncode, user_id, user_name) values ('2026-12-01 08:00:00', 2, '000001', '甲')");
  w_updxtcs* w = open();
  ui->expect("提示", "系统初始化将删除全部交易流水和客户资料，是否继续？", 1);
  expectDiskFullBox();
  testsupport::failNextCommit(SQLITE_FULL);
  w->cb_1->click();
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.size(), 2u);
  expectNothingHeld();
  EXPECT_EQ(committed("select count(*) from lsz"), "1");
  EXPECT_EQ(committed("select count(*) from sell_user"), "1");
}

// Another station holding the database: the save and the initialisation say so in the busy
// box, not in their own failure boxes, and change nothing.
TEST_F(SystemParameters, AnotherStationHoldingTheDatabaseIsSaid) {
  setKey("SETUP", "CSH_FLAG", "1");
  sql("insert into sell_user (id, name, bz) values ('000001', '甲', 0)");
  testsupport::OtherStation other(path("data/points"));
  const QString before = row();
  for (const char* action : {"initialise", "save"}) {
    SCOPED_TRACE(action);
    ui->shown.clear();
    g_srtx = "7";
    w_updxtcs* w = open();
    ASSERT_TRUE(other.hold());
    if (QString(action) == "save") {
      w->dw_1->SetItem(1, "jdbz", QString("9"));
      ui->expect("错误", rt::Transaction::busyText());
      w->p_1->click();
    } else {
      ui->expect("提示", "系统初始化将删除全部交易流水和客户资料，是否继续？", 1);
      ui->expect("错误", rt::Transaction::busyText());
      w->cb_1->click();
    }
    other.release();
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    expectNothingHeld();
    EXPECT_EQ(g_srtx, "7");
    EXPECT_EQ(committed("select count(*) from sell_user"), "1");
    EXPECT_EQ(row(), before);
    testsupport::closeAllWindows();
  }
}
