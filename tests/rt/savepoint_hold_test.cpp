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

// Work ended by someone else meanwhile: the savepoint is gone. A one-unit hold says so and
// leaves the transaction to its caller, who finds out what is stored.
TEST_F(SavepointHoldTest, ASavepointEndedMeanwhileIsLostAndLeftToTheCaller) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "undone");
    Hold hold("test_hold", Hold::Outer::Always, t);
    ASSERT_TRUE(hold.begin());
    insert(keep ? "a" : "b");
    ASSERT_EQ(t.Commit(), 0);  // another window's commit
    insert("later");
    EXPECT_EQ(hold.end(keep), Hold::End::Lost);
    EXPECT_TRUE(t.inTransaction());  // the later work is not the hold's to end
    EXPECT_FALSE(hold.held());
    t.Rollback();
  }
  EXPECT_EQ(committed(), "a,b");
}

// A hold forgotten after its caller rolled the whole transaction back can begin again.
TEST_F(SavepointHoldTest, AForgottenHoldBeginsAgain) {
  Hold hold("test_hold", Hold::Outer::Always, t);
  ASSERT_TRUE(hold.begin());
  insert("x");
  t.Rollback();
  hold.forget();
  EXPECT_FALSE(hold.held());
  EXPECT_EQ(hold.end(true), Hold::End::NotHeld);
  ASSERT_TRUE(hold.begin());
  insert("y");
  EXPECT_EQ(hold.end(true), Hold::End::Kept);
  EXPECT_EQ(committed(), "y");
}
