/*
 * Tests the operator hub w_magopr and the operator list w_viewczy. The hub opens the add, update
 * and retire windows modally and the list as a popup that does not block it. The list reads the
 * oper table once when it opens. It shows each row's level and flag codes by name where it has
 * one, and raw otherwise.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "oper_fixture.h"
#include "varnel/operators/w_magopr.h"
#include "varnel/operators/w_prems.h"
#include "varnel/operators/w_viewczy.h"

using opertest::drive;
using opertest::Operators;

class Hub : public Operators {};

TEST_F(Hub, ButtonsOpenTheirWindows) {
  QStringList seen;
  // Runs inside the hub's own modal open, so rt::Open("w_magopr") returns only after p_2 has
  // closed the hub.
  auto hubBody = [&](w_magopr* hub) {
    opertest::activate(hub);
    EXPECT_EQ(hub->windowTitle(), "操作员管理");
    EXPECT_TRUE(hub->cb_3->hasFocus());
    const std::pair<QPushButton*, QString> texts[] = {
        {hub->cb_3, "查看操作员"}, {hub->cb_1, "增加操作员"}, {hub->cb_4, "修改操作员"}, {hub->cb_2, "停用操作员"}};
    for (const auto& [b, text] : texts) {
      EXPECT_EQ(b->text(), text);
      EXPECT_EQ(b->font().family(), "新宋体");
    }
    // the modal ones: the click returns when they have closed
    hub->cb_1->click();
    hub->cb_4->click();
    hub->cb_2->click();
    hub->cb_3->click();
    auto* list = rt::findWindow("w_viewczy");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->kind(), rt::WindowKind::Popup);
    EXPECT_TRUE(rt::findWindow("w_magopr"));  // the list does not block the hub
    hub->p_2->click();
  };
  // Each modal window other than the hub is recorded as class, mode word and trimmed title, then
  // closed, so its button's click returns. The popup list never reaches this handler and so is not
  // in seen.
  rt::setModalHandler([&](rt::Window* w) {
    if (w->className() == "w_magopr") return hubBody(static_cast<w_magopr*>(w));
    QString mode = w->className() == "w_prems" ? static_cast<w_prems*>(w)->mode() : QString();
    seen << w->className() + (mode.isEmpty() ? "" : ":" + mode) + "|" + w->windowTitle().trimmed();
    w->Close();
  });
  rt::Open("w_magopr");
  rt::setModalHandler(nullptr);
  EXPECT_EQ(seen, QStringList({"w_prems:oper_add|增加操作员", "w_prems:oper_upd|修改操作员信息",
                               "w_retireczy|:::停用操作员:::"}));
  EXPECT_FALSE(rt::findWindow("w_magopr"));
}

// The exit picture switches to its focus image and keeps it after the focus has moved on. Enter on
// it leaves the hub open.
TEST_F(Hub, ExitPictureKeepsItsFocusImage) {
  drive<w_magopr>("w_magopr", std::nullopt, [](w_magopr* hub) {
    EXPECT_EQ(hub->p_2->pictureName(), "image\\lt_exit.gif");
    hub->p_2->setFocus();
    EXPECT_EQ(hub->p_2->pictureName(), "image\\lt_exit1.gif");
    hub->cb_1->setFocus();
    EXPECT_EQ(hub->p_2->pictureName(), "image\\lt_exit1.gif");
    // Enter on the picture does nothing
    hub->p_2->setFocus();
    QTest::keyClick(hub->p_2, Qt::Key_Return);
    EXPECT_TRUE(rt::findWindow("w_magopr"));
  });
}

class OperatorList : public Operators {
 protected:
  w_viewczy* openList() {
    EXPECT_EQ(rt::Open("w_viewczy"), 1);
    return static_cast<w_viewczy*>(rt::findWindow("w_viewczy"));
  }
  // Rows are sorted so the comparison does not depend on the order the list reads them in.
  static QStringList shown(w_viewczy* w) {
    QStringList rows;
    for (long r = 1; r <= w->dw_1->RowCount(); ++r) {
      QStringList cells;
      for (int c = 1; c <= 5; ++c) cells << w->dw_1->displayText(c, r);
      rows << cells.join('|');
    }
    rows.sort();
    return rows;
  }
};

// Level 7 and flag 5 have no names and appear as their codes. The 9999 row is present before any
// operator is added.
TEST_F(OperatorList, ShowsCodesAsTheirNames) {
  addOper("0001", "张三", "pw", "0", QString("2"));
  addOper("0002", "李四", "pw", "7", QString("5"));
  addOper("0003", "王五", "pw", "8", QString("1"));
  addOper("0004", "赵六", "pw", "1", QString("0"));
  w_viewczy* w = openList();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), " :::查看操作员::: ");
  EXPECT_EQ(w->dw_1->DataObject(), "d_oper");
  EXPECT_EQ(shown(w), QStringList({"0001|张三|2020-01-01|主管|停用", "0002|李四|2020-01-01|7|5",
                                   "0003|王五|2020-01-01|操作员|销户", "0004|赵六|2020-01-01|查询员|正常",
                                   "9999|系统管理员|2000-01-01|管理员|正常"}));
  const std::pair<QString, QString> headings[] = {
      {"id_t", "操作员号"}, {"name_t", "姓名"}, {"kkdate_t", "开设日期"}, {"lev_t", "级别"}, {"flag_t", "标志"}};
  for (const auto& [obj, text] : headings) EXPECT_EQ(w->dw_1->Describe(obj + ".text"), text);
  // neither passwords nor rights strings are read
  EXPECT_FALSE(w->dw_1->GetSQLSelect().contains("passwd"));
  EXPECT_FALSE(w->dw_1->GetSQLSelect().contains("prems"));
  w->p_1->click();
  EXPECT_FALSE(rt::findWindow("w_viewczy"));
}

TEST_F(OperatorList, ReadsOnceWhenOpened) {
  w_viewczy* w = openList();
  EXPECT_EQ(w->dw_1->RowCount(), 1);
  addOper("0001", "张三", "pw", "8");
  // Open on a list that is already open returns 1 without reading the table again, so the row
  // added after the first open is not shown.
  EXPECT_EQ(rt::Open("w_viewczy"), 1);  // brought forward, not read again
  EXPECT_EQ(w->dw_1->RowCount(), 1);
  w->p_1->click();
  // Closing is not immediate, so events are pumped until the list is gone; the new open then reads
  // both rows.
  EXPECT_TRUE(testsupport::pumpUntil([] { return rt::findWindow("w_viewczy") == nullptr; }));
  EXPECT_EQ(openList()->dw_1->RowCount(), 2);
}

TEST_F(OperatorList, EmptyTableGivesAnEmptyList) {
  sql("DELETE FROM oper");
  w_viewczy* w = openList();
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  EXPECT_EQ(w->dw_1->Describe("lev_t.text"), "级别");
}
