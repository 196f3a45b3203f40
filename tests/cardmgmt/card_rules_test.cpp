// Card state changes, the recycling of closed numbers and the card data save as rules.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "cardmgmt_fixture.h"
#include "rt/sql.h"
#include "varnel/cardmgmt/card_data.h"
#include "varnel/cardmgmt/card_state.h"

using cardmgmt_test::CardMgmt;

namespace {
// Every test starts from card 123456 in state 0 with ye 350.5 and scye 800, using addCard's
// default name and plate.
class CardRules : public CardMgmt {
 protected:
  void SetUp() override {
    CardMgmt::SetUp();
    addCard("123456", 0, "350.5", "800");
  }
  // The fixed time makes the journal row's rq predictable. amount is the balance shown to the
  // operator, and its default 350.5 matches the stored ye.
  static cardmgmt::StateChange change(int bz, const QString& amount = "350.5") {
    return {"123456", bz, amount, "张三", "冀A12345", rt::DateTime(rt::Date(2024, 5, 6), QTime(7, 8, 9))};
  }
  static cardmgmt::CardData data() {
    cardmgmt::CardData d;
    d.id = "123456";
    d.name = "李四";
    d.xb = "女";
    d.age = "30";
    d.month = "2";
    d.day = "3";
    d.validText = "2030-01-02";
    d.today = rt::Date(2024, 5, 6);
    return d;
  }
  // Joins name, ye, scye and bz, giving for example "张三|350.5|800|0" for the fresh card.
  QString card() { return scalar("select name||'|'||ye||'|'||scye||'|'||bz from sell_user where id = '123456'"); }
  QString journal() {
    // ifnull turns an empty journal into "0:" rather than a null concatenation.
    return scalar("select count(*)||':'||ifnull(group_concat(tsncode||'/'||fse||'/'||ye),'') from lsz");
  }
};
}  // namespace

TEST_F(CardRules, StateChanges) {
  // States 1, 2 and 0 change only bz; ye and scye stay at 350.5 and 800.
  for (int bz : {1, 2, 0}) {
    ASSERT_TRUE(cardmgmt::changeState(change(bz)).posted());
    EXPECT_EQ(card(), "张三|350.5|800|" + QString::number(bz));
  }
  // closing empties the balance into the journal
  ASSERT_TRUE(cardmgmt::changeState(change(3)).posted());
  // Closing moves ye 350.5 into scye, sets ye to 0 and adds one journal row with tsncode 5, fse
  // 350.5 and ye 0.
  EXPECT_EQ(card(), "张三|0|350.5|3");
  EXPECT_EQ(journal(), "1:5/350.5/0");
  EXPECT_EQ(scalar("select rq from lsz"), "2024-05-06 07:08:09");
  // a closed card changes no more
  const Outcome o = cardmgmt::changeState(change(0));
  EXPECT_TRUE(o.refused(cardmgmt::StateNotChanged));
  EXPECT_EQ(o.notice.title, "错误!");
  EXPECT_EQ(o.notice.text, "修改卡状态错误!");
  // Closing an already closed card is refused with its own text, and an unknown card number is
  // refused like a state change.
  EXPECT_EQ(cardmgmt::changeState(change(3)).notice.text, "销户处理错误!");
  EXPECT_EQ(cardmgmt::changeState({"999999", 1, "", "", "", rt::Now()}).notice.text, "修改卡状态错误!");
  // Every refusal above must have rolled back its transaction.
  testsupport::expectNoOpenTransaction("after the state changes");
}

TEST_F(CardRules, ClosingUndoesTheStateWhenTheBalanceCannotBeEmptied) {
  // the shown balance is not the stored one, is no number, or the commit fails
  for (const QString amount : {"350", "abc"}) {
    const Outcome o = cardmgmt::changeState(change(3, amount));
    EXPECT_TRUE(o.refused(cardmgmt::CloseFailed));
    EXPECT_EQ(o.notice.title, "错误");
    EXPECT_EQ(o.notice.text, "销户失败!");
  }
  // A failed commit gives CloseFailed for a close and StateNotChanged for another change;
  // afterwards the card and journal are as they were at the start.
  testsupport::failNextCommit(SQLITE_FULL);
  EXPECT_TRUE(cardmgmt::changeState(change(3)).refused(cardmgmt::CloseFailed));
  testsupport::failNextCommit(SQLITE_FULL);
  EXPECT_TRUE(cardmgmt::changeState(change(2)).refused(cardmgmt::StateNotChanged));
  EXPECT_EQ(card(), "张三|350.5|800|0");
  EXPECT_EQ(journal(), "0:");
  testsupport::expectNoOpenTransaction("after the failures");
}

