// The customer detail view: loading, rights, card states, birthday marks and the ways on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "customer_fixture.h"
#include "rt/controls.h"
#include "support/other_station.h"
#include "varnel/customer/w_updusermsg.h"
#include "varnel/customer/w_usermsg.h"

using customer_test::Customer;

namespace {
// Each body gets the window that drive opened for the id, cast to w_usermsg without a check, so
// drive must open that class.
class View : public Customer {
 protected:
  void open(const QString& id, const std::function<void(w_usermsg*)>& body) {
    drive("w_usermsg", id, [&](rt::Window* w) { body(static_cast<w_usermsg*>(w)); });
  }
  // Reads cb_3, cb_2 and cb_1 in that order, one character each: "110" means cb_3 and cb_2 are
  // enabled and cb_1 is disabled.
  static QString buttons(w_usermsg* w) {
    QString s;
    for (QWidget* b : std::initializer_list<QWidget*>{w->cb_3, w->cb_2, w->cb_1}) s += b->isEnabled() ? "1" : "0";
    return s;
  }
};
}  // namespace

TEST_F(View, ShowsTheRow) {
  // The second argument overrides columns of the fixture's row; srlx is set here so that the lunar
  // note shows.
  addCard("000123", "srlx = '农历'");
  // Preset to a non-empty card number so the check after the view closes shows that opening the
  // view cleared it.
  vg_cardno = "999999";
  open("000123", [&](w_usermsg* w) {
    // The last three fields are the valid date, the birthday month and the birthday day, as the
    // date cases below show; the trailing space in "00012 " is part of the expected text.
    const QStringList form = {w->sle_1->text(),    w->sle_2->text(),    w->sle_3->text(),    w->sle_4->text(),
                              w->sle_5->text(),    w->sle_6->text(),    w->sle_7->text(),    w->sle_8->text(),
                              w->sle_9->text(),    w->sle_11->text(),   w->sle_12->text(),   w->sle_13->text(),
                              w->sle_16->text(),   w->sle_zjhm->text(), w->sle_zjlx->text(), w->sle_jyklx->text(),
                              w->sle_khlx->text(), w->sle_10->text(),   w->sle_15->text(),   w->sle_14->text(),
                              w->sle_yxgy->text()};
    EXPECT_EQ(form,
              (QStringList{"000123", "张三",   "男",         "42",         "东街1号",     "冀A12345",   "17",
                           "800.5",  "350.25", "2011-01-07", "石家庄",     "13800000000", "2010-01-02", "B1234",
                           "驾驶证", "贵宾卡", "个人",       "2030-05-01", "3",           "7",          "00012 "}));
    EXPECT_FALSE(w->st_srlx->isHidden());
    // The row's birthday is month 3 day 7, not the fixture's 12 December, so the birthday picture
    // stays hidden.
    EXPECT_TRUE(w->p_4->isHidden());
    EXPECT_TRUE(w->sle_2->isReadOnly());
    EXPECT_EQ(buttons(w), "111");
    // Focus starts on the exit picture, which shows lt_exit1 while focused; KeysAndExitPicture
    // sees lt_exit once the focus moves away.
    EXPECT_EQ(w->focusWidget(), w->p_1);
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit1.gif");
  });
  EXPECT_EQ(vg_cardno, "");
  // A normal opening shows no message box.
  EXPECT_TRUE(ui->shown.empty());
}

TEST_F(View, DatesBirthdayMarksAndLunarNote) {
  // the fixture's clock stands at 12 December
  struct Case {
    QString set, valid, month, day;
    bool marks, note;
  };
  // Against the clock's 12-12: a birthday on 12-12 marks it, 12-13 does not; a 1900 birthday and a
  // valid date of 1900-01-01 or earlier read as empty; the note needs srlx equal to the lunar
  // text.
  const Case cases[] = {
      {"shengri = '1985-12-12 00:00:00'", "2030-05-01", "12", "12", true, false},
      {"shengri = '1985-12-13 00:00:00'", "2030-05-01", "12", "13", false, false},
      {"shengri = '1900-12-12 00:00:00'", "2030-05-01", "", "", false, false},
      {"shengri = null, valid = null", "", "", "", false, false},
      {"valid = '1900-01-01 00:00:00', srlx = null", "", "3", "7", false, false},
      {"valid = '1899-12-31 00:00:00', srlx = ''", "", "3", "7", false, false},
      {"shengri = '1990-12-12 00:00:00', srlx = '农历'", "2030-05-01", "12", "12", true, true},
      {"khrq = null, scfsrq = null", "2030-05-01", "3", "7", false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set.toStdString());
    // Each case gets its own card, 000200 through 000207, so one case's override never carries
    // into the next.
    const QString id = QString("00020%1").arg(n++);
    addCard(id, c.set);
    open(id, [&](w_usermsg* w) {
      EXPECT_EQ(w->sle_10->text(), c.valid);
      EXPECT_EQ(w->sle_15->text(), c.month);
      EXPECT_EQ(w->sle_14->text(), c.day);
      EXPECT_EQ(!w->p_4->isHidden(), c.marks);
      EXPECT_EQ(!w->p_6->isHidden(), c.marks);
      EXPECT_EQ(!w->st_srlx->isHidden(), c.note);
      // With those two date columns null, their fields sle_16 and sle_11 show empty instead of the
      // row's dates.
      if (c.set.startsWith("khrq")) {
        EXPECT_EQ(w->sle_16->text(), "");
        EXPECT_EQ(w->sle_11->text(), "");
      }
    });
  }
}

