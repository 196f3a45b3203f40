// The lost-card replacement as a rule: what the screen holds in, an outcome out.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "cardmgmt_fixture.h"
#include "rt/sql.h"
#include "varnel/cardmgmt/replace_card.h"

using cardmgmt_test::CardMgmt;

namespace {
// Fixture that seeds two cards and gives two helpers: one flattens a card row to "name|ye|bz", the
// other flattens the whole lsz journal to one string.
class ReplaceRule : public CardMgmt {
 protected:
  void SetUp() override {
    CardMgmt::SetUp();
    addCard("123456", 2, "350.5", "800");
    // A second, existing card, so that choosing 345678 as the new number is refused with
    // NumberTaken.
    addCard("345678", 0, "10", "0", "李四");
  }
  static cardmgmt::Replacement input(const QString& fresh = "234567") {
    // Lost and loaded number are both 123456, and only `fresh` varies. The fixed time is the one
    // the successful replacement stores in scfsrq ("2024-05-06 07:08:09").
    return {"123456", "123456", fresh, rt::DateTime(rt::Date(2024, 5, 6), QTime(7, 8, 9)), "老王"};
  }
  QString card(const QString& id) {
    // A missing card yields an empty string, which the failed-commit test relies on for 234567.
    return scalar("select ifnull(name,'-')||'|'||ye||'|'||bz from sell_user where id = '" + id + "'");
  }
  QString journal() {
    // Produces "count:entries", ordered by lsh and separated by spaces, each entry being
    // user_id/tsncode/fse/ye/beiyong1. An empty journal gives "0:".
    return scalar(
        "select count(*)||':'||ifnull(group_concat(user_id||'/'||tsncode||'/'||fse||'/'||ye||'/'||beiyong1,"
        "' '),'') from (select * from lsz order by lsh)");
  }
};
}  // namespace

TEST_F(ReplaceRule, ChecksRefuseBeforeTheQuestion) {
  struct Case {
    QString lost, loaded, fresh;
    int why;
    const char *title, *text;
    rt::Icon icon;
  } cases[] = {
      {"123456", "", "234567", cardmgmt::LostUnknown, "提示", "卡号不存在!", rt::Icon::Information},
      {"123457", "123456", "234567", cardmgmt::LostUnknown, "提示", "卡号不存在!", rt::Icon::Information},
      {"123456", "123456", "23456", cardmgmt::NotSixDigits, "错误!", "卡号必须为六位!", rt::Icon::StopSign},
      {"123456", "123456", "23456a", cardmgmt::NotDigits, "错误!", "卡号必须为数字!", rt::Icon::StopSign},
      {"123456", "123456", "345678", cardmgmt::NumberTaken, "提示", "卡号已经存在!", rt::Icon::Information},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The time is rt::Now() because a check writes nothing.
    const Outcome o = cardmgmt::checkReplacement({c.lost, c.loaded, c.fresh, rt::Now(), "老王"});
    EXPECT_TRUE(o.refused(c.why));
    EXPECT_EQ(o.notice.title, c.title);
    EXPECT_EQ(o.notice.text, c.text);
    EXPECT_EQ(o.notice.icon, c.icon);
    testsupport::expectNoOpenTransaction("after a check");
  }
  EXPECT_TRUE(cardmgmt::checkReplacement(input()).posted());
  testsupport::expectNoOpenTransaction("after a check");
}

TEST_F(ReplaceRule, MovesTheStoredRowAndTheBalance) {
  // the stored balance moves, not the one the screen read earlier
  sql("update sell_user set ye = 400 where id = '123456'");
  customer::Row row;
  bool read = false;
  const Outcome o = cardmgmt::replaceCard(input(), row, read);
  ASSERT_TRUE(o.posted()) << o.error.toStdString();
  EXPECT_TRUE(read);
  EXPECT_EQ(row.ye.toDecimal().toString(), "400");
  EXPECT_EQ(card("123456"), "张三|0|3");
  EXPECT_EQ(card("234567"), "张三|400|0");
  // Worked trace: the old card gets code 8 with -400 and a remaining ye of 0. The new card gets
  // code 9 with +400 and a ye of 400. Both entries carry the operator 老王.
  EXPECT_EQ(journal(), "2:123456/8/-400/0/老王 234567/9/400/400/老王");
  EXPECT_EQ(scalar("select scfsrq from sell_user where id = '123456'"), "2024-05-06 07:08:09");
  testsupport::expectNoOpenTransaction("after a replacement");
}

TEST_F(ReplaceRule, TheWriteChecksAgainInsideItsUnit) {
  customer::Row row;
  bool read = true;
  // the new number was taken after the check
  addCard("234567", 0);
  Outcome o = cardmgmt::replaceCard(input(), row, read);
  EXPECT_TRUE(o.refused(cardmgmt::NumberTaken));
  EXPECT_EQ(o.notice.text, "卡号已经存在!");
  // A refusal inside the write sets `read` back to false, even though it started true.
  EXPECT_FALSE(read);
  // the lost card went away after the check
  sql("delete from sell_user where id = '123456'");
  o = cardmgmt::replaceCard(input("456789"), row, read);
  EXPECT_TRUE(o.refused(cardmgmt::LostGone));
  EXPECT_EQ(o.notice.title, "提示");
  EXPECT_EQ(o.notice.text, "卡号不存在!");
  // Neither refusal inserted the new card or wrote a journal line.
  EXPECT_EQ(scalar("select count(*) from sell_user where id = '456789'"), "0");
  EXPECT_EQ(journal(), "0:");
  testsupport::expectNoOpenTransaction("after a refusal");
}

TEST_F(ReplaceRule, AFailedCommitStoresNothing) {
  customer::Row row;
  bool read = false;
  // Makes the next COMMIT fail with SQLITE_FULL, so the outcome is Failed and both rows and the
  // journal stay as seeded.
  testsupport::failNextCommit(SQLITE_FULL);
  const Outcome o = cardmgmt::replaceCard(input(), row, read);
  EXPECT_EQ(o.kind, Outcome::Failed);
  EXPECT_FALSE(o.error.isEmpty());
  EXPECT_EQ(card("123456"), "张三|350.5|2");
  EXPECT_EQ(card("234567"), "");
  EXPECT_EQ(journal(), "0:");
  testsupport::expectNoOpenTransaction("after a failed commit");
}
