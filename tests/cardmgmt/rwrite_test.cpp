#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <sqlite3.h>

#include "cardmgmt_fixture.h"
#include "support/driver.h"
#include "platform/winapi/winapi.h"
#include "rt/controls.h"
#include "varnel/calendar/lunar.h"
#include "varnel/cardmgmt/w_rwrite.h"
#include "support/key_strokes.h"

using cardmgmt_test::CardMgmt;

namespace {
class Rwrite : public CardMgmt {
 protected:
  void SetUp() override {
    CardMgmt::SetUp();
    addCard("123456", 1, "350.5", "800");
    sql("update sell_user set srlx = '农历' where id = '123456'");
    addCard("000777", 0, "10", "0", "李雷", "");
    sql("update sell_user set shengri = '1899-12-31 00:00:00', valid = '1900-01-01 00:00:00', dw = null "
        "where id = '000777'");
    addCard("654321", 3);
  }
  // Opens the window with a mode word and runs `body` while it is open. A stripe-write
  // dialog records its card number and leaves `writeResult` in vg_w_flag.
  void drive(const QString& mode, const std::function<void(w_rwrite*)>& body) {
    bool opened_ = false;
    rt::setModalHandler([&](rt::Window* w) {
      if (w->className() == "w_writecard") {
        written << rt::message().StringParm;
        if (realWriter) w->onTimer();
        else vg_w_flag = writeResult;
        return;
      }
      ASSERT_EQ(w->className(), "w_rwrite");
      auto* r = static_cast<w_rwrite*>(w);
      r->Timer(0);
      r->show();
      QApplication::setActiveWindow(r);
      opened_ = true;
      body(r);
    });
    EXPECT_EQ(rt::OpenWithParm("w_rwrite", mode), 1);
    rt::setModalHandler(nullptr);
    EXPECT_TRUE(opened_) << "the rewrite window did not open";
  }
  static void type(w_rwrite* w, const QString& text) { typeInto(w->sle_1, text); }
  static QStringList form(w_rwrite* w) {
    return {w->sle_1->text(),         w->sle_2->text(),
            w->sle_5->text(),         w->sle_6->text(),
            w->sle_3->text(),         w->sle_4->text(),
            w->sle_12->text(),        w->sle_13->text(),
            w->ddlb_4->currentText(), w->ddlb_5->currentText(),
            w->mle_1->toPlainText(),  w->sle_zjlx->currentText(),
            w->sle_zjhm->text(),      w->cbx_1->isChecked() ? "农" : "公",
            w->sle_10->text()};
  }
  QString stored(const QString& id) {
    return scalar(
        "select name||'|'||xb||'|'||ifnull(nl,'')||'|'||dw||'|'||gddh||'|'||shouji||'|'||shengri||'|'||"
        "qtxx||'|'||zz||'|'||zjlx||'|'||zjhm||'|'||srlx||'|'||changshengri||'|'||valid||'|'||bz||'|'||ye "
        "from sell_user where id = '" +
        id + "'");
  }
  QStringList written;
  int writeResult = 1;
  bool realWriter = false;
};
}  // namespace

TEST_F(Rwrite, ModesAndTitles) {
  const std::tuple<QString, QString, QString> cases[] = {
      {"rwrite", "磁卡重新写磁", "rwrite"},
      {"updcard", "卡信息修改", "updcard"},
      {"card_xh", " ::: 磁卡重写磁 :::", ""},
      {"", " ::: 磁卡重写磁 :::", ""},
  };
  for (const auto& [word, title, kept] : cases) {
    bool opened_ = false;
    rt::setModalHandler([&](rt::Window* w) {
      opened_ = true;
      auto* r = static_cast<w_rwrite*>(w);
      EXPECT_EQ(r->windowTitle(), title);
      EXPECT_EQ(r->g_stringparm, kept);
      EXPECT_TRUE(r->timerActive());
      EXPECT_TRUE(r->sle_16->isReadOnly());
      EXPECT_EQ(r->sle_zjlx->count(), 7);
      EXPECT_EQ(r->ddlb_4->count(), 12);
      EXPECT_EQ(r->ddlb_5->count(), 31);
    });
    EXPECT_EQ(rt::OpenWithParm("w_rwrite", word), 1);
    EXPECT_TRUE(opened_) << "not opened with " << word.toStdString();
  }
  rt::setModalHandler(nullptr);
}

