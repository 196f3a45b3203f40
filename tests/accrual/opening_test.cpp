#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "accrual_fixture.h"
#include "platform/winapi/winapi.h"
#include "rt/controls.h"
#include "varnel/card/card.h"
#include "support/fixture_helpers.h"
#include "support/key_strokes.h"
#include "support/driver.h"

using accrual_test::Accrual;

TEST_F(Accrual, OpeningLoadsTheSwipedCard) {
  sql("update sell_user set valid = '1900-01-01 00:00:00' where id = '000123'");
  bool ran = open("000123", [&](w_addvalue* w) {
    EXPECT_EQ(w->windowTitle(), "为VIP客户添加积分");
    QStringList got;
    for (auto* e : {w->sle_1, w->sle_2, w->sle_3, w->sle_4, w->sle_cphm, w->sle_7, w->sle_8, w->sle_9, w->sle_11,
                    w->sle_12, w->sle_13, w->sle_16, w->sle_jyklx, w->sle_khlx, w->sle_17, w->sle_yxyg})
      got << e->text();
    EXPECT_EQ(got, QStringList({"000123", "王五", "男", "42", "冀A12345", "17", "1500.5", "1000", "2026-12-01",
                                "0311-1234567", "13800000000", "", "汽油卡", "出租车", "", "00002"}));
    // petrol products only, in text order: product 10 comes first and is chosen
    ASSERT_EQ(w->ddlb_2->count(), 2);
    EXPECT_EQ(w->ddlb_2->itemText(0), "10. 97号汽油    7.00元/升");
    EXPECT_EQ(w->ddlb_2->itemText(1), "2. 93号汽油    6.38元/升");
    EXPECT_EQ(w->ddlb_2->text(), w->ddlb_2->itemText(0));
    EXPECT_EQ(w->iv_jfspid, 10);
    EXPECT_EQ(w->id_petrolprice, rt::Decimal(0));
    // employees added by descending id still show in ascending order; none chosen
    EXPECT_EQ(w->ddlb_xyyg->count(), 3);
    EXPECT_EQ(w->ddlb_xyyg->itemText(0), "00001 张一");
    EXPECT_EQ(w->ddlb_xyyg->itemText(2), "00003 李三");
    EXPECT_EQ(w->ddlb_xyyg->text(), "");
    // no "金" in the type: no discount and no salesperson
    EXPECT_FALSE(w->sle_youhui->isEnabled());
    EXPECT_FALSE(w->ddlb_xyyg->isEnabled());
    EXPECT_TRUE(w->sle_10->isEnabled() && w->ddlb_2->isEnabled() && w->p_2->isEnabled());
    EXPECT_TRUE(w->timerActive());
    EXPECT_EQ(w->st_26->text(), "0.00");
    EXPECT_FALSE(w->dw_1->isVisible());
    EXPECT_FALSE(w->st_19->isVisible() || w->p_7->isVisible() || w->cbx_2->isVisible());
    // the delivered settings: printing off
    EXPECT_FALSE(w->cbx_1->isChecked());
    EXPECT_FALSE(w->cb_1->isVisible());
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(vg_cardno, "");
  EXPECT_TRUE(ui->shown.empty());
}

TEST_F(Accrual, GoldCardsGetDiscountAndDieselCardsDieselProducts) {
  addCard("000200", "金柴油卡");
  rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", "1");
  open("000200", [&](w_addvalue* w) {
    EXPECT_TRUE(w->sle_youhui->isEnabled());
    EXPECT_TRUE(w->ddlb_xyyg->isEnabled());
    ASSERT_EQ(w->ddlb_2->count(), 2);
    EXPECT_EQ(w->ddlb_2->itemText(0), "3. 0号柴油     5.50元/升");
    EXPECT_EQ(w->iv_jfspid, 3);
    EXPECT_TRUE(w->cbx_1->isChecked());
    EXPECT_FALSE(w->cb_1->isHidden());
  });
  // a type with neither fuel gets an empty list
  addCard("000201", "贵宾卡");
  open("000201", [&](w_addvalue* w) {
    EXPECT_EQ(w->ddlb_2->count(), 0);
    EXPECT_EQ(w->iv_jfspid, 0);
  });
}

TEST_F(Accrual, OpeningRefusals) {
  addCard("000301", "汽油卡", "1");
  addCard("000302", "汽油卡", QString());
  addCard("000303", "汽油卡", "3");
  struct Case {
    QString cardno, title, text;
  } cases[] = {
      {"FFFFFF", "错误!", "划卡、划卡器错误或卡号有误!"},
      {"999998", "提示", "卡号不存在!"},
      {"000301", "提示", "卡状态错!"},
      {"000302", "提示", "卡状态错!"},
      {"000303", "提示", "卡状态错!"},
  };
  for (const Case& c : cases) {
    ui->expect(c.title, c.text);
    EXPECT_FALSE(open(c.cardno, [](w_addvalue*) {})) << c.cardno.toStdString();
    EXPECT_EQ(rt::findWindow("w_addvalue"), nullptr);
    EXPECT_EQ(vg_cardno, c.cardno);
  }
  // a database failure: its own box after the database's
  sql("alter table sell_user rename to sell_user_x");
  ui->expect("数据库错误");
  ui->expect("错误", "数据库操作错!");
  EXPECT_FALSE(open("000123", [](w_addvalue*) {}));
}

TEST_F(Accrual, RightsAreCheckedFirst) {
  sql("insert into oper (id, name, passwd, lev, flag, prems) values ('0001', '小李', '1', '8', '0', '0111111')");
  g_oprid = "0001";
  ui->expect("提示！", "该用户没有添加积分卡的权限！");
  EXPECT_FALSE(open("000123", [](w_addvalue*) {}));
}

TEST_F(Accrual, ExpiryDates) {
  addCard("000401", "汽油卡", "0", "2026-12-12 00:00:00");  // today: expired
  addCard("000402", "汽油卡", "0", "2026-12-13 00:00:00");  // tomorrow: good
  addCard("000403", "汽油卡", "0", QString());              // none
  addCard("000404", "汽油卡", "0", "1899-12-31 00:00:00");  // no date
  ui->expect("错误!", "该VIP卡已过期!");
  EXPECT_TRUE(open("000401", [](w_addvalue* w) {
    EXPECT_FALSE(w->sle_10->isEnabled() || w->ddlb_2->isEnabled() || w->p_2->isEnabled());
    EXPECT_FALSE(w->timerActive());
    EXPECT_EQ(w->sle_2->text(), "");  // nothing filled
  }));
  EXPECT_EQ(vg_cardno, "000401");
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
  for (const char* id : {"000402", "000403", "000404"}) {
    EXPECT_TRUE(open(id, [&](w_addvalue* w) {
      EXPECT_TRUE(w->p_2->isEnabled());
      EXPECT_EQ(w->sle_17->text(), QString(id) == "000402" ? "2026-12-13" : "");
    }));
  }
  EXPECT_EQ(ui->shown.size(), 1u);
}

TEST_F(Accrual, ParameterAndManualEntry) {
  // a six-character parameter loads that card in manual mode too
  g_hkbz = "1";
  QString parm = "000123";
  EXPECT_TRUE(open(
      "999999", [](w_addvalue* w) { EXPECT_EQ(w->sle_2->text(), "王五"); }, &parm));
  // any other length is ignored: manual mode waits for a typed number
  parm = "12345";
  sql("alter table sell_user rename to sell_user_x");  // no read happens
  EXPECT_TRUE(open(
      "000123",
      [](w_addvalue* w) {
        EXPECT_EQ(w->sle_2->text(), "");
        EXPECT_EQ(w->sle_1->palette().color(QPalette::Base), QColor(255, 255, 255));
        EXPECT_TRUE(w->sle_10->isEnabled());
        EXPECT_TRUE(w->timerActive());
      },
      &parm));
  sql("alter table sell_user_x rename to sell_user");
  // a six-character parameter that is no number ends in "not found"
  parm = "ABCDEF";
  ui->expect("提示", "卡号不存在!");
  EXPECT_FALSE(open(
      "000123", [](w_addvalue*) {}, &parm));
}

TEST_F(Accrual, TypedCardNumbers) {
  g_hkbz = "1";
  addCard("000200", "金柴油卡");
  addCard("001234", "汽油卡");
  addCard("000301", "汽油卡", "1");
  open("", [&](w_addvalue* w) {
    // 123 is card 000123, loaded with its open date
    w->sle_10->SetText("55");
    w->sle_jf->SetText("9");
    w->st_26->setText("9.00");
    testsupport::Driver(w).enter("sle_1", "123");
    EXPECT_EQ(w->sle_1->text(), "000123");
    EXPECT_EQ(w->sle_2->text(), "王五");
    EXPECT_EQ(w->sle_16->text(), "2020-03-04");
    EXPECT_EQ(w->sle_10->text(), "");
    EXPECT_EQ(w->sle_jf->text(), "");
    EXPECT_EQ(w->st_26->text(), "0.00");
    EXPECT_EQ(vg_cardno, "");
    // the keyboard-wedge form, and a diesel card refills the fuel list
    testsupport::Driver(w).enter("sle_1", ";000200?");
    EXPECT_EQ(w->sle_1->text(), "000200");
    EXPECT_EQ(w->ddlb_2->count(), 2);
    EXPECT_EQ(w->iv_jfspid, 3);
    EXPECT_TRUE(w->sle_youhui->isEnabled());
    // an unknown number keeps the previous customer on screen but no sale can go out
    ui->expect("提示", "卡号不存在!");
    testsupport::Driver(w).enter("sle_1", "999998");
    EXPECT_EQ(w->sle_2->text(), "王五");
    EXPECT_EQ(w->sle_jyklx->text(), "金柴油卡");
    EXPECT_EQ(vg_cardno, "999998");
    EXPECT_FALSE(w->p_2->isEnabled());
    // a good card switches sale entry on again
    testsupport::Driver(w).enter("sle_1", "1234");
    EXPECT_TRUE(w->p_2->isEnabled());
    // a frozen card: the type is taken, the fields are not, no sale
    ui->expect("提示", "卡状态错!");
    testsupport::Driver(w).enter("sle_1", "000301");
    EXPECT_EQ(w->sle_1->text(), "000301");
    EXPECT_FALSE(w->p_2->isEnabled());
    EXPECT_TRUE(w->isVisible());
  });
}

TEST_F(Accrual, KeysMoveOnAndEscapeCloses) {
  open("000123", [&](w_addvalue* w) {
    QApplication::setActiveWindow(w);
    w->sle_beizhu->setFocus();
    QTest::keyClick(w->sle_beizhu, Qt::Key_Return);
    QWidget* next =
        w->sle_youhui->isEnabled() ? static_cast<QWidget*>(w->sle_youhui) : static_cast<QWidget*>(w->sle_jf);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return QApplication::focusWidget() == next; }));  // the Tab stroke
    // Esc closes whatever has the focus, a picture too
    w->p_1->setFocus();
    QTest::keyClick(w->p_1, Qt::Key_Escape);
    EXPECT_TRUE(w->isClosing());
  });
  // real keys: Enter in the amount field moves on, and leaving the field computes the litres
  open("000123", [&](w_addvalue* w) {
    QApplication::setActiveWindow(w);
    w->sle_10->setFocus();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return QApplication::focusWidget() == w->sle_10; }));
    QTest::keyClicks(w->sle_10, "300");
    QTest::keyClick(w->sle_10, Qt::Key_Return);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return QApplication::focusWidget() == w->ddlb_2; }));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "ddlb_2");
    EXPECT_EQ(w->sle_jf->text(), "42.86");
    EXPECT_EQ(w->st_26->text(), "42.86");
    QTest::keyClick(w->ddlb_2, Qt::Key_Escape);
    EXPECT_TRUE(w->isClosing());
  });
  // the tab chain, with the discount fields on for a gold card
  addCard("000500", "金汽油卡");
  open("000500", [&](w_addvalue* w) {
    QApplication::setActiveWindow(w);
    w->sle_10->setFocus();
    QStringList visited;
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited,
              QStringList({"ddlb_2", "sle_beizhu", "sle_youhui", "ddlb_xyyg", "sle_jf", "p_2", "p_1", "sle_10"}));
    for (QWidget* c :
         {static_cast<QWidget*>(w->sle_2), static_cast<QWidget*>(w->cbx_1), static_cast<QWidget*>(w->cb_1)})
      EXPECT_FALSE(c->focusPolicy() & Qt::TabFocus) << c->objectName().toStdString();
    EXPECT_TRUE(w->sle_jf->isReadOnly());
    // leaving the amount field computed the litres of product 10 on the way
    EXPECT_EQ(w->id_petrolprice, rt::Decimal(7));
  });
}

