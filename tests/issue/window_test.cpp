// The issuing window: opening, timer signals, key moves, field checks and the
// exit.
#include <gtest/gtest.h>

#include "issue/issue_fixture.h"
#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/values.h"
#include "support/disk_full.h"
#include "support/driver.h"
#include "support/held_from.h"
#include "support/other_station.h"

using issuetest::Issue;

TEST_F(Issue, OpensWithCatalogueListsDefaultsAndTimer) {
  setShow("Valid", "1");
  setShow("Valid_Year", "2");
  setShow("Valid_Month", "6");
  g_valid = 1;
  run([&](w_sellcard* w) {
    EXPECT_EQ(w->windowTitle(), " ::: 积分卡发售 :::");
    EXPECT_EQ(w->kind(), rt::WindowKind::Response);
    EXPECT_EQ(w->sle_2->text(), "无");
    EXPECT_EQ(w->ddlb_3->text(), "男");
    EXPECT_EQ(w->ddlb_cphm->text(), "豫");
    EXPECT_EQ(w->ddlb_4->text(), "");
    EXPECT_EQ(w->ddlb_5->text(), "");
    EXPECT_EQ(w->ddlb_7->text(), "");
    EXPECT_EQ(items(w->ddlb_4).first(), "1");
    EXPECT_EQ(items(w->ddlb_4).last(), "12");
    EXPECT_EQ(items(w->ddlb_5).size(), 31);
    // sorted lists show their items in text order
    QStringList klx = items(w->ddlb_klx);
    QStringList sorted = klx;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(klx, sorted);
    EXPECT_EQ(klx.size(), 4);
    EXPECT_EQ(w->ddlb_klx->text(), "汽油卡");
    EXPECT_EQ(items(w->ddlb_cllx), QStringList({"出租车", "轿车"}));
    EXPECT_EQ(w->ddlb_cllx->selectedIndex(), 1);
    // read in descending id order, shown ascending
    EXPECT_EQ(items(w->ddlb_xyyg), QStringList({"00001 王五", "00002 李四"}));
    EXPECT_EQ(w->ddlb_xyyg->text(), "");
    EXPECT_TRUE(w->cbx_2->isChecked());
    EXPECT_TRUE(w->dp_1->isEnabled());
    EXPECT_EQ(w->dp_1->date(), rt::Today().addDays(910));
    EXPECT_EQ(g_valid, 0);
    EXPECT_TRUE(w->timerActive());
    EXPECT_FALSE(rt::sqlca().inTransaction());
    w->close();  // the control menu's close box
  });
  EXPECT_EQ(g_message, "sell_ok");  // closed without a reply word
  EXPECT_EQ(rt::message().StringParm, "");
}

TEST_F(Issue, DefaultExpiryCountsYearsOf365AndMonthsOf30Days) {
  struct Case {
    QString year, month, valid;
    QDate today, expected;
    bool ticked;
  } cases[] = {
      {"1", "0", "1", {2024, 1, 1}, {2024, 12, 31}, true},
      {"1", "0", "1", {2023, 1, 1}, {2024, 1, 1}, true},
      {"", "", "0", {2026, 12, 12}, {2026, 12, 12}, false},
      {"x", "3", "", {2026, 12, 12}, {2027, 3, 12}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.year + "/" + c.month).toStdString());
    rt::setClock(QDateTime(c.today, QTime(9, 0)));
    setShow("Valid", c.valid);
    setShow("Valid_Year", c.year);
    setShow("Valid_Month", c.month);
    run([&](w_sellcard* w) {
      EXPECT_EQ(w->dp_1->date(), c.expected);
      EXPECT_EQ(w->cbx_2->isChecked(), c.ticked);
      EXPECT_EQ(w->dp_1->isEnabled(), c.ticked);
    });
  }
}

