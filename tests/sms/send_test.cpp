// The three sends and their result files.
#include <QDir>
#include <gtest/gtest.h>

#include <optional>

#include "sms/sms_fixture.h"
#include "support/disk_full.h"

using smstest::SmsTest;

namespace {
// Expected text of a call argument at the position of an output buffer (error, success or fail),
// compared with the client's recorded args.
const QString kBlanks = "<1024 blanks>";

// SetUp writes a line into both result files before each test, so a test can show that the window
// empties them even when a send ends early and rewrites them when it goes ahead.
class SmsSend : public SmsTest {
 protected:
  void SetUp() override {
    SmsTest::SetUp();
    // results of an earlier send
    for (const char* name : {"succsms.txt", "failsms.txt"}) {
      QFile f(path(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("old\r\n");
    }
  }
  // Customers 1..n; every third has no name; odd ones are men.
  w_sms* openWith(int n) {
    for (int i = 1; i <= n; ++i)
      customer(QString("%1").arg(i, 6, 10, QChar('0')), number(i), i % 3 == 0 ? "" : QString("客%1").arg(i),
               i % 2 ? "男" : "女");
    return open();
  }
  // Eleven-digit numbers: 139 followed by i zero-padded to eight digits, so number(12) is
  // 13900000012.
  static QString number(int i) { return QString("139%1").arg(i, 8, 10, QChar('0')); }
  // Moves every loaded customer to the chosen list (loaded highest card first).
  void chooseAll(w_sms* w) { w->cb_rightall->click(); }
  // The recorded SkMultiSend calls, in call order.
  std::vector<sms::FakeClient::Call> sends() { return client->callsOf("SkMultiSend"); }
  // Ends every line with CR LF, the line format of the result files.
  static QByteArray lines(const QStringList& ls) {
    QByteArray out;
    for (const QString& l : ls) out += l.toUtf8() + "\r\n";
    return out;
  }
  void expectEmptyResults() {
    EXPECT_EQ(file("succsms.txt"), "");
    EXPECT_EQ(file("failsms.txt"), "");
  }
};
}  // namespace

// ---- typed numbers ----

TEST_F(SmsSend, TypedNumbersEarlyEnds) {
  // On the typed-number page, a blank number list or blank text ends the send before any platform
  // call. A check result of 10001 (above 10000) is shown as a login or network failure. Any other
  // nonzero result, here 10000 or -1, shows the client's error text with the code appended. Every
  // row leaves the result files empty and the balance label unchanged.
  struct Case {
    const char* numbers;
    const char* text;
    std::int32_t check;
    const char* title;
    const char* message;
    QStringList ops;
  } cases[] = {
      {"", "hi", 0, "提示！", "没有可发送的手机信息！", {}},
      {"   ", "hi", 0, "提示！", "没有可发送的手机信息！", {}},
      {"13900000001", "  ", 0, "提示！", "没有可发送的短信信息！", {}},
      {"13900000001",
       "hi",
       10001,
       "发送短信失败",
       "短信用户未登录或登录超时！或网络故障！返回错误码：10001",
       {"SkCheckContent"}},
      {"13900000001", "hi", 10000, "短信内容非法！", "含非法词10000", {"SkCheckContent"}},
      {"13900000001", "hi", -1, "短信内容非法！", "含非法词-1", {"SkCheckContent"}},
  };
  w_sms* w = open();
  ASSERT_TRUE(w);
  client->errorText = "含非法词";
  for (const Case& c : cases) {
    // Per-row reset, so ops() lists only this click's calls.
    client->calls.clear();
    client->checkResults = {c.check};
    w->ie_2->setPlainText(c.numbers);
    w->ie_1->setPlainText(c.text);
    ui->expect(c.title, c.message);
    w->cb_8->click();
    EXPECT_EQ(client->ops(), c.ops) << c.message;
    expectEmptyResults();
    EXPECT_EQ(w->st_ye->text(), "未连接");
  }
}

TEST_F(SmsSend, TypedNumbersOneRequest) {
  w_sms* w = open();
  ASSERT_TRUE(w);
  // The numbers go out as a single request: newlines become CR LF, the empty line is kept and only
  // the ends of the whole list are trimmed.
  w->ie_2->setPlainText("13900000001\n\n13900000002\n13900000003  ");
  w->ie_1->setPlainText("  你好\n再见  ");
  client->checkResults = {0, 4};  // the second check's refusal does not stop the send
  client->errorText = "含非法词";
  client->balance = 88;
  ui->expect("短信内容非法！", "含非法词");
  ui->expect("提示！", "发送短信完成！");
  w->cb_8->click();
  // The content is checked twice with the same untrimmed text before the single send, and the good
  // send is followed by a balance query.
  ASSERT_EQ(client->ops(), QStringList({"SkCheckContent", "SkCheckContent", "SkMultiSend", "SkQueryAccu"}));
  EXPECT_EQ(client->calls[0].args, QStringList({"  你好\r\n再见  ", kBlanks}));
  EXPECT_EQ(client->calls[1].args, QStringList({"  你好\r\n再见  ", kBlanks}));
  EXPECT_EQ(client->calls[2].args, QStringList({"101", "", "", "13900000001\r\n\r\n13900000002\r\n13900000003",
                                                "你好\r\n再见", kBlanks, kBlanks, "1024", "1024"}));
  // The success and fail texts that the client returns for the first request replace the seeded
  // line, each ending in CR LF.
  EXPECT_EQ(file("succsms.txt"), "ok1\r\n");
  EXPECT_EQ(file("failsms.txt"), "bad1\r\n");
  // The balance label is the queried balance followed by " 点".
  EXPECT_EQ(w->st_ye->text(), "88 点");
  EXPECT_EQ(w->ie_2->toPlainText(), "13900000001\n\n13900000002\n13900000003  ");  // nothing cleared
}

TEST_F(SmsSend, TypedNumbersFailureAndBalance) {
  w_sms* w = open();
  ASSERT_TRUE(w);
  w->ie_2->setPlainText("13900000001");
  w->ie_1->setPlainText("hi");
  // Send result 3 is shown with its table text, and no balance query follows the failure.
  client->sendResults = {3};
  ui->expect("发送短信失败！", "账户余额不足！");
  w->cb_8->click();
  EXPECT_EQ(client->callsOf("SkQueryAccu").size(), 0u);
  EXPECT_EQ(file("succsms.txt"), "ok1\r\n");  // written whatever the result
  EXPECT_EQ(file("failsms.txt"), "bad1\r\n");
  EXPECT_EQ(w->st_ye->text(), "未连接");
  // A failed balance query after a good send empties the label instead of keeping the old text.
  client->queryResult = 9;
  ui->expect("提示！", "发送短信完成！");
  w->cb_8->click();
  EXPECT_EQ(w->st_ye->text(), "");
}

// Each of the three send buttons passes its own time field only while the box beside it is ticked.
// The text is trimmed but not checked for format, and a blank field or an unticked box sends an
// empty time.
TEST_F(SmsSend, SendTimeOnEveryPage) {
  birthday("000001", "13900000001", "'1980-12-12'", "0");
  w_sms* w = openWith(1);
  ASSERT_TRUE(w);
  w->ie_2->setPlainText("13900000001");
  w->ie_1->setPlainText("hi");
  // The typed box, the chosen list and lb_shouji each get one recipient, so every send button has
  // something to send.
  chooseAll(w);
  w->lb_dangri->item(0)->setSelected(true);
  w->cb_2->click();
  struct Page {
    QCheckBox* box;
    rt::SingleLineEdit* field;
    QPushButton* send;
  } pages[] = {
      {w->cbx_4, w->sle_1, w->cb_8}, {w->cbx_date, w->sle_date, w->cb_3}, {w->cbx_date1, w->sle_date1, w->cb_7}};
  for (const Page& p : pages) {
    struct Case {
      bool ticked;
      const char* typed;
      const char* sent;
    } cases[] = {{true, " 2026-12-13 08:00:00 ", "2026-12-13 08:00:00"},
                 {true, "2026/12/13 8:00", "2026/12/13 8:00"},
                 {true, "   ", ""},
                 {false, "2026-12-13 08:00:00", ""}};
    for (const Case& c : cases) {
      // The box is clicked only when its state differs, and the field is then enabled by force so
      // it can take text even when the box is unticked.
      if (p.box->isChecked() != c.ticked) p.box->click();
      p.field->setEnabled(true);
      p.field->setText(c.typed);
      client->calls.clear();
      ui->expect("提示！", "发送短信完成！");
      p.send->click();
      ASSERT_EQ(sends().size(), 1u);
      EXPECT_EQ(sends()[0].args[1], c.sent) << p.send->objectName().toStdString() << " " << c.typed;
    }
  }
}

// ---- chosen customers ----

TEST_F(SmsSend, BatchesOfFifty) {
  // cb_3 sends the chosen customers in requests of at most 50 numbers, each number followed by CR
  // LF; 120 customers give 50, 50 and 20. Each request's success and fail texts take one line of
  // the result files, and the chosen list is left as it was.
  struct Case {
    int customers;
    std::vector<int> batches;
  } cases[] = {{120, {50, 50, 20}}, {50, {50}}, {51, {50, 1}}, {1, {1}}};
  for (const Case& c : cases) {
    sql("delete from sell_user");
    w_sms* w = openWith(c.customers);
    ASSERT_TRUE(w);
    chooseAll(w);
    const QStringList chosen = items(w->mle_shouji);
    client->calls.clear();
    ui->expect("提示！", "发送短信完成！");
    w->cb_3->click();
    auto s = sends();
    ASSERT_EQ(s.size(), c.batches.size()) << c.customers;
    int at = c.customers;  // loaded highest card first
    QStringList succ, fail;
    for (size_t k = 0; k < s.size(); ++k) {
      QString list;
      // Numbers count down from the highest card to match the loaded order: the first batch of 120
      // runs from number(120) to number(71).
      for (int i = 0; i < c.batches[k]; ++i) list += number(at--) + "\r\n";
      EXPECT_EQ(s[k].args, QStringList({"101", "", "", list, "这是一个测试短信", kBlanks, kBlanks, "1024", "1024"}))
          << c.customers << " batch " << k;
      succ << QString("ok%1").arg(k + 1);
      fail << QString("bad%1").arg(k + 1);
    }
    EXPECT_EQ(file("succsms.txt"), lines(succ));
    EXPECT_EQ(file("failsms.txt"), lines(fail));
    EXPECT_EQ(items(w->mle_shouji), chosen);
    EXPECT_EQ(client->ops().last(), "SkQueryAccu");
    testsupport::closeAllWindows();
    client->calls.clear();
    sms::setClient(std::make_unique<sms::FakeClient>());  // numbering of the buffers starts again
    // The fixture's pointer is moved to the new client so the next row's expectations read the
    // right calls.
    client = static_cast<sms::FakeClient*>(&sms::client());
  }
}

// The second batch fails with code 6. The send stops there, both batches' results are written, and
// no balance query runs.
TEST_F(SmsSend, FailedBatchEndsTheSend) {
  w_sms* w = openWith(120);
  ASSERT_TRUE(w);
  chooseAll(w);
  client->sendResults = {0, 6};
  ui->expect("发送短信失败！", "手机号码格式错误！");
  w->cb_3->click();
  EXPECT_EQ(sends().size(), 2u);
  EXPECT_EQ(file("succsms.txt"), lines({"ok1", "ok2"}));  // the failed batch included
  EXPECT_EQ(file("failsms.txt"), lines({"bad1", "bad2"}));
  EXPECT_EQ(client->callsOf("SkQueryAccu").size(), 0u);
  EXPECT_EQ(w->st_ye->text(), "未连接");
}

// Ticking the salutation box shows a hint, expected by title only. Each chosen entry then gets its
// own request: salutation plus the trimmed text. The item added by hand before chooseAll stays
// first, and customer 3 has no name, so it gets only "先生:".
TEST_F(SmsSend, SalutationOnePerCustomer) {
  w_sms* w = openWith(4);
  ASSERT_TRUE(w);
  w->mle_shouji->addItem("13900000009|无性别|");
  chooseAll(w);
  ui->expect("提示！");
  w->cbx_3->click();
  w_sms::setBoxText(w->mle_sms, "  祝好  ");
  client->sendResults = {0, 0, 0, 0, 0};
  ui->expect("提示！", "发送短信完成！");
  w->cb_3->click();
  auto s = sends();
  ASSERT_EQ(s.size(), 5u);
  const QStringList to = {"13900000009", number(4), number(3), number(2), number(1)};
  const QStringList msg = {"无性别:祝好", "客4女士:祝好", "先生:祝好", "客2女士:祝好", "客1先生:祝好"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s[i].args[3], to[i]);
    EXPECT_EQ(s[i].args[4], msg[i]);
    EXPECT_EQ(s[i].args[5], kBlanks);  // full-size buffers before every request
    EXPECT_EQ(s[i].args[7], "1024");
  }
  EXPECT_EQ(client->calls[0].args[0], "  祝好  ");  // checked untrimmed, sent trimmed
  EXPECT_EQ(file("succsms.txt"), lines({"ok1", "ok2", "ok3", "ok4", "ok5"}));
}

// The third request fails with 10003. The first two results are written, but the failed request's
// results are not, unlike a failed batch.
TEST_F(SmsSend, SalutationFailureWritesNothingForIt) {
  w_sms* w = openWith(5);
  ASSERT_TRUE(w);
  chooseAll(w);
  ui->expect("提示！");
  w->cbx_3->click();
  client->sendResults = {0, 0, 10003};
  ui->expect("发送短信失败！", "网络故障！返回错误码：10003");
  w->cb_3->click();
  EXPECT_EQ(sends().size(), 3u);
  EXPECT_EQ(file("succsms.txt"), lines({"ok1", "ok2"}));
  EXPECT_EQ(file("failsms.txt"), lines({"bad1", "bad2"}));
}

TEST_F(SmsSend, ChosenCustomersEarlyEnds) {
  // On this page the content check runs before the blank text is noticed, unlike the typed-number
  // page, where blank text ends before any call.
  w_sms* w = openWith(2);
  ASSERT_TRUE(w);
  ui->expect("提示！", "没有可发送的手机信息！");
  w->cb_3->click();
  EXPECT_TRUE(client->calls.empty());
  expectEmptyResults();
  chooseAll(w);
  w_sms::setBoxText(w->mle_sms, "   ");
  // the check sees the blank text first
  ui->expect("提示！", "没有可发送的短信信息！");
  w->cb_3->click();
  EXPECT_EQ(client->ops(), QStringList({"SkCheckContent"}));
  EXPECT_EQ(client->calls[0].args, QStringList({"   ", kBlanks}));
  client->checkResults = {10001};
  ui->expect("发送短信失败", "短信用户未登录或登录超时！或网络故障！返回错误码：10001");
  w->cb_3->click();
  // 10000 is not above 10000, so it is shown as refused content with the error text, not as a
  // network failure.
  client->checkResults = {10000};
  client->errorText = "原因";
  ui->expect("短信内容非法！", "原因10000");
  w->cb_3->click();
  EXPECT_EQ(sends().size(), 0u);
  expectEmptyResults();
}

// ---- birthday customers ----

namespace {
// openBirthdays inserts n rows with syts 0 (the third without a name, odd ones men), opens the
// window and moves every lb_dangri item into lb_shouji.
class BirthdaySend : public SmsSend {
 protected:
  w_sms* openBirthdays(int n) {
    for (int i = 1; i <= n; ++i)
      birthday(QString("%1").arg(i, 6, 10, QChar('0')), number(i), "'1980-12-12'", "0",
               i == 3 ? "" : QString("寿%1").arg(i), i % 2 ? "男" : "女");
    w_sms* w = open();
    if (!w) return w;
    // Moving the first remaining item each time keeps lb_shouji in the loaded order.
    while (w->lb_dangri->count()) {
      w->lb_dangri->item(0)->setSelected(true);
      w->cb_2->click();
    }
    return w;
  }
};
}  // namespace

// After two checks, each birthday entry is its own request carrying the trimmed text. All four
// results are written, the balance is queried once at the end, and lb_shouji keeps its entries.
TEST_F(BirthdaySend, OneRequestPerEntry) {
  w_sms* w = openBirthdays(4);
  ASSERT_TRUE(w);
  w_sms::setBoxText(w->ie_shengrisms, " 生日快乐 ");
  client->balance = 5;
  ui->expect("提示！", "发送短信完成！");
  w->cb_7->click();
  EXPECT_EQ(client->ops(), QStringList({"SkCheckContent", "SkCheckContent", "SkMultiSend", "SkMultiSend", "SkMultiSend",
                                        "SkMultiSend", "SkQueryAccu"}));
  auto s = sends();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i].args, QStringList({"101", "", "", number(i + 1), "生日快乐", kBlanks, kBlanks, "1024", "1024"}));
  }
  EXPECT_EQ(file("succsms.txt"), lines({"ok1", "ok2", "ok3", "ok4"}));
  EXPECT_EQ(file("failsms.txt"), lines({"bad1", "bad2", "bad3", "bad4"}));
  EXPECT_EQ(w->st_ye->text(), "5 点");
  EXPECT_EQ(w->lb_shouji->count(), 4);
}

