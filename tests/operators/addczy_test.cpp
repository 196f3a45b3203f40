/*
 * Tests the form that adds an operator. It covers the field checks made when a field is left with
 * Enter or Tab, the OK button's checks, what a successful insert writes, and how a later login
 * fills in the rights. open() opens the form and activates it so focus and keys act as in a shown
 * window. fill sets all five fields at once to reach the OK checks directly. Every refusal must
 * leave the form open with its text and the operator table unchanged.
 */
#include <gtest/gtest.h>

#include "oper_fixture.h"
#include "rt/environment.h"
#include "varnel/operators/w_addczy.h"
#include "varnel/operators/w_login.h"

using opertest::Operators;
using opertest::typeEnter;

namespace {
// kHint is shown on arriving at the level field; kRetype when the level is outside 0, 1, 8 and 9.
// Boxes are compared by exact text, so both strings must match to the character.
const QString kHint =
    "请选择 \r0.高级操作员(无使用积分功能；有添加积分、有积分卡发放功能) \r1.查询(只有查询功能)\r"
    "8.一般操作员(无使用积分、无添加积分功能；有积分卡发放功能)\r9.主管(系统所有功能)";
const QString kRetype =
    "请选择 \r0.高级操作员(有添加积分功能) \r1.查询(只有查询功能)\r8.一般操作员(无添加积分功能)\r"
    "9.主管(系统所有功能)，重新输入!";
}  // namespace

class AddOperator : public Operators {
 protected:
  w_addczy* open() {
    EXPECT_EQ(rt::Open("w_addczy"), 1);
    auto* w = static_cast<w_addczy*>(rt::findWindow("w_addczy"));
    if (w) opertest::activate(w);
    return w;
  }
  static void fill(w_addczy* w, const QString& code, const QString& name, const QString& lev, const QString& pw,
                   const QString& again) {
    w->sle_1->SetText(code);
    w->sle_2->SetText(name);
    w->sle_3->SetText(lev);
    w->sle_4->SetText(pw);
    w->sle_5->SetText(again);
  }
  static bool isOpen() { return rt::findWindow("w_addczy") != nullptr; }
};

TEST_F(AddOperator, FieldChecksAndTheLevelHint) {
  w_addczy* w = open();
  EXPECT_EQ(w->windowTitle(), " :::增加操作员::: ");
  EXPECT_EQ(w->kind(), rt::WindowKind::Main);  // not modal
  EXPECT_TRUE(w->sle_1->hasFocus());
  EXPECT_EQ(w->sle_4->echoMode(), QLineEdit::Password);
  EXPECT_EQ(w->sle_3->echoMode(), QLineEdit::Normal);

  ui->expect("错误!", "操作员号码必须为4位!");
  // A code that is not four characters, or one that exists, is refused and selected for retyping;
  // four letters pass, so the field check tests only length and existence.
  typeEnter(w->sle_1, "abc");
  EXPECT_EQ(w->sle_1->selectedText(), "abc");
  ui->expect("提示：", "操作员已存在，重新增加");
  w->sle_1->clear();
  typeEnter(w->sle_1, "9999");
  EXPECT_EQ(w->sle_1->selectedText(), "9999");
  w->sle_1->clear();
  typeEnter(w->sle_1, "abcd");  // letters pass
  EXPECT_TRUE(w->sle_2->hasFocus());
  ASSERT_TRUE(ui->allShown());

  // arriving at the level field shows the hint; a level outside the four is emptied
  ui->expect("提示：", kHint);
  QTest::keyClick(w->sle_2, Qt::Key_Tab);
  EXPECT_TRUE(w->sle_3->hasFocus());
  ui->expect("提示：", kRetype);
  // "2" is emptied and focus stays; neither "a" (read as 0) nor "8" brings a box, so four boxes in
  // all, each after the first with the Information icon.
  typeEnter(w->sle_3, "2");
  EXPECT_EQ(w->sle_3->text(), "");
  EXPECT_TRUE(w->sle_3->hasFocus());  // given back without another hint
  typeEnter(w->sle_3, "a");           // not a number: counts as 0 here
  typeEnter(w->sle_3, "8");
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.size(), 4u);
  for (size_t i = 1; i < ui->shown.size(); ++i) EXPECT_EQ(ui->shown[i].icon, rt::Icon::Information);
}