TEST_F(Accrual, TheSwipeRoadLoadsTheSwipedCard) {
  vg_open_flag = "w_addvalue";
  reader->cardText = creat_cardno("000123");
  QString loaded;
  rt::setModalHandler([&](rt::Window* w) {
    if (w->className() == "w_addvalue") loaded = static_cast<w_addvalue*>(w)->sle_2->text();
  });
  ASSERT_EQ(rt::Open("w_readcard"), 1);
  QPointer<rt::Window> dialog = rt::findWindow("w_readcard");
  ASSERT_TRUE(dialog);
  dialog->onTimer();
  rt::setModalHandler(nullptr);
  EXPECT_EQ(loaded, "王五");
  // a bad swipe reaches the accrual window as FFFFFF, which refuses it
  reader->cardText = QString(40, '1');
  ui->setLenient(true);  // the swipe dialog's own refusal
  ASSERT_EQ(rt::Open("w_readcard"), 1);
  dialog = rt::findWindow("w_readcard");
  ASSERT_TRUE(dialog);
  dialog->onTimer();
  EXPECT_EQ(vg_cardno, "FFFFFF");
  EXPECT_EQ(boxes().last(), "错误!|划卡、划卡器错误或卡号有误!");
  EXPECT_EQ(rt::findWindow("w_addvalue"), nullptr);
}

