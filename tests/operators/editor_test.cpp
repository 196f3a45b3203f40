/*
 * Tests the operator editor w_prems in its add mode, its update mode and a third mode word in
 * which nothing happens. The helpers read the seven rights boxes cbx_1 to cbx_7 as a string of '0'
 * and '1' in box order and count how many are enabled. They choose a level through the drop-down
 * with the activated signal a user's choice sends, which is what applies a level's preset ticks.
 * Each test queues its boxes on ui, runs editor, then checks the oper table through the fixture's
 * row and scalar helpers.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "oper_fixture.h"
#include "rt/controls.h"
#include "support/driver.h"
#include "varnel/operators/w_prems.h"

using opertest::drive;
using opertest::Operators;
using opertest::typeEnter;

namespace {
// Box k gives character k, so "1010000" means boxes 1 and 3 are ticked.
QString ticks(w_prems* w) {
  QString s;
  for (int k = 1; k <= 7; ++k) s += w->findChild<QCheckBox*>(QString("cbx_%1").arg(k))->isChecked() ? '1' : '0';
  return s;
}
int enabledBoxes(w_prems* w) {
  int n = 0;
  for (int k = 1; k <= 7; ++k) n += w->findChild<QCheckBox*>(QString("cbx_%1").arg(k))->isEnabled();
  return n;
}
// findText gives -1 for a level not in the list, and setCurrentIndex(-1) leaves the drop-down with
// no choice.
void choose(w_prems* w, const QString& level) {
  int i = w->ddlb_1->findText(level);
  w->ddlb_1->setCurrentIndex(i);
  emit w->ddlb_1->activated(i);  // as the user's choice
}
// An empty level skips the choice, so the drop-down stays at index -1 as the window opened it.
void fill(w_prems* w, const QString& code, const QString& name, const QString& level, const QString& pw,
          const QString& pw2) {
  w->sle_1->SetText(code);
  w->sle_2->SetText(name);
  if (!level.isEmpty()) choose(w, level);
  w->sle_3->SetText(pw);
  w->sle_4->SetText(pw2);
}
const char* kAdd = "oper_add";
const char* kUpd = "oper_upd";
}  // namespace

class Editor : public Operators {
 protected:
  bool stillOpen = false;
  // Resets stillOpen first, because several tests call editor once per case.
  void editor(const char* mode, std::function<void(w_prems*)> f) {
    stillOpen = false;
    drive<w_prems>("w_prems", QString(mode), [&](w_prems* w) {
      f(w);
      stillOpen = rt::findWindow("w_prems") != nullptr;
    });
  }
};

TEST_F(Editor, CaptionByModeWord) {
  const std::pair<const char*, QString> cases[] = {
      {kAdd, "增加操作员"}, {kUpd, "修改操作员信息"}, {"oper_del", "操作员设置"}};
  for (const auto& [mode, caption] : cases) {
    editor(mode, [&](w_prems* w) {
      EXPECT_EQ(w->windowTitle(), caption);
      EXPECT_TRUE(w->sle_1->hasFocus());
      EXPECT_EQ(w->ddlb_1->currentIndex(), -1);
      EXPECT_EQ(ticks(w), "0000000");
      EXPECT_EQ(enabledBoxes(w), 7);
    });
  }
}

// Ticking box 5 before each choice shows that every choice replaces the ticks. Two levels lock all
// seven boxes and two leave them editable.
TEST_F(Editor, LevelPresets) {
  editor(kAdd, [](w_prems* w) {
    EXPECT_EQ(w->ddlb_1->count(), 4);
    const struct {
      QString level, ticks;
      int enabled;
    } cases[] = {{"管理员", "1111111", 0}, {"主管", "1111000", 7}, {"操作员", "1010000", 7}, {"查询员", "0000000", 0}};
    for (const auto& c : cases) {
      w->cbx_5->setChecked(true);  // custom ticks are lost on every choice
      choose(w, c.level);
      EXPECT_EQ(ticks(w), c.ticks) << c.level.toStdString();
      EXPECT_EQ(enabledBoxes(w), c.enabled) << c.level.toStdString();
    }
  });
}

// The preset "1111000", less box 2 and plus box 7, gives "1011001", stored as it stands. Name and
// password are stored trimmed, and " pw " is accepted as repeating "pw", so the two passwords are
// compared after trimming.
TEST_F(Editor, AddsWithTheRightsStringOfTheBoxes) {
  ui->expect("提示：", "已成功添加操作员张三");
  editor(kAdd, [](w_prems* w) {
    typeEnter(w->sle_1, "ab12");
    EXPECT_TRUE(w->sle_2->hasFocus());
    fill(w, "ab12", " 张三 ", "主管", " pw ", "pw");
    w->cbx_2->setChecked(false);
    w->cbx_7->setChecked(true);
    w->cb_1->click();
  });
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(row("ab12"), "张三|pw|0|0|1011001");
  EXPECT_EQ(row("ab12", "kkdate"), "2026-12-12 00:00:00");
}

// For the two locked levels, flipping box 4 changes nothing stored: level and rights come out as
// the level's own pair. The row is deleted after each case so the code can be used again.
TEST_F(Editor, FixedLevelsStoreTheirStringWhateverTheBoxes) {
  const std::pair<QString, QString> cases[] = {{"管理员", "9|1111111"}, {"查询员", "1|0000000"}};
  for (const auto& [level, stored] : cases) {
    ui->expect("提示：");
    editor(kAdd, [&](w_prems* w) {
      fill(w, "0007", "李四", level, "1", "1");
      w->cbx_4->setChecked(!w->cbx_4->isChecked());
      w->cb_1->click();
    });
    EXPECT_EQ(row("0007", "lev || '|' || prems"), stored);
    sql("DELETE FROM oper WHERE id = '0007'");
  }
}

// A five-character code is refused with a stop sign, and the field keeps the focus with its text
// selected. The existing code 9999 gets an information box instead.
TEST_F(Editor, CodeEntryInAddMode) {
  ui->expect("错误!", "操作员号码必须为4位!");
  ui->expect("提示：", "操作员已存在，重新增加");
  editor(kAdd, [](w_prems* w) {
    typeEnter(w->sle_1, "12345");
    EXPECT_TRUE(w->sle_1->hasFocus());
    EXPECT_EQ(w->sle_1->selectedText(), "12345");
    w->sle_1->clear();
    typeEnter(w->sle_1, "9999");
    EXPECT_EQ(w->sle_1->selectedText(), "9999");
  });
  EXPECT_EQ(ui->shown[0].icon, rt::Icon::StopSign);
  EXPECT_EQ(ui->shown[1].icon, rt::Icon::Information);
}

// Fields of blanks count as empty, and "123 " is refused as not four characters, so the code is
// trimmed before its length is counted. "ABCD" is refused because "abcd" exists, so the look-up
// ignores case.
TEST_F(Editor, OkChecksTheFieldsAndWritesNothingOnRefusal) {
  addOper("abcd", "王五", "1", "8");
  const struct {
    const char* what;
    QString code, name, level, pw, pw2;
    QString title, text;
  } cases[] = {
      {"empty code", "  ", "n", "主管", "1", "1", "错误！", "请填写操作员代码！"},
      {"empty name", "0007", " ", "主管", "1", "1", "错误！", "请填写操作员姓名！"},
      {"empty password", "0007", "n", "主管", "  ", "", "错误！", "请设置操作员密码！"},
      {"no level", "0007", "n", "", "1", "1", "错误！", "请填写操作员级别！"},
      {"passwords differ", "0007", "n", "主管", "1", "2", "错误！", "两次密码不一致，请重新填写！"},
      {"passwords differ in case", "0007", "n", "主管", "a", "A", "错误！", "两次密码不一致，请重新填写！"},
      {"code of 5", "12345", "n", "主管", "1", "1", "错误!", "操作员号码必须为4位!"},
      {"code of 3 and a blank", "123 ", "n", "主管", "1", "1", "错误!", "操作员号码必须为4位!"},
      {"existing code", "9999", "n", "主管", "1", "1", "提示：", "操作员9999已存在，重新增加!"},
      {"existing code in other case", "ABCD", "n", "主管", "1", "1", "提示：", "操作员ABCD已存在，重新增加!"},
  };
  const QString before = scalar("SELECT count(*) FROM oper");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui->expect(c.title, c.text);
    editor(kAdd, [&](w_prems* w) {
      fill(w, c.code, c.name, c.level, c.pw, c.pw2);
      w->cb_1->click();
      EXPECT_TRUE(rt::findWindow("w_prems"));
      EXPECT_EQ(w->sle_1->text(), c.code);  // entries stay as typed
    });
    EXPECT_EQ(scalar("SELECT count(*) FROM oper"), before);
  }
}

// A name too long for its column makes the insert fail with a question-icon box. The window stays
// open with no transaction left, and a shorter name then adds the row with the chosen level's
// preset "1010000".
TEST_F(Editor, FailedInsertKeepsTheWindowAndWritesNothing) {
  ui->expect("提示：", "增加操作员不成功，重新增加");
  ui->expect("提示：", "已成功添加操作员李四");
  editor(kAdd, [](w_prems* w) {
    fill(w, "0007", "一个非常非常长的操作员名字", "操作员", "1", "1");  // longer than the column takes
    w->cb_1->click();
    EXPECT_TRUE(rt::findWindow("w_prems"));
    EXPECT_FALSE(rt::sqlca().inTransaction());
    w->sle_2->SetText("李四");
    w->cb_1->click();
  });
  EXPECT_EQ(ui->shown[0].icon, rt::Icon::Question);
  EXPECT_EQ(row("0007"), "李四|1|8|0|1010000");
}

// Enter on a code loads it: the code field is disabled and the focus goes to the name. Both
// password fields show the stored password. A row without rights shows no ticks, and level 7, not
// in the list, leaves the drop-down empty but keeps its ticks editable.
TEST_F(Editor, ModifyLoadsTheOperator) {
  addOper("0001", "张三", "pw", "0", QString("0"), QString("1010011"));
  addOper("0002", "李四", "pw", "8");
  addOper("0003", "王五", "pw", "7", QString("0"), QString("1111111"));
  const struct {
    QString code, name, level, ticks;
    int enabled;
  } cases[] = {
      {"0001", "张三", "主管", "1010011", 7},
      {"0002", "李四", "操作员", "0000000", 7},  // no rights string yet
      {"9999", "系统管理员", "管理员", "1111111", 0},
      {"0003", "王五", "", "1111111", 7},  // a level outside the list: no choice
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code.toStdString());
    editor(kUpd, [&](w_prems* w) {
      typeEnter(w->sle_1, c.code);
      EXPECT_FALSE(w->sle_1->isEnabled());
      EXPECT_TRUE(w->sle_2->hasFocus());
      EXPECT_EQ(w->sle_2->text(), c.name);
      EXPECT_EQ(w->ddlb_1->text(), c.level);
      EXPECT_EQ(w->sle_3->text(), c.code == "9999" ? "9999" : "pw");
      EXPECT_EQ(w->sle_4->text(), w->sle_3->text());
      EXPECT_EQ(ticks(w), c.ticks);
      EXPECT_EQ(enabledBoxes(w), c.enabled);
    });
  }
}

// Choosing a level replaces the loaded "1010011" with "1010000", and box 6 then makes "1010010".
// "new" and "new " match once trimmed. The opening date is not rewritten by an update.
TEST_F(Editor, ModifyWritesNameLevelPasswordAndRights) {
  addOper("0001", "张三", "pw", "0", QString("0"), QString("1010011"));
  ui->expect("提示：", "已成功修改操作员信息【张三丰】");
  editor(kUpd, [](w_prems* w) {
    typeEnter(w->sle_1, "0001");
    choose(w, "操作员");  // the preset replaces the loaded ticks
    EXPECT_EQ(ticks(w), "1010000");
    w->cbx_6->setChecked(true);
    w->sle_2->SetText("张三丰");
    w->sle_3->SetText("new");
    w->sle_4->SetText("new ");
    w->cb_1->click();
  });
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(row("0001"), "张三丰|new|8|0|1010010");
  EXPECT_EQ(row("0001", "kkdate"), "2020-01-01 00:00:00");
}

// The unknown code is reported and stays editable and selected. OK then attempts the update
// anyway: it fails with a question-icon box and closes the editor, with no row changed or added.
TEST_F(Editor, ModifyOfAnUnknownOperatorIsAFailure) {
  ui->expect("提示：", "操作员不存在，重新输入");
  ui->expect("提示：", "修改操作员信息不成功！");
  const QString before = scalar("SELECT group_concat(id || name || passwd || lev || prems) FROM oper");
  editor(kUpd, [](w_prems* w) {
    typeEnter(w->sle_1, "0404");
    EXPECT_TRUE(w->sle_1->isEnabled());
    EXPECT_EQ(w->sle_1->selectedText(), "0404");
    fill(w, "0404", "谁", "主管", "1", "1");
    w->cb_1->click();
  });
  EXPECT_FALSE(stillOpen);  // a failed update closes the editor too
  EXPECT_EQ(ui->shown[1].icon, rt::Icon::Question);
  EXPECT_EQ(scalar("SELECT group_concat(id || name || passwd || lev || prems) FROM oper"), before);
  EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE id = '0404'"), "0");
}

// Level 7 loads as no choice, so OK refuses it as a missing level and the stored level stays 7.
TEST_F(Editor, UnknownStoredLevelIsRefusedAtOk) {
  addOper("0003", "王五", "pw", "7", QString("0"), QString("1111111"));
  ui->expect("错误！", "请填写操作员级别！");
  editor(kUpd, [](w_prems* w) {
    typeEnter(w->sle_1, "0003");
    w->cb_1->click();
    EXPECT_TRUE(rt::findWindow("w_prems"));
  });
  EXPECT_EQ(row("0003", "lev"), "7");
}

// In this mode the code entry, OK and the boxes all do nothing, and the window stays open.
TEST_F(Editor, NeitherModeWritesNothingAndStaysOpen) {
  const QString before = scalar("SELECT count(*) FROM oper");
  editor("oper_del", [](w_prems* w) {
    typeEnter(w->sle_1, "12345");  // the code entry does nothing
    fill(w, "0007", "n", "主管", "1", "1");
    w->cb_1->click();
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(ui->shown.empty());
  EXPECT_EQ(scalar("SELECT count(*) FROM oper"), before);
}

TEST_F(Editor, LeaveWritesNothing) {
  editor(kAdd, [](w_prems* w) {
    fill(w, "0007", "n", "主管", "1", "1");
    w->cb_2->click();
  });
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE id = '0007'"), "0");
}

// An add or change whose COMMIT fails is a failed one: its failure box, no success, the
// operators as they were and nothing held.
TEST_F(Editor, AFailedCommitIsAFailure) {
  addOper("0001", "张三", "pw", "0", QString("0"), QString("1010011"));
  const QString all = "SELECT group_concat(id || name || passwd || lev || ifnull(prems, '-')) FROM oper";
  // ifnull keeps a row whose rights are NULL in the concatenation; otherwise the whole term would
  // be NULL and group_concat would skip that row.
  const QString before = committed(all);
  const struct {
    const char* mode;
    QString code, failure;
  } cases[] = {{kAdd, "0007", "增加操作员不成功，重新增加"}, {kUpd, "0001", "修改操作员信息不成功！"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ui->expect("提示：", c.failure);
    editor(c.mode, [&](w_prems* w) {
      testsupport::Driver d(w);
      d.enter("sle_1", c.code);
      d.type("sle_2", "赵六");
      d.choose("ddlb_1", "主管");
      d.type("sle_3", "pw2");
      d.type("sle_4", "pw2");
      testsupport::failNextCommit(SQLITE_FULL);
      d.click("cb_1");
      // If the failed add left the editor open, it is left through cb_2, so the next case opens a
      // fresh one.
      if (rt::findWindow("w_prems")) d.click("cb_2");
    });
    EXPECT_TRUE(ui->allShown());
    expectNothingHeld();
    EXPECT_EQ(committed(all), before);
  }
}
