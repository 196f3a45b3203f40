// Another station holding the database past the busy timeout: the catalogue windows say so in
// the one busy box, write nothing and hold nothing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableView>
#include <functional>
#include <memory>

#include "catalogue_fixture.h"
#include "support/driver.h"
#include "support/held_from.h"
#include "support/other_station.h"
#include "varnel/catalogue/catalogue_delete.h"
#include "varnel/catalogue/catalogue_editor.h"
#include "varnel/catalogue/catalogue_keys.h"
#include "varnel/catalogue/w_setyuangong.h"

using cattest::Catalogue;

namespace {
// The six delete dialogs, each with its table and a number the fixture holds.
struct DeleteDialog {
  const char* name;
  const char* table;
  const char* key;
};
const DeleteDialog kDeleteDialogs[] = {
    {"w_deljfsp", "jfsp", "2"},          {"w_delauto", "autopoints", "2"}, {"w_delcardclass", "card_class", "2"},
    {"w_delcarclass", "car_class", "2"}, {"w_deljfdhsp", "jfdhsp", "2"},   {"w_delyuangong", "yuangong", "00002"}};

class HeldDatabase : public cattest::HeldCatalogue {
 protected:
  // The other station begins writing and keeps its work open.
  void hold() { ASSERT_TRUE(other->hold()); }
  void release() { other->release(); }
  void expectBusyBox() { expectLastBoxBusy(); }
  // Opens the dialog with its number typed in; `act` goes on from there while it is open.
  void withNumberTyped(const DeleteDialog& d, const std::function<void(testsupport::Driver&)>& act) {
    ui->shown.clear();
    on<catalogue_delete>(d.name, [&](catalogue_delete* w) {
      testsupport::Driver drv(w);
      drv.type("sle_1", d.key);
      act(drv);
    });
    open(d.name);
  }
  // How many committed rows of the dialog's table hold its number.
  QString keyRows(const DeleteDialog& d) {
    return committed(QString("SELECT count(*) FROM %1 WHERE id = '%2'").arg(d.table, d.key));
  }
};

}  // namespace

TEST_F(HeldDatabase, DeleteDialogsSayTheDatabaseIsBusy) {
  for (const auto& d : kDeleteDialogs) {
    SCOPED_TRACE(d.name);
    withNumberTyped(d, [&](testsupport::Driver& drv) {
      drv.press("sle_1", Qt::Key_Return);  // found: nothing said
      hold();
      ui->expect("错误", rt::Transaction::busyText());
      drv.click("p_2");
      release();
      expectBusyBox();
      EXPECT_EQ(ui->shown.size(), 1u);
      EXPECT_NE(rt::findWindow(d.name), nullptr);
      expectNothingHeld();
    });
    EXPECT_EQ(keyRows(d), "1");
  }
}

TEST_F(HeldDatabase, EditorSaveSaysTheDatabaseIsBusyAndKeepsTheEdit) {
  on<catalogue_editor>("w_setjfsp", [&](catalogue_editor* w) {
    testsupport::Driver d(w);
    d.typeCell("dw_1", 1, "petrolprice", "7.99");
    d.key(Qt::Key_Return);
    hold();
    ui->expect("错误", rt::Transaction::busyText());
    d.click("cb_1");
    release();
    expectBusyBox();
    EXPECT_NE(rt::findWindow("w_setjfsp"), nullptr);
    EXPECT_EQ(w->dw_1->ModifiedCount(), 1);
    expectNothingHeld();
  });
  open("w_setjfsp", "before");
  EXPECT_EQ(committed("SELECT petrolprice FROM jfsp WHERE id = 1"), "7.5");
}

// The length of a text cell cannot be read while another station holds the database: the busy
// box after one wait, the typed text stays in the cell and the row keeps its value; once the
// station lets go, leaving the cell again takes the text and the save stores it.
TEST_F(HeldDatabase, ACellWhoseLengthCannotBeReadSaysBusyAndKeepsTheText) {
  QString id;
  on<catalogue_editor>("w_setjfsp", [&](catalogue_editor* w) {
    testsupport::Driver d(w);
    const QString before = w->dw_1->GetItemString(1, "jfsp");
    id = w->dw_1->GetItemString(1, "id");
    {
      testsupport::HeldFrom held(*other, "from sqlite_master");
      ui->expect("错误", rt::Transaction::busyText());
      d.typeCell("dw_1", 1, "jfsp", "乙醇汽油");
      d.key(Qt::Key_Return);
      EXPECT_TRUE(held.took());
      EXPECT_EQ(held.waits(), 1);
      release();
    }
    expectBusyBox();
    EXPECT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(w->dw_1->GetItemString(1, "jfsp"), before);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "乙醇汽油");
    expectNothingHeld();
    d.key(Qt::Key_Return);
    EXPECT_EQ(w->dw_1->GetItemString(1, "jfsp"), "乙醇汽油");
    ui->expect("提示信息", "提交成功!");
    d.click("cb_1");
    EXPECT_EQ(ui->shown.size(), 2u);
  });
  open("w_setjfsp");
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(committed("SELECT jfsp FROM jfsp WHERE id = " + id), "乙醇汽油");
}

