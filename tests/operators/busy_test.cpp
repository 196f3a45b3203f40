// The operator edits while another station holds the database past the busy timeout: each
// says so once (never as its own failure box), writes nothing and holds nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "oper_fixture.h"
#include "support/driver.h"
#include "varnel/operators/w_addczy.h"
#include "varnel/operators/w_chgpwd.h"
#include "varnel/operators/w_prems.h"
#include "varnel/operators/w_retireczy.h"

using opertest::drive;
using opertest::Operators;

namespace {
class Busy : public Operators {
 protected:
  void SetUp() override {
    Operators::SetUp();
    loggedIn();
  }
  // Another station that writes until it is let go.
  void holdDatabase() {
    ASSERT_EQ(sqlite3_open(path("data/points").toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE xtcs SET jdbz = jdbz", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  void letGo() {
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    other = nullptr;
  }
  sqlite3* other = nullptr;
};
}  // namespace

TEST_F(Busy, EachEditSaysSoOnceAndWritesNothing) {
  rt::sqlca().setBusyTimeout(200);
  ASSERT_EQ(rt::sqlca().Connect(), 0);
  const QString before = row("0001") + " " + scalar("SELECT count(*) FROM oper");
  struct Case {
    const char* what;
    std::function<void()> edit;
    bool hint = false;  // the level field's hint comes first
  } cases[] = {
      {"retire",
       [] {
         drive<w_retireczy>("w_retireczy", std::nullopt, [](w_retireczy* w) {
           testsupport::Driver d(w);
           d.type("sle_1", "0001");
           d.click("p_2");
           EXPECT_NE(rt::findWindow("w_retireczy"), nullptr);
           d.click("p_1");
         });
       }},
      {"password",
       [] {
         drive<w_chgpwd>("w_chgpwd", std::nullopt, [](w_chgpwd* w) {
           testsupport::Driver d(w);
           d.type("sle_3", "Old");
           d.type("sle_1", "New");
           d.type("sle_2", "New");
           d.click("p_2");
         });
       }},
      {"editor, add",
       [] {
         drive<w_prems>("w_prems", QString("oper_add"), [](w_prems* w) {
           testsupport::Driver d(w);
           d.type("sle_1", "0002");
           d.type("sle_2", "李四");
           d.choose("ddlb_1", "操作员");
           d.type("sle_3", "pw");
           d.type("sle_4", "pw");
           d.click("cb_1");
           d.click("cb_2");
         });
       }},
      {"editor, change",
       [] {
         drive<w_prems>("w_prems", QString("oper_upd"), [](w_prems* w) {
           testsupport::Driver d(w);
           d.enter("sle_1", "0001");
           d.type("sle_2", "张三丰");
           d.click("cb_1");
         });
       }},
      {"plain add",
       [] {
         ASSERT_EQ(rt::Open("w_addczy"), 1);
         auto* w = static_cast<w_addczy*>(rt::findWindow("w_addczy"));
         opertest::activate(w);
         testsupport::Driver d(w);
         d.type("sle_1", "0003");
         d.type("sle_2", "王五");
         d.type("sle_3", "8");
         d.type("sle_4", "pw");
         d.type("sle_5", "pw");
         d.click("p_2");
         EXPECT_NE(rt::findWindow("w_addczy"), nullptr);
         d.click("p_1");
         testsupport::closeAllWindows();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui->shown.clear();
    holdDatabase();
    if (c.hint) ui->expect("提示：");
    ui->expect("错误", rt::Transaction::busyText());
    c.edit();
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), c.hint ? 2u : 1u);
    testsupport::expectNoOpenTransaction("after the edit could not begin");
    letGo();
    expectNothingHeld();
    EXPECT_EQ(row("0001") + " " + scalar("SELECT count(*) FROM oper"), before);
    EXPECT_EQ(g_passwd, "Old");
  }
}
