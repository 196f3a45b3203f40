// The customer record save and the address pick list, on a start-folder database.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "customer_fixture.h"
#include "rt/sql.h"
#include "support/refusal.h"
#include "varnel/customer/record.h"

using customer_test::Customer;

namespace {

// Each test starts from card 000123 as addCard writes it, with full data.
class RecordRule : public Customer {
 protected:
  void SetUp() override {
    Customer::SetUp();
    addCard("000123");
  }
  // The form of card 000123 as the operator left it.
  static customer::Record record() {
    customer::Record r;
    r.id = "000123";
    r.name = "李雷";
    r.sex = "女";
    // The spaces around the age are dropped: the first test expects nl to be stored as 33.
    r.age = " 33 ";
    r.address = "南街2号";
    r.plate = "京B1";
    r.area = "保定";
    r.mobile = "139";
    r.idType = "身份证";
    r.idNumber = "X1";
    r.month = "3";
    r.day = "7";
    // Typed without leading zeros; the first test expects it stored as 2031-06-09 00:00:00.
    r.validity = "2031-6-9";
    // Only the number and its space are kept: yxyg becomes "10001 ".
    r.salesperson = "10001 赵六";
    r.cardClass = "普通卡";
    r.carClass = "出租车";
    // Fixed, so changshengri comes out as 2026-03-07 for month 3 and day 7.
    r.today = rt::Date(2026, 12, 12);
    return r;
  }
  QString stored() {
    // The columns the form writes, joined with '|' in a fixed order.
    return scalar(
        "select name||'|'||xb||'|'||nl||'|'||zz||'|'||cphm||'|'||shengri||'|'||gddh||'|'||shouji||'|'||yxyg||'|'||"
        "zjlx||'|'||zjhm||'|'||srlx||'|'||changshengri||'|'||valid||'|'||jyklx||'|'||khlx "
        "from sell_user where id = '000123'");
  }
  QString untouched() {
    // Columns the form does not write; a save must leave them as addCard stored them.
    return scalar(
        "select jfcs||'|'||scye||'|'||ye||'|'||khrq||'|'||scfsrq||'|'||bz||'|'||dw||'|'||qtxx "
        "from sell_user where id = '000123'");
  }
};

TEST_F(RecordRule, WritesTheFormsColumnsInOneUnit) {
  const QString before = untouched();
  const Outcome o = customer::saveRecord(record());
  ASSERT_TRUE(o.posted()) << o.error.toStdString();
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(stored(),
            "李雷|女|33|南街2号|京B1|1980-03-07 00:00:00|保定|139|10001 |身份证|X1|公历|2026-03-07 00:00:00|"
            "2031-06-09 00:00:00|普通卡|出租车");
  EXPECT_EQ(untouched(), before);
}

TEST_F(RecordRule, NoBirthdayNoEmployeeAndABlankValidity) {
  customer::Record r = record();
  // With no month or day, both birthdays fall to 1900-01-01 even though lunar is set.
  r.month = r.day = "";
  r.lunar = true;  // no birthday: nothing to convert
  // A salesperson of spaces is stored as 无, and a blank validity as 1900-01-01 00:00:00.
  r.salesperson = "  ";
  r.validity = "  ";
  ASSERT_TRUE(customer::saveRecord(r).posted());
  EXPECT_EQ(scalar("select shengri||'|'||changshengri||'|'||srlx||'|'||yxyg||'|'||valid from sell_user"),
            "1900-01-01 00:00:00|1900-01-01 00:00:00|农历|无|1900-01-01 00:00:00");
}

TEST_F(RecordRule, FieldFaultsRefuseInOrderAndWriteNothing) {
  // The order of the checks shows in the cases: "abc" with April 31 and 明年 fails on the age, and a
  // bad birthday wins over a bad validity.
  struct Case {
    const char* name;
    QString age, month, day, validity;
    int why;
    QString text;
  } cases[] = {
      {"age not whole", "1.5", "3", "7", "", customer::AgeNotWhole, "年龄必须为整数!"},
      {"age first of all faults", "abc", "4", "31", "明年", customer::AgeNotWhole, "年龄必须为整数!"},
      {"a day April has not", "0", "4", "31", "", customer::BadBirthday, "出生日期输入有误!"},
      {"a month without a day", "0", "5", "", "", customer::BadBirthday, "出生日期输入有误!"},
      {"birthday before validity", "0", "", "9", "2030-13-01", customer::BadBirthday, "出生日期输入有误!"},
      {"validity no date", "0", "3", "7", "2030-13-01", customer::BadValidity,
       "输入卡有效期有误或格式错误!\r应按如下格式：yyyy-mm-dd"},
  };
  const QString before = stored();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    customer::Record r = record();
    r.age = c.age;
    r.month = c.month;
    r.day = c.day;
    r.validity = c.validity;
    const Outcome o = customer::saveRecord(r);
    // Checks the reason, the title, the text and the stop icon.
    ASSERT_NO_FATAL_FAILURE(testsupport::expectRefused(o, c.why, "错误!", c.text, rt::Icon::StopSign));
    EXPECT_FALSE(rt::sqlca().inTransaction());
    // Each refusal leaves the row as it was before any case ran.
    EXPECT_EQ(stored(), before);
  }
}

TEST_F(RecordRule, AWriteThatCannotBeStoredFailsAndKeepsTheRow) {
  struct Case {
    const char* name;
    QString arrange;  // run before the save ("" for none)
    bool commitFails, text;
  } cases[] = {
      {"card frozen meanwhile", "update sell_user set bz = 1", false, false},
      {"card removed meanwhile", "delete from sell_user", false, false},
      {"commit fails", "", true, true},
  };
  // A frozen card (bz = 1) or a removed one makes the save fail with no error text, while a failed
  // commit fails with text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sql("delete from sell_user");
    addCard("000123");
    if (!c.arrange.isEmpty()) sql(c.arrange);
    const QString before = stored();
    if (c.commitFails) testsupport::failNextCommit(SQLITE_FULL);
    const Outcome o = customer::saveRecord(record());
    // Cleared right away, so an armed failure the save did not use cannot hit a later statement.
    testsupport::failNextCommit(0);
    ASSERT_EQ(o.kind, Outcome::Failed);
    EXPECT_EQ(!o.error.isEmpty(), c.text) << o.error.toStdString();
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(stored(), before);
  }
}

TEST_F(RecordRule, TheAddressListGetsAMissingAddressOnce) {
  EXPECT_TRUE(customer::rememberAddress("东街1号"));
  // The second call finds the address already listed; it reports success and adds no row.
  EXPECT_TRUE(customer::rememberAddress("东街1号"));
  EXPECT_EQ(scalar("select count(*) from sell_zz where jtzz = '东街1号'"), "1");
  testsupport::failNextCommit(SQLITE_FULL);
  // The forced SQLITE_FULL commit makes the call return false, adds no row and leaves no
  // transaction open.
  EXPECT_FALSE(customer::rememberAddress("西街9号"));
  testsupport::failNextCommit(0);
  EXPECT_EQ(scalar("select count(*) from sell_zz"), "1");
  EXPECT_FALSE(rt::sqlca().inTransaction());
}

}  // namespace
