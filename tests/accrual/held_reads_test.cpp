// Another station takes the database while the accrual window reads: the operator reads the
// busy text once, never a missing card type, a price that cannot be read or points of 0; the
// failed read decides nothing, and once the other station is done the next action works.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "accrual_fixture.h"
#include "support/held_from.h"
#include "support/other_station.h"
#include "support/start_folder.h"

using accrual_test::Accrual;

namespace {
class HeldReads : public Accrual {
 protected:
  void SetUp() override {
    Accrual::SetUp();
    // petrol cards: per 10 yuan one point, rounded
    sql("insert into autopoints (id, class, org, chang, weishu) values (1, '1', 10, 1, '1')");
    other = std::make_unique<testsupport::OtherStation>(path("data/points"));
  }
  void TearDown() override {
    other.reset();
    Accrual::TearDown();
  }
  // The busy box alone was shown since the last clear, and nothing is held.
  void expectBusyOnly() {
    EXPECT_TRUE(ui->allShown());
    ASSERT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
    EXPECT_EQ(ui->shown[0].title, "错误");
    EXPECT_EQ(ui->shown[0].text, rt::Transaction::busyText());
    EXPECT_EQ(ui->shown[0].icon, rt::Icon::StopSign);
    testsupport::expectNoOpenTransaction("after a read on a held database");
  }
  // The confirmation of these points, answered OK: the sale is posted.
  void postConfirmed(w_addvalue* w, const QString& points) {
    ui->shown.clear();
    ui->expect("提示", "请再次确认积分充值额:[" + points + "]分?");
    post(w);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
  }
  std::unique_ptr<testsupport::OtherStation> other;
};
}  // namespace

// The opening reads the rights, the field lengths, the salespersons, the card and its fuel
// products; whichever of them finds the database held, the operator hears of it once, after
// one wait, and the window closes without reading on.
TEST_F(HeldReads, OpeningTellsBusyOnceAfterOneWait) {
  const struct {
    const char* from;  // the read the other station takes the database at; "" before the opening
  } cases[] = {{""}, {"from oper"}, {"from sqlite_master"}, {"from yuangong"}, {"from sell_user"}, {"from jfsp order"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    ui->shown.clear();
    {
      testsupport::HeldFrom held(*other, c.from);
      if (!*c.from) {
        ASSERT_TRUE(other->holdAll());
      }
      ui->expect("错误", rt::Transaction::busyText());
      EXPECT_FALSE(open("000123", [](w_addvalue*) {})) << "the window stays open on a read that failed";
      EXPECT_TRUE(!*c.from || held.took());
      EXPECT_EQ(held.waits(), 1);
      other->release();
    }
    expectBusyOnly();
    EXPECT_EQ(rt::findWindow("w_addvalue"), nullptr);
    // done: the same card opens
    EXPECT_TRUE(open("000123", [](w_addvalue* w) {
      EXPECT_EQ(w->sle_2->text(), "王五");
      EXPECT_EQ(w->ddlb_2->count(), 2);
      EXPECT_EQ(w->ddlb_xyyg->count(), 3);
      EXPECT_TRUE(w->p_2->isEnabled());
    }));
    EXPECT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
  }
  EXPECT_EQ(committed("select count(*) from lsz"), "0");
}

// The points worked out from a read that failed: the busy box, the points, litres and price
// as they were; done, the same action works and OK posts what it computes afresh.
TEST_F(HeldReads, PointsAreNotWorkedOutFromAFailedRead) {
  enum Action { LeaveAmount, ChooseProduct, RuleWord };
  const struct {
    const char* what;
    const char* from;
    Action action;
    const char* points;  // once the other station is done
  } cases[] = {
      {"the price, leaving the amount", "petrolprice from jfsp where", LeaveAmount, "62.70"},
      {"the price, choosing a product", "petrolprice from jfsp where", ChooseProduct, "42.86"},
      {"the price for the rule", "petrolprice from jfsp where", RuleWord, "40"},
      {"the card type for the rule", "from card_class", RuleWord, "40"},
      {"the rule", "from autopoints", RuleWord, "40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(open("000123", [&](w_addvalue* w) {
      w->Timer(0);  // the test gives the ticks
      testsupport::Driver d(w);
      sale(w, "300", "2.");
      ASSERT_EQ(w->sle_jf->text(), "47.02");
      ui->shown.clear();
      const auto act = [&] {
        switch (c.action) {
          case LeaveAmount:
            d.enter("sle_10", "400");
            break;
          case ChooseProduct:
            d.choose("ddlb_2", w->ddlb_2->itemText(0));  // 97: 7.00 a litre
            break;
          case RuleWord:
            w->sle_10->SetText("400");
            rt::message().StringParm = "CHG_AUTOPOINTS";
            w->onTimer();
            break;
        }
      };
      {
        testsupport::HeldFrom held(*other, c.from);
        ui->expect("错误", rt::Transaction::busyText());
        act();
        EXPECT_TRUE(held.took());
        EXPECT_EQ(held.waits(), 1);
        other->release();
      }
      expectBusyOnly();
      EXPECT_EQ(w->sle_jf->text(), "47.02");
      EXPECT_EQ(w->st_26->text(), "47.02");
      EXPECT_EQ(w->id_petrolprice, rt::Dec("6.38"));
      EXPECT_EQ(rt::message().StringParm, "");
      // done: the operator does it again
      ui->shown.clear();
      if (c.action == RuleWord) act();
      else d.leave("sle_10");  // a product chosen is chosen still: its price is read now
      EXPECT_EQ(w->sle_jf->text(), c.points);
      EXPECT_TRUE(ui->shown.empty()) << boxes().join(" / ").toStdString();
      postConfirmed(w, c.points);
    }));
    EXPECT_EQ(rt::Dec(committed("select fse from lsz order by lsh desc limit 1")), rt::Dec(c.points));
  }
  EXPECT_EQ(committed("select count(*) from lsz"), QString::number(std::size(cases)));
}

