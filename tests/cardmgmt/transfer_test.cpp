#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <sqlite3.h>

#include "cardmgmt_fixture.h"
#include "support/driver.h"
#include "varnel/cardmgmt/w_transfer.h"

using cardmgmt_test::CardMgmt;
using testsupport::Driver;

namespace {
class Transfer : public CardMgmt {
 protected:
  void SetUp() override {
    CardMgmt::SetUp();
    addCard("123456", 2, "350.5", "800");
  }
  // Opens the window and runs `body` on it through a driver while it is open (stripe-write
  // dialogs are recorded).
  void drive(const std::function<void(w_transfer*, Driver&)>& body) {
    bool opened_ = false;
    rt::setModalHandler([&](rt::Window* w) {
      if (w->className() == "w_writecard") {
        written << rt::message().StringParm;
        return;
      }
      ASSERT_EQ(w->className(), "w_transfer");
      auto* t = static_cast<w_transfer*>(w);
      Driver d(t);
      opened_ = true;
      body(t, d);
    });
    EXPECT_EQ(rt::Open("w_transfer"), 1);
    rt::setModalHandler(nullptr);
    EXPECT_TRUE(opened_) << "the transfer window did not open";
  }
  // Types the number and confirms it with Enter.
  static void typeEnter(Driver& d, const QString& field, const QString& text) {
    d.type(field, text);
    d.press(field, Qt::Key_Return);
  }
  // the usual road up to OK
  static void prepare(Driver& d, const QString& lost = "123456", const QString& fresh = "234567") {
    typeEnter(d, "sle_1", lost);
    typeEnter(d, "sle_2", fresh);
  }
  QString row(const QString& id) {
    return scalar(
        "select name||'|'||xb||'|'||nl||'|'||zz||'|'||cphm||'|'||gddh||'|'||shouji||'|'||shengri||'|'||"
        "yxyg||'|'||jfcs||'|'||scye||'|'||ye||'|'||khrq||'|'||scfsrq||'|'||valid||'|'||bz||'|'||zjlx||'|'||"
        "zjhm||'|'||srlx||'|'||changshengri||'|'||jyklx||'|'||khlx||'|'||ifnull(dw,'-')||'|'||"
        "ifnull(qtxx,'-') from sell_user where id = '" +
        id + "'");
  }
  QStringList journal() {
    QStringList out;
    rt::Cursor c(rt::sqlca(),
                 "select rq||'|'||user_id||'|'||tsncode||'|'||user_name||'|'||user_dw||'|'||fse||'|'||"
                 "ye||'|'||bz||'|'||dgy||'|'||beiyong1 from lsz order by lsh");
    c.Open();
    QString s;
    while (c.Fetch({s}) == 0) out << s;
    c.Close();
    return out;
  }
  QStringList written;
};
}  // namespace

