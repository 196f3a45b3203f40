#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <sqlite3.h>

#include "support/fixture_helpers.h"
#include "accrual_fixture.h"

using accrual_test::Accrual;

namespace {
const char* kConfirm = "请再次确认积分充值额:[47.02]分?";
}

TEST_F(Accrual, PostingCreditsTheCardAndWritesTheJournal) {
  QDir::setCurrent(QDir::tempPath());
  open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    w->sle_beizhu->SetText("洗车");
    w->sle_2->SetText("王五五");  // what the screen shows is what the journal gets
    ui->expect("提示", kConfirm, 1);
    post(w);
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::Exclamation);
    EXPECT_EQ(ui->shown.back().buttons, rt::Buttons::OKCancel);
    // the window stays as it was
    EXPECT_FALSE(w->isClosing());
    EXPECT_EQ(w->sle_9->text(), "1000");
  });
  EXPECT_EQ(scalar("select ye || '|' || scye || '|' || jfcs || '|' || scfsrq from sell_user where id = '000123'"),
            "1047.02|1547.52|18|2026-12-12 10:30:00");
  EXPECT_EQ(
      scalar("select rq || '|' || user_id || '|' || tsncode || '|' || user_name || '|' || user_cphm || '|' || "
             "petrolfse || '|' || petrolliters || '|' || petrolPrice || '|' || fse || '|' || ye || '|' || bz || "
             "'|' || jfsp || '|' || dgy || '|' || yhje || '|' || beiyong1 || '|' || beiyong2 from lsz"),
      "2026-12-12 10:30:00|000123|2|王五五|冀A12345|300|47.0219|6.38|47.02|1047.02|0|93号汽油|无|0|系统管理员|洗车");
  EXPECT_EQ(g_message, "sell_ok");
  EXPECT_EQ(QDir::currentPath(), QDir(current_dir).canonicalPath());
}

TEST_F(Accrual, ReversalsAndZeroAmounts) {
  sql("update sell_user set jfcs = 5");
  open("000123", [&](w_addvalue* w) {
    sale(w, "-300", "2.");
    EXPECT_EQ(w->sle_jf->text(), "-47.02");
    ui->expect("提示", "请再次确认积分充值额:[-47.02]分?", 1);
    post(w);
  });
  EXPECT_EQ(scalar("select ye || '|' || jfcs || '|' || scfsrq from sell_user"), "952.98|4|2026-12-01 09:15:00");
  EXPECT_EQ(scalar("select tsncode || '|' || fse || '|' || petrolfse from lsz"), "4|-47.02|-300");
  open("000123", [&](w_addvalue* w) {
    sale(w, "0", "2.");
    ui->expect("提示", "请再次确认积分充值额:[0.00]分?", 1);
    post(w);
  });
  EXPECT_EQ(scalar("select tsncode from lsz order by lsh desc limit 1"), "2");
  EXPECT_EQ(scalar("select jfcs from sell_user"), "5");
}

