// Entry fields, keys and timer of the redemption window.
#include <gtest/gtest.h>

#include <QTest>

#include "redeem_fixture.h"
#include "varnel/redeem/w_usepoint.h"
#include "rt/paths.h"
#include "support/disk_full.h"
#include "support/driver.h"

using redeemtest::RedeemFolder;

namespace {
// Each card serves one look-up outcome: 000123 good with 100, 000002 frozen, 000003 valid only
// until today, 123456 with lunar birthday type, 000000 as the number an empty entry becomes,
// 000004 good with 90; goods 牙膏 at 2 and 毛巾 at 50 points.
class Entry : public RedeemFolder {
 protected:
  void SetUp() override {
    RedeemFolder::SetUp();
    addCard("000123", "100");
    addCard("000002", "55", "1");
    addCard("000003", "60", "0", "2026-12-12 00:00:00");
    addCard("123456", "70", "0", "", "农历");
    addCard("000000", "80");
    addCard("000004", "90", "0", "", "公历");
    addGoods("牙膏", "2");
    addGoods("毛巾", "50");
  }
  // g_hkbz "1" puts the window in typed mode; the assertion fails the test if the window closed
  // itself while opening.
  void manual(const std::function<void(w_usepoint*)>& f) {
    g_hkbz = "1";
    ASSERT_TRUE(drive<w_usepoint>("w_usepoint", f));
  }
  // Types a card number as the operator would and presses Enter.
  static void typeCard(w_usepoint* w, const QString& text) {
    w->sle_1->SetText("");
    // For an empty entry a key is typed and erased so the field has been edited by keys even
    // though it ends empty.
    if (text.isEmpty()) {
      QTest::keyClick(w->sle_1, Qt::Key_X);
      QTest::keyClick(w->sle_1, Qt::Key_Backspace);
    }
    QTest::keyClicks(w->sle_1, text);
    QTest::keyClick(w->sle_1, Qt::Key_Return);
  }
};
}  // namespace

TEST_F(Entry, TypedCardNumberIsNormalisedAndLookedUp) {
  const struct {
    const char* typed;
    const char* card;
    const char* balance;
  } cases[] = {
      {"123", "000123", "100"}, {";123456?", "123456", "70"}, {"", "000000", "80"}, {" 123 ", "000123", "100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    manual([&](w_usepoint* w) {
      typeCard(w, c.typed);
      EXPECT_EQ(w->sle_1->text(), c.card);
      EXPECT_EQ(w->sle_9->text(), c.balance);
      // vg_cardno holds the normalised number, not the raw keys.
      EXPECT_EQ(vg_cardno, c.card) << "the typed number stays";
      EXPECT_TRUE(w->p_2->isEnabled());
      EXPECT_TRUE(w->timerActive());
    });
  }
}

TEST_F(Entry, RefusedTypedCardKeepsTheWindowButNotTheRedemption) {
  manual([&](w_usepoint* w) {
    QTest::keyClicks(w->sle_1, "123");
    QTest::keyClick(w->sle_1, Qt::Key_Return);
    ASSERT_EQ(w->sle_2->text(), "张三");

    // unknown number: the old customer stays on screen, the redemption is off
    w->sle_1->SetText("");
    QTest::keyClicks(w->sle_1, "999");
    ui->expect("提示", "卡号不存在!");
    QTest::keyClick(w->sle_1, Qt::Key_Return);
    EXPECT_FALSE(w->isClosing());
    // Even a refused number is normalised into vg_cardno, while the balance field still shows the
    // previous card's 100.
    EXPECT_EQ(vg_cardno, "000999");
    EXPECT_EQ(w->sle_9->text(), "100");
    EXPECT_FALSE(w->p_2->isEnabled());

    // a frozen card
    w->sle_1->SetText("");
    QTest::keyClicks(w->sle_1, "2");
    ui->expect("提示", "卡状态错!");
    QTest::keyClick(w->sle_1, Qt::Key_Return);
    EXPECT_FALSE(w->isClosing());
    EXPECT_EQ(w->sle_9->text(), "100");
    EXPECT_FALSE(w->p_2->isEnabled());

    // expired today
    w->sle_1->SetText("");
    QTest::keyClicks(w->sle_1, "3");
    // A valid date equal to today already counts as expired, and besides OK the goods list is
    // disabled too.
    ui->expect("错误!", "该VIP卡已过期!");
    QTest::keyClick(w->sle_1, Qt::Key_Return);
    EXPECT_FALSE(w->p_2->isEnabled());
    EXPECT_FALSE(w->ddlb_1->isEnabled());

    // a good card turns the redemption on again
    w->sle_1->SetText("");
    QTest::keyClicks(w->sle_1, "4");
    // A good card re-enables OK and restarts the timer after the refusals above.
    QTest::keyClick(w->sle_1, Qt::Key_Return);
    EXPECT_EQ(w->sle_9->text(), "90");
    EXPECT_TRUE(w->p_2->isEnabled());
    EXPECT_TRUE(w->timerActive());
  });
}

