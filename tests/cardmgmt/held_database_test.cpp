// Another station holds the whole database while the operator works with a card: every read
// that fails is told as busy (never "does not exist", "none", a count of 0 or a refused right),
// decides nothing and stores nothing; once the other station lets go, the operator's next
// action does its work.
#include <gtest/gtest.h>

#include <QApplication>

#include <optional>

#include "cardmgmt_fixture.h"
#include "support/other_station.h"
#include "varnel/card/w_testcard.h"
#include "varnel/cardmgmt/w_manage.h"
#include "varnel/cardmgmt/w_rwrite.h"
#include "varnel/cardmgmt/w_transfer.h"
#include "varnel/cardmgmt/w_updcard.h"

using cardmgmt_test::CardMgmt;
using cardmgmt_test::opened;

namespace {

const QString kNotSaved = QStringLiteral("卡信息资料没有保存。");

class HeldDatabase : public CardMgmt {
 protected:
  // Opens `cls` with `parm` and runs `body` on it while it is open; windows it opens in turn
  // are recorded as "name|StringParm" and close at once. The reply word after, or "".
  template <class W>
  QString drive(const QString& cls, const QString& parm, const std::function<void(W*)>& body) {
    bool shown = false;
    rt::setModalHandler([&](rt::Window* w) {
      if (shown || w->className() != cls) {
        opened() << w->className() + "|" + rt::message().StringParm;
        return;
      }
      shown = true;
      w->Timer(0);  // the test drives the ticks
      w->show();
      QApplication::setActiveWindow(w);
      body(static_cast<W*>(w));
    });
    rt::message().StringParm.clear();
    EXPECT_EQ(parm.isEmpty() ? rt::Open(cls) : rt::OpenWithParm(cls, parm), 1);
    rt::setModalHandler(nullptr);
    EXPECT_TRUE(shown) << qPrintable(cls) << " did not open";
    const QString reply = rt::message().StringParm;
    return reply == parm ? QString() : reply;
  }

  // The other station takes the whole database; the next `boxes` boxes are the busy text,
  // followed by `stored` where the action says what was not stored.
  void hold(int boxes = 1, const QString& stored = {}) {
    ui->shown.clear();
    ASSERT_TRUE(other->holdAll());
    for (int i = 0; i < boxes; ++i)
      expectBox("错误", rt::Transaction::busyText() + (stored.isEmpty() ? QString() : "\r\n" + stored));
  }
  // The other station lets go: only the busy boxes were shown, nothing is held and `query`
  // on the stored data still gives `before`.
  void release(const QString& query, const QString& before) {
    other->release();
    EXPECT_TRUE(ui->allShown()) << boxes().join("\n").toStdString();
    for (const auto& b : ui->shown)
      if (b.title == "错误") {
        EXPECT_EQ(b.icon, rt::Icon::StopSign);
      }
    expectNothingHeld();
    if (!query.isEmpty()) {
      EXPECT_EQ(committed(query), before);
    }
  }

  std::optional<testsupport::OtherStation> other;
};

// The card-state window in each mode: the look-up under the hold is busy, and so is a confirm
// while the hold lasts (never "该卡号不存在!", never the closed state of the card shown
// before); after the release the confirm reads the card again and changes it.
TEST_F(HeldDatabase, CardStateChangesWaitForTheCardToBeRead) {
  struct Case {
    const char* mode;
    int from, to;
    const char* question;
    const char* done;
  };
  const Case cases[] = {
      {"card_dj", 0, 1, "对该卡进行挂失/冻结处理,是否确定?", "修改卡状态成功!"},
      {"card_gs", 0, 2, "对该卡进行挂失/冻结处理,是否确定?", "修改卡状态成功!"},
      {"card_jdg", 2, 0, "对该卡进行解除冻/挂处理,是否确定?", "修改卡状态成功!"},
      {"card_xh", 1, 3, "对该卡进行销户处理,是否确定?", "销户处理成功!"},
  };
  const QString state =
      "select bz || '|' || ye || '|' || (select count(*) from lsz) from sell_user where id = '123456'";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    sql("delete from sell_user");
    sql("delete from lsz");
    addCard("123456", c.from, "20", "500");
    addCard("654321", 3);
    const QString before = QString("%1|20|0").arg(c.from);
    other.emplace(path("data/points"));
    const QString reply = drive<w_updcard>("w_updcard", c.mode, [&](w_updcard* w) {
      // a closed card shown first: its state must not decide for the card that follows
      typeInto(w->sle_1, "654321");
      ASSERT_EQ(w->sle_9->text(), "销户");
      hold(2);
      typeInto(w->sle_1, "123456");
      EXPECT_EQ(w->sle_9->text(), "销户");  // the failed read left the fields as they were
      w->p_2->click();
      EXPECT_FALSE(w->isClosing());
      release(state, before);
      expectBox("注意", c.question, 1);
      expectBox("提示", c.done);
      w->p_2->click();
      EXPECT_TRUE(w->isClosing());
    });
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(reply, "reflash");
    other.reset();
    EXPECT_EQ(committed(state), QString("%1|%2|%3").arg(c.to).arg(c.to == 3 ? 0 : 20).arg(c.to == 3 ? 1 : 0));
  }
}