TEST_F(Accrual, DailyLimits) {
  addCard("000200", "柴油卡");
  addCard("000201", "储值卡");
  // today's earlier sales of the card, one of them at midnight; yesterday's and tomorrow's
  // midnight rows do not count
  sql("insert into lsz (rq, user_id, user_name, tsncode, petrolfse) values "
      "('2026-12-12 00:00:00', '000123', 'x', 2, 1000), ('2026-12-12 09:00:00', '000123', 'x', 4, -100), "
      "('2026-12-12 09:30:00', '000123', 'x', 1, 3000), ('2026-12-11 23:59:59', '000123', 'x', 2, 900), "
      "('2026-12-13 00:00:00', '000123', 'x', 2, 900), ('2026-12-12 09:00:00', '000200', 'x', 2, 9000)");
  // 3900 today: 1100 more reaches the limit exactly and passes, one cent more does not
  open("000123", [&](w_addvalue* w) {
    ui->expect("错误", "当日加油金额超过5000元！");
    sale(w, "1100.01", "2.");
    post(w);
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    sale(w, "1100", "2.");
    ui->expect("提示");
    post(w);
  });
  open("000200", [&](w_addvalue* w) {
    ui->expect("错误", "当日加油金额超过10000元！");
    sale(w, "1000.5", "3.");
    post(w);
  });
  // a limit of 0 refuses every sale that leaves a positive day total
  g_limt_chaiyou = rt::Decimal(0);
  addCard("000202", "柴油卡");
  open("000202", [&](w_addvalue* w) {
    ui->expect("错误", "当日加油金额超过0元！");
    sale(w, "1", "3.");
    post(w);
  });
  open("000201", [&](w_addvalue* w) {
    // the click takes the focus out of the amount: a card without fuels has no price to read
    ui->expect("错误", "读取油价时出错！");
    ui->expect("错误", "加油卡类型错误！");
    testsupport::Driver(w).type("sle_10", "1");
    post(w);
  });
  EXPECT_EQ(scalar("select count(*) from lsz"), "7");
}

TEST_F(Accrual, NullDailyLimitLetsTheSaleThrough) {
  // an earlier sale today, so a limit read as 0 would refuse any amount
  std::optional<rt::Decimal> none;
  struct Case {
    QString card, type, product, amount;
    std::optional<rt::Decimal> qiyou, chaiyou;
    QString refusal;  // empty: the sale is posted
  } cases[] = {
      {"000301", "汽油卡", "2.", "300", none, rt::Decimal(0), ""},
      {"000302", "柴油卡", "3.", "300", rt::Decimal(0), none, ""},
      {"000303", "汽油卡", "2.", "300", none, none, ""},
      {"000304", "汽油卡", "2.", "300", rt::Decimal(100), none, "当日加油金额超过100元！"},
      {"000305", "柴油卡", "3.", "300", none, rt::Decimal(250), "当日加油金额超过250元！"},
      {"000306", "汽油卡", "2.", "100", rt::Decimal(150), none, "当日加油金额超过150元！"},
      {"000307", "储值卡", "", "300", none, none, "加油卡类型错误！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card.toStdString());
    addCard(c.card, c.type);
    sql("insert into lsz (rq, user_id, user_name, tsncode, petrolfse) values ('2026-12-12 09:00:00', '" + c.card +
        "', 'x', 2, 60)");
    g_limt_qiyou = c.qiyou;
    g_limt_chaiyou = c.chaiyou;
    const QString before = scalar("select count(*) from lsz");
    ASSERT_TRUE(open(c.card, [&](w_addvalue* w) {
      if (c.product.isEmpty()) w->sle_10->SetText(c.amount);  // no fuel of its own to price
      else sale(w, c.amount, c.product);
      if (c.refusal.isEmpty()) {
        ui->expect("提示");
        post(w);
      } else {
        // the click takes the focus out of the amount: a card without fuels has no price to read
        if (c.product.isEmpty()) ui->expect("错误", "读取油价时出错！");
        ui->expect("错误", c.refusal);
        post(w);
        EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      }
    }));
    EXPECT_EQ(scalar("select count(*) from lsz").toInt() - before.toInt(), c.refusal.isEmpty() ? 1 : 0);
    EXPECT_EQ(scalar("select count(*) from lsz where user_id = '" + c.card + "' and petrolfse = " + c.amount),
              c.refusal.isEmpty() ? "1" : "0");
  }
}

TEST_F(Accrual, DiscountSalespersonAndAmountChecks) {
  addCard("000200", "金汽油卡");
  open("000200", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    struct Case {
      QString discount, amount;
      int person;  // list index chosen, -1 none
      QString title, text;
    } cases[] = {
        {"0", "300", -1, "提示！", "有优惠金额的交易必须要有对应的营销员工！"},
        {"5元", "300", -1, "提示！", "优惠金额必须为数字！"},
        {"5元", "300", 1, "提示！", "优惠金额必须为数字！"},
        {"", "", -1, "错误", "输入必须是数字!"},
        {"", "3o0", -1, "错误", "输入必须是数字!"},
        // numbers too long to hold, once read as other values, and amounts beyond the column
        {"", "99999999999999999999", -1, "错误", "输入必须是数字!"},
        {"", "15043347303473030374", -1, "错误", "输入必须是数字!"},
        {"1e12", "300", 1, "提示！", "优惠金额必须为数字！"},
        {"", "100000000000", -1, "错误", "当日加油金额超过5000元！"},
    };
    for (const Case& c : cases) {
      w->sle_youhui->SetText(c.discount);
      w->sle_10->SetText(c.amount);
      w->ddlb_xyyg->SelectItem(c.person + 1);
      ui->expect(c.title, c.text);
      post(w);
    }
    // without a daily limit, an amount beyond what the column holds is refused all the same
    g_limt_qiyou.reset();
    w->sle_youhui->SetText("");
    w->sle_10->SetText("100000000000");
    ui->expect("错误", "输入必须是数字!");
    post(w);
    g_limt_qiyou = rt::Decimal(5000);
    // cancelling the confirmation writes nothing
    w->sle_youhui->SetText("12.5");
    w->sle_10->SetText("300");
    w->ddlb_xyyg->SelectItem(2);  // 00002 王二
    ui->expect("提示", kConfirm, 2);
    post(w);
    EXPECT_EQ(scalar("select count(*) from lsz"), "0");
    ui->expect("提示", kConfirm, 1);
    post(w);
  });
  EXPECT_EQ(scalar("select dgy || '|' || yhje || '|' || fse from lsz"), "00002 |12.5|47.02");
}