// The box text is never set, so the window's default birthday text is sent after each salutation.
// The third request fails with 11, and unlike the chosen-customer page, the failed entry's results
// are still written.
TEST_F(BirthdaySend, SalutationAndFailureOfTheThird) {
  w_sms* w = openBirthdays(5);
  ASSERT_TRUE(w);
  ui->expect("提示！");
  w->cbx_2->click();
  client->sendResults = {0, 0, 11};
  ui->expect("发送短信失败！", "服务器忙，请稍后再试！");
  w->cb_7->click();
  auto s = sends();
  ASSERT_EQ(s.size(), 3u);
  const QString text =
      "生日歌为你欢乐奏响，快乐幸福伴你成长。愿你的生活像蛋糕一样甜蜜芬芳。蜡烛点亮，请记得许下美好的愿望，XXXX祝你生日"
      "快乐！";
  EXPECT_EQ(s[0].args[4], "寿1先生:" + text);
  EXPECT_EQ(s[1].args[4], "寿2女士:" + text);
  EXPECT_EQ(s[2].args[4], "先生:" + text);
  EXPECT_EQ(file("succsms.txt"), lines({"ok1", "ok2", "ok3"}));  // the failed one included
  EXPECT_EQ(file("failsms.txt"), lines({"bad1", "bad2", "bad3"}));
  EXPECT_EQ(w->st_ye->text(), "未连接");
  EXPECT_EQ(client->callsOf("SkQueryAccu").size(), 0u);
}

