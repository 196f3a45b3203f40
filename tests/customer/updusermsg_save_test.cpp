// The customer editor: the save, the ID-number check, the stripe rewrite and the keys.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTest>
#include <optional>

#include "support/fixture_helpers.h"
#include "customer_fixture.h"
#include "rt/controls.h"
#include "rt/dbcopy.h"
#include "support/driver.h"
#include "support/held_from.h"
#include "support/holding_station.h"
#include "support/other_station.h"
#include "varnel/calendar/lunar.h"
#include "varnel/customer/w_updusermsg.h"

using customer_test::Customer;
using testsupport::HoldingStation;

namespace {
class EditorSave : public Customer {
 protected:
  void SetUp() override {
    Customer::SetUp();
    addCard("000123");
  }
  void open(const QString& parm, const std::function<void(w_updusermsg*)>& body) {
    drive("w_updusermsg", parm, [&](rt::Window* w) { body(static_cast<w_updusermsg*>(w)); });
  }
  // Saves card 000123 after `edit`; true when the editor closed itself.
  bool save(const std::function<void(w_updusermsg*)>& edit) {
    bool closed = false;
    open("000123", [&](w_updusermsg* w) {
      edit(w);
      testsupport::Driver(w).click("p_2");
      closed = w->isClosing();
    });
    return closed;
  }
  static void pick(rt::DropDownList* l, const QString& text) { l->SelectItem(text); }
  QString col(const QString& c) {
    // what stands in the database: the editor holds nothing when it is done
    testsupport::expectNoOpenTransaction("after the editor");
    return committed("select " + c + " from sell_user where id = '000123'");
  }
};
}  // namespace

TEST_F(EditorSave, WritesTheFormAndCommits) {
  ui->expect("提示!", "客户信息修改成功!");
  EXPECT_TRUE(save([](w_updusermsg* w) {
    w->sle_2->SetText("李雷");
    w->sle_3->SelectItem("女");
    w->sle_4->SetText("33");
    w->sle_5->SetText("南街2号");
    w->sle_cphm->SetText("京B1");
    w->sle_12->SetText("保定");
    w->sle_13->SetText("139");
    w->sle_zjlx->SelectItem("身份证");
    w->sle_zjhm->SetText("X1");
    w->sle_10->SetText("2031-6-9");
    pick(w->ddlb_xyyg, "10001 赵六");
    pick(w->ddlb_klx, "普通卡");
    w->ddlb_cllx->addItem("出租车");
    pick(w->ddlb_cllx, "出租车");
  }));
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::Information);
  EXPECT_EQ(col("name||'|'||xb||'|'||nl||'|'||zz||'|'||cphm||'|'||shengri||'|'||gddh||'|'||shouji||'|'||yxyg||'|'||"
                "zjlx||'|'||zjhm||'|'||srlx||'|'||changshengri||'|'||valid||'|'||jyklx||'|'||khlx"),
            "李雷|女|33|南街2号|京B1|1980-03-07 00:00:00|保定|139|10001 |身份证|X1|公历|2026-03-07 00:00:00|"
            "2031-06-09 00:00:00|普通卡|出租车");
  // untouched columns
  EXPECT_EQ(col("jfcs||'|'||scye||'|'||ye||'|'||khrq||'|'||bz||'|'||dw"),
            "17|800.5|350.25|2010-01-02 08:00:00|0|运输队");
  EXPECT_EQ(g_message, "updusermsg_ok");
}

