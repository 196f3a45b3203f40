/*
 * Drives the operator-retirement window through the shared drive helper and checks both what the
 * operator sees and what ends up in the oper table. Each test opens the window with retire, which
 * runs the test body while the window is modal and then records whether the window is still
 * registered. A success therefore shows as a closed window, and a refusal or failure as one left
 * open. Database effects are checked after the window returns: the flag column, whether a
 * transaction is still open, and that the other columns are untouched.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "oper_fixture.h"
#include "varnel/operators/w_retireczy.h"

using opertest::drive;
using opertest::Operators;
using opertest::typeEnter;

class Retire : public Operators {
 protected:
  // Written by retire inside the modal body after f has run, so it holds the state left by the
  // last call only.
  bool stillOpen = false;
  void retire(std::function<void(w_retireczy*)> f) {
    drive<w_retireczy>("w_retireczy", std::nullopt, [&](w_retireczy* w) {
      f(w);
      // The lookup runs inside the modal body, where the window still exists unless f's click
      // closed it; once drive returns the window has closed in every case.
      stillOpen = rt::findWindow("w_retireczy") != nullptr;
    });
  }
};

TEST_F(Retire, CodeCheckOnLeavingTheField) {
  const struct {
    QString typed;
    QString title, text;  // empty: accepted
  } cases[] = {
      {"123", "错误!", "操作员号码必须为4位!"},
      {"12345", "错误!", "操作员号码必须为4位!"},
      {"abcd", "提示：", "操作员不存在!"},
      {" 999", "提示：", "操作员不存在!"},  // looked up with its blank
      {"9999", "", ""},
  };
  retire([&](w_retireczy* w) {
    EXPECT_EQ(w->windowTitle(), " :::停用操作员::: ");
    EXPECT_TRUE(w->sle_1->hasFocus());
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed.toStdString());
      // The box is expected before typing because it appears during typeEnter, when Enter leaves
      // the field; the accepted code expects none.
      if (!c.title.isEmpty()) ui->expect(c.title, c.text);
      // Each case starts from an empty field so the typed text is the whole value checked.
      w->sle_1->clear();
      typeEnter(w->sle_1, c.typed);
      ASSERT_TRUE(ui->allShown());
      EXPECT_EQ(w->sle_1->text(), c.typed);
      if (!c.title.isEmpty()) {
        // A refused code stays in the field fully selected, so the next typing replaces it.
        EXPECT_EQ(w->sle_1->selectedText(), c.typed);
        // The length refusal uses the stop icon and the not-found refusal the information icon;
        // the check tells them apart by the 4位 part of the text.
        EXPECT_EQ(ui->shown.back().icon, c.text.contains("4位") ? rt::Icon::StopSign : rt::Icon::Information);
      }
    }
  });
  // Leaving the field only checks the code: no operator row has a flag other than 0, even after
  // the accepted code.
  EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE flag <> '0'"), "0");
}

TEST_F(Retire, RetiresAnyStateAndCommits) {
  // 0001 starts with flag 1 and 9999 is expected at flag 0, so retiring is shown to work from
  // either starting flag.
  addOper("0001", "张三", "pw", "8", QString("1"));
  for (const QString& id : {QString("0001"), QString("9999")}) {
    // The success text has no blank between the code and the suffix, so it carries the trimmed
    // code.
    ui->expect("提示：", "停用操作员 " + id + "成功!");
    retire([&](w_retireczy* w) {
      w->sle_1->SetText(" " + id + " ");  // OK takes the code without blanks
      w->p_2->click();
    });
    // OK ends its own transaction; nothing is left open after the commit.
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(row(id, "flag"), "2");
  }
  // Only flag changes: the name, password, level and kkdate of 0001 read back as inserted.
  EXPECT_EQ(row("0001", "name || passwd || lev || kkdate"), "张三pw82020-01-01 00:00:00");
}

TEST_F(Retire, OkRechecksTheCodeAndWritesNothingOnRefusal) {
  const struct {
    QString typed, title, text;
  } cases[] = {
      {"", "错误!", "操作员号码必须为4位!"},
      {"123", "错误!", "操作员号码必须为4位!"},
      {"0404", "提示：", "操作员不存在!"},
  };
  // A row with an empty id exists, so the empty-text case shows that OK refuses it for length
  // rather than looking it up and finding it.
  sql("INSERT INTO oper (id, name, flag) VALUES ('', '空', '0')");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    ui->expect(c.title, c.text);
    retire([&](w_retireczy* w) {
      w->sle_1->SetText(c.typed);
      w->p_2->click();
      EXPECT_EQ(w->sle_1->text(), c.typed);
    });
    // Every refusal keeps the window open, and no row reaches flag 2.
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE flag = '2'"), "0");
  }
}

// RAISE(IGNORE) in a BEFORE UPDATE trigger skips the row without an error, so the UPDATE succeeds
// with zero rows changed; the window must report that count as a failure and keep flag 0.
TEST_F(Retire, UpdateThatChangesNoRowIsAFailure) {
  // the row vanishes from under the update: nothing is changed
  sql("CREATE TRIGGER keep BEFORE UPDATE ON oper BEGIN SELECT RAISE(IGNORE); END");
  ui->expect("提示：", "停用操作员 9999失败!");
  retire([](w_retireczy* w) {
    w->sle_1->SetText("9999");
    w->p_2->click();
    EXPECT_EQ(w->sle_1->text(), "9999");
  });
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(row("9999", "flag"), "0");
}

TEST_F(Retire, RefusedUpdateRollsBack) {
  // RAISE(ABORT) makes the UPDATE itself fail; no transaction may be left open afterwards.
  sql("CREATE TRIGGER refuse BEFORE UPDATE ON oper BEGIN SELECT RAISE(ABORT, 'no'); END");
  ui->expect("提示：", "停用操作员 9999失败!");
  retire([](w_retireczy* w) {
    w->sle_1->SetText("9999");
    w->p_2->click();
  });
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_TRUE(stillOpen);
}

// A retirement whose COMMIT fails is a failed retirement: no success, the state kept.
TEST_F(Retire, AFailedCommitIsAFailure) {
  ui->expect("提示：", "停用操作员 9999失败!");
  retire([](w_retireczy* w) {
    w->sle_1->SetText("9999");
    // The next commit is set to fail with SQLITE_FULL, armed just before the click so that the
    // retirement's COMMIT is the one hit.
    testsupport::failNextCommit(SQLITE_FULL);
    w->p_2->click();
  });
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_TRUE(stillOpen);
  // Flag is still 0, so the update from the failed COMMIT was not left in place.
  EXPECT_EQ(row("9999", "flag"), "0");
}

TEST_F(Retire, ExitWritesNothing) {
  retire([](w_retireczy* w) {
    w->sle_1->SetText("9999");
    // p_1 closes the window without writing, even with a valid code typed.
    w->p_1->click();
  });
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(row("9999", "flag"), "0");
}