TEST_F(AddOperator, AddsWithoutRightsAndTheLoginGivesTheDefaults) {
  w_addczy* w = open();
  // Fields are trimmed before the checks and the insert: " 0007 " is stored as 0007 with an empty
  // password, level 8, flag 0, null rights, and kkdate at the current day.
  fill(w, " 0007 ", " 张三 ", " 8 ", "", "");  // an empty password is allowed
  ui->expect("提示：", "已成功添加操作员张三");
  w->p_2->click();
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(row("0007"), "张三||8|0|<null>");
  EXPECT_EQ(row("0007", "kkdate"), "2026-12-12 00:00:00");

  testsupport::closeAllWindows();
  sql("UPDATE oper SET passwd = 'pw' WHERE id = '0007'");
  sql("UPDATE xtcs SET current_data = NULL");  // straight to the main window
  rt::registerWindow("main", [] { return new rt::Window("main", rt::WindowKind::Main); });
  rt::setScreenWidth(1280);
  rt::Open("w_login");
  auto* login = static_cast<w_login*>(rt::findWindow("w_login"));
  login->sle_1->SetText("0007");
  login->sle_2->SetText("pw");
  // Logging in as this operator fills the null rights with the level-8 default 1010000; the screen
  // width is set only for the login and unset after.
  login->function_login();
  rt::setScreenWidth(std::nullopt);
  EXPECT_EQ(row("0007", "prems"), "1010000");
}

TEST_F(AddOperator, PasswordsCompareTrimmed) {
  w_addczy* w = open();
  // Passwords are compared and stored trimmed, so " pw" and "pw " match and pw is written; case is
  // not folded, as a refusal case below shows.
  fill(w, "0007", "李四", "0", " pw", "pw ");
  ui->expect("提示：", "已成功添加操作员李四");
  w->p_2->click();
  EXPECT_EQ(row("0007"), "李四|pw|0|0|<null>");
}

TEST_F(AddOperator, OkRefusalsWriteNothing) {
  const struct {
    const char* what;
    QString code, name, lev, pw, again;
    QString title, text;
  } cases[] = {
      {"blank code", "   ", "n", "8", "1", "1", "错误！", "请填写操作员代码！"},
      {"blank name", "0007", "  ", "8", "1", "1", "错误！", "请填写操作员姓名！"},
      {"blank level", "0007", "n", " ", "1", "1", "错误！", "请填写操作员级别！"},
      {"passwords differ in case", "0007", "n", "8", "a", "A", "错误！", "两次密码不一致，请重新填写！"},
      {"code of three and a blank", "123 ", "n", "8", "1", "1", "错误!", "操作员号码必须为4位!"},
      {"code of five", "12345", "n", "8", "1", "1", "错误!", "操作员号码必须为4位!"},
      {"level 2", "0007", "n", "2", "1", "1", "提示：", kRetype},
      {"level of letters", "0007", "n", "a", "1", "1", "提示：", kRetype},
      {"existing code", "9999", "n", "8", "1", "1", "提示：", "操作员9999已存在，重新增加!"},
  };
  // The count is taken once; each refusal must keep it and leave the form open with the code still
  // typed. "123 " trims to three characters, and letters as a level are refused at OK although the
  // field check reads them as 0.
  const QString before = scalar("SELECT count(*) FROM oper");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    w_addczy* w = open();
    fill(w, c.code, c.name, c.lev, c.pw, c.again);
    ui->expect(c.title, c.text);
    w->p_2->click();
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(w->sle_1->text(), c.code);
    EXPECT_EQ(scalar("SELECT count(*) FROM oper"), before);
    testsupport::closeAllWindows();
  }
}

TEST_F(AddOperator, FailedInsertKeepsTheForm) {
  w_addczy* w = open();
  // The long name makes the insert fail: no transaction stays open, the box uses the Question
  // icon, the form keeps its text, and p_1 then closes it.
  fill(w, "0007", "一个非常非常长的操作员名字", "9", "1", "1");
  ui->expect("提示：", "增加操作员不成功，重新增加");
  w->p_2->click();
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::Question);
  EXPECT_EQ(w->sle_2->text(), "一个非常非常长的操作员名字");
  EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE id = '0007'"), "0");
  w->p_1->click();
  EXPECT_FALSE(isOpen());
}
