// The customer editor: opening by mode word or card number, loading a card, the pick lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "customer_fixture.h"
#include "rt/controls.h"
#include "support/held_from.h"
#include "support/other_station.h"
#include "varnel/customer/w_updusermsg.h"

using customer_test::Customer;

namespace {
class EditorLoad : public Customer {
 protected:
  // Passes parm to drive as the opening word and casts the window for body; the tests' ran flags
  // and the ADD_FAILURE body rely on body running only while the editor stays open.
  void open(const QString& parm, const std::function<void(w_updusermsg*)>& body) {
    drive("w_updusermsg", parm, [&](rt::Window* w) { body(static_cast<w_updusermsg*>(w)); });
  }
  // Collects item texts in index order, so comparisons check the order of the list as well as its
  // contents.
  static QStringList items(rt::DropDownList* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->itemText(i);
    return out;
  }
};
}  // namespace

// The mode words rwrite and updcard are kept in g_stringparm and open an empty, typeable card
// field. Any other word is dropped and treated as a card number: 12345 still leaves the field open
// with nothing loaded, while 000123 loads the card and locks the field.
TEST_F(EditorLoad, OpeningWordDecidesTitleModeAndCardField) {
  addCard("000123");
  struct Case {
    QString parm, title, kept;
    // False when the opening word loaded a card and sle_1 became read-only.
    bool typed;  // the card number field is opened for typing
  };
  const Case cases[] = {
      {"rwrite", "磁卡重新写磁", "rwrite", true},
      {"updcard", "卡信息修改", "updcard", true},
      {"12345", "卡信息修改", "", true},
      {"000123", "卡信息修改", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parm.toStdString());
    open(c.parm, [&](w_updusermsg* w) {
      EXPECT_EQ(w->windowTitle(), c.title);
      EXPECT_EQ(w->g_stringparm, c.kept);
      EXPECT_EQ(w->flag_cardno, 1);
      // Every opening here starts the window's timer; a refused card at opening does not, as
      // RefusedCardAtOpenLeavesAnEmptyFormAndNoTimer checks.
      EXPECT_TRUE(timerWasActive);
      EXPECT_EQ(w->sle_1->isReadOnly(), !c.typed);
      if (c.typed) {
        // A white base is how the typeable card field is shown; the locked field is checked only
        // through isReadOnly.
        EXPECT_EQ(w->sle_1->palette().color(QPalette::Base), QColor(255, 255, 255));
        EXPECT_EQ(w->focusWidget(), w->sle_1);
        EXPECT_EQ(w->sle_2->text(), "");
        // Nothing is loaded yet, so even the fuel-card list is unfilled.
        EXPECT_EQ(w->ddlb_klx->count(), 0);
      } else {
        EXPECT_EQ(w->sle_1->text(), "000123");
        EXPECT_EQ(w->sle_2->text(), "张三");
      }
    });
  }
}

TEST_F(EditorLoad, FillsEveryFieldFromTheRow) {
  // srlx 农历 should tick cbx_1. The stored salesperson code padded with blanks must still select
  // the list item 00012 王五.
  addCard("000123", "srlx = '农历', yxyg = '00012   '");
  open("000123", [&](w_updusermsg* w) {
    // sle_15 and sle_14 show the birthday's month and day (3 and 7) without leading zeros. sle_10
    // shows the validity date alone, with no time.
    const QStringList form = {w->sle_1->text(),    w->sle_2->text(),    w->sle_3->text(),     w->sle_4->text(),
                              w->sle_5->text(),    w->sle_cphm->text(), w->sle_7->text(),     w->sle_8->text(),
                              w->sle_9->text(),    w->sle_11->text(),   w->sle_12->text(),    w->sle_13->text(),
                              w->sle_16->text(),   w->sle_zjhm->text(), w->sle_zjlx->text(),  w->sle_10->text(),
                              w->sle_15->text(),   w->sle_14->text(),   w->ddlb_xyyg->text(), w->ddlb_klx->text(),
                              w->ddlb_cllx->text()};
    EXPECT_EQ(form, (QStringList{"000123", "张三",       "男",         "42",     "东街1号",     "冀A12345",   "17",
                                 "800.5",  "350.25",     "2011-01-07", "石家庄", "13800000000", "2010-01-02", "B1234",
                                 "驾驶证", "2030-05-01", "3",          "7",      "00012 王五",  "贵宾卡",     "个人"}));
    EXPECT_TRUE(w->cbx_1->isChecked());
    // sorted lists, trimmed items
    EXPECT_EQ(items(w->ddlb_klx), (QStringList{"员工卡", "普通卡", "贵宾卡"}));
    EXPECT_EQ(items(w->ddlb_cllx), (QStringList{"个人", "货车"}));
    EXPECT_EQ(items(w->ddlb_xyyg), (QStringList{"00003 钱七", "00012 王五", "10001 赵六"}));
    // sle_zjlx is itself a drop-down list; only its first item is pinned.
    EXPECT_EQ(items(w->sle_zjlx).first(), "身份证");  // unsorted: in the order given
    EXPECT_TRUE(w->sle_1->isReadOnly());
    EXPECT_EQ(w->loadedCard(), "000123");
  });
  // the load at open never writes the address list
  EXPECT_EQ(scalar("select count(*) from sell_zz"), "0");
}