TEST_F(Rwrite, LookupFillsTheForm) {
  drive("updcard", [&](w_rwrite* w) {
    type(w, ";123456?");
    EXPECT_EQ(form(w), QStringList({"123456", "张三", "男", "42", "运输队", "东街1号", "0311-1234567", "13800000000",
                                    "3", "5", "常客", "身份证", "130101198003050011", "农", "2027-06-30"}));
    EXPECT_EQ(w->loadedCard(), "123456");
    // no birthday, a 1900 validity and plain calendar replace what the last card left
    type(w, "777");
    EXPECT_EQ(form(w), QStringList({"000777", "李雷", "男", "42", "", "东街1号", "0311-1234567", "13800000000", "", "",
                                    "常客", "身份证", "130101198003050011", "公", "1900-01-01"}));
    sql("update sell_user set valid = '1899-12-31 00:00:00' where id = '000777'");
    type(w, "000777");
    EXPECT_EQ(w->sle_10->text(), "");
    // nothing is locked in the edit mode, and the focus is not moved
    EXPECT_TRUE(w->sle_2->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w->sle_1);
  });
}

// Both "no birthday" dates leave the month and day empty, and a save that changes only
// the name keeps the customer without a birthday.
TEST_F(Rwrite, NoBirthdayDatesShowNoMonthAndDay) {
  for (const QString none : {"1899-12-31 00:00:00", "1900-01-01 00:00:00"}) {
    SCOPED_TRACE(none.toStdString());
    sql("update sell_user set shengri = '" + none + "', srlx = '公历' where id = '123456'");
    expectBox("改写卡信息", "改写卡信息资料成功!");
    drive("updcard", [&](w_rwrite* w) {
      type(w, "123456");
      EXPECT_EQ(w->ddlb_4->currentText(), "");
      EXPECT_EQ(w->ddlb_5->currentText(), "");
      w->sle_2->setText("王五");
      w->p_2->click();
    });
    testsupport::expectNoOpenTransaction("after the window");
    EXPECT_EQ(scalar("select name || '|' || shengri || '|' || changshengri from sell_user where id = '123456'"),
              "王五|1899-12-31 00:00:00|1899-12-31 00:00:00");
  }
}

TEST_F(Rwrite, LookupRefusals) {
  drive("updcard", [&](w_rwrite* w) {
    type(w, "123456");
    struct Case {
      const char* typed;
      const char* text;
      bool selected;
    };
    const Case cases[] = {{"1234567", "卡号必须为六位!", true},
                          {"12a456", "卡号必须为数字!", true},
                          {"-12345", "该卡号不存在!", true},
                          {"", "该卡号不存在!", true},  // an emptied field looks up 000000
                          {"654321", "该卡已销户!", false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      expectBox("错误!", c.text);
      type(w, c.typed);
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      EXPECT_EQ(QApplication::focusWidget(), w->p_2);
      EXPECT_EQ(w->sle_1->hasSelectedText(), c.selected);
      EXPECT_EQ(w->sle_2->text(), "张三");  // the previous card stays in the form
      EXPECT_EQ(w->loadedCard(), "");
      // and no save runs against the refused number
      w->p_2->click();
      EXPECT_FALSE(w->isClosing());
    }
    // leaving an unchanged field runs nothing
    w->sle_1->setFocus();
    w->sle_2->setFocus();
    EXPECT_EQ(ui->shown.size(), std::size(cases));
  });
  EXPECT_EQ(stored("654321").section('|', 0, 0), "张三");
  EXPECT_EQ(scalar("select count(*) from sell_user where name = '张三'"), "2");
}

TEST_F(Rwrite, RewriteModeLocksTheCustomerData) {
  drive("rwrite", [&](w_rwrite* w) {
    type(w, "123456");
    QWidget* locked[] = {w->sle_2, w->sle_3,  w->sle_4,  w->sle_5,    w->sle_6,    w->sle_12, w->sle_13,
                         w->mle_1, w->ddlb_4, w->ddlb_5, w->sle_zjlx, w->sle_zjhm, w->cbx_1};
    for (QWidget* c : locked) EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w->sle_1->isEnabled());
    EXPECT_TRUE(w->sle_10->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w->p_2);
    EXPECT_EQ(w->p_2->pictureName(), "image\\lt_button1.gif");
    // a second lookup refills the locked controls
    type(w, "777");
    EXPECT_EQ(w->sle_2->text(), "李雷");
    EXPECT_FALSE(w->sle_2->isEnabled());
  });
}

