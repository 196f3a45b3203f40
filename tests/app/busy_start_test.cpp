// A station started while another station holds the database.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <sqlite3.h>

#include "rt/controls.h"
#include "rt/environment.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/fixture_helpers.h"
#include "support/start_folder.h"
#include "varnel/app/varnel.h"
#include "varnel/operators/w_login.h"

namespace {

class BusyStart : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    connect = false;
    StartFolder::SetUp();
    rt::registerWindow("w_login", [] { return new w_login; });
    rt::setScreenWidth(1280);
  }
  void TearDown() override {
    rt::setScreenWidth(std::nullopt);
    if (other) sqlite3_close_v2(other);
    StartFolder::TearDown();
  }
  // Another station begins a write and keeps it open.
  void holdDatabase() {
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(path("data/points")).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; update xtcs set name = name", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  sqlite3* other = nullptr;
};

}  // namespace

// The start waits for the other station once; when the database is still held, one box says
// so and the start ends as after a failed connect: no login, nothing more to wait for. Once
// the other station is done, the next start opens the login.
TEST_F(BusyStart, WaitsOnceThenSaysBusyAndEnds) {
  holdDatabase();
  varnel app;
  app.create();
  ui->expect("错误", rt::Transaction::busyText());
  app.open("");
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.size(), 1u);
  rt::Window* login = rt::findWindow("w_login");
  EXPECT_TRUE(login == nullptr || login->isClosing()) << "the login stays open";
  EXPECT_EQ(rt::findWindow("main"), nullptr);
  testsupport::closeAllWindows();
  app.destroy();

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  ui->shown.clear();
  varnel again;
  again.create();
  ASSERT_TRUE(again.open(""));
  EXPECT_TRUE(ui->shown.empty());
  login = rt::findWindow("w_login");
  ASSERT_NE(login, nullptr);
  EXPECT_FALSE(login->isClosing());
  testsupport::closeAllWindows();
  again.destroy();
}

// A station that keeps even the readers out (its commit under way): the start says busy, not
// that the connection failed, and opens nothing.
TEST_F(BusyStart, ADatabaseNoOneMayReadIsBusyNotAFailedConnection) {
  holdDatabase();
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  varnel app;
  app.create();
  ui->expect("错误", rt::Transaction::busyText());
  EXPECT_FALSE(app.open(""));
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.size(), 1u);
  EXPECT_FALSE(rt::sqlca().isConnected());
  EXPECT_EQ(rt::findWindow("w_login"), nullptr);
  app.destroy();
}

// What the start tells after its CONNECT, by what the check of the file finds. Another station
// that takes the database between the connect and the check (a restore or a compaction
// beginning then) makes the start busy, never a damaged file nor a failed connection; a station
// that only writes does not stop the start; a damaged file or another system's is a failed
// connection with its reason.
TEST_F(BusyStart, WhatTheCheckAfterTheConnectFindsIsToldAsSuch) {
  const QString db = path("data/points");
  auto onFile = [&](const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
  };
  // garbage over the first page of the customer table
  auto damage = [&] { testsupport::damageFirstPageOf(db, "sell_user"); };
  const QString failed = "请与管理员联系。错误号:-1\r\n错误原因:";
  const struct {
    const char* what;
    std::function<void()> before;   // done to the file before the connect
    std::function<void()> between;  // done by another station after the connect, before the check
    QString title, text;            // the one box; none when the connection stands
  } cases[] = {
      {"a sound file", {}, {}, "", ""},
      {"another station writing", {}, [&] { holdDatabase(); }, "", ""},
      {"another station holding it all",
       {},
       [&] {
         holdDatabase();
         ASSERT_EQ(sqlite3_exec(other, "ROLLBACK; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
       },
       "错误",
       rt::Transaction::busyText()},
      {"another system's file",
       [&] { onFile("DROP TABLE lsz"); },
       {},
       "数据库连接失败",
       failed + "数据库文件中没有本系统的数据表，不是本系统的数据库！"},
      {"a damaged file", damage, {}, "数据库连接失败", failed + "数据库文件已损坏，不能使用！请用备份恢复。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(db);
    ASSERT_TRUE(QFile::copy(testsupport::deliveredDb(), db));
    QFile(db).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (c.before) c.before();
    rt::sqlca().DBParm = "ConnectString='DBQ=" + db + "'";
    ASSERT_EQ(rt::sqlca().Connect(), 0) << rt::sqlca().SQLErrText.toStdString();
    if (c.between) c.between();
    ui->shown.clear();
    if (!c.title.isEmpty()) ui->expect(c.title, c.text);
    EXPECT_EQ(connected_and_sound(rt::sqlca()), c.title.isEmpty());
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), c.title.isEmpty() ? 0u : 1u);
    EXPECT_EQ(rt::sqlca().isConnected(), c.title.isEmpty());
    testsupport::expectNoOpenTransaction("after the check");
    rt::sqlca().Disconnect();
    if (other) {
      sqlite3_close_v2(other);
      other = nullptr;
    }
  }
}
