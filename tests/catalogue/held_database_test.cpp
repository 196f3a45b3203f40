// Another station holding the database past the busy timeout: the catalogue windows say so in
// the one busy box, write nothing and hold nothing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableView>
#include <memory>

#include "catalogue_fixture.h"
#include "support/driver.h"
#include "support/other_station.h"
#include "varnel/catalogue/catalogue_delete.h"
#include "varnel/catalogue/catalogue_editor.h"

using cattest::Catalogue;

namespace {
class HeldDatabase : public Catalogue {
 protected:
  void SetUp() override {
    Catalogue::SetUp();
    other = std::make_unique<testsupport::OtherStation>(path("data/points"));
  }
  void TearDown() override {
    other.reset();
    Catalogue::TearDown();
  }
  // The other station begins writing and keeps its work open.
  void hold() { ASSERT_TRUE(other->hold()); }
  void release() { other->release(); }
  void expectBusyBox() { expectLastBoxBusy(); }
  std::unique_ptr<testsupport::OtherStation> other;
};
}  // namespace

TEST_F(HeldDatabase, DeleteDialogsSayTheDatabaseIsBusy) {
  const struct {
    const char* name;
    const char* table;
    const char* key;
  } dialogs[] = {
      {"w_deljfsp", "jfsp", "2"},          {"w_delauto", "autopoints", "2"}, {"w_delcardclass", "card_class", "2"},
      {"w_delcarclass", "car_class", "2"}, {"w_deljfdhsp", "jfdhsp", "2"},   {"w_delyuangong", "yuangong", "00002"}};
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    ui->shown.clear();
    on<catalogue_delete>(d.name, [&](catalogue_delete* w) {
      testsupport::Driver drv(w);
      drv.type("sle_1", d.key);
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
    open(d.name);
    EXPECT_EQ(committed(QString("SELECT count(*) FROM %1 WHERE id = '%2'").arg(d.table, d.key)), "1");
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