TEST_F(View, CardStatesWarnAndDisableTheButtons) {
  const std::pair<QString, QString> cases[] = {
      {"1", "该卡已冻结!"}, {"2", "该卡已挂失!"}, {"3", "该卡已销户!"}, {"5", "该卡已卡状态错!"}, {"null", ""}};
  int n = 0;
  for (const auto& [bz, text] : cases) {
    SCOPED_TRACE(bz.toStdString());
    const QString id = QString("00030%1").arg(n++);
    addCard(id, "bz = " + bz);
    // Registered before open because the box comes up while the view loads.
    if (!text.isEmpty()) ui->expect("提示", text);
    open(id, [&](w_usermsg* w) {
      EXPECT_EQ(buttons(w), text.isEmpty() ? "111" : "000");
      EXPECT_EQ(w->sle_2->text(), "张三");
    });
  }
}

TEST_F(View, RightsDecideTheButtons) {
  addCard("000123");
  struct Case {
    QString lev;
    std::optional<QString> prems;
    QString buttons;
    int errorBoxes;
  };
  // Traced with the mapping below: level 0 with "1001000" grants positions 1 and 4, which enables
  // cb_2 and cb_3 and gives "110". Level 9 enables all three whatever the string holds, and level
  // 1 disables all three even with every position granted. A null string at level 9 raises one
  // error box per button and disables them all.
  const Case cases[] = {
      {"9", QString("0000000"), "111", 0}, {"1", QString("1111111"), "000", 0},
      {"0", QString("1001000"), "110", 0},  // positions 4, 1, 2 for cb_3, cb_2, cb_1
      {"8", QString("0110000"), "001", 0}, {"9", std::nullopt, "000", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.lev + " " + c.prems.value_or("null")).toStdString());
    // Rights are read as the view opens, so each case logs in first.
    login(c.lev, c.prems);
    for (int i = 0; i < c.errorBoxes; ++i) ui->expect("错误！", "操作员权限设置错误！请管理员重新设置该操作员权限！");
    open("000123", [&](w_usermsg* w) { EXPECT_EQ(buttons(w), c.buttons); });
  }
}

// Another station holds the whole database as the view opens. Rights that could not be read
// are said once and refuse nothing: each button asks again when clicked, and is refused then as
// the opening refuses it. A card that could not be read is said once, not as missing.
TEST_F(View, AHeldDatabaseIsBusyNotNoRight) {
  addCard("000123");
  login("8", QString("0100000"));  // position 2 granted; 1 and 4 refused
  testsupport::OtherStation other(path("data/points"));
  const QString busy = rt::Transaction::busyText();
  struct Case {
    int button;       // 3: 修改信息 (4), 2: 添加积分 (1), 1: 使用积分 (2)
    QString refusal;  // the box of a refused click
    QString opens;    // the window a granted click hands the card to
  } cases[] = {
      {3, "", ""},
      {2, "该用户没有添加积分的权限！", ""},
      {1, "", "w_usepoint|000123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Cleared on each pass so the box counts and the list of opened windows belong to this button
    // alone.
    ui->shown.clear();
    opened.clear();
    // the station lets go while the rights' box is up: the card itself is read
    ASSERT_TRUE(other.holdAll());
    // The callback releases the hold while the busy box is up, so only the rights read fails. The
    // buttons then show "111" even though this operator holds position 2 alone.
    ui->expect("错误", busy, 1, [&] { other.release(); });
    open("000123", [&](w_usermsg* w) {
      EXPECT_EQ(buttons(w), "111");
      EXPECT_EQ(w->sle_2->text(), "张三");
      EXPECT_EQ(ui->shown.size(), 1u);
      rt::CommandButton* b = c.button == 3 ? w->cb_3 : c.button == 2 ? w->cb_2 : w->cb_1;
      if (!c.refusal.isEmpty()) ui->expect("提示！", c.refusal);
      QTest::mouseClick(b, Qt::LeftButton);
      // A refused click leaves the view open and disables that button. Only cb_2's refusal shows a
      // box; cb_3 is refused without one.
      EXPECT_EQ(w->isClosing(), !c.opens.isEmpty());
      if (c.opens.isEmpty()) {
        EXPECT_FALSE(b->isEnabled());
      }
    });
    EXPECT_TRUE(ui->allShown());
    // The busy box, plus the refusal box when there is one.
    EXPECT_EQ(ui->shown.size(), c.refusal.isEmpty() ? 1u : 2u);
    EXPECT_EQ(opened, c.opens.isEmpty() ? QStringList() : QStringList{c.opens});
  }
  // held throughout: one box, and the view does not stay open on a card it could not read
  ui->shown.clear();
  // There is no release callback this time: the card read fails as well, so the body must never
  // run.
  ASSERT_TRUE(other.holdAll());
  ui->expect("错误", busy);
  open("000123", [&](w_usermsg*) { ADD_FAILURE() << "the view stayed open"; });
  other.release();
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.size(), 1u);
  // The failed read must not leave a transaction open for later work.
  testsupport::expectNoOpenTransaction("after the view on a held database");
}