TEST_F(CardRules, RecyclingClosedNumbers) {
  // With no closed card the call is refused; with two closed cards, a failed commit keeps all
  // three rows, and the next call deletes both, leaving only 123456.
  Outcome o = cardmgmt::recycleClosedCards();
  EXPECT_TRUE(o.refused(cardmgmt::NoneClosed));
  EXPECT_EQ(o.notice.text, "系统中没有销户的积分卡！无需回收！");
  addCard("234567", 3);
  addCard("345678", 3);
  testsupport::failNextCommit(SQLITE_FULL);
  o = cardmgmt::recycleClosedCards();
  EXPECT_EQ(o.kind, Outcome::Failed);
  EXPECT_FALSE(o.error.isEmpty());
  EXPECT_EQ(scalar("select count(*) from sell_user"), "3");
  EXPECT_TRUE(cardmgmt::recycleClosedCards().posted());
  EXPECT_EQ(scalar("select group_concat(id) from sell_user"), "123456");
  testsupport::expectNoOpenTransaction("after recycling");
}

TEST_F(CardRules, CardDataSave) {
  ASSERT_TRUE(cardmgmt::saveCardData(data()).posted());
  // The birthday keeps the stored year 1980 from addCard and takes month 2 and day 3 from the
  // form; changshengri puts that day in today's year, 2024.
  EXPECT_EQ(scalar("select name||'|'||nl||'|'||shengri||'|'||srlx||'|'||changshengri||'|'||valid from sell_user"),
            "李四|30|1980-02-03 00:00:00|公历|2024-02-03 00:00:00|2030-01-02 00:00:00");
  // a lunar birthday is stored with this year's solar day; no-date validity keeps the stored one
  cardmgmt::CardData d = data();
  // Lunar 1-1 is stored as 2024-02-10 in changshengri, and srlx switches to the lunar text.
  d.lunar = true;
  d.month = "1";
  d.day = "1";
  d.validText = "1900-01-01";
  ASSERT_TRUE(cardmgmt::saveCardData(d).posted());
  EXPECT_EQ(scalar("select srlx||'|'||changshengri||'|'||valid from sell_user"),
            "农历|2024-02-10 00:00:00|2030-01-02 00:00:00");
  testsupport::expectNoOpenTransaction("after the saves");
}

TEST_F(CardRules, CardDataRefusalsAndFailures) {
  cardmgmt::CardData d = data();
  // Month 13 is refused as BadValidity, with a box giving the expected format.
  d.validText = "2030-13-01";
  Outcome o = cardmgmt::saveCardData(d);
  EXPECT_TRUE(o.refused(cardmgmt::BadValidity));
  EXPECT_EQ(o.notice.text, "输入卡有效期有误或格式错误!\r应按如下格式：yyyy-mm-dd");
  // A non-numeric age and a day of 32 are both refused as NotSaved with the same text.
  for (auto bad : {std::pair<QString, QString>{"age", "3x"}, {"day", "32"}}) {
    d = data();
    (bad.first == "age" ? d.age : d.day) = bad.second;
    o = cardmgmt::saveCardData(d);
    EXPECT_TRUE(o.refused(cardmgmt::NotSaved)) << bad.first.toStdString();
    EXPECT_EQ(o.notice.text, "改写卡信息资料失败!");
  }
  // failed: the commit, and a card closed meanwhile (no box of its own)
  testsupport::failNextCommit(SQLITE_FULL);
  o = cardmgmt::saveCardData(data());
  EXPECT_EQ(o.kind, Outcome::Failed);
  EXPECT_FALSE(o.error.isEmpty());
  // With the card closed meanwhile, the save fails with an empty error, so no box of its own, and
  // the card row stays unchanged.
  sql("update sell_user set bz = 3");
  o = cardmgmt::saveCardData(data());
  EXPECT_EQ(o.kind, Outcome::Failed);
  EXPECT_TRUE(o.error.isEmpty());
  EXPECT_EQ(card(), "张三|350.5|800|3");
  testsupport::expectNoOpenTransaction("after the refusals");
}