TEST_F(Accrual, FailedPostingsLeaveTheCardAlone) {
  open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    ui->expect("提示", kConfirm, 1);
    post(w);
    g_message = "";
    // a second OK on the same screen: the balance read back is not the one shown
    ui->expect("提示", kConfirm, 1);
    ui->expect("错误", "积分充值失败!");
    post(w);
    // the journal refuses an over-long remark: the card update goes back with it
    w->sle_9->SetText("1047.02");
    w->sle_beizhu->SetText(QString(41, 'x'));
    ui->expect("提示", kConfirm, 1);
    ui->expect("错误", "积分充值失败!");
    post(w);
    // the card was frozen after it was loaded
    w->sle_beizhu->SetText("");
    sql("update sell_user set bz = 1");
    ui->expect("提示", kConfirm, 1);
    ui->expect("错误", "积分充值失败!");
    post(w);
    // the card is gone: a sale of 0 points to a balance of 0 cannot slip through
    sql("delete from sell_user");
    sale(w, "0", "2.");
    w->sle_9->SetText("0");
    ui->expect("提示", "请再次确认积分充值额:[0.00]分?", 1);
    ui->expect("错误", "积分充值失败!");
    post(w);
    EXPECT_FALSE(rt::sqlca().inTransaction());
  });
  EXPECT_EQ(scalar("select count(*) from lsz"), "1");
  EXPECT_EQ(g_message, "");
}

TEST_F(Accrual, EnterOnThePicturesActsAsAClick) {
  open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    ui->expect("提示", kConfirm, 2);
    QApplication::setActiveWindow(w);
    w->p_2->setFocus();
    QTest::keyClick(w->p_2, Qt::Key_Return);
    EXPECT_EQ(ui->shown.size(), 1u);
    const struct {
      rt::PictureButton* from;
      Qt::Key key;
      rt::PictureButton* focusAfter;
    } cases[] = {
        {w->p_2, Qt::Key_Right, w->p_1}, {w->p_2, Qt::Key_Up, w->p_1},   {w->p_2, Qt::Key_Left, w->p_2},
        {w->p_2, Qt::Key_Down, w->p_2},  {w->p_1, Qt::Key_Left, w->p_2}, {w->p_1, Qt::Key_Up, w->p_2},
        {w->p_1, Qt::Key_Right, w->p_2}, {w->p_1, Qt::Key_Down, w->p_2},
    };
    for (const auto& c : cases) {
      c.from->setFocus();
      QTest::keyClick(c.from, c.key);
      EXPECT_TRUE(c.focusAfter->hasFocus()) << c.from->objectName().toStdString() << " " << c.key;
    }
    EXPECT_EQ(w->p_2->pictureName(), "image\\lt_button1.gif");
    w->p_1->setFocus();
    EXPECT_EQ(w->p_2->pictureName(), "image\\lt_button.gif");
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit1.gif");
    QTest::keyClick(w->p_1, Qt::Key_Return);
    EXPECT_TRUE(w->isClosing());
  });
}