TEST_F(Issue, TimerTakesNewValidityAndCatalogueChangesOnce) {
  run([&](w_sellcard* w) {
    setShow("Valid_Year", "1");
    w->onTimer();
    EXPECT_EQ(w->dp_1->date(), rt::Today());  // not yet signalled
    g_valid = 1;
    w->onTimer();
    EXPECT_EQ(w->dp_1->date(), rt::Today().addDays(365));
    EXPECT_EQ(g_valid, 0);
    w->dp_1->setDate(QDate(2030, 1, 1));  // a date picked afterwards stays
    w->onTimer();
    EXPECT_EQ(w->dp_1->date(), QDate(2030, 1, 1));

    sql("insert into yuangong ( id, name ) values ( '00003', '赵六' )");
    sql("insert into card_class ( id, card_class ) values ( 5, '新卡' )");
    rt::message().StringParm = "SET_OK";
    w->onTimer();
    EXPECT_EQ(items(w->ddlb_xyyg), QStringList({"00001 王五", "00002 李四", "00003 赵六"}));
    EXPECT_EQ(items(w->ddlb_klx).size(), 4);  // not refilled here
    EXPECT_EQ(rt::message().StringParm, "");
    // words of other windows stay for their timers
    for (const char* word : {"sell_ok", "setvalid_ok", "insert_ok"}) {
      rt::message().StringParm = word;
      w->onTimer();
      EXPECT_EQ(rt::message().StringParm, word);
    }
  });
}

