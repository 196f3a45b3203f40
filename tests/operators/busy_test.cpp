// The operator edits while another station holds the database past the busy timeout: each
// says so once (never as its own failure box), writes nothing and holds nothing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <functional>
#include <vector>

#include "oper_fixture.h"
#include "support/driver.h"
#include "support/other_station.h"

using opertest::Operators;

namespace {
// One thing the operator does in the window: types into a field, types and leaves it with Tab,
// types and presses Enter, chooses an item of a list, or clicks.
struct Step {
  enum Kind { Type, Enter, Submit, Choose, Click } kind;
  const char* control;
  QString text = {};
};

void take(testsupport::Driver& d, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Type:
        d.type(s.control, s.text);
        break;
      case Step::Enter:
        d.enter(s.control, s.text);
        break;
      case Step::Submit:
        d.type(s.control, s.text);
        d.press(s.control, Qt::Key_Return);
        break;
      case Step::Choose:
        d.choose(s.control, s.text);
        break;
      case Step::Click:
        d.click(s.control);
        break;
    }
  }
}

// Opens the window (with its parameter, when given) and runs `body` in it; a window that is not
// modal is closed after it.
void edit(const QString& window, const std::optional<QString>& parm,
          const std::function<void(rt::Window*, testsupport::Driver&)>& body) {
  auto act = [&](rt::Window* w) {
    opertest::activate(w);
    testsupport::Driver d(w);
    body(w, d);
  };
  rt::setModalHandler(act);
  parm ? rt::OpenWithParm(window, *parm) : rt::Open(window);
  rt::setModalHandler(nullptr);
  if (rt::Window* w = rt::findWindow(window)) {
    act(w);
    testsupport::closeAllWindows();
  }
}

class Busy : public Operators {
 protected:
  void SetUp() override {
    Operators::SetUp();
    loggedIn();
  }
};
}  // namespace

TEST_F(Busy, EachEditSaysSoOnceAndWritesNothing) {
  testsupport::OtherStation other(path("data/points"));
  const QString before = row("0001") + " " + scalar("SELECT count(*) FROM oper");
  using S = Step;
  struct Case {
    const char* window;
    std::optional<QString> parm;
    std::vector<Step> steps;
    bool hint = false;  // the level field's hint comes first
  } cases[] = {
      {"w_retireczy", std::nullopt, {{S::Type, "sle_1", "0001"}, {S::Click, "p_2"}, {S::Click, "p_1"}}},
      {"w_chgpwd",
       std::nullopt,
       {{S::Type, "sle_3", "Old"}, {S::Type, "sle_1", "New"}, {S::Type, "sle_2", "New"}, {S::Click, "p_2"}}},
      {"w_prems",
       QString("oper_add"),
       {{S::Type, "sle_1", "0002"},
        {S::Type, "sle_2", "李四"},
        {S::Choose, "ddlb_1", "操作员"},
        {S::Type, "sle_3", "pw"},
        {S::Type, "sle_4", "pw"},
        {S::Click, "cb_1"},
        {S::Click, "cb_2"}}},
      {"w_prems", QString("oper_upd"), {{S::Enter, "sle_1", "0001"}, {S::Type, "sle_2", "张三丰"}, {S::Click, "cb_1"}}},
      {"w_addczy",
       std::nullopt,
       {{S::Type, "sle_1", "0003"},
        {S::Type, "sle_2", "王五"},
        {S::Type, "sle_3", "8"},
        {S::Type, "sle_4", "pw"},
        {S::Type, "sle_5", "pw"},
        {S::Click, "p_2"}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((QString(c.window) + " " + c.parm.value_or("")).toStdString());
    ui->shown.clear();
    ASSERT_TRUE(other.hold());
    if (c.hint) ui->expect("提示：");
    ui->expect("错误", rt::Transaction::busyText());
    edit(c.window, c.parm, [&](rt::Window*, testsupport::Driver& d) { take(d, c.steps); });
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), c.hint ? 2u : 1u);
    testsupport::expectNoOpenTransaction("after the edit could not begin");
    other.release();
    expectNothingHeld();
    EXPECT_EQ(row("0001") + " " + scalar("SELECT count(*) FROM oper"), before);
    EXPECT_EQ(g_passwd, "Old");
  }
}

// Another station holds the whole database while the operator types a code and presses Enter:
// the look-up says busy and nothing else (never that the operator does not exist, or exists),
// loads and writes nothing; once the station lets go the operator's next try works.
TEST_F(Busy, AHeldDatabaseIsBusyNotAMissingOperator) {
  testsupport::OtherStation other(path("data/points"));
  const QString before = row("0001");
  using S = Step;
  struct Case {
    const char* window;
    std::optional<QString> parm;
    std::vector<Step> held;   // while everything is held
    std::vector<Step> after;  // once the station has let go
    QString box;              // the one box of the try after
    QString rowAfter;         // operator 0001 in the end
  } cases[] = {
      {"w_retireczy",
       std::nullopt,
       {{S::Submit, "sle_1", "0001"}},
       {{S::Click, "p_2"}},
       "停用操作员 0001成功!",
       "张三|Old|8|2|1010000"},
      // OK asks again: a code left from a failed look-up is not taken
      {"w_retireczy",
       std::nullopt,
       {{S::Submit, "sle_1", "0001"}, {S::Click, "p_2"}},
       {{S::Click, "p_2"}},
       "停用操作员 0001成功!",
       "张三|Old|8|2|1010000"},
      {"w_prems",
       QString("oper_upd"),
       {{S::Submit, "sle_1", "0001"}},
       {{S::Submit, "sle_1", "0001"}, {S::Type, "sle_2", "张三丰"}, {S::Click, "cb_1"}},
       "已成功修改操作员信息【张三丰】",
       "张三丰|Old|8|0|1010000"},
      {"w_prems",
       QString("oper_add"),
       {{S::Submit, "sle_1", "0001"}},
       {{S::Submit, "sle_1", "0001"}},
       "操作员已存在，重新增加",
       before},
      {"w_addczy",
       std::nullopt,
       {{S::Submit, "sle_1", "0001"}},
       {{S::Submit, "sle_1", "0001"}},
       "操作员已存在，重新增加",
       before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((QString(c.window) + " " + c.parm.value_or("")).toStdString());
    ui->shown.clear();
    edit(c.window, c.parm, [&](rt::Window* w, testsupport::Driver& d) {
      ASSERT_TRUE(other.holdAll());
      for (size_t i = 0; i < c.held.size(); ++i) ui->expect("错误", rt::Transaction::busyText());
      take(d, c.held);
      other.release();
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(ui->shown.size(), c.held.size());
      testsupport::expectNoOpenTransaction("after a look-up on a held database");
      EXPECT_EQ(row("0001"), before);
      if (auto* name = w->findChild<QLineEdit*>("sle_2")) {
        EXPECT_EQ(name->text(), "");
      }

      ui->shown.clear();
      ui->expect("提示：", c.box);
      take(d, c.after);
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(ui->shown.size(), 1u);
    });
    EXPECT_EQ(row("0001"), c.rowAfter);
    sql("UPDATE oper SET name = '张三', flag = '0' WHERE id = '0001'");
  }
}