// With lb_shouji empty the send ends at once; an item is then added by hand so the text checks can
// be reached.
TEST_F(BirthdaySend, EarlyEnds) {
  w_sms* w = openBirthdays(0);
  ASSERT_TRUE(w);
  ui->expect("提示！", "没有可发送的手机信息！");
  w->cb_7->click();
  w->lb_shouji->addItem("13900000001|甲|男");
  w_sms::setBoxText(w->ie_shengrisms, "  ");
  ui->expect("提示！", "没有可发送的短信信息！");  // before any check
  w->cb_7->click();
  EXPECT_TRUE(client->calls.empty());
  w_sms::setBoxText(w->ie_shengrisms, "hi");
  client->errorText = "坏";
  struct Case {
    std::int32_t rc;
    const char* title;
    const char* text;
  } cases[] = {{10001, "发送短信失败", "短信用户未登录或登录超时！或网络故障！返回错误码：10001"},
               {10000, "短信内容非法！", "坏10000"},
               {-1, "短信内容非法！", "坏-1"}};
  for (const Case& c : cases) {
    client->checkResults = {c.rc};
    ui->expect(c.title, c.text);
    w->cb_7->click();
  }
  EXPECT_EQ(sends().size(), 0u);
  expectEmptyResults();
  // a refused second check is shown and the send goes on
  client->checkResults = {0, 4};
  ui->expect("短信内容非法！", "坏");
  ui->expect("提示！", "发送短信完成！");
  w->cb_7->click();
  EXPECT_EQ(sends().size(), 1u);
}