// A validity or birthday on or before 1900-01-01, or null, shows as empty fields. A real birthday
// of 1990-12-25 splits into month 12 and day 25.
TEST_F(EditorLoad, NoDateValuesShowEmpty) {
  struct Case {
    QString set, valid, month, day;
  };
  const Case cases[] = {
      {"valid = '1900-01-01 00:00:00', shengri = '1900-01-01 00:00:00'", "", "", ""},
      {"valid = null, shengri = null", "", "", ""},
      {"valid = '1899-12-31 00:00:00', shengri = '1899-12-31 00:00:00'", "", "", ""},
      {"valid = '2031-12-09 00:00:00', shengri = '1990-12-25 00:00:00'", "2031-12-09", "12", "25"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set.toStdString());
    // Each case gets its own id (000100, 000101, ...) because all the cards are added to the one
    // database.
    const QString id = QString("00010%1").arg(n++);
    addCard(id, c.set);
    open(id, [&](w_updusermsg* w) {
      EXPECT_EQ(w->sle_10->text(), c.valid);
      EXPECT_EQ(w->sle_15->text(), c.month);
      EXPECT_EQ(w->sle_14->text(), c.day);
    });
  }
}

// An unknown id says 卡号不存在!, while bz of 1, 2, 3 or null each say 卡状态错!; both boxes are titled 提示.
// In every case the form stays empty and the timer is not started.
TEST_F(EditorLoad, RefusedCardAtOpenLeavesAnEmptyFormAndNoTimer) {
  addCard("000001", "bz = 1");
  addCard("000002", "bz = 2");
  addCard("000003", "bz = 3");
  addCard("000004", "bz = null");
  const std::pair<QString, QString> cases[] = {{"999999", "卡号不存在!"},
                                               {"000001", "卡状态错!"},
                                               {"000002", "卡状态错!"},
                                               {"000003", "卡状态错!"},
                                               {"000004", "卡状态错!"}};
  for (const auto& [id, text] : cases) {
    SCOPED_TRACE(id.toStdString());
    ui->expect("提示", text);
    open(id, [&](w_updusermsg* w) {
      EXPECT_FALSE(timerWasActive);
      EXPECT_EQ(w->sle_2->text(), "");
      EXPECT_EQ(w->ddlb_klx->count(), 0);
      EXPECT_EQ(w->loadedCard(), "");
      // the save refuses a card that was not loaded
      w->p_2_clicked();
    });
  }
  // The refused save touched no row, so card 000001 keeps the fixture's name.
  EXPECT_EQ(scalar("select name from sell_user where id = '000001'"), "张三");
}

// With sell_user renamed, the load fails as a database error and shows two boxes. The editor then
// closes before body could run.
TEST_F(EditorLoad, DatabaseFailureClosesTheEditor) {
  addCard("000123");
  sql("ALTER TABLE sell_user RENAME TO sell_user_old");
  ui->expect("数据库错误");
  ui->expect("错误", "数据库操作错!");
  open("000123", [&](w_updusermsg*) { ADD_FAILURE() << "the editor stayed open"; });
}

