/*
 * Tests the login window w_login, with windows registered under the names main and w_start that
 * record in the shared opened value what the login opened and whether it was still open at that
 * moment. The tests cover the screen-width check and the oper table upgrade at open, and the
 * refusals and count of tries that close the window on the fourth counted failure. They also cover
 * the rights written at a first login, the choice between main and w_start by business date, and
 * the arrow-key focus walk. The last test is a session that cannot begin while another station
 * holds the database.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "oper_fixture.h"
#include "platform/winapi/winapi.h"
#include "rt/controls.h"
#include "rt/environment.h"
#include "varnel/operators/w_login.h"
#include "support/driver.h"
#include "support/key_strokes.h"
#include "support/other_station.h"

using opertest::Operators;

namespace {
// Stand-ins for the main window and the yearly recompute, opened by name.
struct Opened {
  // Both flags start at the value a test does not expect, so a window that was never opened fails
  // the check rather than passing it.
  QStringList names;
  bool loginOpenAtMain = false;
  bool loginOpenAtStart = true;
};
// Global because the registered factories create the windows that write to it; SetUp resets it for
// each test.
Opened opened;

class fake_main : public rt::Window {
 public:
  fake_main() : rt::Window("main", rt::WindowKind::Main) {}
  void onOpen() override {
    opened.names << "main";
    opened.loginOpenAtMain = rt::findWindow("w_login") != nullptr;
  }
};
class fake_start : public rt::Window {
 public:
  fake_start() : rt::Window("w_start", rt::WindowKind::Response) {}
  // Records and closes itself at once, so the login's open of it returns.
  void onOpen() override {
    opened.names << "w_start";
    opened.loginOpenAtStart = rt::findWindow("w_login") != nullptr;
    Close();
  }
};

class Login : public Operators {
 protected:
  void SetUp() override {
    Operators::SetUp();
    opened = Opened();
    rt::registerWindow("main", [] { return new fake_main; });
    rt::registerWindow("w_start", [] { return new fake_start; });
    // A width of 1280 passes the screen check; TearDown clears it again.
    rt::setScreenWidth(1280);
    testsupport::keyStrokeLog().clear();
    sql("UPDATE xtcs SET current_data = '2026-12-01 00:00:00'");  // this year
  }
  void TearDown() override {
    rt::setScreenWidth(std::nullopt);
    Operators::TearDown();
  }
  // Activated so the focus checks see real focus.
  w_login* open() {
    EXPECT_EQ(rt::Open("w_login"), 1);
    auto* w = static_cast<w_login*>(rt::findWindow("w_login"));
    if (w) opertest::activate(w);
    return w;
  }
  // One attempt as typed.
  static void attempt(w_login* w, const QString& id, const QString& pw) {
    w->sle_1->SetText(id);
    w->sle_2->SetText(pw);
    w->cb_1->click();
  }
  static bool isOpen() { return rt::findWindow("w_login") != nullptr; }
};
}  // namespace

TEST_F(Login, LooksAsGivenAndStartsInTheId) {
  w_login* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "登录加油站积分系统V2.9");
  EXPECT_EQ(w->cb_1->text(), "确  定");
  EXPECT_EQ(w->cb_2->text(), "退  出");
  EXPECT_EQ(w->sle_2->echoMode(), QLineEdit::Password);
  EXPECT_EQ(w->sle_1->echoMode(), QLineEdit::Normal);
  EXPECT_TRUE(w->sle_1->hasFocus());
  EXPECT_FALSE(w->cb_1->isDefault() || w->cb_1->autoDefault());
  EXPECT_EQ(w->findChild<QWidget*>("p_bg") != nullptr, true);
}

// The narrow screen is refused before the window exists, yet the oper table copied without its
// rights column ends up with prems again.
TEST_F(Login, NarrowScreenIsRefusedAfterwardsTheUpgradeStillRuns) {
  // an older file without the rights column
  sql("CREATE TABLE oper_old AS SELECT id, name, passwd, kkdate, lev, flag FROM oper");
  sql("DROP TABLE oper");
  sql("ALTER TABLE oper_old RENAME TO oper");
  rt::setScreenWidth(800);
  ui->expect("注意", "屏幕分辨率必须等于或大于1024X768");
  rt::Open("w_login");
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(rt::openWindowCount(), 0);
  EXPECT_TRUE(rt::tableColumns(rt::sqlca(), "oper").contains("prems"));
}

// 1024 is the boundary and passes without a box.
TEST_F(Login, ScreenOfExactly1024Passes) {
  rt::setScreenWidth(1024);
  ASSERT_TRUE(open());
  EXPECT_TRUE(ui->shown.empty());
}

// Unknown ids and bad states clear both fields and focus the id; password refusals keep the id and
// focus the password. Ids and passwords are not trimmed. Every refusal counts one try, and the
// windows are closed after each case so v_try starts at 0.
TEST_F(Login, RefusalsShowTheirMessageAndResetTheirFields) {
  addOper("0001", "张三", "pw", "8", QString("0"), QString("1010000"));
  addOper("0002", "李四", "pw", "8", QString("2"));
  addOper("0003", "王五", "pw", "8", QString("1"));
  addOper("0004", "赵六", "pw", "8", std::nullopt);
  addOper("0005", "钱七", "", "8");
  sql("UPDATE oper SET passwd = NULL WHERE id = '0005'");
  struct Case {
    const char* what;
    QString id, pw, text, idAfter;
    bool focusInId;
  } cases[] = {
      {"unknown id", "0009", "pw", "用户号不存在!", "", true},
      {"id with a trailing blank", "0001 ", "pw", "用户号不存在!", "", true},
      {"retired", "0002", "pw", "用户状态错!", "", true},
      {"closed", "0003", "pw", "用户状态错!", "", true},
      {"null state", "0004", "pw", "用户状态错!", "", true},
      {"wrong case", "0001", "PW", "用户密码错!", "0001", false},
      {"password with a blank", "0001", "pw ", "用户密码错!", "0001", false},
      {"null password", "0005", "x", "用户密码错!", "0005", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w_login* w = open();
    ASSERT_TRUE(w);
    ui->expect("提示", c.text);
    attempt(w, c.id, c.pw);
    EXPECT_EQ(w->sle_1->text(), c.idAfter);
    EXPECT_EQ(w->sle_2->text(), "");
    EXPECT_TRUE(c.focusInId ? w->sle_1->hasFocus() : w->sle_2->hasFocus());
    EXPECT_EQ(w->v_try, 1);
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::Information);
    EXPECT_EQ(g_oprid, "");
    EXPECT_TRUE(opened.names.isEmpty());
    testsupport::closeAllWindows();
  }
}

// The row's name, password and level reach the globals even when the password is refused; only
// g_oprid waits for success.
TEST_F(Login, RefusedPasswordLeavesTheRowInTheGlobals) {
  addOper("0001", "张三", "pw", "8");
  w_login* w = open();
  ui->expect("提示", "用户密码错!");
  attempt(w, "0001", "bad");
  EXPECT_EQ(g_name, "张三");
  EXPECT_EQ(g_passwd, "pw");
  EXPECT_EQ(g_lev, "8");
  EXPECT_EQ(g_oprid, "");
}

// An empty field takes the focus without a box or a counted try. A single blank is text, so the id
// " " is taken and the password is asked for.
TEST_F(Login, EmptyFieldsAreNotCounted) {
  w_login* w = open();
  attempt(w, "", "x");
  EXPECT_TRUE(w->sle_1->hasFocus());
  attempt(w, "9999", "");
  EXPECT_TRUE(w->sle_2->hasFocus());
  EXPECT_EQ(w->sle_1->text(), "9999");
  attempt(w, " ", "");  // a blank is text: the password is asked for
  EXPECT_TRUE(w->sle_2->hasFocus());
  EXPECT_EQ(w->v_try, 0);
  EXPECT_TRUE(ui->shown.empty());
}

// Only four of the six attempts count. The fourth waits 1000 ms, which also moves rt::Now one
// second, then closes the login without opening anything.
TEST_F(Login, FourthFailureWaitsASecondAndCloses) {
  addOper("0002", "李四", "pw", "8", QString("2"));
  QPointer<w_login> w = open();
  ui->expect("提示", "用户号不存在!");
  ui->expect("提示", "用户状态错!");
  ui->expect("提示", "用户密码错!");
  ui->expect("提示", "用户号不存在!");
  attempt(w, "0404", "x");
  attempt(w, "", "x");  // not counted
  attempt(w, "0002", "pw");
  attempt(w, "9999", "");  // not counted
  attempt(w, "9999", "bad");
  ASSERT_TRUE(isOpen());
  EXPECT_EQ(w->v_try, 3);
  const QDateTime before = rt::Now();
  attempt(w, "0405", "x");
  EXPECT_EQ(ui->waited, 1000);  // a second's pause before it closes
  EXPECT_EQ(rt::Now(), before.addSecs(1));
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(rt::openWindowCount(), 0);
  EXPECT_TRUE(opened.names.isEmpty());
}

TEST_F(Login, ThreeFailuresThenSuccess) {
  w_login* w = open();
  ui->expect("提示", "用户号不存在!");
  ui->expect("提示", "用户密码错!");
  ui->expect("提示", "用户号不存在!");
  attempt(w, "0404", "x");
  attempt(w, "9999", "x");
  attempt(w, "0405", "x");
  attempt(w, "9999", "9999");
  EXPECT_EQ(opened.names, QStringList{"main"});
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(g_oprid, "9999");
  EXPECT_EQ(g_name, "系统管理员");
  EXPECT_EQ(g_lev, "9");
  EXPECT_EQ(g_passwd, "9999");
}

// A NULL rights string is filled from the level's preset at the first login. Level 5 has none and
// stays NULL. The write must be committed before main opens.
TEST_F(Login, DefaultRightsAtFirstLoginAreCommittedBeforeTheNextWindow) {
  const std::pair<QString, QString> cases[] = {
      {"9", "1111111"}, {"1", "0000000"}, {"0", "1111000"}, {"8", "1010000"}, {"5", "<null>"}};
  for (const auto& [lev, expected] : cases) {
    SCOPED_TRACE(lev.toStdString());
    sql("DELETE FROM oper WHERE id = '0001'");
    addOper("0001", "张三", "pw", lev);
    attempt(open(), "0001", "pw");
    // the login ends its own work: nothing is left open for another window to decide
    testsupport::expectNoOpenTransaction("after the login");
    EXPECT_EQ(row("0001", "ifnull(prems, '<null>')"), expected);
    testsupport::closeAllWindows();
  }
}

// Set rights, the empty string included, are never replaced.
TEST_F(Login, SetRightsAreKept) {
  for (const QString& prems : {QString("0000000"), QString("")}) {
    sql("DELETE FROM oper WHERE id = '0001'");
    addOper("0001", "张三", "pw", "9", QString("0"), prems);
    attempt(open(), "0001", "pw");
    EXPECT_EQ(row("0001", "ifnull(prems, '<null>')"), prems);
    testsupport::closeAllWindows();
  }
}

// A business date in the year set in SetUp, or none, opens main. A date in another year opens
// w_start. The login closes after main has opened but before w_start does, and g_xtrq holds the
// date read, or is invalid when there is none.
TEST_F(Login, BusinessYearChoosesMainOrTheRecompute) {
  struct Case {
    const char* date;  // null: no business date
    QString opens;
  } cases[] = {
      {"2026-01-05 00:00:00", "main"},
      {nullptr, "main"},
      {"2025-12-31 00:00:00", "w_start"},
      {"2027-01-01 00:00:00", "w_start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date ? c.date : "null");
    opened = Opened();
    sql(c.date ? QString("UPDATE xtcs SET current_data = '%1'").arg(c.date) : "UPDATE xtcs SET current_data = NULL");
    attempt(open(), "9999", "9999");
    EXPECT_EQ(opened.names, QStringList{c.opens});
    if (c.opens == "main") EXPECT_TRUE(opened.loginOpenAtMain);  // login closes after main
    else EXPECT_FALSE(opened.loginOpenAtStart);                  // and before the recompute
    EXPECT_FALSE(isOpen());
    if (c.date) EXPECT_EQ(rt::dbText(g_xtrq), c.date);
    else EXPECT_FALSE(g_xtrq.isValid());
    testsupport::closeAllWindows();
  }
}

// Enter moves from id to password to OK, and Up goes back. Right on OK is turned into one Tab,
// logged as the two strokes shown, and it arrives as a later event, hence processEvents.
TEST_F(Login, KeysWalkFromIdToPasswordToOk) {
  w_login* w = open();
  QTest::keyClicks(w->sle_1, "9999");
  QTest::keyClick(w->sle_1, Qt::Key_Return);
  EXPECT_TRUE(w->sle_2->hasFocus());
  QTest::keyClick(w->sle_2, Qt::Key_Up);
  EXPECT_TRUE(w->sle_1->hasFocus());
  w->sle_2->setFocus();
  QTest::keyClicks(w->sle_2, "9999");
  QTest::keyClick(w->sle_2, Qt::Key_Return);
  EXPECT_TRUE(w->cb_1->hasFocus());
  // right arrow on OK: one synthesised Tab, to the exit button
  QTest::keyClick(w->cb_1, Qt::Key_Right);
  EXPECT_EQ(testsupport::keyStrokeLog(), QStringList({"9,0,0,0", "9,0,2,0"}));
  QApplication::processEvents();
  EXPECT_TRUE(w->cb_2->hasFocus());
  QTest::keyClick(w->cb_2, Qt::Key_Left);
  EXPECT_TRUE(w->cb_1->hasFocus());
  w->cb_2->setFocus();
  QTest::keyClick(w->cb_2, Qt::Key_Down);  // wraps to the id
  QApplication::processEvents();
  EXPECT_TRUE(w->sle_1->hasFocus());
  EXPECT_EQ(w->sle_1->text(), "9999");
  // Enter on OK logs in
  w->cb_1->setFocus();
  QTest::keyClick(w->cb_1, Qt::Key_Return);
  EXPECT_EQ(opened.names, QStringList{"main"});
  EXPECT_FALSE(isOpen());
}

// The arrow is pressed, events are pumped while it is held, and it is released on whatever has the
// focus. Exactly one Tab must be logged, and the focus must have moved one step.
TEST_F(Login, HeldArrowOnAButtonMovesTheFocusOnce) {
  // the synthesised Tab arrives while the arrow is still held: it moves the focus and
  // sends no further stroke
  const struct {
    const char* what;
    Qt::Key key;
    bool fromOk;
    const char* focusAfter;
  } cases[] = {
      {"right on OK", Qt::Key_Right, true, "cb_2"},
      {"down on OK", Qt::Key_Down, true, "cb_2"},
      {"right on exit", Qt::Key_Right, false, "sle_1"},
      {"down on exit", Qt::Key_Down, false, "sle_1"},
  };
  w_login* w = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::keyStrokeLog().clear();
    QWidget* from = c.fromOk ? static_cast<QWidget*>(w->cb_1) : static_cast<QWidget*>(w->cb_2);
    from->setFocus();
    QTest::keyPress(from, c.key);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QTest::keyRelease(QApplication::focusWidget(), c.key);
    EXPECT_EQ(testsupport::keyStrokeLog(), QStringList({"9,0,0,0", "9,0,2,0"}));
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focusAfter);
  }
  // Clears the held-key state so it does not reach the next test.
  rt::clearKeyState();
}

// Enter on the exit button does nothing even with valid entries; only its click closes the login.
TEST_F(Login, EnterOnExitDoesNothingAndItsClickCloses) {
  w_login* w = open();
  w->sle_1->SetText("9999");
  w->sle_2->SetText("9999");
  w->cb_2->setFocus();
  QTest::keyClick(w->cb_2, Qt::Key_Return);
  EXPECT_TRUE(isOpen());
  w->cb_2->click();
  EXPECT_FALSE(isOpen());
  EXPECT_TRUE(opened.names.isEmpty());
}

// Another station holds the database past the busy timeout when the session would begin: the
// operator is told once, nothing is read or opened after, nothing is held, and the next try,
// once the station is done, logs in.
TEST_F(Login, ASessionThatCannotBeginSaysSoAndOpensNothing) {
  testsupport::OtherStation other(path("data/points"));
  sql("DELETE FROM oper WHERE id = '0001'");
  addOper("0001", "张三", "pw", "8");  // first login: its rights are still to be written
  w_login* w = open();
  // The other station holds a write transaction that has changed the business date, and g_xtrq is
  // cleared so a read of the date would show.
  ASSERT_TRUE(other.exec("BEGIN IMMEDIATE; UPDATE xtcs SET current_data = '2026-12-05 00:00:00'"));
  g_xtrq = rt::DateTime();
  ui->expect("错误", rt::Transaction::busyText());
  testsupport::Driver d(w);
  auto logIn = [&] {
    d.type("sle_1", "0001");
    d.type("sle_2", "pw");
    d.click("cb_1");
  };
  // The first try must show the busy box alone. It opens nothing, reads no date, leaves no
  // transaction and writes no rights.
  logIn();
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.size(), 1u);
  EXPECT_TRUE(opened.names.isEmpty());
  EXPECT_TRUE(isOpen());
  EXPECT_FALSE(g_xtrq.isValid());  // the business date was not read
  testsupport::expectNoOpenTransaction("after the session could not begin");
  other.release();
  expectNothingHeld();
  EXPECT_EQ(row("0001", "ifnull(prems, '<null>')"), "<null>");

  logIn();
  EXPECT_EQ(opened.names, QStringList{"main"});
  EXPECT_EQ(row("0001", "ifnull(prems, '<null>')"), "1010000");
  // After the release, the second try writes the first-login rights and reads the date set in
  // SetUp, not the one the other station's transaction had written.
  EXPECT_EQ(rt::dbText(g_xtrq), "2026-12-01 00:00:00");
}
