#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sqlite3.h>

#include "rt/savepoint_hold.h"
#include "rt/sql.h"

namespace {

using Hold = rt::SavepointHold;

class SavepointHoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), 0);
    sqlite3_close(db);
    t.DBParm = "ConnectString='driver=x;DBQ=" + path + "'";
    ASSERT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
    ASSERT_EQ(t.Exec("CREATE TABLE w (what TEXT)"), 0);
    ASSERT_EQ(t.Commit(), 0);
  }
  void insert(const QString& what) { ASSERT_EQ(t.Exec("INSERT INTO w (what) VALUES (?)", {what}), 0); }
  // The rows stored for good (read after the open work is put aside).
  QString committed() {
    t.Rollback();
    QString rows;
    t.SelectInto("SELECT coalesce(group_concat(what, ','), '') FROM (SELECT what FROM w ORDER BY what)", {}, {rows});
    t.Commit();
    return rows;
  }
  QTemporaryDir dir;
  rt::Transaction t;
};

}  // namespace

// The outcome keeps or undoes the held work; the transaction around it is ended by the hold
// when it began it (IfBegun) or always (Always); other work open before stays its owner's.
TEST_F(SavepointHoldTest, TheOutcomeDecidesTheHeldWorkAndTheTransactionAsAsked) {
  struct Case {
    const char* name;
    Hold::Outer outer;
    bool workBefore;
    bool keep;
    Hold::End end;
    bool openAfter;
    const char* stored;  // after the open work left is rolled back
  } cases[] = {
      {"own transaction kept", Hold::Outer::IfBegun, false, true, Hold::End::Kept, false, "held"},
      {"own transaction undone", Hold::Outer::IfBegun, false, false, Hold::End::Undone, false, ""},
      {"other work kept: still open", Hold::Outer::IfBegun, true, true, Hold::End::Kept, true, ""},
      {"other work undone: it stays", Hold::Outer::IfBegun, true, false, Hold::End::Undone, true, ""},
      {"one unit kept: all committed", Hold::Outer::Always, true, true, Hold::End::Kept, false, "before,held"},
      {"one unit undone: all rolled back", Hold::Outer::Always, true, false, Hold::End::Undone, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(t.Exec("DELETE FROM w"), 0);
    ASSERT_EQ(t.Commit(), 0);
    if (c.workBefore) insert("before");
    Hold hold("test_hold", c.outer, t);
    ASSERT_TRUE(hold.begin());
    EXPECT_TRUE(hold.held());
    EXPECT_TRUE(hold.begin());  // open already: the same hold
    insert("held");
    EXPECT_EQ(hold.end(c.keep), c.end);
    EXPECT_FALSE(hold.held());
    EXPECT_EQ(hold.end(c.keep), Hold::End::NotHeld);
    EXPECT_EQ(t.inTransaction(), c.openAfter);
    if (c.workBefore && !c.keep && c.outer == Hold::Outer::IfBegun) {
      long long n = 0;
      t.SelectInto("SELECT count(*) FROM w WHERE what = 'before'", {}, {n});
      EXPECT_EQ(n, 1);  // the other work is untouched by the undo
    }
    EXPECT_EQ(committed(), c.stored);
  }
}

// While the hold is open no other window's COMMIT or ROLLBACK ends it: the held work waits
// for its own outcome, and the work done meanwhile goes with it.
TEST_F(SavepointHoldTest, NoOtherCommitOrRollbackEndsAHeldUnit) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "undone");
    ASSERT_EQ(t.Exec("DELETE FROM w"), 0);
    ASSERT_EQ(t.Commit(), 0);
    Hold hold("test_hold", Hold::Outer::Always, t);
    ASSERT_TRUE(hold.begin());
    insert("held");
    EXPECT_EQ(t.Commit(), -1);  // another window's commit
    EXPECT_EQ(t.Rollback(), -1);
    EXPECT_TRUE(hold.held());
    {
      rt::Unit other(t);  // another window's unit: a savepoint inside the hold
      ASSERT_TRUE(other.open());
      EXPECT_FALSE(other.outermost());
      insert("other");
      EXPECT_EQ(other.commit(), 0);
    }
    EXPECT_TRUE(t.inTransaction());
    EXPECT_EQ(hold.end(keep), keep ? Hold::End::Kept : Hold::End::Undone);
    EXPECT_FALSE(t.inTransaction());
    EXPECT_EQ(committed(), keep ? "held,other" : "");
  }
}

// A forgotten hold undoes its work and can begin again.
TEST_F(SavepointHoldTest, AForgottenHoldUndoesItsWorkAndBeginsAgain) {
  Hold hold("test_hold", Hold::Outer::Always, t);
  ASSERT_TRUE(hold.begin());
  insert("x");
  hold.forget();
  EXPECT_FALSE(hold.held());
  EXPECT_FALSE(t.inTransaction());
  EXPECT_EQ(hold.end(true), Hold::End::NotHeld);
  ASSERT_TRUE(hold.begin());
  insert("y");
  EXPECT_EQ(hold.end(true), Hold::End::Kept);
  EXPECT_EQ(committed(), "y");
}

// A COMMIT that fails ends the hold with its work undone.
TEST_F(SavepointHoldTest, AFailedCommitUndoesTheHeldWork) {
  Hold hold("test_hold", Hold::Outer::IfBegun, t);
  ASSERT_TRUE(hold.begin());
  insert("x");
  rt::failNextCommit(SQLITE_FULL);
  EXPECT_EQ(hold.end(true), Hold::End::Failed);
  EXPECT_EQ(t.SQLErrText, "磁盘已满，数据不能写入！");
  EXPECT_FALSE(hold.held());
  EXPECT_FALSE(t.inTransaction());
  EXPECT_EQ(committed(), "");
}