// The lunar marker shown for 123456 stays visible after looking up 000004, whose type is 公历.
TEST_F(Entry, LunarMarkerIsNeverHiddenByATypedLookup) {
  manual([&](w_usepoint* w) {
    typeCard(w, "123456");
    EXPECT_FALSE(w->st_srlx->isHidden());
    typeCard(w, "4");
    EXPECT_FALSE(w->st_srlx->isHidden());
  });
}

TEST_F(Entry, GoodsAndQuantityGiveThePointsToSpend) {
  manual([&](w_usepoint* w) {
    w->sle_num->SetText("3");
    testsupport::Driver(w).choose("ddlb_1", "毛巾");
    // vs_points holds the chosen good's unit price; the field below shows quantity × price, 3 × 50
    // = 150.
    EXPECT_EQ(w->vs_points, rt::Decimal(50));
    EXPECT_EQ(w->sle_10->text(), "150");

    // typing: every key release recalculates while the text is a number
    w->sle_num->setFocus();
    w->sle_num->SetText("");
    // Each key release recalculates from the whole text: "1" gives 50, "12" gives 600.
    QTest::keyClick(w->sle_num, Qt::Key_1);
    EXPECT_EQ(w->sle_10->text(), "50");
    QTest::keyClick(w->sle_num, Qt::Key_2);
    EXPECT_EQ(w->sle_10->text(), "600");
    w->sle_num->SetText("");
    // "-" alone is not a whole number and counts as 0; "-2" then gives −2 × 50 = −100.
    QTest::keyClick(w->sle_num, Qt::Key_Minus);
    EXPECT_EQ(w->sle_10->text(), "0") << "a sign alone is no whole number: it counts 0";
    QTest::keyClick(w->sle_num, Qt::Key_2);
    EXPECT_EQ(w->sle_10->text(), "-100");
    // The Left key changes no text but its release still recalculates, and "a" counts as 0.
    w->sle_num->SetText("a");
    QTest::keyClick(w->sle_num, Qt::Key_Left);
    EXPECT_EQ(w->sle_10->text(), "0");
    testsupport::Driver(w).choose("ddlb_1", "毛巾");
    EXPECT_EQ(w->sle_10->text(), "0") << "a quantity that is no number counts 0";
  });
}

TEST_F(Entry, GoodsNoLongerInTheCatalogue) {
  manual([&](w_usepoint* w) {
    // The good is removed after the list was filled, so choosing it hits a catalogue that no
    // longer has it.
    sql("DELETE FROM jfdhsp WHERE jfdhsp = '毛巾'");
    ui->expect("错误", "积分商品设置错误！");
    testsupport::Driver(w).choose("ddlb_1", "毛巾");
    EXPECT_EQ(w->vs_points, rt::Decimal(0));
    // The refusal sets vs_points to 0 but leaves the points field at 2.00; only a recalculation
    // turns it to 4 × 0 = 0.
    EXPECT_EQ(w->sle_10->text(), "2.00");
    w->sle_num->SetText("4");
    w->sle_num_input_num();
    EXPECT_EQ(w->sle_10->text(), "0");
  });
}

TEST_F(Entry, QuantityFieldSelectsItsTextOnFocus) {
  manual([&](w_usepoint* w) {
    w->sle_num->SetText("15");
    w->ddlb_1->setFocus();
    // Moving focus away and back is what triggers the select-all.
    w->sle_num->setFocus();
    EXPECT_EQ(w->sle_num->selectedText(), "15");
  });
}

TEST_F(Entry, PrintBoxStoresTheSettingAndOpensThePrinterWindow) {
  manual([&](w_usepoint* w) {
    w->cbx_1->click();
    EXPECT_EQ(rt::ProfileString(ini_file, "PRINT", "PRINT_FLAG", "?"), "1");
    EXPECT_FALSE(w->cb_1->isHidden());
    EXPECT_EQ(redeemtest::opened(), QStringList({"w_setupprt"}));
    w->cbx_1->click();
    EXPECT_EQ(rt::ProfileString(ini_file, "PRINT", "PRINT_FLAG", "?"), "0");
    EXPECT_TRUE(w->cb_1->isHidden());
    EXPECT_EQ(redeemtest::opened(), QStringList({"w_setupprt"}));
    w->p_3->click();
    EXPECT_EQ(redeemtest::opened(), QStringList({"w_setupprt", "w_setjfdhsp"}));
  });
}