// ---- result files ----

TEST_F(SmsSend, ResultFilesInTheAnsiCodePage) {
  // The success text is written in the system ANSI code page rather than UTF-8; the expected bytes
  // are the client's text encoded that way.
  w_sms* w = open();
  ASSERT_TRUE(w);
  client->successText = [](int) { return QString("成功"); };
  w->ie_2->setPlainText("13900000001");
  w->ie_1->setPlainText("hi");
  ui->expect("提示！", "发送短信完成！");
  w->cb_8->click();
  EXPECT_EQ(file("succsms.txt"), QByteArray("\xB3\xC9\xB9\xA6\r\n"));
}

// A directory in place of succsms.txt means the file cannot be opened. A stop-sign message naming
// it comes first, the send still goes out, and failsms.txt is written.
TEST_F(SmsSend, ResultFileThatCannotBeMadeIsReported) {
  ASSERT_TRUE(QFile::remove(path("succsms.txt")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("succsms.txt"));
  w_sms* w = open();
  ASSERT_TRUE(w);
  w->ie_2->setPlainText("13900000001");
  w->ie_1->setPlainText("hi");
  ui->expect("写结果文件失败");
  ui->expect("提示！", "发送短信完成！");
  w->cb_8->click();
  EXPECT_EQ(sends().size(), 1u);  // the send still goes out
  EXPECT_EQ(file("failsms.txt"), "bad1\r\n");
  ASSERT_EQ(ui->shown.size(), 2u);
  EXPECT_EQ(ui->shown[0].icon, rt::Icon::StopSign);
  EXPECT_TRUE(ui->shown[0].text.contains("succsms.txt"));
}

// The files open well, but the disk is full when the results are written: the failure is
// reported, the files are never said to be written.
TEST_F(SmsSend, ResultFilesThatCannotBeWrittenAreReported) {
  w_sms* w = open();
  ASSERT_TRUE(w);
  // DiskFull is created from inside successText, so the disk fills between opening the files and
  // writing them, and it is reset right after the click.
  std::optional<testsupport::DiskFull> full;
  client->successText = [&](int) {
    // the platform answers once the result files are open
    if (!full) full.emplace();
    return QString("ok1");
  };
  w->ie_2->setPlainText("13900000001");
  w->ie_1->setPlainText("hi");
  ui->expect("写结果文件失败");
  ui->expect("提示！", "发送短信完成！");
  w->cb_8->click();
  full.reset();
  EXPECT_EQ(sends().size(), 1u);
  ASSERT_EQ(ui->shown.size(), 2u);
  EXPECT_EQ(ui->shown[0].icon, rt::Icon::StopSign);
  EXPECT_TRUE(ui->shown[0].text.contains("succsms.txt")) << ui->shown[0].text.toStdString();
  EXPECT_TRUE(ui->shown[0].text.contains("failsms.txt")) << ui->shown[0].text.toStdString();
  // succsms.txt stays empty: opening it truncated it, and the write then failed.
  EXPECT_EQ(file("succsms.txt"), "");
}