// OK works its points out again from its own reads: one that finds the database held stops
// it with the busy box before the confirmation, and nothing is stored; done, OK posts.
TEST_F(HeldReads, OkStopsAtAFailedReadOfItsOwn) {
  const struct {
    const char* from;
    bool ruled;  // the rule's points stand in the field
  } cases[] = {
      {"sum ( petrolfse )", false},
      {"petrolprice from jfsp where", false},
      {"petrolprice from jfsp where", true},
      {"from card_class", true},
      {"from autopoints", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + (c.ruled ? " (rule)" : ""));
    ASSERT_TRUE(open("000123", [&](w_addvalue* w) {
      w->Timer(0);
      sale(w, "300", "2.");
      if (c.ruled) {
        rt::message().StringParm = "CHG_AUTOPOINTS";
        w->onTimer();
      }
      const QString points = c.ruled ? "30" : "47.02";
      ASSERT_EQ(w->sle_jf->text(), points);
      ui->shown.clear();
      {
        testsupport::HeldFrom held(*other, c.from);
        ui->expect("错误", rt::Transaction::busyText());
        post(w);
        EXPECT_TRUE(held.took());
        EXPECT_EQ(held.waits(), 1);
        other->release();
      }
      expectBusyOnly();
      EXPECT_EQ(w->sle_jf->text(), points);
      EXPECT_EQ(committed("select count(*) from lsz"), "0");
      EXPECT_EQ(committed("select ye from sell_user where id = '000123'"), "1000");
      postConfirmed(w, points);
      EXPECT_EQ(rt::Dec(committed("select ye from sell_user where id = '000123'")), rt::Dec("1000") + rt::Dec(points));
    }));
    sql("delete from lsz");
    sql("update sell_user set ye = 1000 where id = '000123'");
  }
}

// A typed card number whose card or fuel products cannot be read: the busy box, the window
// stays open with no sale on the card still shown; typed again once the other station is
// done, the card loads.
TEST_F(HeldReads, TypedCardIsBusyAndCanBeTypedAgain) {
  addCard("000200", "柴油卡");
  for (const char* from : {"from sell_user", "from jfsp order"}) {
    SCOPED_TRACE(from);
    ASSERT_TRUE(open("000123", [&](w_addvalue* w) {
      testsupport::Driver d(w);
      ui->shown.clear();
      {
        testsupport::HeldFrom held(*other, from);
        ui->expect("错误", rt::Transaction::busyText());
        d.enter("sle_1", "000200");
        EXPECT_TRUE(held.took());
        EXPECT_EQ(held.waits(), 1);
        other->release();
      }
      expectBusyOnly();
      EXPECT_FALSE(w->isClosing());
      EXPECT_FALSE(w->p_2->isEnabled() || w->sle_10->isEnabled()) << "a sale on a card that was not read";
      EXPECT_EQ(w->sle_jyklx->text(), "汽油卡");
      EXPECT_EQ(w->ddlb_2->itemText(0), "10. 97号汽油    7.00元/升");
      // done: typed again, the card loads
      ui->shown.clear();
      d.enter("sle_1", "000200");
      EXPECT_TRUE(ui->shown.empty()) << boxes().join(" / ").toStdString();
      EXPECT_EQ(w->sle_jyklx->text(), "柴油卡");
      EXPECT_EQ(w->iv_jfspid, 3);
      EXPECT_TRUE(w->p_2->isEnabled());
    }));
  }
  EXPECT_EQ(committed("select count(*) from lsz"), "0");
}

// The lists rebuilt on a catalogue change: a read that fails leaves both lists as they were
// and tells it once; the next change rebuilds them.
TEST_F(HeldReads, ListRebuildKeepsTheListsOnAFailedRead) {
  ASSERT_TRUE(open("000123", [&](w_addvalue* w) {
    w->Timer(0);
    sql("insert into jfsp (id, jfsp, petrolprice) values (1, '92号汽油', 6)");
    sql("insert into yuangong (id, name) values ('00004', '赵四')");
    for (const char* from : {"from jfsp order", "from yuangong"}) {
      SCOPED_TRACE(from);
      ui->shown.clear();
      {
        testsupport::HeldFrom held(*other, from);
        ui->expect("错误", rt::Transaction::busyText());
        rt::message().StringParm = "SET_OK";
        w->onTimer();
        EXPECT_TRUE(held.took());
        EXPECT_EQ(held.waits(), 1);
        other->release();
      }
      expectBusyOnly();
      EXPECT_EQ(w->ddlb_xyyg->count(), 3);
      if (QString(from) == "from jfsp order") {
        EXPECT_EQ(w->ddlb_2->count(), 2);
        EXPECT_EQ(w->iv_jfspid, 10);
      }
    }
    rt::message().StringParm = "SET_OK";
    w->onTimer();
    EXPECT_EQ(w->ddlb_2->count(), 3);
    EXPECT_EQ(w->ddlb_xyyg->count(), 4);
    EXPECT_EQ(w->iv_jfspid, 1);
  }));
  EXPECT_EQ(ui->shown.size(), 1u);
}