// A switch the settings file does not take (a full disk) says so under "错误", naming the file,
// shows again what the file holds and opens nothing.
TEST_F(Entry, PrintSwitchTheSettingsFileDidNotTakeShowsWhatItHolds) {
  // The box names the settings file by its native path.
  const QString text = "设置没有保存：无法写入配置文件 " + rt::nativePath(ini_file) + "！";
  for (const char* held : {"0", "1"}) {
    SCOPED_TRACE(held);
    rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", held);
    const bool on = QString(held) == "1";
    redeemtest::opened().clear();
    manual([&](w_usepoint* w) {
      EXPECT_EQ(w->cbx_1->isChecked(), on);
      ui->expect("错误", text);
      {
        // The full disk lasts only for the click, so the checks after it read the real file.
        testsupport::DiskFull full;
        testsupport::Driver(w).click("cbx_1");
      }
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      // The box shows the file's value again, so the switch and cb_1 end as they began, for both
      // starting values.
      EXPECT_EQ(w->cbx_1->isChecked(), on);
      EXPECT_EQ(w->cb_1->isHidden(), !on);
      EXPECT_TRUE(redeemtest::opened().isEmpty());
    });
    EXPECT_EQ(rt::ProfileString(ini_file, "PRINT", "PRINT_FLAG", "?"), held);
  }
}

TEST_F(Entry, SalespersonMemoryIsStoredByItsOwnUnit) {
  manual([&](w_usepoint* w) {
    // the salesperson list is hidden: no key reaches it, its event runs as the window runs it
    for (const char* who : {"小王", "小李", "小王", ""}) {
      // The list is hidden, so the test sets the text and calls the modified handler itself, as
      // the window would.
      w->ddlb_2->setCurrentText(who);
      w->ddlb_2_modified();
      testsupport::expectNoOpenTransaction("after the salesperson was remembered");
    }
    // Remembering 小王 twice keeps one row; after the last remembered name, the empty one, only that
    // row carries frist 1.
    EXPECT_EQ(scalar("SELECT count(*) FROM dgy WHERE dgy = '小王'"), "1");
    EXPECT_EQ(scalar("SELECT group_concat(dgy || ':' || frist, ',') FROM (SELECT * FROM dgy ORDER BY dgy)"),
              ":1,小李:0,小王:0");

    // a failed statement undoes the whole change: the marks stay as they were
    w->ddlb_2->setCurrentText("一二三四五六七八九十十一一二三四五六七八九十十一");
    ui->expect("数据库错误", "输入的内容超过了允许的长度！");
    w->ddlb_2_modified();
    testsupport::expectNoOpenTransaction("after a failed change");
    EXPECT_EQ(scalar("SELECT group_concat(dgy || ':' || frist, ',') FROM (SELECT * FROM dgy ORDER BY dgy)"),
              ":1,小李:0,小王:0");

    // clearing refused: the table stays, the list holds only "无"
    w->ddlb_2->AddItem("小赵");
    // The confirmation is expected, and answered with button 2, only when clear_dgy exists; either
    // way the table keeps its three rows and the list is reset to the single "无".
    if (rt::isFunctionRegistered("clear_dgy")) ui->expect("提示", "即将清理零时导购员信息，请确认？", 2);
    w->p_5->click();
    EXPECT_EQ(scalar("SELECT count(*) FROM dgy"), "3");
    EXPECT_EQ(w->ddlb_2->count(), 1);
    EXPECT_EQ(w->ddlb_2->currentText(), "无");
  });
}

