// The operator edits while another station holds the database past the busy timeout: each
// says so once (never as its own failure box), writes nothing and holds nothing.
#include <gtest/gtest.h>

#include <vector>

#include "oper_fixture.h"
#include "support/driver.h"
#include "support/other_station.h"

using opertest::Operators;

namespace {
// One thing the operator does in the window: types into a field, types and leaves it with Tab,
// chooses an item of a list, or clicks.
struct Step {
  enum Kind { Type, Enter, Choose, Click } kind;
  const char* control;
  QString text = {};
};

// Opens the window (with its parameter, when given) and takes the steps in it; a window that is
// not modal is closed after them.
void edit(const QString& window, const std::optional<QString>& parm, const std::vector<Step>& steps) {
  auto act = [&](rt::Window* w) {
    opertest::activate(w);
    testsupport::Driver d(w);
    for (const Step& s : steps) {
      switch (s.kind) {
        case Step::Type:
          d.type(s.control, s.text);
          break;
        case Step::Enter:
          d.enter(s.control, s.text);
          break;
        case Step::Choose:
          d.choose(s.control, s.text);
          break;
        case Step::Click:
          d.click(s.control);
          break;
      }
    }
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
    edit(c.window, c.parm, c.steps);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), c.hint ? 2u : 1u);
    testsupport::expectNoOpenTransaction("after the edit could not begin");
    other.release();
    expectNothingHeld();
    EXPECT_EQ(row("0001") + " " + scalar("SELECT count(*) FROM oper"), before);
    EXPECT_EQ(g_passwd, "Old");
  }
}