TEST_F(Rwrite, SavingCardData) {
  const QString lunarSolar = [] {
    const QDate d = rt::parseDate(of_day_to_solar(QDate(2026, 3, 5)));
    EXPECT_EQ(d.month(), 4);
    return rt::String(d, "yyyy-mm-dd") + " 00:00:00";
  }();
  struct Case {
    const char* what;
    QString month, day;
    bool lunar;
    QString valid;
    bool byEnter;
    QString shengri, srlx, changshengri, storedValid;
  };
  const Case cases[] = {
      {"solar birthday, click", "3", "5", false, "", false, "1980-03-05 00:00:00", "公历", "2026-03-05 00:00:00",
       "2027-06-30 00:00:00"},
      {"lunar birthday, Enter", "3", "5", true, "2012-06-30", true, "1980-03-05 00:00:00", "农历", lunarSolar,
       "2012-06-30 00:00:00"},
      {"no day", "3", " ", true, "1899-12-31", false, "1899-12-31 00:00:00", "农历", "1899-12-31 00:00:00",
       "2027-06-30 00:00:00"},
      {"no month", "", "5", false, "1900-01-01", false, "1899-12-31 00:00:00", "公历", "1899-12-31 00:00:00",
       "2027-06-30 00:00:00"},
      {"lunar 29th of the 2nd month in a common year", "2", "29", true, "", false, "1980-02-29 00:00:00", "农历",
       rt::String(lunar_to_solar(2026, 2, 29), "yyyy-mm-dd") + " 00:00:00", "2027-06-30 00:00:00"},
      {"blank validity, 29 February", "2", "29", false, "   ", true, "1980-02-29 00:00:00", "公历",
       "2026-02-28 00:00:00", "2027-06-30 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sql("update sell_user set valid = '2027-06-30 00:00:00' where id = '123456'");
    g_message = "";
    expectBox(c.byEnter ? "改卡信息" : "改写卡信息", "改写卡信息资料成功!");
    drive("updcard", [&](w_rwrite* w) {
      type(w, "123456");
      w->sle_2->setText("王五");
      w->sle_6->setText("43");
      w->ddlb_4->setEditText(c.month);
      w->ddlb_5->setEditText(c.day);
      w->cbx_1->setChecked(c.lunar);
      w->sle_10->setText(c.valid);
      w->sle_zjlx->setCurrentIndex(2);
      w->mle_1->setPlainText("新信息");
      if (c.byEnter) {
        w->p_2->setFocus();
        QTest::keyClick(w->p_2, Qt::Key_Return);
      } else {
        w->p_2->click();
      }
      EXPECT_TRUE(w->isClosing());
    });
    EXPECT_EQ(g_message, c.byEnter ? "" : "sell_ok");
    testsupport::expectNoOpenTransaction("after the window");
    EXPECT_EQ(stored("123456"), "王五|男|43|运输队|0311-1234567|13800000000|" + c.shengri +
                                    "|新信息|东街1号|驾驶证|"
                                    "130101198003050011|" +
                                    c.srlx + "|" + c.changshengri + "|" + c.storedValid + "|1|350.5");
  }
}

TEST_F(Rwrite, BadValidityAndRefusedSaves) {
  for (const char* bad : {"2012-13-01", "abc", "2012-02-30"}) {
    SCOPED_TRACE(bad);
    expectBox("错误!", "输入卡有效期有误或格式错误!\r应按如下格式：yyyy-mm-dd");
    drive("updcard", [&](w_rwrite* w) {
      type(w, "123456");
      w->sle_2->setText("王五");
      w->sle_10->setText(bad);
      w->p_2->click();
      EXPECT_FALSE(w->isClosing());
      EXPECT_EQ(w->sle_10->text(), bad);
    });
  }
  EXPECT_EQ(stored("123456").section('|', 0, 0), "张三");
  // a card closed since the lookup, an age that is no number: the failure box, closed
  // (a birthday that makes no date cannot be stored as one either)
  for (int how = 0; how < 3; ++how) {
    expectBox("错误!", "改写卡信息资料失败!");
    drive("updcard", [&](w_rwrite* w) {
      type(w, "123456");
      w->sle_2->setText("王五");
      if (how == 0) sql("update sell_user set bz = 3 where id = '123456'");
      if (how == 1) w->sle_6->setText("四十");
      if (how == 2) w->ddlb_5->setEditText("30"), w->ddlb_4->setEditText("2");
      w->p_2->click();
      EXPECT_TRUE(w->isClosing());
    });
    sql("update sell_user set bz = 1 where id = '123456'");
  }
  EXPECT_EQ(stored("123456").section('|', 0, 0), "张三");
  EXPECT_EQ(g_message, "");
  // a number of five or seven characters does nothing in either mode
  for (const char* mode : {"updcard", "rwrite"})
    drive(mode, [&](w_rwrite* w) {
      w->sle_1->SetText("12345");
      w->p_2->click();
      w->sle_1->SetText("1234567");
      w->p_2->click();
      EXPECT_FALSE(w->isClosing());
    });
  EXPECT_TRUE(written.isEmpty());
}

// A card-data save whose COMMIT fails: the database error box and the window's failure
// text, no success, the card as it was and nothing held.
TEST_F(Rwrite, SaveWithAFailedCommitStoresNothing) {
  const QString before = committed("select name || '|' || ifnull(nl, '') from sell_user where id = '123456'");
  expectDiskFullBox();
  expectBox("错误!", "改写卡信息资料失败!");
  drive("updcard", [&](w_rwrite* w) {
    testsupport::Driver d(w);
    d.type("sle_1", "123456");
    d.press("sle_1", Qt::Key_Return);
    d.type("sle_2", "王五");
    d.type("sle_6", "43");
    testsupport::failNextCommit(SQLITE_FULL);
    d.click("p_2");
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(g_message, "");
  expectNothingHeld();
  EXPECT_EQ(committed("select name || '|' || ifnull(nl, '') from sell_user where id = '123456'"), before);
}

TEST_F(Rwrite, StripeRewriteReportedByTheTimer) {
  rt::Transaction& t = rt::sqlca();
  // another window's work still pending: its unit is open around the rewrite
  rt::Unit other(t);
  ASSERT_TRUE(other.open());
  ASSERT_EQ(t.Exec("update sell_user set name = '待定' where id = '000777'"), 0);
  drive("rwrite", [&](w_rwrite* w) {
    type(w, "123456");
    // a failed write: our own unit undone, the other work untouched, the form kept
    writeResult = -1;
    QTest::keyClick(w->p_2, Qt::Key_Return);
    EXPECT_EQ(written, QStringList({"123456"}));
    EXPECT_TRUE(w->writePending());
    EXPECT_FALSE(w->isClosing());
    ui->allowHeld("磁卡重写磁失败!");  // undone within the other window's work, which stays open
    expectBox("错误!", "磁卡重写磁失败!");
    hook->whileShown = [&] { w->onTimer(); };  // a tick during the box does nothing
    w->onTimer();
    EXPECT_EQ(vg_w_flag, 0);
    EXPECT_FALSE(w->writePending());
    EXPECT_EQ(w->sle_2->text(), "张三");
    EXPECT_TRUE(t.inTransaction());
    EXPECT_EQ(scalar("select name from sell_user where id = '000777'"), "待定");
    // a written stripe: the form is emptied and the focus waits on the exit
    writeResult = 1;
    w->p_2->click();
    ui->allowHeld("磁卡重写磁成功!");  // released into the other window's work, which stays open
    expectBox("写卡信息", "磁卡重写磁成功!");
    w->onTimer();
    EXPECT_EQ(vg_w_flag, 0);
    EXPECT_EQ(w->sle_1->text() + w->sle_2->text() + w->sle_3->text() + w->sle_4->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), w->p_1);
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit1.gif");
    // quiet ticks do nothing
    w->onTimer();
    EXPECT_FALSE(w->isClosing());
  });
  EXPECT_EQ(written.size(), 2);
  // the other window's work is still its own to end
  EXPECT_TRUE(t.inTransaction());
  EXPECT_TRUE(other.open());
  EXPECT_EQ(other.rollback(), 0);
  EXPECT_EQ(scalar("select name from sell_user where id = '000777'"), "李雷");
  EXPECT_EQ(scalar("select bz from sell_user where id = '123456'"), "1");
}

TEST_F(Rwrite, RealStripeWriteAndLeftOverResults) {
  realWriter = true;
  drive("rwrite", [&](w_rwrite* w) {
    type(w, "123456");
    w->p_2->click();
    EXPECT_EQ(vg_w_flag, 1);
    EXPECT_EQ(reader->ops(), QStringList({"Init_com", "Wcard", "close_com"}));
    expectBox("写卡信息", "磁卡重写磁成功!");
    w->onTimer();
    // a card closed since its lookup gets no stripe
    type(w, "123456");
    sql("update sell_user set bz = 3 where id = '123456'");
    expectBox("错误!", "该卡已销户!");
    w->p_2->click();
  });
  sql("update sell_user set bz = 1 where id = '123456'");
  EXPECT_EQ(written, QStringList({"123456"}));
  EXPECT_FALSE(rt::sqlca().inTransaction());
  // the result of a write this window did not ask for is not its own: no box, and the
  // result stays for the window that asked, in either mode
  for (const char* mode : {"updcard", "rwrite"}) {
    vg_w_flag = 3;
    drive(mode, [&](w_rwrite* w) { w->onTimer(); });
    EXPECT_EQ(vg_w_flag, 3);
  }
  vg_w_flag = 0;
}

TEST_F(Rwrite, KeysAndRequiredFields) {
  drive("updcard", [&](w_rwrite* w) {
    // Enter in name, unit and address is a Tab; elsewhere nothing
    for (rt::SingleLineEdit* e : {w->sle_2, w->sle_3, w->sle_4, w->sle_5, w->sle_6, w->sle_12, w->sle_13}) {
      e->SetText("x");
      e->setFocus();
      QTest::keyClick(e, Qt::Key_Return);
      QApplication::processEvents();
      QWidget* next = e == w->sle_2 ? w->sle_5 : e == w->sle_3 ? w->sle_4 : e == w->sle_4 ? w->sle_12 : e;
      EXPECT_EQ(QApplication::focusWidget(), next) << e->objectName().toStdString();
    }
    QApplication::processEvents();
    // the unit needs a name, the address a unit; blanks count as filled
    w->sle_2->SetText("");
    w->sle_3->SetText("");
    expectBox("错误!", "必须输入单位名!");
    expectBox("错误!", "必须输入姓名!");
    w->sle_4->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w->sle_2);
    w->sle_2->SetText(" ");
    w->sle_3->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w->sle_3);
    // the pictures: arrows move between them, Enter on the exit closes without saving
    w->p_1->setFocus();
    QTest::keyClick(w->p_1, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w->p_2);
    QTest::keyClick(w->p_2, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w->p_1);
    QTest::keyClick(w->p_1, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w->p_2);
    EXPECT_EQ(w->p_2->pictureName(), "image\\lt_button1.gif");
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit1.gif");  // kept after the focus left
    w->p_1->setFocus();
    QTest::keyClick(w->p_1, Qt::Key_Return);
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(stored("123456").section('|', 0, 0), "张三");
}
