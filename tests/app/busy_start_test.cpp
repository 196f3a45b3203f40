// A station started while another station holds the database.
#include <gtest/gtest.h>

#include <QFile>
#include <sqlite3.h>

#include "rt/controls.h"
#include "rt/environment.h"
#include "rt/sql.h"
#include "rt/window.h"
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