// OK posts what the screen shows at that moment: the product in the list and the amount in
// the field, priced again; a product that cannot be priced is not posted.
TEST_F(Accrual, OkPricesTheProductShownNow) {
  sql("insert into jfsp (id, jfsp, petrolprice) values (5, '98号汽油', 0)");
  open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    EXPECT_EQ(w->sle_jf->text(), "47.02");
    // the product editor's reply rebuilds the list at the window's next tick: the first
    // product is chosen and shown, though the amount field was not left since
    rt::message().StringParm = "SET_OK";
    testsupport::Driver(w).tick();
    ASSERT_EQ(w->ddlb_2->text().left(3), "10.");
    ui->expect("提示", "请再次确认积分充值额:[42.86]分?", 1);
    post(w);
    EXPECT_EQ(w->st_26->text(), "42.86");
    // a product without a price: its boxes when it is picked and the field left, and OK
    // refuses it
    w->sle_9->SetText("1042.86");
    ui->expect("错误", "读取油价时出错！");
    ui->expect("错误", "读取油价时出错！");
    sale(w, "300", "5.");
    ui->expect("错误", "读取油价时出错！");
    post(w);
    // a product deleted after it was picked
    sale(w, "300", "2.");
    sql("delete from jfsp where id = 2");
    ui->expect("错误", "读取油价时出错！");
    post(w);
    EXPECT_FALSE(rt::sqlca().inTransaction());
  });
  EXPECT_EQ(
      scalar("select group_concat(jfsp || '|' || petrolPrice || '|' || petrolliters || '|' || fse, ';') from lsz"),
      "97号汽油|7|42.8571|42.86");
  EXPECT_EQ(scalar("select ye from sell_user"), "1042.86");
}

// Points by the conversion rule are worked out again at OK; a per-unit rule without a unit
// amount cannot count and is refused with a message instead of posting 0.
TEST_F(Accrual, OkAppliesTheRuleOrRefusesIt) {
  sql("insert into autopoints (id, class, org, chang, weishu) values (1, '1', 10, 1, '1')");
  open("000123", [&](w_addvalue* w) {
    sale(w, "356.5", "2.");
    rt::message().StringParm = "CHG_AUTOPOINTS";
    testsupport::Driver(w).tick();
    EXPECT_EQ(w->sle_jf->text(), "36");
    // the amount changed without leaving the field: the rule counts the amount shown
    w->sle_10->SetText("406.5");
    ui->expect("提示", "请再次确认积分充值额:[41]分?", 1);
    post(w);
    w->sle_9->SetText("1041");
    sql("update autopoints set org = 0");
    rt::message().StringParm = "CHG_AUTOPOINTS";
    ui->expect("错误", "积分换算方案的单位金额为0，无法计算积分！");
    testsupport::Driver(w).tick();
    ui->expect("错误", "积分换算方案的单位金额为0，无法计算积分！");
    post(w);
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
  });
  EXPECT_EQ(scalar("select group_concat(petrolfse || '|' || fse, ';') from lsz"), "406.5|41");
}

