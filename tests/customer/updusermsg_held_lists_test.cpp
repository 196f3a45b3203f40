// The customer editor's lists (fuel-card types, customer types, salespeople) read while another
// station, a process of its own, holds the database: a read that failed is told once and the
// save never writes what it left behind over the card.
#include <gtest/gtest.h>

#include "customer_fixture.h"
#include "rt/controls.h"
#include "support/driver.h"
#include "support/held_from.h"
#include "support/holding_station.h"
#include "varnel/customer/w_updusermsg.h"

using customer_test::Customer;
using testsupport::HoldingStation;

namespace {
class EditorLists : public Customer {
 protected:
  void SetUp() override {
    Customer::SetUp();
    addCard("000123");
  }
  void open(const QString& parm, const std::function<void(w_updusermsg*)>& body) {
    drive("w_updusermsg", parm, [&](rt::Window* w) { body(static_cast<w_updusermsg*>(w)); });
  }
  // The card's fuel-card type, customer type and salesperson as stored.
  QString storedTypes() {
    testsupport::expectNoOpenTransaction("after the editor");
    return committed("select jyklx || '|' || khlx || '|' || yxyg from sell_user where id = '000123'");
  }
};
}  // namespace

// The other station takes the database at one of the lists as the card is loaded, typed or
// handed over at the opening: the busy text once and the card is not loaded, so 确定 stores
// nothing, held or free. Once free, the number given again loads the card with its lists whole.
TEST_F(EditorLists, ACardLoadedWhileItsListsAreHeldIsNotSavedOver) {
  const QString busy = rt::Transaction::busyText();
  const QString before = storedTypes();
  ASSERT_EQ(before, "贵宾卡|个人|00012 ");
  HoldingStation other(path("data/points"));
  for (const bool typed : {true, false}) {
    for (const char* from : {"FROM card_class", "FROM car_class", "FROM yuangong"}) {
      SCOPED_TRACE(std::string(typed ? "typed, " : "at the opening, ") + from);
      ui->shown.clear();
      bool ran = false;
      testsupport::HeldFrom held(other, HoldingStation::kExclusive, from);
      if (!typed) ui->expect("错误", busy);
      open(typed ? "updcard" : "000123", [&](w_updusermsg* w) {
        ran = true;
        testsupport::Driver d(w);
        if (typed) {
          ui->expect("错误", busy);
          typeInto(w->sle_1, "000123");
        }
        EXPECT_TRUE(held.took());
        EXPECT_EQ(w->loadedCard(), "");
        d.click("p_2");
        other.release();
        d.click("p_2");
        EXPECT_TRUE(ui->allShown());
        EXPECT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
        EXPECT_EQ(storedTypes(), before);
        if (!typed) return;
        typeInto(w->sle_1, "000123");
        EXPECT_EQ(w->loadedCard(), "000123");
        EXPECT_EQ(w->ddlb_klx->text(), "贵宾卡");
        EXPECT_EQ(w->ddlb_cllx->text(), "个人");
        EXPECT_EQ(w->ddlb_xyyg->text(), "00012 王五");
        ui->expect("提示!", "客户信息修改成功!");
        d.click("p_2");
        EXPECT_TRUE(ui->allShown());
      });
      EXPECT_TRUE(ran) << "the editor closed";
      EXPECT_EQ(storedTypes(), before);
    }
  }
}

// Another fuel-card type chosen while the other station holds its customer types: the busy
// text once and the list left empty. 确定 stores nothing while held; once free it reads the
// customer types (the operator sees them) and stores nothing; the next 确定 saves the card
// with the type chosen and its first customer type.
TEST_F(EditorLists, ACardTypeChosenWhileItsCustomerTypesAreHeldSavesNothingUntilTheyAreRead) {
  const QString busy = rt::Transaction::busyText();
  HoldingStation other(path("data/points"));
  open("000123", [&](w_updusermsg* w) {
    testsupport::Driver d(w);
    ASSERT_EQ(w->loadedCard(), "000123");
    {
      testsupport::HeldFrom held(other, HoldingStation::kExclusive, "FROM car_class");
      ui->expect("错误", busy);
      d.choose("ddlb_klx", "普通卡");
      EXPECT_TRUE(held.took());
      EXPECT_EQ(w->ddlb_cllx->count(), 0);
      EXPECT_EQ(w->ddlb_cllx->text(), "");
      ui->expect("错误", busy);
      d.click("p_2");
      other.release();
    }
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), 2u) << boxes().join(" / ").toStdString();
    EXPECT_EQ(storedTypes(), "贵宾卡|个人|00012 ");
    d.click("p_2");
    EXPECT_EQ(ui->shown.size(), 2u) << boxes().join(" / ").toStdString();
    ASSERT_NE(w->focusWidget(), nullptr);
    EXPECT_EQ(w->focusWidget(), w->ddlb_cllx);
    EXPECT_EQ(w->ddlb_cllx->text(), "出租车");
    EXPECT_EQ(storedTypes(), "贵宾卡|个人|00012 ");
    ui->expect("提示!", "客户信息修改成功!");
    d.click("p_2");
    EXPECT_TRUE(ui->allShown());
  });
  EXPECT_EQ(storedTypes(), "普通卡|出租车|00012 ");
}
