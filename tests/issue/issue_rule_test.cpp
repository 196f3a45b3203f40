// The issue of a new card as a rule: the checks before any work, the rows written inside the
// held unit, the refusal of a used number and the failures.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "rt/held_unit.h"
#include "rt/sql.h"
#include "support/start_folder.h"
#include "varnel/issue/issue_card.h"

namespace {
// The issue rules are called directly, without the window. hold is the single unit shared by every
// call in a test, and its state carries from one call to the next.
class IssueRule : public testsupport::StartFolder {
 protected:
  // A complete card that passes every check. The padded age " 42 " is stored as 42. The
  // salesperson is trimmed to seven characters and then stored as its first six, as the expected
  // yxyg shows.
  static issue::NewCard card() {
    issue::NewCard c;
    c.id = "123456";
    c.name = "张三";
    c.xb = "男";
    c.age = " 42 ";
    c.cphm = "冀A12345";
    c.dwdh = "运输队";
    c.month = "3";
    c.day = "5";
    c.salesperson = "  王营销人员甲乙 ";
    c.zjlx = "身份证";
    c.now = rt::DateTime(rt::Date(2024, 5, 6), QTime(7, 8, 9));
    c.operatorName = "老王";
    return c;
  }
  rt::HeldUnit hold;
};
}  // namespace

// Each case breaks one field of a valid card and must be refused for its own reason with a
// stop-sign box titled 错误!. The text is matched by prefix because the plate message goes on to
// state the limit.
TEST_F(IssueRule, ChecksBeforeAnyWork) {
  struct Case {
    const char* what;
    std::function<void(issue::NewCard&)> change;
    int why;
    QString text;
  } cases[] = {
      {"no day", [](issue::NewCard& c) { c.day = ""; }, issue::BadBirthday, "出生日期输入有误!"},
      {"30 February", [](issue::NewCard& c) { c.month = "2", c.day = "30"; }, issue::BadBirthday, "出生日期输入有误!"},
      {"age", [](issue::NewCard& c) { c.age = "4.5"; }, issue::AgeNotWhole, "年龄必须为整数!"},
      {"plate", [](issue::NewCard& c) { c.cphm = QString(60, u'A'); }, issue::PlateTooLong, "车牌号码不能超过"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    issue::NewCard c = card();
    k.change(c);
    const Outcome o = issue::checkNewCard(c);
    EXPECT_TRUE(o.refused(k.why));
    EXPECT_EQ(o.notice.title, "错误!");
    EXPECT_TRUE(o.notice.text.startsWith(k.text)) << o.notice.text.toStdString();
    EXPECT_EQ(o.notice.icon, rt::Icon::StopSign);
  }
  EXPECT_TRUE(issue::checkNewCard(card()).posted());
  issue::NewCard none = card();
  // With both month and day empty there is no birthday, so the card passes; only a half-given or
  // impossible date is refused.
  none.month = none.day = "";
  EXPECT_TRUE(issue::checkNewCard(none).posted());
  testsupport::expectNoOpenTransaction("after the checks");
}

// A lunar 1 January birthday is stored as 1980-01-01 with srlx 农历. changshengri is the solar date
// derived for it, 2024-02-10. An unset expiry is stored as 1900-01-01.
TEST_F(IssueRule, WritesTheCardAndItsOpeningLineInTheHeldUnit) {
  issue::NewCard c = card();
  c.lunar = true;
  c.month = "1";
  c.day = "1";
  ASSERT_TRUE(issue::addNewCard(c, hold).posted());
  EXPECT_TRUE(hold.held());
  // Only end(true) commits the unit; until then the rows sit inside the held unit.
  ASSERT_EQ(hold.end(true), rt::HeldUnit::End::Kept);
  EXPECT_EQ(scalar("select name||'|'||nl||'|'||shengri||'|'||srlx||'|'||changshengri||'|'||yxyg||'|'||valid||'|'||"
                   "khrq||'|'||ye||'|'||bz from sell_user where id = '123456'"),
            "张三|42|1980-01-01 00:00:00|农历|2024-02-10 00:00:00|王营销人员甲|1900-01-01 00:00:00|"
            "2024-05-06 07:08:09|0|0");
  EXPECT_EQ(scalar("select rq||'|'||tsncode||'|'||user_dw||'|'||user_cphm||'|'||dgy||'|'||beiyong1 from lsz"),
            "2024-05-06 07:08:09|6|运输队|冀A12345|王营销人员甲|老王");
  // undone when the stripe is not written
  c.id = "234567";
  // An empty salesperson is allowed. Ending with false undoes this second issue, so one customer
  // row remains.
  c.salesperson = "";
  ASSERT_TRUE(issue::addNewCard(c, hold).posted());
  EXPECT_EQ(hold.end(false), rt::HeldUnit::End::Undone);
  EXPECT_EQ(scalar("select count(*) from sell_user"), "1");
  testsupport::expectNoOpenTransaction("after the issues");
}

TEST_F(IssueRule, AUsedNumberIsRefusedAndAFailedCommitKeepsNothing) {
  // The first issue is committed, so issuing the same number again is refused as NumberUsed, and
  // the refusal leaves nothing held.
  ASSERT_TRUE(issue::addNewCard(card(), hold).posted());
  ASSERT_EQ(hold.end(true), rt::HeldUnit::End::Kept);
  const Outcome used = issue::addNewCard(card(), hold);
  EXPECT_TRUE(used.refused(issue::NumberUsed));
  EXPECT_EQ(used.notice.text, "该卡号已使用!");
  EXPECT_FALSE(hold.held());
  issue::NewCard c = card();
  c.id = "234567";
  ASSERT_TRUE(issue::addNewCard(c, hold).posted());
  // The next COMMIT is made to fail. The unit ends as Failed, and the second number's rows are
  // gone from both tables.
  testsupport::failNextCommit(SQLITE_FULL);
  EXPECT_EQ(hold.end(true), rt::HeldUnit::End::Failed);
  EXPECT_EQ(scalar("select count(*) from sell_user"), "1");
  EXPECT_EQ(scalar("select count(*) from lsz"), "1");
  testsupport::expectNoOpenTransaction("after the failed commit");
}

// A failed insert reports InsertFailed with the database error but leaves the unit held. The
// caller has to end it or, as here, forget it, and then nothing is stored.
TEST_F(IssueRule, AFailedWriteLeavesTheHoldToItsOwner) {
  issue::NewCard c = card();
  c.name = QString(200, u'名');  // longer than its column
  const Outcome o = issue::addNewCard(c, hold);
  EXPECT_EQ(o.kind, Outcome::Failed);
  EXPECT_EQ(o.why, issue::InsertFailed);
  EXPECT_FALSE(o.error.isEmpty());
  EXPECT_TRUE(hold.held());
  hold.forget();
  EXPECT_EQ(scalar("select count(*) from sell_user"), "0");
  testsupport::expectNoOpenTransaction("after the failed write");
}