// Another station takes the whole database as the card is read: the card is not read, and the
// editor says busy, not that the card is missing or that the database failed; nothing is loaded
// and the editor stays. Once the station lets go the number given again loads the card.
TEST_F(EditorLoad, AHeldDatabaseIsBusyNotAMissingCard) {
  // The other station holds reads that contain FROM sell_user WHERE id. held.took() confirms the
  // hold fell on the card read itself.
  addCard("000123");
  testsupport::OtherStation other(path("data/points"));
  const QString busy = rt::Transaction::busyText();
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed" : "at opening");
    ui->shown.clear();
    testsupport::HeldFrom held(other, "FROM sell_user WHERE id");
    // At opening the busy box comes while the editor opens; when typed, it comes while the number
    // is typed inside body.
    if (!typed) ui->expect("错误", busy);
    bool ran = false;
    open(typed ? "updcard" : "000123", [&](w_updusermsg* w) {
      ran = true;
      if (typed) {
        ui->expect("错误", busy);
        typeInto(w->sle_1, "000123");
      }
      EXPECT_TRUE(held.took());
      // Released before the checks, so the test that no transaction is open and the typed retry
      // both see a free database.
      other.release();
      EXPECT_TRUE(ui->allShown());
      // Exactly one box, the busy text: neither 卡号不存在! nor a database error is shown as well.
      EXPECT_EQ(ui->shown.size(), 1u);
      EXPECT_EQ(w->loadedCard(), "");
      EXPECT_EQ(w->sle_2->text(), "");
      testsupport::expectNoOpenTransaction("after a card read on a held database");
      if (typed) {
        typeInto(w->sle_1, "000123");
        EXPECT_EQ(w->loadedCard(), "000123");
        EXPECT_EQ(w->sle_2->text(), "张三");
        EXPECT_EQ(ui->shown.size(), 1u);
      }
    });
    EXPECT_TRUE(ran) << "the editor closed";
  }
}

// Input is padded with leading zeros to six characters: 123 becomes 000123, 12a becomes 00012a and
// empty becomes 000000. A leading ; or ； and a trailing ? or ？ are dropped. Non-digits and lengths
// over six are refused with a stop-sign box.
TEST_F(EditorLoad, TypedNumbersAreNormalisedCheckedAndLoaded) {
  addCard("000123", "zz = '西街9号'");
  struct Case {
    QString typed, shown, box;
  };
  const Case cases[] = {
      {"123", "000123", ""},
      {";000123?", "000123", ""},
      {"；123？", "000123", ""},
      {"12a", "00012a", "卡号必须为数字!"},
      {"1234567", "1234567", "卡号必须为六位!"},
      {"", "000000", "卡号不存在!"},
  };
  open("updcard", [&](w_updusermsg* w) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed.toStdString());
      // A missing card is titled 提示; format faults are titled 错误!.
      if (!c.box.isEmpty()) ui->expect(c.box == "卡号不存在!" ? "提示" : "错误!", c.box);
      typeInto(w->sle_1, c.typed);
      EXPECT_EQ(w->sle_1->text(), c.shown);
      // A refused number clears loadedCard even though 000123 was loaded before it.
      EXPECT_EQ(w->loadedCard(), c.box.isEmpty() ? "000123" : "");
      if (!c.box.isEmpty() && c.box != "卡号不存在!") {
        EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
        // The whole faulty number stays selected, so the next typing replaces it.
        EXPECT_EQ(w->sle_1->selectedText(), c.shown.left(10));
      }
      EXPECT_EQ(w->focusWidget(), w->sle_1);
    }
    // the fields keep the last card, but the save no longer writes them anywhere
    EXPECT_EQ(w->sle_2->text(), "张三");
    // The last number was refused, so this save writes nothing; g_message stays empty below.
    w->p_2_clicked();
  });
  // the address is remembered once, however often the card is loaded
  EXPECT_EQ(scalar("select count(*) from sell_zz where jtzz = '西街9号'"), "1");
  // The three good loads put a single row into sell_zz in all.
  EXPECT_EQ(scalar("select count(*) from sell_zz"), "1");
  EXPECT_EQ(g_message, "");
}