// What another window leaves in the message object never names the card of a swipe: the
// customer detail view (opened with its card, closed with its exit picture) and a catalogue
// editor's reply that no open window took.
TEST_F(Accrual, SwipeAfterOtherWindowsPostsToTheSwipedCard) {
  addCard("000456", "汽油卡");
  const struct {
    const char* name;
    std::function<void()> before;
  } cases[] = {
      {"detail view of 000456", [] { testsupport::viewCustomerDetails("000456"); }},
      {"editor reply left", [] { rt::message().StringParm = "SET_OK"; }},
  };
  int posted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    QString shown;
    testsupport::swipeCard(*reader, "w_addvalue", "000123", [&](rt::Window* win) {
      auto* w = qobject_cast<w_addvalue*>(win);
      if (!w) return;
      shown = w->sle_1->text();
      sale(w, "300", "2.");
      ui->expect("提示", "请再次确认积分充值额:[47.02]分?", 1);
      post(w);
    });
    EXPECT_EQ(shown, "000123");
    EXPECT_EQ(scalar("select count(*) from lsz where user_id = '000123'"), QString::number(++posted));
    EXPECT_EQ(scalar("select count(*) from lsz where user_id <> '000123'"), "0");
    EXPECT_EQ(scalar("select ye from sell_user where id = '000456'"), "1000");
  }
}

// Destroyed while the amount field has the focus: the focus leaves the field as the
// window's controls go, and the window's own focus handling is gone by then.
TEST_F(Accrual, DestroyedWithTheFocusInTheAmountField) {
  QPointer<w_addvalue> gone;
  open("000123", [&](w_addvalue* w) {
    w->Timer(0);
    QApplication::setActiveWindow(w);
    w->sle_10->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->sle_10);
    gone = w;
    delete w;
  });
  EXPECT_TRUE(gone.isNull());
  EXPECT_TRUE(ui->shown.empty());
}
