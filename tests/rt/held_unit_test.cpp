#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <optional>
#include <sqlite3.h>

#include "rt/held_unit.h"
#include "rt/sql.h"
#include "support/commit_failure.h"
#include "support/writes.h"

namespace {

using Hold = rt::HeldUnit;

class HeldUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), 0);
    sqlite3_close(db);
    t.DBParm = "ConnectString='driver=x;DBQ=" + path + "'";
    ASSERT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
    ASSERT_TRUE(testsupport::commitWrites("CREATE TABLE w (what TEXT)", {}, t));
  }
  void insert(const QString& what) { ASSERT_EQ(t.Exec("INSERT INTO w (what) VALUES (?)", {what}), 0); }
  // The rows stored for good, read by another connection.
  QString committed() {
    sqlite3* db = nullptr;
    QString rows = "<error>";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(t.databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT coalesce(group_concat(what, ','), '') FROM (SELECT what FROM w ORDER BY what)",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      rows = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }
  QTemporaryDir dir;
  rt::Transaction t;
};

}  // namespace

// The outcome keeps or undoes the held work. Held on its own it is the whole transaction;
// held inside another unit's work it is a part of it: kept, it goes with that work; undone,
// the other work stays its owner's.
TEST_F(HeldUnitTest, TheOutcomeDecidesTheHeldWork) {
  struct Case {
    const char* name;
    bool workBefore;
    bool keep;
    Hold::End end;
    bool openAfter;
    const char* stored;  // after the work before (if any) is committed by its owner
  } cases[] = {
      {"own transaction kept", false, true, Hold::End::Kept, false, "held"},
      {"own transaction undone", false, false, Hold::End::Undone, false, ""},
      {"inside other work, kept", true, true, Hold::End::Kept, true, "before,held"},
      {"inside other work, undone", true, false, Hold::End::Undone, true, "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testsupport::commitWrites("DELETE FROM w", {}, t));
    std::optional<rt::Unit> before;
    if (c.workBefore) {
      before.emplace(t);
      insert("before");
    }
    Hold hold(t);
    ASSERT_TRUE(hold.begin());
    EXPECT_TRUE(hold.held());
    EXPECT_TRUE(hold.begin());  // open already: the same hold
    insert("held");
    EXPECT_EQ(hold.end(c.keep), c.end);
    EXPECT_FALSE(hold.held());
    EXPECT_EQ(hold.end(c.keep), Hold::End::NotHeld);
    EXPECT_EQ(t.inTransaction(), c.openAfter);
    if (before) {
      EXPECT_EQ(committed(), "");  // nothing stored before the owner decides
      EXPECT_EQ(before->commit(), 0);
    }
    EXPECT_EQ(committed(), c.stored);
  }
}

// While the hold is open no other window's unit ends it: another unit begun meanwhile is a
// part of the held work, kept or undone with it.
TEST_F(HeldUnitTest, NoOtherUnitEndsAHeldUnit) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "undone");
    ASSERT_TRUE(testsupport::commitWrites("DELETE FROM w", {}, t));
    Hold hold(t);
    ASSERT_TRUE(hold.begin());
    insert("held");
    for (bool otherKeeps : {true, false}) {
      rt::Unit other(t);  // another window's unit: a savepoint inside the hold
      ASSERT_TRUE(other.open());
      EXPECT_FALSE(other.outermost());
      insert(otherKeeps ? "other" : "dropped");
      EXPECT_EQ(otherKeeps ? other.commit() : other.rollback(), 0);
      EXPECT_TRUE(hold.held());
      EXPECT_TRUE(t.inTransaction());
      EXPECT_EQ(committed(), "");
    }
    EXPECT_EQ(hold.end(keep), keep ? Hold::End::Kept : Hold::End::Undone);
    EXPECT_FALSE(t.inTransaction());
    EXPECT_EQ(committed(), keep ? "held,other" : "");
  }
}

// A forgotten hold undoes its work and can begin again.
TEST_F(HeldUnitTest, AForgottenHoldUndoesItsWorkAndBeginsAgain) {
  Hold hold(t);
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
TEST_F(HeldUnitTest, AFailedCommitUndoesTheHeldWork) {
  Hold hold(t);
  ASSERT_TRUE(hold.begin());
  insert("x");
  testsupport::failNextCommit(SQLITE_FULL);
  EXPECT_EQ(hold.end(true), Hold::End::Failed);
  EXPECT_EQ(t.SQLErrText, "磁盘已满，数据不能写入！");
  EXPECT_FALSE(hold.held());
  EXPECT_FALSE(t.inTransaction());
  EXPECT_EQ(committed(), "");
}