// While another station writes its journal out nothing can be read: a number typed into a
// delete dialog is neither found nor missing. The busy box says so, not "does not exist", and
// nothing is deleted; once the other station is done the same number is deleted.
TEST_F(HeldDatabase, DeleteDialogsThatCannotReadSayBusyNotMissing) {
  for (const auto& d : kDeleteDialogs) {
    SCOPED_TRACE(d.name);
    withNumberTyped(d, [&](testsupport::Driver& drv) {
      ASSERT_TRUE(other->holdAll());
      ui->expect("错误", rt::Transaction::busyText());
      drv.press("sle_1", Qt::Key_Return);
      ui->expect("错误", rt::Transaction::busyText());
      drv.click("p_2");
      release();
      expectBusyBox();
      EXPECT_EQ(ui->shown.size(), 2u);
      EXPECT_NE(rt::findWindow(d.name), nullptr);
      EXPECT_EQ(keyRows(d), "1");
      ui->expect("提示：");
      drv.click("p_2");
    });
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(keyRows(d), "0");
  }
}

// An editor opened while nothing can be read says the database is busy and never saves the
// empty grid over the table.
TEST_F(HeldDatabase, EditorsOpenedWhileHeldSayBusyAndSaveNothing) {
  const std::pair<QString, QString> editors[] = {{"w_setautopoints", "autopoints"}, {"w_setjfsp", "jfsp"},
                                                 {"w_setcardclass", "card_class"},  {"w_setcarclass", "car_class"},
                                                 {"w_setjfdhsp", "jfdhsp"},         {"w_setyuangong", "yuangong"}};
  for (const auto& [name, table] : editors) {
    SCOPED_TRACE(name.toStdString());
    ui->shown.clear();
    ASSERT_TRUE(other->holdAll());
    ui->expect("错误", rt::Transaction::busyText());
    ui->expect("提示信息", "数据没有读出，不能保存!");
    on<catalogue_editor>(name, [&](catalogue_editor* w) {
      release();
      ASSERT_EQ(ui->shown.size(), 1u);
      EXPECT_EQ(ui->shown.back().title, "错误");
      EXPECT_EQ(ui->shown.back().text, rt::Transaction::busyText());
      testsupport::Driver d(w);
      d.click("cb_1");
      EXPECT_NE(rt::findWindow(name), nullptr);
      w->cb_3->click();
    });
    open(name);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(committed("SELECT count(*) FROM " + table), "3");
  }
}

// The employee number proposed from a count that could not be read would be a guess: the busy
// box says so and no row is added; once the other station is done the count proposes 00004.
TEST_F(HeldDatabase, AddingAnEmployeeWhileHeldSaysBusyAndAddsNoRow) {
  on<w_setyuangong>("w_setyuangong", [&](w_setyuangong* w) {
    testsupport::Driver d(w);
    ASSERT_TRUE(other->holdAll());
    ui->expect("错误", rt::Transaction::busyText());
    d.click("cb_2");
    release();
    expectBusyBox();
    EXPECT_EQ(w->dw_1->RowCount(), 3);
    EXPECT_EQ(w->ins_count, 0);
    d.click("cb_2");
    EXPECT_EQ(w->dw_1->RowCount(), 4);
    EXPECT_EQ(w->dw_1->GetItemString(4, "id"), "00004");
  });
  open("w_setyuangong");
  EXPECT_TRUE(ui->allShown());
}

// The start-up check of the catalogue numbers cannot read while another station writes its
// journal out: it says the database is busy (not that numbers repeat, nor nothing at all),
// changes nothing, and the next check adds the missing index.
TEST_F(HeldDatabase, KeyCheckThatCannotReadSaysBusyAndChangesNothing) {
  sql("DROP INDEX ux_jfsp_id");
  const QString indexed = "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'ux_jfsp_id'";
  ASSERT_TRUE(other->holdAll());
  ui->expect("错误", rt::Transaction::busyText());
  EXPECT_TRUE(check_catalogue_keys().isEmpty());
  release();
  expectBusyBox();
  EXPECT_EQ(ui->shown.size(), 1u);
  expectNothingHeld();
  EXPECT_EQ(committed(indexed), "0");
  EXPECT_TRUE(check_catalogue_keys().isEmpty());
  EXPECT_EQ(ui->shown.size(), 1u);
  EXPECT_EQ(committed(indexed), "1");
}
