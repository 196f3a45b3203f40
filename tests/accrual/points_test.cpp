#include <gtest/gtest.h>

#include "accrual_fixture.h"

using accrual_test::Accrual;

TEST_F(Accrual, LitresBecomeThePoints) {
  open("000123", [&](w_addvalue* w) {
    testsupport::Driver d(w);
    // picking product 2 (6.38) computes 300 / 6.38
    d.type("sle_10", "300");
    d.choose("ddlb_2", w->ddlb_2->itemText(1));
    EXPECT_EQ(w->iv_jfspid, 2);
    EXPECT_EQ(w->id_petrolprice, rt::Dec("6.38"));
    EXPECT_EQ(w->sle_jf->text(), "47.02");
    EXPECT_EQ(w->st_26->text(), "47.02");
    // a discount changes nothing
    w->sle_youhui->SetText("20");  // shown, not open to typing for this card
    d.leave("sle_10");
    EXPECT_EQ(w->sle_jf->text(), "47.02");
    // not a number: a box, nothing changes
    for (const char* typed : {"12a", "99999999999999999999", "100000000000"}) {
      ui->expect("错误", "数入加油金额必须为数字！");
      d.enter("sle_10", typed);
      EXPECT_TRUE(ui->allShown()) << typed;
      EXPECT_EQ(w->sle_jf->text(), "47.02") << typed;
    }
    // empty or blank passes as 0
    d.enter("sle_10", "  ");
    EXPECT_EQ(w->sle_jf->text(), "0.00");
    EXPECT_EQ(w->st_26->text(), "0.00");
    // the product went away meanwhile, or has no usable price
    w->sle_10->SetText("300");  // not left: the points stay as they are
    sql("delete from jfsp where id = 10");
    sql("update jfsp set petrolprice = 0 where id = 2");
    for (int i : {0, 1}) {
      ui->expect("错误", "读取油价时出错！");
      d.choose("ddlb_2", w->ddlb_2->itemText(i));
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(w->sle_jf->text(), "0.00");
    }
    EXPECT_EQ(w->id_petrolprice, rt::Dec("6.38"));
    EXPECT_FALSE(rt::sqlca().inTransaction());
  });
}

TEST_F(Accrual, ConversionRuleOnItsReplyWord) {
  sql("insert into autopoints (id, class, org, chang, weishu) values (1, '1', 10, 1, '1')");
  open("000123", [&](w_addvalue* w) {
    w->Timer(0);  // the test drives the ticks
    sale(w, "356.5", "2.");
    EXPECT_EQ(w->sle_jf->text(), "55.88");
    rt::message().StringParm = "CHG_AUTOPOINTS";
    w->onTimer();
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_EQ(w->sle_jf->text(), "36");
    EXPECT_EQ(w->st_26->text(), "55.88");
    // leaving the amount field puts the litres back
    testsupport::Driver(w).leave("sle_10");
    EXPECT_EQ(w->sle_jf->text(), "55.88");
    // other words are left for their windows
    rt::message().StringParm = "sell_ok";
    w->onTimer();
    EXPECT_EQ(rt::message().StringParm, "sell_ok");
    // no rule for the type: 0 points
    sql("delete from autopoints");
    rt::message().StringParm = "CHG_AUTOPOINTS";
    w->onTimer();
    EXPECT_EQ(w->sle_jf->text(), "0");
    // a type without a class: one box for one word
    sql("delete from card_class where card_class = '汽油卡'");
    w->sle_jf->SetText("5");
    ui->expect("错误 ", "加油卡类型不存在！");
    rt::message().StringParm = "CHG_AUTOPOINTS";
    w->onTimer();
    w->onTimer();
    EXPECT_EQ(w->sle_jf->text(), "5");
    EXPECT_EQ(ui->shown.size(), 1u);
  });
}

TEST_F(Accrual, CatalogueChangesRebuildTheLists) {
  open("000123", [&](w_addvalue* w) {
    w->Timer(0);
    sale(w, "300", "2.");
    sql("insert into jfsp (id, jfsp, petrolprice) values (1, '92号汽油', 6)");
    sql("insert into yuangong (id, name) values ('00004', '赵四')");
    rt::message().StringParm = "SET_OK";
    w->onTimer();
    EXPECT_EQ(rt::message().StringParm, "");
    ASSERT_EQ(w->ddlb_2->count(), 3);
    EXPECT_EQ(w->ddlb_2->text(), "1. 92号汽油    6.00元/升");
    EXPECT_EQ(w->iv_jfspid, 1);
    EXPECT_EQ(w->ddlb_xyyg->count(), 4);
    EXPECT_EQ(w->ddlb_xyyg->text(), "");
    // points, litres and price still belong to the product chosen before
    EXPECT_EQ(w->sle_jf->text(), "47.02");
    EXPECT_EQ(w->id_petrolprice, rt::Dec("6.38"));
  });
}
