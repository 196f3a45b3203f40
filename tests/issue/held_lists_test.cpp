// The lists the issue stores from (fuel-card types, customer types, salespeople) read while
// another station, a process of its own, holds the database: a read that failed is told once
// and no card is issued with what it left behind.
#include <gtest/gtest.h>

#include "issue/issue_fixture.h"
#include "support/driver.h"
#include "support/fixture_helpers.h"
#include "support/held_from.h"
#include "support/holding_station.h"

using issuetest::Issue;
using testsupport::HoldingStation;

namespace {

class HeldLists : public Issue {
 protected:
  // The stored card's fuel-card type, customer type and salesperson ("" when there is none).
  QString storedTypes(const QString& card) {
    return committed("select jyklx || '|' || khlx || '|' || trim(yxyg) from sell_user where id = '" + card + "'");
  }
};

}  // namespace

// The opening reads the three lists; the other station takes the database at one of them and
// keeps it: the busy text once and the window does not open. A writer begun lets the reads go
// on. Once free, the window opens and issues the card with its types whole.
TEST_F(HeldLists, AnOpeningWhoseListsAreHeldSaysBusyOnceAndDoesNotOpen) {
  struct Case {
    const char* how;
    const char* from;  // the statement at which the other station takes the database
    bool opens;
  };
  const Case cases[] = {
      {HoldingStation::kExclusive, "FROM card_class", false}, {HoldingStation::kLockingMode, "FROM card_class", false},
      {HoldingStation::kExclusive, "FROM car_class", false},  {HoldingStation::kExclusive, "FROM yuangong", false},
      {HoldingStation::kImmediate, "FROM card_class", true},
  };
  HoldingStation other(path("data/points"));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " at " + c.from);
    const QString card = QString("60000%1").arg(++n);
    ui->shown.clear();
    bool up = false;
    {
      testsupport::HeldFrom held(other, c.how, c.from);
      if (!c.opens) ui->expect("错误", rt::Transaction::busyText());
      run([&](w_sellcard* w) {
        up = true;
        EXPECT_EQ(items(w->ddlb_klx).size(), 4);
        EXPECT_EQ(w->ddlb_klx->text(), "汽油卡");
        EXPECT_EQ(w->ddlb_cllx->text(), "出租车");
        EXPECT_EQ(items(w->ddlb_xyyg).size(), 2);
        w->close();
      });
      EXPECT_TRUE(held.took());
      EXPECT_EQ(held.waits(), c.opens ? 0 : 1);
      other.release();
    }
    EXPECT_EQ(up, c.opens) << "the window opened after a list read that failed";
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), c.opens ? 0u : 1u) << boxes().join(" / ").toStdString();
    testsupport::expectNoOpenTransaction("after an opening on a held database");
    EXPECT_EQ(committed("select count(*) from sell_user"), QString::number(n - 1));
    // free again: the same window issues the card whole
    run([&](w_sellcard* w) {
      testsupport::fillIssueForm(w, card, "00002 李四");
      ui->expect("提示!", "磁卡发售成功!");
      testsupport::Driver(w).click("p_2");
      EXPECT_TRUE(ui->allShown());
    });
    EXPECT_EQ(storedTypes(card), "汽油卡|出租车|00002");
  }
}

// A list read again later, while the window is open, the other station taking the database at
// it: the busy text once. While it holds, a press issues nothing. Once free, a type list the
// read left empty is read by the next press, which issues nothing (the operator sees what it
// holds); the press after it issues the card with those types. The salespeople, read again
// after their editor, stay as last read and the press issues at once.
TEST_F(HeldLists, AListReadAgainAndHeldIssuesNothingFromWhatTheReadLeft) {
  struct Case {
    const char* name;
    const char* from;
    QString card;
    std::function<void(w_sellcard*, testsupport::Driver&)> step;
    QStringList cardTypes, carTypes, salespeople;  // the lists after the failed read
    const char* reread;                            // the list the next press reads, null: none
    QString stored;
  };
  const QStringList allTypes{"普通卡", "柴油卡", "汽油卡", "金卡汽油"};
  const QStringList staff{"00001 王五", "00002 李四"};
  const Case cases[] = {
      {"a card number typed",
       "FROM card_class",
       "600001",
       [](w_sellcard*, testsupport::Driver& d) {
         d.type("sle_1", "600001");
         d.press("sle_1", Qt::Key_Return);
       },
       {},
       {},
       staff,
       "ddlb_klx",
       "汽油卡|出租车|00002"},
      {"a card type chosen",
       "FROM car_class",
       "100001",
       [](w_sellcard*, testsupport::Driver& d) { d.choose("ddlb_klx", "柴油卡"); },
       allTypes,
       {},
       staff,
       "ddlb_cllx",
       "柴油卡|货车|00002"},
      {"the salespeople after their editor",
       "FROM yuangong",
       "100001",
       [](w_sellcard* w, testsupport::Driver& d) {
         rt::message().StringParm = "SET_OK";
         d.tick();
         EXPECT_EQ(rt::message().StringParm, "");
         EXPECT_EQ(w->ddlb_xyyg->text(), "00002 李四");
       },
       allTypes,
       {"出租车", "轿车"},
       staff,
       nullptr,
       "汽油卡|出租车|00002"},
  };
  HoldingStation other(path("data/points"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sql("delete from sell_user");
    run([&](w_sellcard* w) {
      testsupport::Driver d(w);
      testsupport::fillIssueForm(w, "100001", "00002 李四");
      sql("insert into yuangong ( id, name ) values ( '00003', '赵六' )");
      ui->shown.clear();
      {
        testsupport::HeldFrom held(other, HoldingStation::kExclusive, c.from);
        ui->expect("错误", rt::Transaction::busyText());
        c.step(w, d);
        EXPECT_TRUE(held.took());
        EXPECT_TRUE(ui->allShown());
        EXPECT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
        EXPECT_EQ(items(w->ddlb_klx), c.cardTypes);
        EXPECT_EQ(items(w->ddlb_cllx), c.carTypes);
        EXPECT_EQ(items(w->ddlb_xyyg), c.salespeople);
        // still held: a press issues nothing
        ui->expect("错误", rt::Transaction::busyText());
        d.click("p_2");
        EXPECT_TRUE(ui->allShown());
        other.release();
      }
      testsupport::expectNoOpenTransaction("after a list read on a held database");
      EXPECT_EQ(committed("select count(*) from sell_user"), "0");
      if (c.reread) {
        const size_t before = ui->shown.size();
        d.click("p_2");
        EXPECT_EQ(ui->shown.size(), before) << boxes().join(" / ").toStdString();
        // the list read is where the window's focus stands (the chosen items' popups leave the
        // offscreen platform's activation behind)
        ASSERT_NE(w->focusWidget(), nullptr);
        EXPECT_EQ(w->focusWidget()->objectName().toStdString(), c.reread);
        EXPECT_EQ(committed("select count(*) from sell_user"), "0");
      }
      ui->expect("提示!", "磁卡发售成功!");
      d.click("p_2");
      EXPECT_TRUE(ui->allShown());
    });
    sql("delete from yuangong where id = '00003'");
    EXPECT_EQ(storedTypes(c.card), c.stored);
  }
}