TEST_F(Entry, TimerReloadsTheGoodsOnlyOnSetOk) {
  manual([&](w_usepoint* w) {
    w->sle_num->SetText("7");
    // Any word other than SET_OK is left in place and the goods list is not reloaded.
    rt::message().StringParm = "insert_ok";
    w->onTimer();
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
    EXPECT_EQ(w->ddlb_1->count(), 2);

    sql("DELETE FROM jfdhsp WHERE jfdhsp = '牙膏'");
    addGoods("机油", "7.5");
    // SET_OK is consumed, cleared to "", and the list reloaded from the table: 牙膏 is gone, 机油
    // added and selected.
    rt::message().StringParm = "SET_OK";
    w->onTimer();
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_EQ(w->ddlb_1->count(), 2);
    EXPECT_EQ(w->ddlb_1->text(), "机油");
    EXPECT_EQ(w->vs_points, rt::Decimal::fromMantissa(75, 1)) << "a fractional price is kept";
    // The points field shows the new good's price, 7.5, while the typed quantity 7 is kept.
    EXPECT_EQ(w->sle_10->text(), "7.5");
    EXPECT_EQ(w->sle_num->text(), "7");

    // With an empty catalogue the list is empty with index 0, and the points field keeps its last
    // text.
    sql("DELETE FROM jfdhsp");
    rt::message().StringParm = "SET_OK";
    w->onTimer();
    EXPECT_EQ(w->ddlb_1->count(), 0);
    EXPECT_EQ(w->ddlb_1->selectedIndex(), 0);
    EXPECT_EQ(w->sle_10->text(), "7.5");
    EXPECT_EQ(rt::message().StringParm, "");
  });
}

TEST_F(Entry, TimerPicksUpSetOkWithinHalfASecond) {
  manual([&](w_usepoint* w) {
    addGoods("机油", "1");
    rt::message().StringParm = "SET_OK";
    // The timer, not a direct call, must see SET_OK and clear it; the reload then lists all three
    // goods.
    EXPECT_TRUE(testsupport::pumpUntil([] { return rt::message().StringParm.isEmpty(); }));
    EXPECT_EQ(w->ddlb_1->count(), 3);
  });
}

TEST_F(Entry, KeysOfTheWindowAndThePictures) {
  // Esc closes from an edit, without a reply word
  manual([&](w_usepoint* w) {
    rt::message().StringParm = "keep";
    w->sle_num->setFocus();
    // Esc closes the window without writing a reply word, so "keep" survives.
    QTest::keyClick(w->sle_num, Qt::Key_Escape);
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(rt::message().StringParm, "keep");

  // with no control holding the focus Esc still closes
  manual([&](w_usepoint* w) {
    // Esc must close even when no control has focus.
    if (QWidget* f = w->focusWidget()) f->clearFocus();
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isClosing());
  });

  // Enter in the quantity moves on to the OK picture; arrows on the pictures
  manual([&](w_usepoint* w) {
    w->sle_num->setFocus();
    QTest::keyClick(w->sle_num, Qt::Key_Return);
    // Focus reaches p_2 only after events are pumped, hence the wait.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return w->focusWidget() == w->p_2; }));
    EXPECT_EQ(w->p_2->pictureName(), "image\\lt_button1.gif");
    // The focused picture shows its "1" image. Down moves from OK to exit, Right on exit stays,
    // Left toggles between the two pictures both ways.
    QTest::keyClick(w->p_2, Qt::Key_Down);
    EXPECT_EQ(w->focusWidget(), w->p_1);
    EXPECT_EQ(w->p_2->pictureName(), "image\\lt_button.gif");
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit1.gif");
    QTest::keyClick(w->p_1, Qt::Key_Right);
    EXPECT_EQ(w->focusWidget(), w->p_1);
    QTest::keyClick(w->p_1, Qt::Key_Left);
    EXPECT_EQ(w->focusWidget(), w->p_2);
    QTest::keyClick(w->p_2, Qt::Key_Left);
    EXPECT_EQ(w->focusWidget(), w->p_1);
    rt::message().StringParm = "keep";
    QTest::keyClick(w->p_1, Qt::Key_Return);
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(rt::message().StringParm, "keep");
}

TEST_F(Entry, TabSequenceSkipsTheHiddenControls) {
  manual([&](w_usepoint* w) {
    w->ddlb_1->setFocus();
    // Tab runs ddlb_1, quantity, OK, exit and back to ddlb_1, passing over every hidden control.
    const QWidget* expected[] = {w->sle_num, w->p_2, w->p_1, w->ddlb_1};
    for (const QWidget* e : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), e)
          << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
  });
}

TEST_F(Entry, ReprintButtonOpensTheRedemptionReprint) {
  QStringList seen;
  // The handler only records the name, so the reprint window is never run; w_usepoint is built
  // directly and never opened.
  rt::setModalHandler([&](rt::Window* r) { seen << r->className(); });
  w_usepoint w;
  w.cb_1->click();
  rt::setModalHandler(nullptr);
  EXPECT_EQ(seen, QStringList({"w_reprint1"}));
}