TEST_F(Transfer, Lookups) {
  drive([&](w_transfer* w, Driver& d) {
    EXPECT_EQ(w->windowTitle(), "积分卡转卡");
    EXPECT_EQ(w->st_name->text(), "");
    EXPECT_EQ(w->st_3->text(), "积分余额");
    EXPECT_EQ(QApplication::focusWidget(), w->sle_1);
    // unknown lost card: refused, field emptied, labels untouched
    expectBox("提示", "卡号不存在!");
    typeEnter(d, "sle_1", "999");
    EXPECT_EQ(w->sle_1->text(), "");
    EXPECT_EQ(w->st_3->text(), "积分余额");
    // padded and found, in any state
    typeEnter(d, "sle_1", "123456");
    EXPECT_EQ(w->st_3->text(), "积分余额:350.5");
    EXPECT_EQ(w->st_name->text(), "姓名：张三");
    EXPECT_EQ(w->st_cphm->text(), "车牌号码：冀A12345");
    EXPECT_EQ(QApplication::focusWidget(), w->sle_2);
    // a taken new number, the lost card's own included, is refused
    expectBox("提示", "卡号已经存在!");
    typeEnter(d, "sle_2", "123456");
    EXPECT_EQ(w->sle_2->text(), "");
    // a free one is accepted, padded, and the focus goes to OK
    typeEnter(d, "sle_2", "4567");
    EXPECT_EQ(w->sle_2->text(), "004567");
    EXPECT_EQ(QApplication::focusWidget(), w->cb_1);
    // the exit writes nothing
    d.click("cb_2");
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(scalar("select count(*) from sell_user"), "1");
}

TEST_F(Transfer, ManualEntryReplacesAndCloses) {
  g_hkbz = "1";
  expectBox("提示", "请再次确认挂失换卡?", 1);
  expectBox("提示!", "磁卡换卡成功!");
  drive([&](w_transfer* w, Driver& d) {
    prepare(d);
    d.click("cb_1");
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(ui->shown[0].icon, rt::Icon::Question);
  EXPECT_EQ(ui->shown[0].buttons, rt::Buttons::OKCancel);
  EXPECT_EQ(g_message, "sell_ok");
  testsupport::expectNoOpenTransaction("after the window");  // committed as one unit
  EXPECT_EQ(scalar("select ye||'|'||bz||'|'||scfsrq from sell_user where id = '123456'"), "0|3|2026-12-12 10:30:00");
  EXPECT_EQ(row("234567"),
            "张三|男|42|东街1号|冀A12345|0311-1234567|13800000000|1980-03-05 00:00:00|王营销|17|800|350.5|"
            "2010-01-02 08:00:00|2011-01-07 09:15:00|2027-06-30 00:00:00|0|身份证|130101198003050011|公历|"
            "2026-03-05 00:00:00|贵宾卡|个人|-|-");
  EXPECT_EQ(journal(), QStringList({"2026-12-12 10:30:00|123456|8|张三|冀A12345|-350.5|0|0|王营销|李四",
                                    "2026-12-12 10:30:00|234567|9|张三|冀A12345|350.5|350.5|0|王营销|李四"}));
}

TEST_F(Transfer, SwipeModeWithAndWithoutStripe) {
  g_hkbz = "0";
  // No: success, sell_ok, the window stays with the focus in the lost number
  expectBox("提示", QString(), 1);
  expectBox("提示！", "是否写卡信息？", 2);
  expectBox("提示!", "磁卡换卡成功!");
  drive([&](w_transfer* w, Driver& d) {
    prepare(d);
    d.press("cb_1", Qt::Key_Return);  // Enter on OK is the click
    EXPECT_FALSE(w->isClosing());
    EXPECT_EQ(QApplication::focusWidget(), w->sle_1);
    EXPECT_EQ(g_message, "sell_ok");
    // OK again for the same pair: the new number is taken now, nothing is repeated
    expectBox("提示", "卡号已经存在!");
    d.click("cb_1");
  });
  EXPECT_EQ(ui->shown[1].buttons, rt::Buttons::YesNo);
  EXPECT_EQ(journal().size(), 2);
  EXPECT_EQ(scalar("select count(*) from sell_user"), "2");
  // Yes: the stripe-write dialog gets the new number; closed without writing, the
  // replacement says the stripe is still to be written
  addCard("345678", 0, "10");
  g_message.clear();
  expectBox("提示", QString(), 1);
  expectBox("提示！", "是否写卡信息？", 1);
  expectBox("错误!", "换卡已完成，但磁条没有写入，请重写磁卡!");
  drive([&](w_transfer* w, Driver& d) {
    prepare(d, "345678", "456789");
    d.click("cb_1");
    EXPECT_FALSE(w->isClosing());
  });
  EXPECT_EQ(written, QStringList({"456789"}));
  EXPECT_EQ(g_message, "sell_ok");
  EXPECT_EQ(scalar("select ye from sell_user where id = '456789'"), "10");
}

TEST_F(Transfer, CancelAndRefusalsBeforeTheQuestion) {
  g_hkbz = "1";
  expectBox("提示", "请再次确认挂失换卡?", 2);
  // another lost number typed and OK clicked: leaving the field looks it up and refuses it,
  // and OK refuses the card it no longer shows
  expectBox("提示", "卡号不存在!");
  expectBox("提示", "卡号不存在!");
  // a new number that is no card number
  expectBox("错误!", "卡号必须为六位!");
  expectBox("错误!", "卡号必须为数字!");
  drive([&](w_transfer* w, Driver& d) {
    prepare(d);
    d.click("cb_1");  // cancelled
    EXPECT_FALSE(w->isClosing());
    d.type("sle_1", "111111");  // not the card shown
    d.click("cb_1");
    EXPECT_EQ(w->sle_1->text(), "");
    typeEnter(d, "sle_1", "123456");
    d.type("sle_2", "1234567");
    d.click("cb_1");
    d.type("sle_2", "12 456");
    d.click("cb_1");
  });
  EXPECT_EQ(scalar("select count(*) from sell_user"), "1");
  EXPECT_EQ(scalar("select count(*) from lsz"), "0");
  EXPECT_EQ(scalar("select bz from sell_user"), "2");
}

TEST_F(Transfer, StoredBalanceMovesNotTheShownOne) {
  g_hkbz = "1";
  expectBox("提示", QString(), 1);
  expectBox("提示!", "磁卡换卡成功!");
  drive([&](w_transfer*, Driver& d) {
    prepare(d);
    sql("update sell_user set ye = 400 where id = '123456'");  // an accrual meanwhile
    d.click("cb_1");
  });
  EXPECT_EQ(scalar("select ye from sell_user where id = '234567'"), "400");
  EXPECT_EQ(scalar("select sum(fse) from lsz"), "0");
}

TEST_F(Transfer, FailureUndoesEverything) {
  g_hkbz = "1";
  // the journal refuses the transfer-in row: the card is not closed, no new card, no rows
  sql("CREATE TRIGGER no_in BEFORE INSERT ON lsz WHEN NEW.tsncode = 9 BEGIN SELECT RAISE(ABORT, 'refused'); END");
  expectBox("提示", QString(), 1);
  expectBox("数据库错误", "refused");
  drive([&](w_transfer* w, Driver& d) {
    prepare(d);
    d.click("cb_1");
    EXPECT_FALSE(w->isClosing());
  });
  EXPECT_EQ(g_message, "");
  EXPECT_EQ(scalar("select ye||'|'||bz from sell_user where id = '123456'"), "350.5|2");
  EXPECT_EQ(scalar("select count(*) from sell_user"), "1");
  EXPECT_EQ(scalar("select count(*) from lsz"), "0");
}

TEST_F(Transfer, NullsAndQuotesAreCarriedAsTheyAre) {
  g_hkbz = "1";
  sql("insert into sell_user (id, name, cphm, ye, bz) values ('777777', 'O''Brien', null, 5, 0)");
  expectBox("提示", QString(), 1);
  expectBox("提示!", "磁卡换卡成功!");
  drive([&](w_transfer* w, Driver& d) {
    prepare(d, "777777", "888888");
    EXPECT_EQ(w->st_cphm->text(), "车牌号码：");
    d.click("cb_1");
  });
  EXPECT_EQ(scalar("select name||'|'||ifnull(cphm,'<null>')||'|'||ifnull(khrq,'<null>')||'|'||ye||'|'||bz "
                   "from sell_user where id = '888888'"),
            "O'Brien|<null>|<null>|5|0");
}

// The stripe written for the replacement card is the replacement's own result: reported
// here and consumed, so the issuing window opened next acts on nothing it did not ask for.
TEST_F(Transfer, StripeResultIsTakenByTheReplacement) {
  g_hkbz = "0";
  const struct {
    const char* name;
    short wcard;
    const char* title;
    const char* text;
  } cases[] = {
      {"written", 1, "提示!", "磁卡换卡成功!"},
      {"refused by the reader", 6, "错误!", "换卡已完成，但磁条没有写入，请重写磁卡!"},
  };
  const char* lost[] = {"345678", "567890"};
  const char* fresh[] = {"456789", "678901"};
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    addCard(lost[i], 0, "10");
    reader->wcardResult = c.wcard;
    g_message.clear();
    bool issuingOpen = false;
    rt::setModalHandler([&](rt::Window* w) {
      if (w->className() == "w_writecard") {
        w->onTimer();  // its tick writes the stripe
      } else if (w->className() == "w_transfer") {
        auto* t = static_cast<w_transfer*>(w);
        Driver d(t);
        prepare(d, lost[i], fresh[i]);
        expectBox("提示", QString(), 1);
        expectBox("提示！", "是否写卡信息？", 1);
        expectBox(c.title, c.text);
        d.click("cb_1");
        EXPECT_FALSE(t->isClosing());
        EXPECT_EQ(vg_w_flag, 0);
        EXPECT_EQ(g_message, "sell_ok");  // the replacement stands either way
        d.click("cb_2");
      } else if (w->className() == "w_sellcard") {
        w->onTimer();
        issuingOpen = !w->isClosing();
      }
    });
    rt::Open("w_transfer");
    rt::Open("w_sellcard");
    rt::setModalHandler(nullptr);
    EXPECT_TRUE(issuingOpen) << "no card was sold";
    EXPECT_EQ(scalar(QString("select ye from sell_user where id = '%1'").arg(fresh[i])), "10");
    ++i;
  }
}

// A replacement whose COMMIT fails is no replacement: the database error box, no success,
// the lost card as it was, no new card, no journal rows and nothing held.
TEST_F(Transfer, AFailedCommitReplacesNothing) {
  g_hkbz = "1";
  expectBox("提示", "请再次确认挂失换卡?", 1);
  expectDiskFullBox();
  drive([&](w_transfer* w, Driver& d) {
    prepare(d);
    testsupport::failNextCommit(SQLITE_FULL);
    d.click("cb_1");
    EXPECT_FALSE(w->isClosing());
  });
  EXPECT_TRUE(ui->allShown());
  expectNothingHeld();
  EXPECT_EQ(g_message, "");
  EXPECT_EQ(committed("select ye||'|'||bz from sell_user where id = '123456'"), "350.5|2");
  EXPECT_EQ(committed("select count(*) from sell_user"), "1");
  EXPECT_EQ(committed("select count(*) from lsz"), "0");
}