TEST_F(View, MissingCardOrDatabaseFailureCloses) {
  vg_cardno = "555555";
  ui->expect("提示", "卡号不存在!");
  open("000404", [&](w_usermsg*) { ADD_FAILURE() << "the view stayed open"; });
  // Renaming the table makes the read fail as an SQL error instead of finding no row, which brings
  // the two database boxes expected below.
  sql("ALTER TABLE sell_user RENAME TO gone");
  ui->expect("数据库错误");
  ui->expect("错误", "数据库操作错!");
  open("000404", [&](w_usermsg*) { ADD_FAILURE() << "the view stayed open"; });
  // Neither failure clears the card number, unlike a successful opening.
  EXPECT_EQ(vg_cardno, "555555");
}

TEST_F(View, ButtonsCloseTheViewAndHandTheCardOn) {
  addCard("000123");
  // The edit window is checked for the handed-over card when it opens; opened records each window
  // as "class|card".
  others["w_updusermsg"] = [](rt::Window* w) { EXPECT_EQ(static_cast<w_updusermsg*>(w)->loadedCard(), "000123"); };
  const std::pair<int, QString> cases[] = {
      {3, "w_updusermsg|000123"}, {2, "w_addvalue|000123"}, {1, "w_usepoint|000123"}};
  for (const auto& [button, want] : cases) {
    SCOPED_TRACE(want.toStdString());
    opened.clear();
    open("000123", [&](w_usermsg* w) {
      rt::CommandButton* b = button == 3 ? w->cb_3 : button == 2 ? w->cb_2 : w->cb_1;
      QTest::mouseClick(b, Qt::LeftButton);
      EXPECT_TRUE(w->isClosing());
    });
    EXPECT_EQ(opened, QStringList{want});
    // The view is gone, not merely hidden, once it has handed the card on.
    EXPECT_EQ(rt::findWindow("w_usermsg"), nullptr);
  }
}

TEST_F(View, KeysAndExitPicture) {
  addCard("000123");
  open("000123", [&](w_usermsg* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->sle_zjhm->setFocus();
    // The runtime's key state is held down around the Return click so that the window's key
    // handler sees the key as pressed.
    rt::setKeyDown(13, true);
    QTest::keyClick(w->sle_zjhm, Qt::Key_Return);
    // The focus move is processed from the event queue, so it is pumped before the focus is
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w->sle_zjlx);
    // Enter on the exit picture does nothing
    w->p_1->setFocus();
    QTest::keyClick(w->p_1, Qt::Key_Return);
    QApplication::processEvents();
    rt::setKeyDown(13, false);
    EXPECT_FALSE(w->isClosing());
    // The Return on the exit picture neither closed the view nor changed the field.
    EXPECT_EQ(w->sle_zjhm->text(), "B1234");
    w->sle_zjhm->setFocus();
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit.gif");
    rt::setKeyDown(27, true);
    QTest::keyClick(w->sle_zjhm, Qt::Key_Escape);
    rt::setKeyDown(27, false);
    EXPECT_TRUE(w->isClosing());
  });
  open("000123", [&](w_usermsg* w) {
    // A click on the exit picture closes the view just as the key does.
    w->p_1->click();
    EXPECT_TRUE(w->isClosing());
  });
  // Neither way out opens another window or shows a box.
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(ui->shown.empty());
}