TEST_F(Issue, EnterInListsAndPickerMovesOnLikeTab) {
  run([&](w_sellcard* w) {
    w->ddlb_klx->setFocus();
    press(w->ddlb_klx, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(focused(), w->ddlb_cllx);
    w->ddlb_3->setFocus();
    press(w->ddlb_3, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(focused(), w->sle_4);
    w->dp_1->setEnabled(true);
    w->dp_1->setFocus();
    press(w->dp_1, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NE(focused(), w->dp_1);
    // plate number, age and region move on with Enter and with the Right arrow
    w->sle_cphm->SetText("A123");
    w->sle_cphm->setFocus();
    w->sle_cphm->setCursorPosition(1);
    press(w->sle_cphm, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(focused(), w->ddlb_klx);
    w->sle_4->setFocus();
    press(w->sle_4, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(focused(), w->ddlb_4);
    w->sle_dwdh->setFocus();
    press(w->sle_dwdh, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(focused(), w->sle_shouji);
    // other keys type as usual
    w->sle_4->setFocus();
    press(w->sle_4, Qt::Key_Left);
    QApplication::processEvents();
    EXPECT_EQ(focused(), w->sle_4);
  });
}

TEST_F(Issue, CardNumberIsNormalisedCheckedAndNarrowsTheTypes) {
  sql("insert into sell_user ( id, name, bz ) values ( '000777', '旧', 0 )");
  run([&](w_sellcard* w) {
    struct Case {
      const char* typed;
      const char* shown;
      QString box;  // "" passes
      QWidget* focus;
    } cases[] = {
        {"123", "000123", "", nullptr},
        {";654321?", "654321", "", nullptr},
        {"1234567", "1234567", "卡号必须为六位!", w->p_1},
        {"12a456", "12a456", "卡号必须为数字!", w->p_1},
        {"777", "000777", "该卡号已使用!", w->sle_1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      ui->shown.clear();
      w->flag_cardno = 1;
      if (!c.box.isEmpty()) ui->expect("错误!", c.box);
      w->sle_1->SetText("");
      w->sle_1->setFocus();
      QTest::keyClicks(w->sle_1, c.typed);
      w->p_2->setFocus();  // leaving the field runs the check
      EXPECT_EQ(w->sle_1->text(), c.shown);
      EXPECT_EQ(w->flag_cardno, c.box.isEmpty() ? 1 : 0);
      if (c.focus) {
        EXPECT_EQ(focused(), c.focus);
        EXPECT_EQ(ui->shown.at(0).icon, rt::Icon::StopSign);
        EXPECT_EQ(w->sle_1->selectedText(), QString(c.shown).left(10));
      }
    }
    auto enter = [&](const char* typed) {
      w->sle_1->SetText("");
      w->sle_1->setFocus();
      QTest::keyClicks(w->sle_1, typed);
      w->p_2->setFocus();
    };
    // a number starting with 8 keeps the diesel types, one with 6 the petrol
    // ones
    enter("800001");
    EXPECT_EQ(items(w->ddlb_klx), QStringList({"柴油卡"}));
    EXPECT_EQ(w->ddlb_klx->text(), "柴油卡");
    EXPECT_EQ(items(w->ddlb_cllx), QStringList({"货车"}));
    EXPECT_EQ(w->ddlb_cllx->text(), "货车");
    enter("600001");
    EXPECT_EQ(items(w->ddlb_klx), QStringList({"汽油卡", "金卡汽油"}));
    EXPECT_EQ(w->ddlb_klx->text(), "汽油卡");
    EXPECT_EQ(w->ddlb_cllx->text(), "出租车");
    // another first digit keeps the types as they are and refills the customer
    // types
    w->ddlb_cllx->clear();
    enter("100001");
    EXPECT_EQ(items(w->ddlb_klx), QStringList({"汽油卡", "金卡汽油"}));
    EXPECT_EQ(items(w->ddlb_cllx), QStringList({"出租车", "轿车"}));
    EXPECT_FALSE(rt::sqlca().inTransaction());
  });
}

// Another station holds the database when the number is checked: the busy box alone, the
// number is not taken as free (Enter keeps the focus); once it lets go, Enter checks again.
TEST_F(Issue, ANumberCheckedOnAHeldDatabaseIsNotTakenAsFree) {
  sql("insert into sell_user ( id, name, bz ) values ( '000777', '旧', 0 )");
  struct Case {
    const char* typed;
    QString afterRelease;  // the box of the check made again; "" passes
    rt::SingleLineEdit* w_sellcard::*focus;
  };
  const Case cases[] = {{"100001", "", &w_sellcard::sle_2}, {"777", "该卡号已使用!", &w_sellcard::sle_1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    testsupport::OtherStation other(path("data/points"));
    run([&](w_sellcard* w) {
      ui->shown.clear();
      ASSERT_TRUE(other.holdAll());
      ui->expect("错误", rt::Transaction::busyText());
      typeEnter(w->sle_1, c.typed);
      EXPECT_EQ(w->flag_cardno, 0);
      EXPECT_EQ(focused(), w->sle_1);
      other.release();
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(ui->shown.size(), 1u);
      if (!c.afterRelease.isEmpty()) ui->expect("错误!", c.afterRelease);
      press(w->sle_1, Qt::Key_Return);
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(w->flag_cardno, c.afterRelease.isEmpty() ? 1 : 0);
      EXPECT_EQ(focused(), w->*c.focus);
    });
  }
}

// Another station holds the database as the issue reads the plate's length: the busy box after
// one wait, nothing stored and nothing held; once it lets go, the same press issues the card.
TEST_F(Issue, AnIssueHeldAtThePlatesLengthSaysBusyAfterOneWait) {
  testsupport::OtherStation other(path("data/points"));
  run([&](w_sellcard* w) {
    fill(w, "100001");
    testsupport::Driver d(w);
    ui->shown.clear();
    {
      testsupport::HeldFrom held(other, "from sqlite_master");
      ui->expect("错误", rt::Transaction::busyText());
      d.click("p_2");
      EXPECT_TRUE(held.took());
      EXPECT_EQ(held.waits(), 1);
      other.release();
    }
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
    testsupport::expectNoOpenTransaction("after an issue on a held database");
    EXPECT_EQ(committed("select count(*) from sell_user"), "0");
    ui->expect("提示!", "磁卡发售成功!");
    d.click("p_2");
    EXPECT_TRUE(ui->allShown());
  });
  EXPECT_EQ(committed("select count(*) from sell_user where id = '100001'"), "1");
  EXPECT_EQ(committed("select count(*) from lsz where user_id = '100001'"), "1");
}

TEST_F(Issue, CardNumberAndNameEnterMoves) {
  run([&](w_sellcard* w) {
    // before any passing check Enter keeps the focus; the check then runs
    w->flag_cardno = 0;
    typeEnter(w->sle_1, "100001");
    EXPECT_EQ(focused(), w->sle_1);
    EXPECT_EQ(w->flag_cardno, 1);
    press(w->sle_1, Qt::Key_Return);
    EXPECT_EQ(focused(), w->sle_2);
    // seven digits: the exit picture gets the focus, where Enter closes with
    // insert_ok
    w->sle_1->setFocus();
    ui->expect("错误!", "卡号必须为六位!");
    w->flag_cardno = 0;
    QTest::keyClicks(w->sle_1, "1");
    press(w->sle_1, Qt::Key_Return);
    EXPECT_EQ(focused(), w->p_1);
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit1.gif");
    // the name selects its text on arrival; an empty name is refused
    w->sle_2->setFocus();
    EXPECT_EQ(w->sle_2->selectedText(), "无");
    ui->expect("错误!", "必须输入姓名!");
    press(w->sle_2, Qt::Key_Backspace);
    w->sle_1->setFocus();
    EXPECT_EQ(focused(), w->sle_2);
    QTest::keyClicks(w->sle_2, "  ");  // blanks pass
    press(w->sle_2, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(focused(), w->ddlb_3);
  });
}

TEST_F(Issue, MobileAndDocumentChecksGateTheirEnterMoves) {
  run([&](w_sellcard* w) {
    struct Case {
      const char* typed;
      QString box;
    } mobiles[] = {
        {" 13800138000 ", ""},
        {"1380013800", "输入手机号必须为11位！"},
        {"1380013800a", "输入手机号必须为数字！"},
    };
    for (const Case& c : mobiles) {
      SCOPED_TRACE(c.typed);
      if (!c.box.isEmpty()) ui->expect("提示！", c.box);
      w->sle_shouji->SetText("");
      w->sle_shouji->setFocus();
      QTest::keyClicks(w->sle_shouji, c.typed);
      w->flag_cardno = 0;
      press(w->sle_shouji, Qt::Key_Return);  // the check runs with this press
      EXPECT_EQ(w->flag_cardno, c.box.isEmpty() ? 1 : 0);
      press(w->sle_shouji, Qt::Key_Return);
      if (c.box.isEmpty()) {
        EXPECT_EQ(focused(), w->ddlb_zz);
      } else {
        EXPECT_EQ(focused(), w->sle_shouji);
        EXPECT_EQ(w->sle_shouji->selectedText(), rt::Trim(QString::fromUtf8(c.typed)));
      }
    }
    // emptied after a change: not numeric
    w->sle_shouji->setFocus();
    w->sle_shouji->selectAll();
    ui->expect("提示！", "输入手机号必须为数字！");
    press(w->sle_shouji, Qt::Key_Backspace);
    w->sle_dwdh->setFocus();
    EXPECT_EQ(w->flag_cardno, 0);
    // passing number, then a failing change on the move away: the focus comes
    // back
    w->sle_shouji->SetText("13800138000");
    w->flag_cardno = 1;
    w->sle_shouji->setFocus();
    QTest::keyClick(w->sle_shouji, Qt::Key_Backspace);
    ui->expect("提示！", "输入手机号必须为11位！");
    press(w->sle_shouji, Qt::Key_Return);
    EXPECT_EQ(focused(), w->sle_shouji);
    EXPECT_EQ(w->sle_shouji->selectedText(), "1380013800");

    // any number passes for another document type, or none chosen
    w->sle_3->SetText("");
    typeEnter(w->sle_3, "abc");
    EXPECT_EQ(w->flag_cardno, 1);
    w->ddlb_7->SelectItem("身份证");
    ui->expect(" 提示！", "身份证校验码错误!");
    w->sle_3->setFocus();
    w->sle_3->SetText("");
    QTest::keyClicks(w->sle_3, "110105194912310021");
    w->sle_dwdh->setFocus();
    EXPECT_EQ(focused(), w->sle_3);
    EXPECT_EQ(w->sle_3->selectedText(), "110105194912310021");
    EXPECT_EQ(w->flag_cardno, 0);
    press(w->sle_3, Qt::Key_Return);
    EXPECT_EQ(focused(), w->sle_3);
    w->sle_3->SetText("");
    QTest::keyClicks(w->sle_3, "11010519491231002x");
    press(w->sle_3, Qt::Key_Return);  // the check passes with this press
    EXPECT_EQ(w->flag_cardno, 1);
    press(w->sle_3, Qt::Key_Return);
    EXPECT_EQ(focused(), w->ddlb_cphm);
  });
}

// The settings file does not take the validity switch: the operator is told, and the switch
// and the date field show what the file holds, which is what the issue stores.
TEST_F(Issue, AValiditySwitchTheFileDidNotTakeShowsWhatTheFileHolds) {
  QStringList opened;
  rt::registerWindow("w_setvalid", [&opened] {
    opened << "w_setvalid";
    return nullptr;
  });
  const QString text = "设置没有保存：无法写入配置文件 " + rt::nativePath(ini_file) + "！";
  for (const char* held : {"0", "1"}) {
    SCOPED_TRACE(held);
    setShow("Valid", held);
    const bool on = QString(held) == "1";
    run([&](w_sellcard* w) {
      ASSERT_EQ(w->cbx_2->isChecked(), on);
      ui->expect("错误", text);
      {
        testsupport::DiskFull full;
        testsupport::Driver(w).click("cbx_2");
      }
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      EXPECT_EQ(w->cbx_2->isChecked(), on);
      EXPECT_EQ(w->dp_1->isEnabled(), on);
      w->close();
    });
    EXPECT_EQ(rt::ProfileString(ini_file, "SHOW", "Valid", ""), held);
    EXPECT_TRUE(opened.isEmpty());
    ui->shown.clear();
  }
}

TEST_F(Issue, TypeListValidityBoxAndPictures) {
  QStringList opened;
  for (const char* name : {"w_setvalid", "w_setcardclass", "w_setcarclass", "w_setyuangong"}) {
    const QString n = name;
    rt::registerWindow(n, [n, &opened] {
      opened << n;
      return nullptr;
    });
  }
  run([&](w_sellcard* w) {
    // another fuel-card type refills the customer types
    w->ddlb_klx->SelectItem("柴油卡");
    emit w->ddlb_klx->selectionChanged(w->ddlb_klx->selectedIndex());
    EXPECT_EQ(items(w->ddlb_cllx), QStringList({"货车"}));
    EXPECT_EQ(w->ddlb_cllx->text(), "货车");
    w->ddlb_klx->SelectItem("普通卡");
    emit w->ddlb_klx->selectionChanged(w->ddlb_klx->selectedIndex());
    EXPECT_EQ(w->ddlb_cllx->count(), 0);
    EXPECT_EQ(w->ddlb_cllx->text(), "");

    w->cbx_2->click();  // ticked
    EXPECT_EQ(rt::ProfileString(ini_file, "SHOW", "Valid", ""), "1");
    EXPECT_TRUE(w->dp_1->isEnabled());
    w->cbx_2->click();
    EXPECT_EQ(rt::ProfileString(ini_file, "SHOW", "Valid", ""), "0");
    EXPECT_FALSE(w->dp_1->isEnabled());
    w->p_7->click();
    w->p_6->click();
    w->p_5->click();
    EXPECT_EQ(opened, QStringList({"w_setvalid", "w_setcardclass", "w_setcarclass", "w_setyuangong"}));

    // clearing the addresses leaves the one item 无, whatever the answer
    int calls = 0;
    rt::registerFunction("clear_zz", [&](const QString&) {
      ++calls;
      return 0;
    });
    w->ddlb_zz->AddItem("旧地址");
    w->p_4->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(items(w->ddlb_zz), QStringList({"无"}));
    EXPECT_EQ(w->ddlb_zz->text(), "无");
  });
}

TEST_F(Issue, ExitByClickEnterAndArrows) {
  run([&](w_sellcard* w) { w->p_1->click(); });
  EXPECT_EQ(rt::message().StringParm, "sell_ok");
  EXPECT_EQ(g_message, "sell_ok");
  g_message = "";
  run([&](w_sellcard* w) {
    w->p_2->setFocus();
    EXPECT_EQ(w->p_2->pictureName(), "image\\lt_button1.gif");
    press(w->p_2, Qt::Key_Right);
    EXPECT_EQ(focused(), w->p_1);
    EXPECT_EQ(w->p_2->pictureName(), "image\\lt_button.gif");
    press(w->p_1, Qt::Key_Left);
    EXPECT_EQ(focused(), w->p_2);
    press(w->p_2, Qt::Key_Left);
    EXPECT_EQ(focused(), w->p_1);
    press(w->p_1, Qt::Key_Return);
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
  EXPECT_EQ(g_message, "sell_ok");
}