// Card 000002 names a fuel-card type and a salesperson that are in no list, a 1900 birthday and
// the 公历 calendar. Loading it after 000001 must clear what the first card set.
TEST_F(EditorLoad, SecondLoadReplacesListsAndBirthday) {
  addCard("000001", "srlx = '农历', jyklx = '普通卡', khlx = '出租车'");
  addCard("000002", "shengri = '1900-01-01 00:00:00', srlx = '公历', jyklx = '已删除', yxyg = '无'");
  open("updcard", [&](w_updusermsg* w) {
    typeInto(w->sle_1, "1");
    EXPECT_EQ(w->ddlb_cllx->text(), "出租车");
    EXPECT_TRUE(w->cbx_1->isChecked());
    // The birthday month of card 000001 (3) is shown before the second load.
    EXPECT_EQ(w->sle_15->text(), "3");
    typeInto(w->sle_1, "2");
    EXPECT_EQ(w->loadedCard(), "000002");
    // The lists are filled again, not appended: their counts stay 3.
    EXPECT_EQ(w->ddlb_klx->count(), 3);
    EXPECT_EQ(w->ddlb_xyyg->count(), 3);
    // a class that no longer exists: nothing selected, no customer classes
    EXPECT_EQ(w->ddlb_klx->text(), "");
    EXPECT_EQ(w->ddlb_cllx->count(), 0);
    EXPECT_EQ(w->ddlb_xyyg->text(), "");
    // the first card's birthday and calendar are not carried over
    EXPECT_FALSE(w->cbx_1->isChecked());
    EXPECT_EQ(w->sle_15->text(), "");
    EXPECT_EQ(w->sle_14->text(), "");
  });
}

// The car_class row inserted here is padded with blanks and must show trimmed, sorted among 贵宾卡's
// classes. activated is emitted by hand because Qt emits it only for a user's choice, not for
// setCurrentIndex.
TEST_F(EditorLoad, ChoosingACardClassReloadsCustomerClasses) {
  addCard("000123");
  sql("INSERT INTO car_class (id, card_class, car_class) VALUES (9, '贵宾卡', '  大巴  ')");
  open("000123", [&](w_updusermsg* w) {
    const std::pair<QString, QStringList> cases[] = {
        {"普通卡", {"出租车"}},
        {"员工卡", {"班车"}},  // the item is trimmed; the stored class has no blanks
        {"贵宾卡", {"个人", "大巴", "货车"}},
    };
    for (const auto& [cls, want] : cases) {
      SCOPED_TRACE(cls.toStdString());
      const int i = w->ddlb_klx->findText(cls);
      ASSERT_GE(i, 0);
      w->ddlb_klx->setCurrentIndex(i);
      emit w->ddlb_klx->activated(i);
      EXPECT_EQ(items(w->ddlb_cllx), want);
      // After each reload the first customer class is selected.
      EXPECT_EQ(w->ddlb_cllx->text(), want.first());
    }
    // A fuel-card type with no customer classes left reloads into an empty list with nothing
    // selected.
    sql("DELETE FROM car_class WHERE card_class = '普通卡'");
    const int i = w->ddlb_klx->findText("普通卡");
    w->ddlb_klx->setCurrentIndex(i);
    emit w->ddlb_klx->activated(i);
    EXPECT_EQ(w->ddlb_cllx->count(), 0);
    EXPECT_EQ(w->ddlb_cllx->text(), "");
  });
}

// p_5, p_6 and p_7 open the employee, car-class and card-class editors in that order. The employee
// editor's stub inserts a person, yet the list keeps its 3 items, so returning from it reloads
// nothing.
TEST_F(EditorLoad, ShortcutsOpenCatalogueEditorsAndReloadNothing) {
  addCard("000123");
  others["w_setyuangong"] = [&](rt::Window*) { sql("INSERT INTO yuangong (id, name) VALUES ('20000', '新人')"); };
  open("000123", [&](w_updusermsg* w) {
    w->p_5->click();
    w->p_6->click();
    w->p_7->click();
    EXPECT_EQ(w->ddlb_xyyg->count(), 3);
  });
  // opened holds one entry per window opened, its name followed by |.
  ASSERT_EQ(opened.size(), 3);
  EXPECT_TRUE(opened[0].startsWith("w_setyuangong|"));
  EXPECT_TRUE(opened[1].startsWith("w_setcarclass|"));
  EXPECT_TRUE(opened[2].startsWith("w_setcardclass|"));
}