// The other windows: each action under the hold tells busy alone and stores nothing; the next
// one after the release works.
TEST_F(HeldDatabase, EveryWindowIsBusyThenWorks) {
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"lost-card replacement: the lost card's look-up",
       [&] {
         g_hkbz = "1";
         const QString state = "select group_concat(id || ':' || bz || ':' || ye, ',') from sell_user";
         drive<w_transfer>("w_transfer", "", [&](w_transfer* w) {
           hold();
           typeInto(w->sle_1, "123456");
           EXPECT_EQ(w->sle_1->text(), "123456");
           release(state, "123456:2:350.5");
           typeInto(w->sle_2, "234567");
           expectBox("提示", "请再次确认挂失换卡?", 1);
           expectBox("提示!", "磁卡换卡成功!");
           w->cb_1->click();
           EXPECT_TRUE(w->isClosing());
         });
         EXPECT_EQ(committed(state), "123456:3:0,234567:0:350.5");
       }},
      {"recycling closed card numbers",
       [&] {
         addCard("100001", 3);
         addCard("100002", 3);
         const QString closed = "select count(*) from sell_user where bz = 3";
         drive<w_manage>("w_manage", "", [&](w_manage* h) {
           ui->shown.clear();
           expectBox("提示！", QString(), 1);
           expectBox("再次提示！", "该操作将不可恢复，是否继续？", 1);
           hold();
           h->pb_4->click();
           EXPECT_EQ(rt::message().StringParm, "");
           release(closed, "2");
           expectBox("提示！", QString(), 1);
           expectBox("再次提示！", QString(), 1);
           expectBox("提示", "操作成功！您可以重新使用已销户的积分卡号了！");
           h->pb_4->click();
           EXPECT_EQ(rt::message().StringParm, "reflash");
         });
         EXPECT_EQ(committed(closed), "0");
       }},
      {"the hub opening and refreshing",
       [&] {
         addCard("100001", 1);
         login("8", "1110101");  // right 4 refused, right 7 granted
         hold();                 // one box for the rights and the counts together
         drive<w_manage>("w_manage", "", [&](w_manage* h) {
           const QStringList blank(5, " ");
           const auto counts = [h] {
             return QStringList{h->sle_1->text(), h->sle_2->text(), h->sle_3->text(), h->sle_4->text(),
                                h->sle_5->text()};
           };
           // no figure for a count that failed; rights not read refuse nothing
           EXPECT_EQ(counts(), blank);
           EXPECT_TRUE(h->cb_3->isEnabled());
           EXPECT_TRUE(h->cb_4->isEnabled());
           // a refresh on the timer: no box, the last figures stay
           rt::message().StringParm = "reflash";
           h->onTimer();
           EXPECT_EQ(counts(), blank);
           release({}, {});
           rt::message().StringParm = "reflash";
           h->onTimer();
           EXPECT_EQ(counts(), QStringList({" 0", " 1", " 1", " 0", " 2"}));
           // each button asks for its right now
           ui->shown.clear();
           h->cb_4->click();
           EXPECT_FALSE(h->cb_4->isEnabled());
           h->cb_3->click();
           EXPECT_TRUE(h->cb_3->isEnabled());
           EXPECT_TRUE(ui->shown.empty());
           EXPECT_EQ(opened(), QStringList({"w_updusermsg|rwrite"}));
           // a timer refresh under a hold keeps the figures it had
           addCard("100002", 2);
           ASSERT_TRUE(other->holdAll());
           rt::message().StringParm = "reflash";
           h->onTimer();
           other->release();
           EXPECT_EQ(counts(), QStringList({" 0", " 1", " 1", " 0", " 2"}));
           EXPECT_TRUE(ui->shown.empty());
         });
       }},
      {"card data: the save",
       [&] {
         const QString name = "select name from sell_user where id = '123456'";
         drive<w_rwrite>("w_rwrite", "updcard", [&](w_rwrite* w) {
           typeInto(w->sle_1, "123456");
           w->sle_2->setText("王五");
           hold(1, kNotSaved);
           w->p_2->click();
           EXPECT_FALSE(w->isClosing());  // the form stays for another save
           EXPECT_EQ(w->sle_2->text(), "王五");
           release(name, "张三");
           expectBox("改写卡信息", "改写卡信息资料成功!");
           w->p_2->click();
           EXPECT_TRUE(w->isClosing());
         });
         EXPECT_EQ(committed(name), "王五");
       }},
      {"card data: the look-up",
       [&] {
         const QString name = "select name from sell_user where id = '123456'";
         drive<w_rwrite>("w_rwrite", "updcard", [&](w_rwrite* w) {
           hold();
           typeInto(w->sle_1, "123456");
           EXPECT_EQ(w->sle_2->text(), "");
           release(name, "张三");
           // the save looks the card up first; the next one saves it
           w->p_2->click();
           EXPECT_FALSE(w->isClosing());
           EXPECT_EQ(w->sle_2->text(), "张三");
           w->sle_2->setText("王五");
           expectBox("改写卡信息", "改写卡信息资料成功!");
           w->p_2->click();
           EXPECT_TRUE(w->isClosing());
         });
         EXPECT_EQ(committed(name), "王五");
       }},
      {"card test: the card's read",
       [&] {
         vg_cardno = "123456";
         hold();
         rt::setModalHandler([](rt::Window* w) { ADD_FAILURE() << qPrintable(w->className()) << " stayed open"; });
         EXPECT_EQ(rt::Open("w_testcard"), 1);  // closed by its open event
         rt::setModalHandler(nullptr);
         release({}, {});
         drive<w_testcard>("w_testcard", "", [&](w_testcard* w) {
           EXPECT_FALSE(w->isClosing());
           EXPECT_EQ(w->sle_1->text(), "123456");
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sql("delete from sell_user");
    addCard("123456", 2, "350.5", "800");
    login("9");
    opened().clear();
    ui->shown.clear();
    other.emplace(path("data/points"));
    c.run();
    EXPECT_TRUE(ui->allShown());
    other.reset();
    expectNothingHeld();
  }
}

}  // namespace
