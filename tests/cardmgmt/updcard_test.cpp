/*
 * Tests the card-state window, which is opened with a mode word (card_dj, card_gs, card_xh or
 * card_jdg). The tests cover its title, the lookup of a typed card number, state changes and
 * account closing, and check that a refused or failed write leaves the card and the lsz journal as
 * they were. The CardState fixture opens the window through a modal handler that runs each test's
 * body while the window is open. It then returns the reply word the window left in the message's
 * StringParm. Each box a step will show is queued with expectBox before that step runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <optional>

#include "cardmgmt_fixture.h"
#include "rt/dbcopy.h"
#include "support/driver.h"
#include "support/other_station.h"
#include "varnel/cardmgmt/w_updcard.h"

using cardmgmt_test::CardMgmt;

namespace {
// Window driver for w_updcard; each test opens one or more windows through drive and checks the
// database afterwards with scalar or committed queries.
class CardState : public CardMgmt {
 protected:
  // Opens the window in a mode and runs `body` while it is open; the reply word or "" after.
  QString drive(const QString& mode, const std::function<void(w_updcard*)>& body) {
    // Set only inside the handler, so a window that never opens fails the check after OpenWithParm
    // instead of letting the body's expectations pass by not running.
    bool opened_ = false;
    rt::setModalHandler([&](rt::Window* w) {
      ASSERT_EQ(w->className(), "w_updcard");
      opened_ = true;
      body(static_cast<w_updcard*>(w));
    });
    // Cleared so a reply left by an earlier drive in the same test cannot be returned as this
    // window's answer.
    rt::message().StringParm.clear();
    EXPECT_EQ(rt::OpenWithParm("w_updcard", mode), 1);
    // Reset so later opens in the test are not routed into this body.
    rt::setModalHandler(nullptr);
    EXPECT_TRUE(opened_) << "the card-state window did not open";
    // A StringParm still equal to the mode means the window answered nothing, so "" is returned; a
    // successful change returns "reflash", while an exit or a refusal returns "".
    return rt::message().StringParm == mode ? QString() : rt::message().StringParm;
  }
  static void type(w_updcard* w, const QString& text) { typeInto(w->sle_1, text); }
  // Positional: number, name, plate, phone, sle_5, sle_7, a date, and the state text; sle_6 is
  // skipped. With addCard("012345", 2, "350.5", "500"), sle_5 shows 500 and sle_7 shows 350.5.
  static QStringList fields(w_updcard* w) {
    return {w->sle_1->text(), w->sle_2->text(), w->sle_3->text(), w->sle_4->text(),
            w->sle_5->text(), w->sle_7->text(), w->sle_8->text(), w->sle_9->text()};
  }
};
}  // namespace

TEST_F(CardState, TitlesAndLookup) {
  // From the later closing tests, addCard takes the id, the state bz, the balance ye and then
  // scye, so this card is in state 2 with ye 350.5 and scye 500.
  addCard("012345", 2, "350.5", "500");
  addCard("000007", 0, "12", "3", "李雷", "");
  const std::pair<const char*, const char*> titles[] = {
      {"card_dj", "冻结处理"}, {"card_gs", "挂失处理"}, {"card_xh", "销户处理"}, {"card_jdg", "解除冻/挂处理"}};
  // Each mode opens a fresh window whose body checks only the title.
  for (auto [mode, title] : titles)
    drive(mode, [&](w_updcard* w) { EXPECT_EQ(w->windowTitle(), QString::fromUtf8(title)); });

  drive("card_dj", [&](w_updcard* w) {
    // Shown and activated so that QApplication::focusWidget reports the field; a hidden window
    // would have no focus widget to compare.
    w->show();
    QApplication::setActiveWindow(w);
    // padded to six and loaded
    type(w, "12345");
    EXPECT_EQ(fields(w),
              QStringList({"012345", "张三", "冀A12345", "13800000000", "500", "350.5", "2011-01-07", "挂失"}));
    // refusals keep the shown card, select the entry and keep the focus in the field
    struct Refusal {
      const char* typed;
      const char* text;
    };
    // The refusals are a seven-digit entry, one with a letter, an unknown number, and "-12345",
    // which is reported as not existing rather than as not numeric.
    for (const Refusal& r : {Refusal{"1234567", "卡号必须为六位!"}, Refusal{"12a456", "卡号必须为数字!"},
                             Refusal{"999999", "该卡号不存在!"}, Refusal{"-12345", "该卡号不存在!"}}) {
      SCOPED_TRACE(r.typed);
      expectBox("错误!", r.text);
      type(w, r.typed);
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      EXPECT_EQ(w->sle_2->text(), "张三");
      // Every entry here is shorter than ten characters, so this requires the whole entry to be
      // selected.
      EXPECT_EQ(w->sle_1->selectedText(), w->sle_1->text().left(10));
      EXPECT_EQ(QApplication::focusWidget(), w->sle_1);
    }
    // a second lookup overwrites the fields
    type(w, "7");
    EXPECT_EQ(fields(w), QStringList({"000007", "李雷", "", "13800000000", "3", "12", "2011-01-07", "正常"}));
  });
}

TEST_F(CardState, StateChangesCommitAndReply) {
  struct Case {
    const char* mode;
    int from, to;
  };
  // Each case gives the state before and after: dj turns 2 into 1, gs turns 1 into 2, and jdg
  // turns both 0 and 2 into 0.
  const Case cases[] = {{"card_dj", 2, 1}, {"card_gs", 1, 2}, {"card_jdg", 0, 0}, {"card_jdg", 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    sql("delete from sell_user");
    addCard("123456", c.from, "20");
    // The unfreeze mode asks a different question from freezing and loss.
    const QString question =
        QString(c.mode) == "card_jdg" ? "对该卡进行解除冻/挂处理,是否确定?" : "对该卡进行挂失/冻结处理,是否确定?";
    // The third argument is the button pressed on the question: 1 confirms and 2 cancels, as the
    // cancel test below shows.
    expectBox("注意", question, 1);
    expectBox("提示", "修改卡状态成功!");
    const QString reply = drive(c.mode, [&](w_updcard* w) {
      type(w, "123456");
      // p_2 is the confirm button; only after the question is answered is the state written.
      w->p_2->click();
      EXPECT_TRUE(w->isClosing());
    });
    EXPECT_EQ(reply, "reflash");
    testsupport::expectNoOpenTransaction("after the window");
    EXPECT_EQ(scalar("select bz from sell_user where id = '123456'"), QString::number(c.to));
    EXPECT_EQ(scalar("select ye from sell_user where id = '123456'"), "20");
  }
  EXPECT_EQ(scalar("select count(*) from lsz"), "0");
}

TEST_F(CardState, CancelClosedCardAndUnloadedNumbers) {
  addCard("123456", 0);
  addCard("654321", 3);
  // Cancel: nothing written, the window stays with its fields
  expectBox("注意", QString(), 2);
  drive("card_gs", [&](w_updcard* w) {
    type(w, "123456");
    w->p_2->click();
    EXPECT_FALSE(w->isClosing());
    EXPECT_EQ(w->sle_2->text(), "张三");
  });
  // a card shown as closed is refused before the question, and the window closes
  for (const char* mode : {"card_dj", "card_gs", "card_xh", "card_jdg"}) {
    expectBox("错误!", "销户卡不能办理此项业务!");
    EXPECT_EQ(drive(mode,
                    [&](w_updcard* w) {
                      type(w, "654321");
                      w->p_2->click();
                      EXPECT_TRUE(w->isClosing());
                    }),
              "");
  }
  // confirm with no card loaded, or with a refused number after a card was shown
  expectBox("错误!", "该卡号不存在!");
  expectBox("错误!", "该卡号不存在!");
  expectBox("错误!", "该卡号不存在!");
  drive("card_dj", [&](w_updcard* w) {
    w->p_2->click();
    type(w, "123456");
    type(w, "999999");
    w->p_2->click();
    EXPECT_FALSE(w->isClosing());
  });
  EXPECT_EQ(scalar("select bz from sell_user where id = '123456'"), "0");
  EXPECT_EQ(scalar("select bz from sell_user where id = '654321'"), "3");
}

TEST_F(CardState, CardClosedMeanwhileIsNotChanged) {
  addCard("123456", 0);
  expectBox("注意", QString(), 1);
  expectBox("错误!", "修改卡状态错误!");
  drive("card_dj", [&](w_updcard* w) {
    type(w, "123456");
    // Closed behind the window's back after the lookup, so the write sees a state the window did
    // not show.
    sql("update sell_user set bz = 3 where id = '123456'");  // another way closed it
    w->p_2->click();
  });
  // The write fails and the card keeps state 3.
  EXPECT_EQ(scalar("select bz from sell_user where id = '123456'"), "3");
}

TEST_F(CardState, ClosingAnAccount) {
  struct Case {
    const char* ye;
    const char* fse;
  };
  // Balances of 120, zero and the fraction 0.3 are each carried whole into the journal's fse.
  for (const Case& c : {Case{"120", "120"}, Case{"0", "0"}, Case{"0.3", "0.3"}}) {
    SCOPED_TRACE(c.ye);
    sql("delete from sell_user");
    sql("delete from lsz");
    addCard("123456", 1, c.ye, "500");
    expectBox("注意", "对该卡进行销户处理,是否确定?", 1);
    expectBox("提示", "销户处理成功!");
    EXPECT_EQ(drive("card_xh",
                    [&](w_updcard* w) {
                      type(w, "123456");
                      w->p_2->click();
                    }),
              "reflash");
    testsupport::expectNoOpenTransaction("after the window");
    // Closing sets bz to 3, copies the balance into scye and zeroes ye; with ye 120 the row reads
    // 3|120|0.
    EXPECT_EQ(scalar("select bz || '|' || scye || '|' || ye from sell_user where id = '123456'"),
              QString("3|%1|0").arg(c.ye));
    // One journal row with tsncode 5 whose fse is the old balance and whose ye is 0.
    EXPECT_EQ(scalar("select rq || '|' || user_id || '|' || tsncode || '|' || user_name || '|' || user_dw || '|' || "
                     "fse || '|' || ye || '|' || bz from lsz"),
              QString("2026-12-12 10:30:00|123456|5|张三|冀A12345|%1|0|0").arg(c.fse));
  }
}

TEST_F(CardState, ClosingRefusedWhenTheShownBalanceIsNotTheStoredOne) {
  addCard("123456", 0, "120", "500");
  // The ways the shown balance stops matching the stored one: the stored value changes to 130, the
  // shown value is edited to 100, or the shown value is made non-numeric.
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    expectBox("注意", QString(), 1);
    expectBox("错误", "销户失败!");
    expectBox("错误!", "销户处理错误!");
    EXPECT_EQ(drive("card_xh",
                    [&](w_updcard* w) {
                      type(w, "123456");
                      if (how == 0) sql("update sell_user set ye = 130 where id = '123456'");
                      if (how == 1) w->sle_7->setText("100");
                      if (how == 2) w->sle_7->setText("abc");
                      w->p_2->click();
                    }),
              "");
    // Nothing is written, so only the first case keeps the 130 that the test itself stored.
    EXPECT_EQ(scalar("select bz || '|' || scye || '|' || ye from sell_user"), how == 0 ? "0|500|130" : "0|500|120");
    // Restores the stored balance so the next case starts from 120.
    sql("update sell_user set ye = 120");
  }
  EXPECT_EQ(scalar("select count(*) from lsz"), "0");
}

TEST_F(CardState, FailedJournalRowUndoesTheWholeClose) {
  addCard("123456", 0, "120", "500");
  // The trigger refuses every journal insert, so the close has to undo its card update as well.
  sql("CREATE TRIGGER no_lsz BEFORE INSERT ON lsz BEGIN SELECT RAISE(ABORT, 'refused'); END");
  expectBox("注意", QString(), 1);
  expectBox("错误", "销户失败!");
  expectBox("错误!", "销户处理错误!");
  drive("card_xh", [&](w_updcard* w) {
    type(w, "123456");
    w->p_2->click();
  });
  EXPECT_EQ(scalar("select bz || '|' || scye || '|' || ye from sell_user"), "0|500|120");
}

TEST_F(CardState, ExitWritesNothing) {
  addCard("123456", 0);
  EXPECT_EQ(drive("card_gs",
                  [&](w_updcard* w) {
                    type(w, "123456");
                    // p_1 leaves the window with an empty reply and no change.
                    w->p_1->click();
                    EXPECT_TRUE(w->isClosing());
                  }),
            "");
  EXPECT_EQ(scalar("select bz from sell_user"), "0");
}

// A state change or close whose COMMIT fails changes nothing: the window's failure text, no
// success, no reply to the hub, the card and the journal as they were and nothing held.
TEST_F(CardState, AFailedCommitChangesNothing) {
  struct Case {
    const char* mode;
    int from;
    // A list, because closing shows two failure boxes where a state change shows one.
    std::vector<std::pair<QString, QString>> failure;
  };
  const Case cases[] = {
      {"card_dj", 0, {{"错误!", "修改卡状态错误!"}}},
      {"card_gs", 1, {{"错误!", "修改卡状态错误!"}}},
      {"card_jdg", 2, {{"错误!", "修改卡状态错误!"}}},
      {"card_xh", 2, {{"错误", "销户失败!"}, {"错误!", "销户处理错误!"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    sql("delete from sell_user");
    addCard("123456", c.from, "20", "500");
    expectBox("注意", QString(), 1);
    for (const auto& [title, text] : c.failure) expectBox(title, text);
    const QString reply = drive(c.mode, [&](w_updcard* w) {
      testsupport::Driver d(w);
      d.type("sle_1", "123456");
      d.press("sle_1", Qt::Key_Return);
      EXPECT_EQ(w->sle_2->text(), "张三");
      // Armed after the lookup, so only the commit of the change fails and the lookup is
      // unaffected.
      testsupport::failNextCommit(SQLITE_FULL);
      d.click("p_2");
    });
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(reply, "");
    expectNothingHeld();
    // For each mode the committed row keeps its starting state with scye 500 and ye 20.
    EXPECT_EQ(committed("select bz || '|' || scye || '|' || ye from sell_user"), QString("%1|500|20").arg(c.from));
    EXPECT_EQ(committed("select count(*) from lsz"), "0");
  }
}

// Another station holds the database, or the database file is gone, when a change is written:
// the one box every writer shows for it (never the change's own error), no success, no reply
// to the hub, nothing changed and nothing held.
TEST_F(CardState, AHeldOrVanishedDatabaseIsToldAsEveryWriterTellsIt) {
  const char* modes[] = {"card_dj", "card_gs", "card_jdg", "card_xh"};
  for (bool held : {true, false}) {
    for (const char* mode : modes) {
      SCOPED_TRACE(std::string(mode) + (held ? " held" : " vanished"));
      sql("delete from sell_user");
      addCard("123456", 1, "20", "500");
      // Cleared each round so the size check below counts only this window's boxes.
      ui->shown.clear();
      expectBox("注意", QString(), 1);
      if (held) expectBox("错误", rt::Transaction::busyText());
      else expectBox("数据库错误", rt::databaseGoneText());
      // Created only for the held rounds; reset releases the other station's hold before the
      // committed reads.
      std::optional<testsupport::OtherStation> other;
      if (held) other.emplace(path("data/points"));
      const QString reply = drive(mode, [&](w_updcard* w) {
        testsupport::Driver d(w);
        d.type("sle_1", "123456");
        d.press("sle_1", Qt::Key_Return);
        ASSERT_EQ(w->sle_2->text(), "张三");
        // An ASSERT here returns only from the lambda, so the window is still closed by drive.
        if (held) ASSERT_TRUE(other->hold());
        else moveDatabaseAway();
        d.click("p_2");
      });
      EXPECT_TRUE(ui->allShown());
      // Exactly the question and the held or gone box, with no change-specific error box
      // alongside.
      EXPECT_EQ(ui->shown.size(), 2u);
      EXPECT_EQ(reply, "");
      EXPECT_FALSE(rt::sqlca().inTransaction());
      // Released or put back before the committed reads, which need the database again.
      if (held) other.reset();
      else putDatabaseBack();
      expectNothingHeld();
      EXPECT_EQ(committed("select bz || '|' || scye || '|' || ye from sell_user"), "1|500|20");
      EXPECT_EQ(committed("select count(*) from lsz"), "0");
    }
  }
}
