/*
 * Tests the five clearing functions, each of which empties a catalogue table after an OK/Cancel
 * question and leaves a single placeholder row. The tests are driven by the Clearing table, which
 * pairs each function with its table, the column read back, the question text, and whether a frist
 * column is read back too. Between them the tests check that Cancel keeps the rows and that OK
 * commits the placeholder, even when run twice. They also check that a refused DELETE or INSERT
 * keeps the old rows, that every function can be called by name, and that a clearing inside held
 * work follows that work's outcome.
 */
#include <gtest/gtest.h>

#include "catalogue_fixture.h"
#include "rt/held_unit.h"
#include "rt/window.h"
#include "varnel/catalogue/clear_lists.h"

using cattest::Catalogue;

namespace {
struct Clearing {
  void (*fn)();
  QString table, column, question;
  // When true, content also reads frist, which is 1 on the placeholder row after a clearing.
  bool frist;
};
const Clearing clearings[] = {
    {clear_jfsp, "jfsp", "jfsp", "即将清理零时积分商品信息，请确认？", true},
    {clear_zz, "sell_zz", "jtzz", "即将清理零时住址信息，请确认？", false},
    {clear_dw, "sell_dw", "dw", "即将清理零时单位信息，请确认？", false},
    {clear_jfdhsp, "jfdhsp", "jfdhsp", "即将清理零时积分兑换商品信息，请确认？", true},
    {clear_dgy, "dgy", "dgy", "即将清理零时导购员信息，请确认？", true},
};
}  // namespace

class Clear : public Catalogue {
 protected:
  void SetUp() override {
    Catalogue::SetUp();
    // These tables get two rows here; jfsp and jfdhsp get three from the Catalogue fixture.
    sql("INSERT INTO sell_zz (jtzz) VALUES ('东街1号'), ('西街2号')");
    sql("INSERT INTO sell_dw (dw) VALUES ('一厂'), ('二厂')");
    sql("INSERT INTO dgy (dgy, frist) VALUES ('小王', 0), ('小李', 1)");
  }
  QString content(const Clearing& c) {
    // For jfsp this builds SELECT jfsp || '|' || ifnull(frist, '-') FROM jfsp, which reads
    // 92#|-;95#|-;0#|- before any clearing.
    return rows("SELECT " + c.column + (c.frist ? " || '|' || ifnull(frist, '-')" : "") + " FROM " + c.table);
  }
};

TEST_F(Clear, CancelLeavesTheTable) {
  for (const Clearing& c : clearings) {
    SCOPED_TRACE(c.table.toStdString());
    QString before = content(c);
    // Answering 2 cancels, and the table must read exactly as before.
    ui->expect("提示", c.question, 2);
    c.fn();
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::Question);
    EXPECT_EQ(ui->shown.back().buttons, rt::Buttons::OKCancel);
    EXPECT_EQ(content(c), before);
  }
}

TEST_F(Clear, OkLeavesOnePlaceholderRowCommitted) {
  for (const Clearing& c : clearings) {
    SCOPED_TRACE(c.table.toStdString());
    // The second round clears a table that holds only the placeholder and must still leave exactly
    // one row.
    for (int round = 0; round < 2; ++round) {  // a table holding only the placeholder too
      ui->expect("提示", c.question, 1);
      c.fn();
      testsupport::expectNoOpenTransaction("after the clearing");
      EXPECT_EQ(content(c), c.frist ? "无|1" : "无");
    }
  }
}

TEST_F(Clear, RefusedStatementKeepsTheOldRowsAndAddsNoPlaceholder) {
  for (const Clearing& c : clearings) {
    // A failure of either the DELETE or the placeholder INSERT must undo the whole clearing; the
    // trigger is dropped again so the next round starts clean.
    for (const char* when : {"DELETE", "INSERT"}) {
      SCOPED_TRACE((c.table + " " + when).toStdString());
      QString before = content(c);
      sql(QString("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
              .arg(when, c.table));
      ui->expect("提示", c.question, 1);
      ui->expect("数据库错误", "refused");
      c.fn();
      EXPECT_FALSE(rt::sqlca().inTransaction());
      EXPECT_EQ(content(c), before);
      sql("DROP TRIGGER refuse");
    }
  }
}

TEST_F(Clear, ReachedByName) {
  for (const Clearing& c : clearings) {
    SCOPED_TRACE(c.table.toStdString());
    ui->expect("提示", c.question, 1);
    // Function names follow the table, except that sell_zz and sell_dw drop their sell_ prefix.
    EXPECT_EQ(rt::callFunction(c.table == "sell_zz"   ? "clear_zz"
                               : c.table == "sell_dw" ? "clear_dw"
                                                      : "clear_" + c.table),
              0);
    EXPECT_EQ(content(c), c.frist ? "无|1" : "无");
  }
}

// Inside work another window holds open (a card issue waiting for its stripe) the clearing
// is done inside that work and commits nothing of it: the work's own outcome decides both.
TEST_F(Clear, ClearingCommitsNothingOfWorkHeldOpen) {
  const Clearing& c = clearings[1];  // the addresses
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "held work kept" : "held work undone");
    sql("DELETE FROM sell_zz");
    sql("INSERT INTO sell_zz (jtzz) VALUES ('东街1号')");
    // The held unit and its sell_dw insert are open before the clearing runs, so the clearing
    // happens inside that work.
    rt::HeldUnit held;
    ASSERT_TRUE(held.begin());
    ASSERT_EQ(rt::sqlca().Exec("INSERT INTO sell_dw (dw) VALUES ('三厂')"), 0);
    ui->allowHeld(c.question);  // the held work is this test's, open on purpose
    ui->expect("提示", c.question, 1);
    c.fn();
    EXPECT_TRUE(held.held());
    EXPECT_TRUE(rt::sqlca().inTransaction());
    // Ending the held work decides both changes together: the placeholder and the 三厂 row survive
    // only when the work is kept.
    EXPECT_EQ(held.end(kept), kept ? rt::HeldUnit::End::Kept : rt::HeldUnit::End::Undone);
    EXPECT_EQ(content(c), kept ? "无" : "东街1号");
    EXPECT_EQ(rows("SELECT count(*) FROM sell_dw WHERE dw = '三厂'"), kept ? "1" : "0");
  }
}
