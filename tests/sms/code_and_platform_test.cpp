/*
 * Checks three parts of the SMS code outside the window: sms_code, which maps platform return
 * codes to message text; sms_recipient, which parses a "number|name|sex" list item and builds its
 * salutation; and sms::SimulatedPlatform. The sms_code tests use the SmsTest fixture so that rows
 * of the sms_code table can be added, or the table dropped. The recipient test needs no fixture.
 * The Simulated fixture gives each test its own platform, built with 3 as its second argument, and
 * its send helper resets both output lists and sizes before every SkMultiSend.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "platform/sms/sms.h"
#include "sms/sms_fixture.h"
#include "varnel/sms/sms_code.h"
#include "varnel/sms/sms_results.h"

using smstest::SmsTest;

namespace {
// Empty subclass that gives the sms_code tests the SmsTest setup, including its sql helper, under
// their own suite name.
class SmsCode : public SmsTest {};
}  // namespace

// Codes above 10000 become the network-failure text with the code appended, up to the int32
// maximum 2147483647. 10000 itself and codes missing from the table get the generic "错误码:" prefix
// plus the code. 0, -1, 5 and 11 read their text from the table.
TEST_F(SmsCode, TextsByCode) {
  struct Case {
    std::int32_t code;
    const char* text;
  } cases[] = {
      {10001, "网络故障！返回错误码：10001"},
      {2147483647, "网络故障！返回错误码：2147483647"},
      {10000, "错误码:10000"},  // looked up, not a network failure
      {0, "操作成功！"},
      {-1, "未知错误！"},
      {5, "短信内容过长！"},
      {11, "服务器忙，请稍后再试！"},
      {99, "错误码:99"},
      {-7, "错误码:-7"},
  };
  for (const Case& c : cases) EXPECT_EQ(sms_code(c.code), QString::fromUtf8(c.text)) << c.code;
  // The lookups must not leave an open transaction that carries a negative SQLCode.
  EXPECT_FALSE(rt::sqlca().inTransaction() && rt::sqlca().SQLCode < 0);
}

// Rows are added to see how sms_code treats a duplicate code and empty or null messages; the table
// is then dropped.
TEST_F(SmsCode, OddRowsAndMissingTable) {
  sql("insert into sms_code (code, message) values (5, 'again')");
  sql("insert into sms_code (code, message) values (20, '')");
  sql("insert into sms_code (code, message) values (21, null)");
  EXPECT_EQ(sms_code(5), "错误码:5");  // two rows: the read fails
  // An empty or a null message comes back as an empty string, not as the generic code text.
  EXPECT_EQ(sms_code(20), "");
  EXPECT_EQ(sms_code(21), "");
  sql("drop table sms_code");
  EXPECT_EQ(sms_code(1), "错误码:1");  // no box either: the scripted UI would fail
  // A code above 10000 still gets the network text after the drop, so that case does not depend on
  // the table.
  EXPECT_EQ(sms_code(10002), "网络故障！返回错误码：10002");
}

// The item is trimmed, the number runs up to the first '|', the sex follows the last '|', and the
// name is everything between. So "13900000003|王|五|" gives the name "王|五" and an empty sex, and
// "13900000007|钱" takes "钱" as the sex with an empty name.
TEST(SmsRecipient, SplitAndSalutation) {
  struct Case {
    const char* item;
    const char* shouji;
    const char* name;
    const char* xb;
    const char* salutation;
  } cases[] = {
      {"13900000001|张三|男", "13900000001", "张三", "男", "张三先生:"},
      {"  13900000002|李四|女  ", "13900000002", "李四", "女", "李四女士:"},
      {"13900000003|王|五|", "13900000003", "王|五", "", "王|五:"},
      {"13900000004||男", "13900000004", "", "男", "先生:"},
      {"13900000005|赵六|男 ", "13900000005", "赵六", "男", "赵六先生:"},
      {"13900000006", "13900000006", "", "", ":"},
      {"13900000007|钱", "13900000007", "", "钱", ":"},
  };
  for (const Case& c : cases) {
    sms_recipient r = sms_recipient::split(QString::fromUtf8(c.item));
    EXPECT_EQ(r.shouji, QString::fromUtf8(c.shouji)) << c.item;
    EXPECT_EQ(r.name, QString::fromUtf8(c.name)) << c.item;
    EXPECT_EQ(r.xb, QString::fromUtf8(c.xb)) << c.item;
    // salutation() is the name, then 先生 for 男, 女士 for 女 or nothing for any other sex, then an
    // ASCII colon. A bare number therefore gives just ":".
    EXPECT_EQ(r.salutation(), QString::fromUtf8(c.salutation)) << c.item;
  }
}

namespace {
// Each test owns a platform built with an empty first argument and 3 as its second; the tests
// treat 3 as the starting balance, which SkQueryAccu reports after login.
class Simulated : public SmsTest {
 protected:
  sms::SimulatedPlatform p{QString(), 3};
  QString succ, fail;
  std::int32_t ss = 1024, fs = 1024;
  // Both output strings are reset to 1024 blanks and both sizes to 1024 before every call, so a
  // send never starts with the previous send's lists or shrunken sizes.
  std::int32_t send(const QString& list, const QString& time = "", const QString& msg = "hi") {
    succ = fail = QString(1024, ' ');
    ss = fs = 1024;
    return p.SkMultiSend(101, time, "", list, msg, succ, fail, ss, fs);
  }
};
}  // namespace

// Before SkInit succeeds, a content check returns kNoLogin, a code above 10000, while sends and
// balance queries return kNotLoggedIn.
TEST_F(Simulated, LoginGatesEverything) {
  QString err(1024, ' ');
  std::int32_t fee = 0;
  EXPECT_EQ(p.SkCheckContent("hi", err), sms::SimulatedPlatform::kNoLogin);
  EXPECT_GT(p.SkCheckContent("hi", err), 10000);
  EXPECT_EQ(send("13900000001"), sms::SimulatedPlatform::kNotLoggedIn);
  EXPECT_EQ(p.SkQueryAccu(fee), sms::SimulatedPlatform::kNotLoggedIn);
  struct Case {
    const char* host;
    const char* user;
    const char* pass;
    int mode;
    const char* phost;
    int pport;
    std::int32_t rc;
  } cases[] = {
      {"sms1.example.com", "u", "p", 0, "", 0, sms::SimulatedPlatform::kNetwork},
      {"sms1.example.com:", "u", "p", 0, "", 0, sms::SimulatedPlatform::kNetwork},
      {"sms1.example.com:70000", "u", "p", 0, "", 0, sms::SimulatedPlatform::kNetwork},
      {"sms1.example.com:9900", "u", "p", 2, "", 80, sms::SimulatedPlatform::kNetwork},
      {"sms1.example.com:9900", "u", "p", 2, "10.0.0.1", 0, sms::SimulatedPlatform::kNetwork},
      {"sms1.example.com:9900", "", "p", 0, "", 0, sms::SimulatedPlatform::kBadLogin},
      {"sms1.example.com:9900", "u", "", 0, "", 0, sms::SimulatedPlatform::kBadLogin},
      {"sms1.example.com:9900", "u", "p", 2, "10.0.0.1", 8080, 0},
      {"sms1.example.com:9900", "u", "p", 0, "", 0, 0},
  };
  // The host needs a port in range after ':' (a bare colon or 70000 gives kNetwork). Mode 2 needs
  // both a proxy host and a nonzero proxy port. A blank user or password gives kBadLogin. Only the
  // last two rows log in.
  for (const Case& c : cases)
    EXPECT_EQ(p.SkInit(c.host, c.user, c.pass, c.mode, c.phost, c.pport, "", ""), c.rc) << c.host;
  EXPECT_TRUE(p.loggedIn());
  EXPECT_EQ(p.SkQueryAccu(fee), 0);
  // The balance is still the constructor's 3, so logging in charges nothing.
  EXPECT_EQ(fee, 3);
  EXPECT_EQ(p.SkLogout(), 0);
  EXPECT_FALSE(p.loggedIn());
}

TEST_F(Simulated, SendsRecordsAndLists) {
  ASSERT_EQ(p.SkInit("h:9900", "u", "p", 0, "", 0, "", ""), 0);
  QString err(1024, ' ');
  // 501 characters is over the length limit, and the refusal text is written into err.
  EXPECT_EQ(p.SkCheckContent(QString(501, 'x'), err), sms::SimulatedPlatform::kTooLong);
  EXPECT_EQ(err, "短信内容过长！");
  EXPECT_EQ(p.SkCheckContent("", err), 0);
  // An empty recipient list is refused with kTooMany.
  EXPECT_EQ(send("", ""), sms::SimulatedPlatform::kTooMany);
  // The time must use dashes and colons and name a real calendar day; both slashes and an
  // impossible day of the month give kBadTime.
  EXPECT_EQ(send("13900000001", "2026/12/12 10:00:00"), sms::SimulatedPlatform::kBadTime);
  EXPECT_EQ(send("13900000001", "2026-02-30 10:00:00"), sms::SimulatedPlatform::kBadTime);
  // The list is split on CR LF and empty lines are dropped. The too-short 12345 goes to the fail
  // list and the two valid numbers go to the comma-joined success list. Each accepted number costs
  // one unit, leaving 1 of the 3.
  EXPECT_EQ(send("13900000001\r\n12345\r\n\r\n13900000002\r\n", "2026-12-13 08:00:00", "生日快乐"), 0);
  EXPECT_EQ(succ, "13900000001,13900000002");
  EXPECT_EQ(fail, "12345");
  std::int32_t fee = 0;
  p.SkQueryAccu(fee);
  EXPECT_EQ(fee, 1);
  // Two numbers with one unit left: the whole send is refused with kNoBalance, and nothing is
  // recorded for it.
  EXPECT_EQ(send("13900000003\r\n13900000004"), sms::SimulatedPlatform::kNoBalance);
  // Each accepted number is appended to smssent.txt as a tab-separated line ending in number, time
  // and message.
  QFile f(path("smssent.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith("\t13900000001\t2026-12-13 08:00:00\t生日快乐")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains("\t13900000002\t"));
}

// A starting balance of 100 covers every send in this test.
TEST_F(Simulated, ListsFitTheirBuffersAndRecordFailureIsReported) {
  sms::SimulatedPlatform big(QString(), 100);
  ASSERT_EQ(big.SkInit("h:9900", "u", "p", 0, "", 0, "", ""), 0);
  QStringList nums;
  for (int i = 0; i < 5; ++i) nums << QString("1390000000%1").arg(i);
  QString s, f;
  std::int32_t ss = 30, fs = 30;  // room for two numbers and a comma, with the terminating zero
  // Only as many comma-joined numbers as fit in size 30 are written into s. All five are still
  // sent and charged, since the balance later stands at 95.
  ASSERT_EQ(big.SkMultiSend(101, "", "", nums.join("\r\n"), "m", s, f, ss, fs), 0);
  EXPECT_EQ(s, "13900000000,13900000001");
  ASSERT_TRUE(QFile::remove(path("smssent.txt")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("smssent.txt"));  // the record cannot be written
  // When smssent.txt cannot be written, the send returns kUnknown.
  EXPECT_EQ(big.SkMultiSend(101, "", "", "13900000009", "m", s, f, ss, fs), sms::SimulatedPlatform::kUnknown);
  std::int32_t fee = 0;
  big.SkQueryAccu(fee);
  EXPECT_EQ(fee, 95);  // nothing charged for the unrecorded send
}
