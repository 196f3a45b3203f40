/*
 * Tests w_manage, the card-management hub, covering the commands enabled by an operator's level
 * and rights, and the five state counts and their refresh on the "reflash" reply word. It also
 * covers recycling closed card numbers through two confirmations and its failures, the window each
 * click or Enter opens, arrow-key focus moves, and the ways out. The Hub fixture's drive opens the
 * hub modally, stops its timer and runs the test body inside it. Windows the hub opens reach the
 * same handler, are recorded in opened() and close at once. addStates makes cards numbered from
 * 100001 with a given count per state.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <sqlite3.h>

#include "cardmgmt_fixture.h"
#include "support/driver.h"
#include "rt/controls.h"
#include "varnel/cardmgmt/w_manage.h"

using cardmgmt_test::CardMgmt;
using cardmgmt_test::opened;

namespace {
class Hub : public CardMgmt {
 protected:
  // Opens the hub and runs `body` while it is open; the hub's own timer is stopped so the
  // test drives the ticks.
  void drive(const std::function<void(w_manage*)>& body) {
    // Set only when the hub itself reaches the handler, so a hub that fails to open is reported.
    bool opened_ = false;
    rt::setModalHandler([&](rt::Window* w) {
      if (w->className() != "w_manage") {
        // a child of the hub: record it and let it close
        opened() << w->className() + "|" + rt::message().StringParm + "|" + w->windowTitle();
        return;
      }
      auto* hub = static_cast<w_manage*>(w);
      // Timer(0) stops the hub's own timer, so counts change only on the onTimer calls the test
      // makes.
      hub->Timer(0);
      opened_ = true;
      body(hub);
    });
    EXPECT_EQ(rt::Open("w_manage"), 1);
    rt::setModalHandler(nullptr);
    EXPECT_TRUE(opened_) << "the card-management window did not open";
  }
  static QStringList counts(w_manage* h) {
    return {h->sle_1->text(), h->sle_2->text(), h->sle_3->text(), h->sle_4->text(), h->sle_5->text()};
  }
  // For example, addStates(2, 0, 1, 5) gives 100001–100002 in state 0, 100003 in state 2 and
  // 100004–100008 in state 3.
  void addStates(int normal, int frozen, int lost, int closed) {
    int n = 100001;
    for (auto [bz, count] : {std::pair{0, normal}, {1, frozen}, {2, lost}, {3, closed}})
      for (int i = 0; i < count; ++i) addCard(QString::number(n++), bz);
  }
};
}  // namespace

TEST_F(Hub, CommandsFollowLevelAndRights) {
  struct Case {
    const char* lev;
    QString prems;
    bool admin, swap, edit, rewrite;
    int missingRightsBoxes;
  };
  // admin covers pb_2/pb_3/pb_4, swap pb_5, edit cb_4 and rewrite cb_3. Only level 9 gets admin,
  // and level 8 loses swap. The 4th rights character decides edit and the 7th decides rewrite:
  // with "1110101" edit is off and rewrite on.
  const Case cases[] = {
      {"9", "0000000", true, true, true, true, 0},  // the administrator has every right
      {"0", "1111111", false, true, true, true, 0},
      {"0", "1110101", false, true, false, true, 0},  // right 4 refused, right 7 granted
      {"8", "1111111", false, false, true, true, 0},
      {"8", "1110110", false, false, false, false, 0},
      {"9", QString(), true, true, false, false, 2},  // no rights string: both refused, reported twice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lev) + " " + c.prems.toStdString());
    login(c.lev, c.prems);
    // With no rights string, each of the two checked rights shows the same box, so it is expected
    // twice.
    for (int i = 0; i < c.missingRightsBoxes; ++i)
      expectBox("错误！", "操作员权限设置错误！请管理员重新设置该操作员权限！");
    drive([&](w_manage* h) {
      EXPECT_EQ(h->pb_2->isEnabled(), c.admin);
      EXPECT_EQ(h->pb_3->isEnabled(), c.admin);
      EXPECT_EQ(h->pb_4->isEnabled(), c.admin);
      EXPECT_EQ(h->pb_5->isEnabled(), c.swap);
      EXPECT_EQ(h->cb_4->isEnabled(), c.edit);
      EXPECT_EQ(h->cb_3->isEnabled(), c.rewrite);
      for (QWidget* w : std::initializer_list<QWidget*>{h->cb_2, h->cb_5, h->cb_6, h->cb_9, h->p_1})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
      EXPECT_EQ(h->windowTitle(), " :::磁卡管理::: ");
      EXPECT_TRUE(h->timerActive() == false);  // stopped by the test
    });
  }
}

TEST_F(Hub, CountsByStateAndRefreshOnReflash) {
  // Counts are shown with a leading space, so an empty table gives " 0" everywhere.
  drive([&](w_manage* h) { EXPECT_EQ(counts(h), QStringList({" 0", " 0", " 0", " 0", " 0"})); });
  addStates(12, 2, 3, 1);
  drive([&](w_manage* h) {
    EXPECT_EQ(counts(h), QStringList({" 12", " 2", " 3", " 1", " 18"}));
    // another word, or none, leaves the counts and the word alone
    addCard("200001", 1);
    // Only "reflash" refreshes: a frozen card has been added, yet sle_2 stays " 2" and the word is
    // left as it was.
    for (const QString& word : {QString(), QString("card_xh"), QString("insert_ok"), QString("onflash")}) {
      rt::message().StringParm = word;
      h->onTimer();
      EXPECT_EQ(rt::message().StringParm, word);
      EXPECT_EQ(h->sle_2->text(), " 2");
    }
    rt::message().StringParm = "reflash";
    h->onTimer();
    // After the refresh the frozen count is 3 and the total 19. The hub replaces the word with
    // "onflash", so the next tick does not refresh again and ignores card 200002.
    EXPECT_EQ(counts(h), QStringList({" 12", " 3", " 3", " 1", " 19"}));
    EXPECT_EQ(rt::message().StringParm, "onflash");
    // one refresh per word
    addCard("200002", 1);
    h->onTimer();
    EXPECT_EQ(h->sle_2->text(), " 3");
  });
}

// Every count shown holds more than a 16-bit number: over 40,000 cards in each state.
TEST_F(Hub, CountsAreWide) {
  // The recursive query makes ids 0..160009, 160010 rows: i<40000 gives 40000 in state 0,
  // 40000..80000 gives 40001 frozen, 80001..120002 gives 40002 lost and 120003..160009 gives 40007
  // closed.
  sql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 160009) "
      "INSERT INTO sell_user (id, bz) SELECT printf('%07d', i), CASE WHEN i < 40000 THEN 0 "
      "WHEN i < 80001 THEN 1 WHEN i < 120003 THEN 2 ELSE 3 END FROM n");
  drive([&](w_manage* h) {
    EXPECT_EQ(h->sle_1->text(), " 40000");   // in use
    EXPECT_EQ(h->sle_2->text(), " 40001");   // frozen
    EXPECT_EQ(h->sle_3->text(), " 40002");   // lost
    EXPECT_EQ(h->sle_4->text(), " 40007");   // closed
    EXPECT_EQ(h->sle_5->text(), " 160010");  // all
  });
}

TEST_F(Hub, RecyclingClosedNumbers) {
  addStates(2, 0, 1, 5);
  drive([&](w_manage* h) {
    // No at either question: nothing
    for (int at : {1, 2}) {
      expectBox("提示！", "销户积分卡【卡号回收】将彻底删除销户积分卡信息，\r 使您可以重新启用该卡号，是否继续？",
                at == 1 ? 2 : 1);
      if (at == 2) expectBox("再次提示！", "该操作将不可恢复，是否继续？", 2);
      h->pb_4->click();
    }
    EXPECT_EQ(scalar("select count(*) from sell_user where bz = 3"), "5");
    // Only the first box's icon and buttons are checked here.
    EXPECT_EQ(ui->shown[0].icon, rt::Icon::Exclamation);
    EXPECT_EQ(ui->shown[0].buttons, rt::Buttons::YesNo);
    // Yes, Yes: the closed cards are gone for good
    expectBox("提示！", QString(), 1);
    expectBox("再次提示！", QString(), 1);
    expectBox("提示", "操作成功！您可以重新使用已销户的积分卡号了！");
    h->pb_4->click();
    testsupport::expectNoOpenTransaction("after the command");  // committed by the command
    EXPECT_EQ(scalar("select count(*) from sell_user where bz = 3"), "0");
    // After recycling, the 2 normal cards and 1 lost card remain.
    EXPECT_EQ(scalar("select count(*) from sell_user"), "3");
    EXPECT_EQ(rt::message().StringParm, "reflash");
    // The reply word is "reflash", so this tick refreshes the closed and total counts.
    h->onTimer();
    EXPECT_EQ(h->sle_4->text(), " 0");
    EXPECT_EQ(h->sle_5->text(), " 3");
    // nothing left to recycle
    expectBox("提示！", QString(), 1);
    expectBox("再次提示！", QString(), 1);
    // With nothing closed, the third box is the refusal, and the reply word stays empty rather
    // than asking for a refresh.
    expectBox("提示！", "系统中没有销户的积分卡！无需回收！");
    rt::message().StringParm.clear();
    h->pb_4->click();
    EXPECT_EQ(rt::message().StringParm, "");
  });
  // Recycling writes no journal rows.
  EXPECT_EQ(scalar("select count(*) from lsz"), "0");
}

TEST_F(Hub, FailedRecyclingIsReportedNotPraised) {
  addStates(0, 0, 0, 2);
  // a trigger makes the database refuse the deletion
  sql("CREATE TRIGGER no_delete BEFORE DELETE ON sell_user BEGIN SELECT RAISE(ABORT, 'refused'); END");
  drive([&](w_manage* h) {
    expectBox("提示！", QString(), 1);
    expectBox("再次提示！", QString(), 1);
    expectBox("数据库错误", "refused");
    rt::message().StringParm.clear();
    h->pb_4->click();
    EXPECT_EQ(rt::message().StringParm, "");
  });
  EXPECT_EQ(scalar("select count(*) from sell_user where bz = 3"), "2");
}

// A recycling whose COMMIT fails deletes nothing and says so.
TEST_F(Hub, RecyclingWithAFailedCommitDeletesNothing) {
  addStates(1, 0, 0, 2);
  drive([&](w_manage* h) {
    testsupport::Driver d(h);
    expectBox("提示！", QString(), 1);
    expectBox("再次提示！", QString(), 1);
    expectDiskFullBox();
    rt::message().StringParm.clear();
    // The commit is made to fail with SQLITE_FULL, so the click must show the expected boxes,
    // leave the reply word empty and hold nothing open.
    testsupport::failNextCommit(SQLITE_FULL);
    d.click("pb_4");
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(rt::message().StringParm, "");
    expectNothingHeld();
  });
  // The committed count read after the hub closes is still 2.
  EXPECT_EQ(committed("select count(*) from sell_user where bz = 3"), "2");
}

TEST_F(Hub, ClicksAndEnterOpenTheirWindows) {
  // Set to another value so the check at the end shows that some command reset it to "w_testcard".
  vg_open_flag = "w_addvalue";
  struct Case {
    const char* control;
    bool enter;
    QString opened;  // "name|StringParm" (+ "|title" for a response window of this subsystem)
  };
  // cb_3, cb_4 and cb_5 open different windows by click and by Enter; Enter on pb_5 and pb_4 opens
  // nothing.
  const Case cases[] = {
      {"cb_2", false, "w_readcard|"},
      {"cb_2", true, "w_readcard|"},
      {"cb_3", false, "w_updusermsg|rwrite"},
      {"cb_3", true, "w_rwrite|rwrite|磁卡重新写磁"},
      {"cb_4", false, "w_updusermsg|updcard"},
      {"cb_4", true, "w_rwrite|updcard|卡信息修改"},
      {"cb_5", false, "w_validalarm|"},
      {"cb_5", true, "w_updcard|card_dj|冻结处理"},
      {"cb_6", false, "w_updcard|card_gs|挂失处理"},
      {"cb_6", true, "w_updcard|card_gs|挂失处理"},
      {"cb_9", false, "w_updcard|card_jdg|解除冻/挂处理"},
      {"cb_9", true, "w_updcard|card_jdg|解除冻/挂处理"},
      {"pb_2", false, "w_jfql|"},
      {"pb_2", true, "w_jfql|"},
      {"pb_3", false, "w_updcard|card_xh|销户处理"},
      {"pb_3", true, "w_updcard|card_xh|销户处理"},
      {"pb_5", false, "w_transfer||积分卡转卡"},
      {"pb_5", true, ""},  // no key action
      {"pb_4", true, ""},
  };
  drive([&](w_manage* h) {
    h->show();
    QApplication::setActiveWindow(h);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.control) + (c.enter ? " Enter" : " click"));
      opened().clear();
      rt::message().StringParm.clear();
      auto* w = h->findChild<QPushButton*>(c.control);
      ASSERT_TRUE(w);
      if (c.enter) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
      } else {
        w->click();
      }
      // The whole list is compared, so an extra window opened by a command fails the case.
      EXPECT_EQ(opened(), c.opened.isEmpty() ? QStringList() : QStringList({c.opened}));
      // The hub must still be open after every command, since each child closes at once.
      ASSERT_TRUE(rt::findWindow("w_manage"));
    }
    EXPECT_EQ(vg_open_flag, "w_testcard");
  });
}

TEST_F(Hub, DisabledCommandsRunNeitherWay) {
  // Level 8 with "1110110" disables cb_3, cb_4 and pb_2 through pb_5, and neither a click nor
  // Enter on them may open a window.
  login("8", "1110110");
  drive([&](w_manage* h) {
    h->show();
    QApplication::setActiveWindow(h);
    for (QPushButton* b : {h->cb_3, h->cb_4, h->pb_2, h->pb_3, h->pb_4, h->pb_5}) {
      b->click();
      b->setFocus();
      QTest::keyClick(b, Qt::Key_Return);
    }
    EXPECT_TRUE(opened().isEmpty());
  });
}

TEST_F(Hub, ArrowKeysMoveBetweenCommands) {
  struct Case {
    const char* from;
    Qt::Key key;
    const char* to;
  };
  // Up on cb_2 stays put, and p_1 wraps to cb_2 with Down and to cb_9 with Up.
  const Case cases[] = {
      {"cb_2", Qt::Key_Up, "cb_2"},    {"cb_2", Qt::Key_Down, "cb_3"},  {"cb_3", Qt::Key_Up, "cb_2"},
      {"cb_3", Qt::Key_Down, "cb_4"},  {"cb_4", Qt::Key_Up, "cb_3"},    {"cb_4", Qt::Key_Down, "cb_5"},
      {"cb_5", Qt::Key_Up, "cb_4"},    {"cb_5", Qt::Key_Down, "cb_6"},  {"cb_6", Qt::Key_Up, "cb_5"},
      {"cb_6", Qt::Key_Down, "cb_9"},  {"cb_6", Qt::Key_Right, "pb_3"}, {"cb_9", Qt::Key_Up, "cb_6"},
      {"cb_9", Qt::Key_Right, "pb_2"}, {"pb_3", Qt::Key_Right, "pb_4"}, {"pb_3", Qt::Key_Left, "cb_6"},
      {"pb_3", Qt::Key_Down, "pb_2"},  {"pb_2", Qt::Key_Right, "pb_4"}, {"pb_2", Qt::Key_Left, "cb_9"},
      {"pb_2", Qt::Key_Up, "pb_3"},    {"p_1", Qt::Key_Down, "cb_2"},   {"p_1", Qt::Key_Up, "cb_9"},
  };
  drive([&](w_manage* h) {
    h->show();
    QApplication::setActiveWindow(h);
    EXPECT_EQ(QApplication::focusWidget(), h->cb_2);  // the first command has the focus
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
      auto* from = h->findChild<QWidget*>(c.from);
      from->setFocus();
      QTest::keyClick(from, c.key);
      EXPECT_EQ(QApplication::focusWidget()->objectName(), c.to);
    }
    EXPECT_TRUE(opened().isEmpty());
    // the exit picture shows its focus image only while focused
    h->p_1->setFocus();
    // The picture names keep backslash separators, so the comparison is against the literal text.
    EXPECT_EQ(h->p_1->pictureName(), "image\\lt_exit1.gif");
    h->cb_2->setFocus();
    EXPECT_EQ(h->p_1->pictureName(), "image\\lt_exit.gif");
  });
}

// Only Enter on the exit picture hands "insert_ok" back; a click, Esc or the close box leave the
// preset "keep" untouched.
TEST_F(Hub, WaysOut) {
  // Enter on the exit picture hands "insert_ok" back
  drive([&](w_manage* h) {
    h->show();
    QApplication::setActiveWindow(h);
    h->p_1->setFocus();
    QTest::keyClick(h->p_1, Qt::Key_Return);
    EXPECT_TRUE(h->isClosing());
  });
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
  // a click, Esc and the close box hand nothing back
  for (int way = 0; way < 3; ++way) {
    rt::message().StringParm = "keep";
    drive([&](w_manage* h) {
      h->show();
      QApplication::setActiveWindow(h);
      if (way == 0) h->p_1->click();
      if (way == 1) QTest::keyClick(h->cb_2, Qt::Key_Escape);
      if (way == 2) h->close();
      EXPECT_TRUE(h->isClosing()) << way;
    });
    EXPECT_EQ(rt::message().StringParm, "keep");
  }
}