TEST_F(EditorSave, BirthdayCalendarAndValidity) {
  struct Case {
    QString month, day;
    bool lunar;
    QString valid, shengri, solar, srlx, validStored;
  };
  const QString lunarNewYear = rt::String(lunar_to_solar(2026, 1, 1), "yyyy-mm-dd") + " 00:00:00";
  const Case cases[] = {
      {"3", "7", false, "2030-05-01", "1980-03-07 00:00:00", "2026-03-07 00:00:00", "公历", "2030-05-01 00:00:00"},
      {"", "", false, "", "1900-01-01 00:00:00", "1900-01-01 00:00:00", "公历", "1900-01-01 00:00:00"},
      {"", "", true, "   ", "1900-01-01 00:00:00", "1900-01-01 00:00:00", "农历", "1900-01-01 00:00:00"},
      {"1", "1", true, "2030.5.1", "1980-01-01 00:00:00", lunarNewYear, "农历", "2030-05-01 00:00:00"},
      // 29 February of a common year is the 28th
      {"2", "29", false, "", "1980-02-29 00:00:00", "2026-02-28 00:00:00", "公历", "1900-01-01 00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.month + "/" + c.day + (c.lunar ? " lunar" : "")).toStdString());
    ui->expect("提示!", "客户信息修改成功!");
    save([&](w_updusermsg* w) {
      w->sle_15->SelectItem(c.month.isEmpty() ? 0 : c.month.toInt());
      w->sle_14->SelectItem(c.day.isEmpty() ? 0 : c.day.toInt());
      w->cbx_1->setChecked(c.lunar);
      w->sle_10->SetText(c.valid);
    });
    EXPECT_EQ(col("shengri||'|'||changshengri||'|'||srlx||'|'||valid"),
              c.shengri + "|" + c.solar + "|" + c.srlx + "|" + c.validStored);
  }
}

TEST_F(EditorSave, FieldChecksStopTheSave) {
  struct Case {
    QString month, day, valid, box;
  };
  const Case cases[] = {
      {"4", "31", "", "出生日期输入有误!"},
      {"5", "", "", "出生日期输入有误!"},
      {"", "9", "", "出生日期输入有误!"},
      {"4", "31", "2030-13-01", "出生日期输入有误!"},  // only the first fault is told
      {"3", "7", "2030-13-01", "输入卡有效期有误或格式错误!\r应按如下格式：yyyy-mm-dd"},
      {"3", "7", "明年", "输入卡有效期有误或格式错误!\r应按如下格式：yyyy-mm-dd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.month + "/" + c.day + " " + c.valid).toStdString());
    ui->expect("错误!", c.box);
    const bool closed = save([&](w_updusermsg* w) {
      w->sle_15->setFocus();
      w->sle_15->SelectItem(c.month.isEmpty() ? 0 : c.month.toInt());
      w->sle_14->SelectItem(c.day.isEmpty() ? 0 : c.day.toInt());
      w->sle_10->SetText(c.valid);
      w->sle_4->SetText("");
      w->sle_2->SetText("改过");
      w->sle_10->setFocus();
      testsupport::Driver(w).click("p_2");
      EXPECT_FALSE(w->isClosing());
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      EXPECT_EQ(w->sle_4->text(), "0");  // the age default shows even when the save stops
      // a birthday fault takes the focus to the month; a validity fault leaves it where the
      // click put it
      EXPECT_EQ(w->focusWidget(),
                c.box.startsWith("出生") ? static_cast<QWidget*>(w->sle_15) : static_cast<QWidget*>(w->p_2));
      ui->expect("错误!", c.box);  // the save run by the helper stops again
    });
    EXPECT_FALSE(closed);
    EXPECT_EQ(col("name"), "张三");
  }
  EXPECT_EQ(g_message, "");
}

TEST_F(EditorSave, EmployeeCodeAndAgeDefault) {
  const std::pair<QString, QString> cases[] = {{"", "无"}, {"00012 王五", "00012 "}, {"7 孙", "7 "}};
  for (const auto& [item, code] : cases) {
    SCOPED_TRACE(item.toStdString());
    ui->expect("提示!", "客户信息修改成功!");
    save([&](w_updusermsg* w) {
      if (item.isEmpty()) w->ddlb_xyyg->SelectItem(0);
      else {
        w->ddlb_xyyg->addItem(item);
        w->ddlb_xyyg->SelectItem(item);
      }
      w->sle_4->SetText("");
    });
    EXPECT_EQ(col("yxyg||'|'||nl"), code + "|0");
  }
}

TEST_F(EditorSave, FailuresAreReportedRolledBackAndClose) {
  struct Case {
    QString why;
    std::function<void(w_updusermsg*)> edit;
    bool dbBox;
  };
  const Case cases[] = {
      {"card removed meanwhile", [this](w_updusermsg*) { sql("DELETE FROM sell_user WHERE id = '000123'"); }, false},
      {"card frozen meanwhile", [this](w_updusermsg*) { sql("UPDATE sell_user SET bz = 1 WHERE id = '000123'"); },
       false},
      {"name too long", [](w_updusermsg* w) { w->sle_2->SetText("一二三四五六七八九十十一"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why.toStdString());
    sql("DELETE FROM sell_user");
    addCard("000123");
    g_message = "";
    if (c.dbBox) ui->expect("数据库错误");
    ui->expect("错误!", "客户信息修改失败!");
    EXPECT_TRUE(save([&](w_updusermsg* w) {
      c.edit(w);
      w->sle_13->SetText("新号码");
    }));
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    EXPECT_EQ(g_message, "updusermsg_ok");
    EXPECT_NE(col("shouji"), "新号码");
  }
}

// A save whose COMMIT fails is a failed save: the database error box and the editor's
// failure text, no success, the record as it was and nothing held.
TEST_F(EditorSave, AFailedCommitIsAFailedSave) {
  const QString before = committed("select name || '|' || shouji from sell_user where id = '000123'");
  g_message = "";
  expectDiskFullBox();
  ui->expect("错误!", "客户信息修改失败!");
  open("000123", [&](w_updusermsg* w) {
    testsupport::Driver d(w);
    d.type("sle_2", "李雷");
    d.type("sle_13", "新号码");
    testsupport::failNextCommit(SQLITE_FULL);
    d.click("p_2");
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_TRUE(ui->allShown());
  expectNothingHeld();
  EXPECT_EQ(g_message, "updusermsg_ok");  // the list behind is read again either way
  EXPECT_EQ(committed("select name || '|' || shouji from sell_user where id = '000123'"), before);
}

// Another station holds the database, or the database file is gone, when the record is saved:
// one box tells why and that the customer's data was not saved; the editor closes as after
// every failed save, the row is as it was and nothing is held.
TEST_F(EditorSave, AHeldOrVanishedDatabaseSaysTheDataWasNotSaved) {
  const QString row = "select name || '|' || shouji from sell_user where id = '000123'";
  const QString before = committed(row);
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "vanished");
    ui->shown.clear();
    g_message = "";
    std::optional<testsupport::OtherStation> other;
    if (held) other.emplace(path("data/points"));
    ui->expect(held ? "错误" : "数据库错误",
               (held ? rt::Transaction::busyText() : rt::databaseGoneText()) + "\r\n客户资料没有保存。");
    open("000123", [&](w_updusermsg* w) {
      testsupport::Driver d(w);
      d.type("sle_2", "李雷");
      d.type("sle_13", "新号码");
      if (held) ASSERT_TRUE(other->holdAll());
      else moveDatabaseAway();
      d.click("p_2");
      EXPECT_TRUE(w->isClosing());
    });
    if (held) other.reset();
    else putDatabaseBack();
    EXPECT_TRUE(ui->allShown());
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].icon, rt::Icon::StopSign);
    EXPECT_EQ(g_message, "updusermsg_ok");
    expectNothingHeld();
    EXPECT_EQ(committed(row), before);
  }
}

// The address the pick list would remember is not remembered when its COMMIT fails; the card
// is shown all the same.
TEST_F(EditorSave, AddressNotRememberedWhenItsCommitFails) {
  expectDiskFullBox();
  open("rwrite", [&](w_updusermsg* w) {
    testsupport::Driver d(w);
    testsupport::failNextCommit(SQLITE_FULL);
    d.type("sle_1", "123");
    d.press("sle_1", Qt::Key_Return);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(w->loadedCard(), "000123");
    EXPECT_EQ(w->sle_2->text(), "张三");
    expectNothingHeld();
  });
  EXPECT_EQ(committed("select count(*) from sell_zz"), "0");
}

TEST_F(EditorSave, AnAgeThatIsNoWholeNumberIsAFieldMessage) {
  ui->expect("错误!", "年龄必须为整数!");
  EXPECT_FALSE(save([&](w_updusermsg* w) {
    w->sle_4->SetText("abc");
    w->sle_13->SetText("新号码");
  }));  // the window stays for the correction
  EXPECT_EQ(ui->shown.size(), 1u);
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
  EXPECT_NE(col("shouji"), "新号码");
}

TEST_F(EditorSave, TypedTextStopsAtItsColumnsLength) {
  open("000123", [&](w_updusermsg* w) {
    const struct {
      rt::SingleLineEdit* edit;
      int limit;
    } fields[] = {{w->sle_2, 10}, {w->sle_cphm, 40}, {w->sle_zjhm, 25},
                  {w->sle_5, 50}, {w->sle_12, 20},   {w->sle_13, 50}};
    for (const auto& f : fields) testsupport::expectTypingStopsAt(f.edit, f.limit);
  });
}

TEST_F(EditorSave, IdNumberCheck) {
  struct Case {
    QString kind, number, box;
  };
  const Case cases[] = {
      {"驾驶证", "123", ""},
      {"身份证", "1234567890123456", "身份证不是18位或者15位!"},
      {"身份证", "11010519491231002X", ""},
  };
  open("000123", [&](w_updusermsg* w) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.number.toStdString());
      w->sle_zjlx->SelectItem(c.kind);
      if (!c.box.isEmpty()) ui->expect(" 提示！", c.box);
      typeInto(w->sle_zjhm, c.number);
      EXPECT_EQ(w->flag_cardno, c.box.isEmpty() ? 1 : 0);
      EXPECT_EQ(w->sle_zjhm->text(), c.number);
      if (!c.box.isEmpty()) {
        EXPECT_EQ(ui->shown.back().icon, rt::Icon::Information);
        EXPECT_EQ(w->focusWidget(), w->sle_zjhm);
        EXPECT_EQ(w->sle_zjhm->selectedText(), c.number);
      }
    }
  });
}