TEST_F(Accrual, TypedRemarkAndNameStopAtTheirJournalColumns) {
  open("000123", [&](w_addvalue* w) {
    const struct {
      rt::SingleLineEdit* edit;
      int limit;
    } fields[] = {{w->sle_beizhu, 40}, {w->sle_2, 10}, {w->sle_cphm, 40}};
    for (const auto& f : fields) testsupport::expectTypingStopsAt(f.edit, f.limit);
    // the whole length goes into the journal
    w->sle_beizhu->SetText(QString(40, QChar(0x6D17)));
    w->sle_2->SetText(QString(10, QChar(0x738B)));
    w->sle_cphm->SetText("冀A12345");
    sale(w, "300", "2.");
    ui->expect("提示", kConfirm, 1);
    post(w);  // the posting goes through
  });
  EXPECT_EQ(scalar("select length(beiyong2) || '|' || length(user_name) from lsz"), "40|10");
}

TEST_F(Accrual, AnotherStationHoldingTheDatabaseIsSaidInOneBox) {
  rt::sqlca().setBusyTimeout(200);
  ASSERT_EQ(rt::sqlca().Connect(), 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path("data/points").toUtf8().constData(), &other), SQLITE_OK);
  open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    // the other station starts writing while the operator confirms
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE xtcs SET name = name", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ui->expect("提示", kConfirm, 1);
    ui->expect("错误", rt::Transaction::busyText());
    post(w);
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    EXPECT_FALSE(rt::sqlca().inTransaction());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  sqlite3_close(other);
  EXPECT_EQ(boxes().size(), 2);
  EXPECT_EQ(scalar("select count(*) from lsz"), "0");
  EXPECT_EQ(scalar("select ye from sell_user where id = '000123'"), "1000");
}

// The day's total is read again inside the unit that posts: a sale another station posted
// while the operator confirmed counts, and nothing is written past the limit.
TEST_F(Accrual, TheDaysLimitIsCheckedInsideThePosting) {
  sql("insert into lsz (rq, user_id, user_name, tsncode, petrolfse) values ('2026-12-12 08:00:00', '000123', 'x', "
      "2, 4000)");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path("data/points").toUtf8().constData(), &other), SQLITE_OK);
  open("000123", [&](w_addvalue* w) {
    sale(w, "600", "2.");
    ui->expect("提示", "", 1, [&] {
      // the other station's sale of the same card, committed during the question
      ASSERT_EQ(sqlite3_exec(other,
                             "insert into lsz (rq, user_id, user_name, tsncode, petrolfse) values "
                             "('2026-12-12 10:00:00', '000123', 'y', 2, 500)",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
    });
    ui->expect("错误", "当日加油金额超过5000元！");
    post(w);
    // refused: the limit is the last word and the window waits for a correction
    EXPECT_EQ(ui->shown.back().text, "当日加油金额超过5000元！");
    EXPECT_FALSE(w->isClosing());
    EXPECT_NE(g_message, "sell_ok");
    EXPECT_FALSE(rt::sqlca().inTransaction());
  });
  sqlite3_close(other);
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(scalar("select count(*) from lsz"), "2");
  EXPECT_EQ(scalar("select ye from sell_user where id = '000123'"), "1000");
}

// A posting whose COMMIT fails says it failed: no success, nothing stored, nothing held.
TEST_F(Accrual, AFailedCommitIsAFailedPosting) {
  open("000123", [&](w_addvalue* w) {
    sale(w, "300", "2.");
    ui->expect("提示", kConfirm, 1);
    ui->expect("错误", "积分充值失败!");
    testsupport::failNextCommit(SQLITE_FULL);
    post(w);
    // failed: the failure is the last word and the window stays with the sale
    EXPECT_EQ(ui->shown.back().text, "积分充值失败!");
    EXPECT_FALSE(w->isClosing());
    EXPECT_EQ(w->sle_10->text(), "300");
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_NE(g_message, "sell_ok");
  });
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(scalar("select count(*) from lsz"), "0");
  EXPECT_EQ(scalar("select ye from sell_user where id = '000123'"), "1000");
}
