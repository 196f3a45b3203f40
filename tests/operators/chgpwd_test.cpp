/*
 * Drives the password-change window w_chgpwd for operator 0001, whose stored password and g_passwd
 * both start as "Old". Each test queues the boxes it expects on ui, then calls change, which opens
 * the window through drive, runs the body and records in stillOpen whether the window still
 * existed afterwards. The tests cover the Enter checks that move the focus from the old password
 * (sle_3) to the new one (sle_1), its repetition (sle_2) and OK. They also cover the same checks
 * run again at OK, and the cases that must leave the row and g_passwd as they were.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "oper_fixture.h"
#include "varnel/operators/w_chgpwd.h"

using opertest::drive;
using opertest::Operators;
using opertest::typeEnter;

class ChangePassword : public Operators {
 protected:
  void SetUp() override {
    Operators::SetUp();
    addOper("0001", "张三", "Old", "8", QString("0"), QString("1010000"));
    // as the login leaves them
    g_oprid = "0001";
    g_passwd = "Old";
  }
  // change does not reset this; each call overwrites it, so it only reflects the most recent
  // window.
  bool stillOpen = false;
  void change(std::function<void(w_chgpwd*)> f) {
    drive<w_chgpwd>("w_chgpwd", std::nullopt, [&](w_chgpwd* w) {
      f(w);
      stillOpen = rt::findWindow("w_chgpwd") != nullptr;
    });
  }
  // Writes the texts straight in rather than through typeEnter, so the checks that apply are the
  // ones OK runs.
  static void fill(w_chgpwd* w, const QString& old, const QString& n, const QString& again) {
    w->sle_3->SetText(old);
    w->sle_1->SetText(n);
    w->sle_2->SetText(again);
  }
};

// A refused entry keeps the focus and selects its text. The comparisons count case and blanks, so
// "old" and "Old " both fail and " new " does not repeat " new". OK is never pressed, so nothing
// is stored.
TEST_F(ChangePassword, FieldChecksWalkToOk) {
  ui->expect("错误!", "原密码错误!");
  ui->expect("错误!", "原密码错误!");
  ui->expect("错误!", "两次密码输入不一致!");
  change([](w_chgpwd* w) {
    EXPECT_EQ(w->windowTitle(), " :::修改操作员密码::: ");
    EXPECT_TRUE(w->sle_3->hasFocus());
    for (auto* e : {w->sle_3, w->sle_1, w->sle_2}) EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    typeEnter(w->sle_3, "old");  // another case
    EXPECT_EQ(w->sle_3->selectedText(), "old");
    w->sle_3->clear();
    typeEnter(w->sle_3, "Old ");  // an extra blank
    w->sle_3->clear();
    typeEnter(w->sle_3, "Old");
    EXPECT_TRUE(w->sle_1->hasFocus());
    typeEnter(w->sle_1, " new");
    EXPECT_TRUE(w->sle_2->hasFocus());
    typeEnter(w->sle_2, " new ");  // differs by a trailing blank
    EXPECT_TRUE(w->sle_2->hasFocus());
    EXPECT_EQ(w->sle_2->selectedText(), " new ");
    w->sle_2->clear();
    typeEnter(w->sle_2, " new");
    EXPECT_TRUE(w->p_2->hasFocus());
  });
  EXPECT_EQ(row("0001", "passwd"), "Old");
  for (const auto& b : ui->shown) EXPECT_EQ(b.icon, rt::Icon::StopSign);
}

// Both new entries are " new ", so they match as typed, yet the row and g_passwd get "new" without
// its blanks. The next change must then give "new" as the old password.
TEST_F(ChangePassword, OkStoresTheTrimmedPasswordAndTheGlobalFollows) {
  ui->expect("提示：", "修改操作员密码 成功!");
  change([](w_chgpwd* w) {
    fill(w, "Old", " new ", " new ");
    w->p_2->click();
  });
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(row("0001", "passwd"), "new");
  EXPECT_EQ(g_passwd, "new");
  // a second change in the same run is checked against the new password
  ui->expect("错误!", "原密码错误!");
  ui->expect("提示：", "修改操作员密码 成功!");
  change([](w_chgpwd* w) {
    fill(w, "Old", "third", "third");
    w->p_2->click();
    EXPECT_TRUE(rt::findWindow("w_chgpwd"));
    w->sle_3->SetText("new");
    w->p_2->click();
  });
  EXPECT_EQ(row("0001", "passwd"), "third");
}

TEST_F(ChangePassword, OkRechecksTheEntries) {
  const struct {
    const char* what;
    QString old, n, again, text;
  } cases[] = {
      {"old password wrong", "old", "x", "x", "原密码错误!"},
      {"all empty", "", "", "", "原密码错误!"},
      {"repetition differs", "Old", "x", "x ", "两次密码输入不一致!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui->expect("错误!", c.text);
    change([&](w_chgpwd* w) {
      fill(w, c.old, c.n, c.again);
      w->p_2->click();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(row("0001", "passwd"), "Old");
    EXPECT_EQ(g_passwd, "Old");
  }
}

// With g_oprid naming no row, the change is reported as failed, and no row anywhere gets the new
// password.
TEST_F(ChangePassword, MissingOperatorRowIsAFailure) {
  g_oprid = "0404";
  ui->expect("提示：", "修改操作员密码失败!");
  change([](w_chgpwd* w) {
    fill(w, "Old", "new", "new");
    w->p_2->click();
  });
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_FALSE(stillOpen);  // closes after a failure too
  EXPECT_EQ(g_passwd, "Old");
  EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE passwd = 'new'"), "0");
}

TEST_F(ChangePassword, ExitWritesNothing) {
  change([](w_chgpwd* w) {
    fill(w, "Old", "new", "new");
    w->p_1->click();
  });
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(row("0001", "passwd"), "Old");
}

// A change whose COMMIT fails is a failed change: the failure box, the old password kept.
TEST_F(ChangePassword, AFailedCommitKeepsTheOldPassword) {
  ui->expect("提示：", "修改操作员密码失败!");
  change([](w_chgpwd* w) {
    fill(w, "Old", "new", "new");
    // Armed just before OK, so the COMMIT of this change is the one that fails.
    testsupport::failNextCommit(SQLITE_FULL);
    w->p_2->click();
  });
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(row("0001", "passwd"), "Old");
  EXPECT_NE(g_passwd, "new");
}