TEST_F(EditorSave, StripeRewriteIsHeldUntilTheResult) {
  // work of another window, open on the shared transaction: our result must not decide it
  ui->allowHeld("磁卡重写磁成功!");
  ui->allowHeld("磁卡重写磁失败!");
  others["w_writecard"] = [](rt::Window*) {};
  struct Case {
    int result;
    QString title, text;
  };
  const Case cases[] = {{1, "写卡信息", "磁卡重写磁成功!"}, {2, "错误!", "磁卡重写磁失败!"}, {0, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    opened.clear();
    std::optional<rt::Unit> other;
    open("rwrite", [&](w_updusermsg* w) {
      typeInto(w->sle_1, "123");
      ASSERT_EQ(w->loadedCard(), "000123");
      other.emplace(rt::sqlca());
      ASSERT_TRUE(other->open());
      ASSERT_EQ(rt::sqlca().Exec("INSERT INTO sell_zz (jtzz) VALUES ('别人的')"), 0);
      testsupport::Driver d(w);
      d.click("p_2");
      EXPECT_EQ(opened, QStringList{"w_writecard|000123"});
      EXPECT_TRUE(w->writePending());
      // the write window's result arrives; the window's next tick takes it
      vg_w_flag = c.result;
      if (c.result != 0) ui->expect(c.title, c.text);
      d.tick();
      EXPECT_EQ(vg_w_flag, 0);
      EXPECT_EQ(w->writePending(), c.result == 0);
      EXPECT_EQ(w->sle_1->text(), c.result == 1 ? "" : "000123");
      EXPECT_EQ(w->sle_2->text(), c.result == 1 ? "" : "张三");
      EXPECT_FALSE(w->isClosing());
      // the other window's row is still pending, neither committed nor undone
      EXPECT_TRUE(rt::sqlca().inTransaction());
      EXPECT_EQ(scalar("select count(*) from sell_zz where jtzz = '别人的'"), "1");
      if (c.result == 0) {
        // still waiting for its result: another window's units are parts of the held work
        for (bool keep : {true, false}) {
          testsupport::anotherWindowsUnit(keep);
          EXPECT_TRUE(w->writePending());
        }
        w->Close();  // the close undoes it
        EXPECT_FALSE(w->writePending());
        EXPECT_EQ(scalar("select count(*) from sell_zz where jtzz = '别人的'"), "1");
        EXPECT_EQ(other->rollback(), 0);
        return;
      }
      EXPECT_EQ(other->rollback(), 0);
      EXPECT_EQ(scalar("select count(*) from sell_zz where jtzz = '别人的'"), "0");
      if (c.result == 1) {
        // the form emptied: a click stops at the card check
        d.click("p_2");
        EXPECT_EQ(opened.size(), 1);
      }
    });
    // the row is never touched by a rewrite
    EXPECT_EQ(col("name||'|'||bz"), "张三|0");
  }
}

TEST_F(EditorSave, ResultOfAWriteItDidNotAskForIsLeftAlone) {
  open("rwrite", [&](w_updusermsg* w) {
    typeInto(w->sle_1, "123");
    ASSERT_EQ(w->loadedCard(), "000123");
    vg_w_flag = 1;  // another window's stripe was written meanwhile
    testsupport::Driver(w).tick();
    EXPECT_EQ(vg_w_flag, 1) << "left for the window that asked";
    EXPECT_EQ(w->sle_1->text(), "000123");
    EXPECT_TRUE(ui->shown.empty());
  });
  vg_w_flag = 0;
}

TEST_F(EditorSave, StripeRewriteRechecksTheCard) {
  open("rwrite", [&](w_updusermsg* w) {
    typeInto(w->sle_1, "123");
    sql("UPDATE sell_user SET bz = 2 WHERE id = '000123'");
    testsupport::Driver d(w);
    ui->expect("提示", "卡状态错!");
    d.click("p_2");
    sql("DELETE FROM sell_user WHERE id = '000123'");
    ui->expect("提示", "卡号不存在!");
    d.click("p_2");
    EXPECT_FALSE(w->writePending());
  });
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(EditorSave, CardFieldOfFiveCharactersDoesNothing) {
  for (const QString mode : {"rwrite", "updcard", "000123"}) {
    SCOPED_TRACE(mode.toStdString());
    open(mode, [&](w_updusermsg* w) {
      w->sle_1->SetText("12345");
      testsupport::Driver(w).click("p_2");
      EXPECT_FALSE(w->isClosing());
    });
  }
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(ui->shown.size(), 0u);
}

TEST_F(EditorSave, EnterMovesAlongTheTabSequenceWhileTheSwitchIsOn) {
  open("000123", [&](w_updusermsg* w) {
    w->show();
    QApplication::setActiveWindow(w);
    const QWidget* road[] = {w->sle_2,  w->sle_3,     w->sle_cphm, w->sle_zjlx,  w->sle_zjhm,
                             w->sle_5,  w->sle_12,    w->sle_13,   w->sle_15,    w->sle_14,
                             w->sle_10, w->ddlb_xyyg, w->ddlb_klx, w->ddlb_cllx, w->p_1};
    w->sle_2->setFocus();
    rt::setKeyDown(13, true);
    for (size_t i = 0; i + 1 < std::size(road); ++i) {
      ASSERT_EQ(QApplication::focusWidget(), road[i]) << i;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QApplication::processEvents();
      EXPECT_EQ(QApplication::focusWidget(), road[i + 1]) << i;
    }
    rt::setKeyDown(13, false);
    // with the switch off, Enter leaves the focus where it is
    w->flag_cardno = 0;
    w->sle_5->setFocus();
    rt::setKeyDown(13, true);
    QTest::keyClick(w->sle_5, Qt::Key_Return);
    QApplication::processEvents();
    rt::setKeyDown(13, false);
    EXPECT_EQ(QApplication::focusWidget(), w->sle_5);
    // a failed ID check keeps the focus in its field
    w->flag_cardno = 1;
    w->sle_zjlx->SelectItem("身份证");
    w->sle_zjhm->setFocus();
    w->sle_zjhm->selectAll();
    QTest::keyClicks(w->sle_zjhm, "12");
    ui->expect(" 提示！", "身份证不是18位或者15位!");
    rt::setKeyDown(13, true);
    QTest::keyClick(w->sle_zjhm, Qt::Key_Return);
    QApplication::processEvents();
    rt::setKeyDown(13, false);
    EXPECT_EQ(QApplication::focusWidget(), w->sle_zjhm);
  });
}

TEST_F(EditorSave, ExitPictureKeysAndEsc) {
  struct Case {
    Qt::Key key;
    bool closes, toSave;
  };
  const Case cases[] = {{Qt::Key_Return, true, false},
                        {Qt::Key_Left, false, true},
                        {Qt::Key_Down, false, true},
                        {Qt::Key_Right, false, false},
                        {Qt::Key_Up, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    open("000123", [&](w_updusermsg* w) {
      w->show();
      QApplication::setActiveWindow(w);
      w->p_1->setFocus();
      EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit1.gif");
      QTest::keyClick(w->p_1, c.key);
      EXPECT_EQ(w->isClosing(), c.closes);
      if (c.toSave) {
        EXPECT_EQ(QApplication::focusWidget(), w->p_2);
        EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit.gif");
        EXPECT_EQ(w->p_2->pictureName(), "image\\lt_button1.gif");
      }
    });
  }
  g_message = "keep";
  open("000123", [&](w_updusermsg* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->sle_5->setFocus();
    w->sle_5->SetText("不保存");
    rt::setKeyDown(27, true);
    QTest::keyClick(w->sle_5, Qt::Key_Escape);
    rt::setKeyDown(27, false);
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(g_message, "keep");
  EXPECT_EQ(scalar("select zz from sell_user where id = '000123'"), "东街1号");
}

// The card's fuel-card type, customer type and salesperson as stored.
const char* const kTypes = "jyklx || '|' || khlx || '|' || yxyg";

// The other station takes the database at one of the lists as the card is loaded, typed or
// handed over at the opening: the busy text once and the card is not loaded, so 确定 stores
// nothing, held or free. Once free, the number given again loads the card with its lists whole.
TEST_F(EditorSave, ACardLoadedWhileItsListsAreHeldIsNotSavedOver) {
  const QString busy = rt::Transaction::busyText();
  const QString before = col(kTypes);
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
        EXPECT_EQ(col(kTypes), before);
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
      EXPECT_EQ(col(kTypes), before);
    }
  }
}

// Another fuel-card type chosen while the other station holds its customer types: the busy
// text once and the list left empty. 确定 stores nothing while held; once free it reads the
// customer types (the operator sees them) and stores nothing; the next 确定 saves the card
// with the type chosen and its first customer type.
TEST_F(EditorSave, ACardTypeChosenWhileItsCustomerTypesAreHeldSavesNothingUntilTheyAreRead) {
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
    EXPECT_EQ(col(kTypes), "贵宾卡|个人|00012 ");
    d.click("p_2");
    EXPECT_EQ(ui->shown.size(), 2u) << boxes().join(" / ").toStdString();
    ASSERT_NE(w->focusWidget(), nullptr);
    EXPECT_EQ(w->focusWidget(), w->ddlb_cllx);
    EXPECT_EQ(w->ddlb_cllx->text(), "出租车");
    EXPECT_EQ(col(kTypes), "贵宾卡|个人|00012 ");
    ui->expect("提示!", "客户信息修改成功!");
    d.click("p_2");
    EXPECT_TRUE(ui->allShown());
  });
  EXPECT_EQ(col(kTypes), "普通卡|出租车|00012 ");
}
