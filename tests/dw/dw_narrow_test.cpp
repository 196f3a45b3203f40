// A filter that narrows the retrieve gives the same rows, order, counts and buffers as the
// same filter over every row: each case runs beside a twin whose SELECT cannot be narrowed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "rt/dw/buffers.h"
#include "rt/dw/store.h"
#include "rt/sql.h"
#include "support/start_folder.h"

using namespace rt::dw;
using testsupport::StartFolder;

namespace {

void journalColumns(Definition& d) {
  d.updateTable = "t_nj";
  d.column("lsh", ColType::Long).db("t_nj.lsh").key();
  d.column("rq", ColType::Char, 40).db("t_nj.rq");
  d.column("code", ColType::Long).db("t_nj.code");
  d.column("user_id", ColType::Char, 6).db("t_nj.user_id");
  d.column("name", ColType::Char, 10).db("t_nj.name");
  d.column("oper", ColType::Char, 10).db("t_nj.beiyong1");
  d.column("n_text", ColType::Char, 10).db("t_nj.num");
  d.field("lsh").at(9, 4, 200, 64);
}

const char* kColumns =
    "SELECT t_nj.lsh, t_nj.rq, t_nj.code, t_nj.user_id, t_nj.name, t_nj.beiyong1, t_nj.num FROM t_nj";

RegisterDefinition d_narrow("d_t_narrow", [](Definition& d) {
  d.style = Style::Grid;
  d.select = kColumns;
  journalColumns(d);
});
// The same rows, in the same order, by a SELECT the layer leaves as it is.
RegisterDefinition d_whole("d_t_whole", [](Definition& d) {
  d.style = Style::Grid;
  d.select = QString(kColumns) + " LIMIT -1";
  journalColumns(d);
});

class Narrow : public StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    // rq has no collation, user_id and name compare without case; num holds numbers in a
    // column read as text by the list
    sql("CREATE TABLE t_nj (lsh INTEGER PRIMARY KEY, rq TEXT, code INTEGER, user_id TEXT COLLATE NOCASE, "
        "name TEXT COLLATE NOCASE, beiyong1 TEXT COLLATE NOCASE, num NUMERIC)");
    sql("CREATE INDEX ix_t_nj_user ON t_nj (user_id, rq)");
    sql("CREATE INDEX ix_t_nj_rq ON t_nj (rq)");
    const char* rows[] = {
        "7, '2024-03-01 08:00:00', 1, '000001', '张三', '管理员', 5",
        "2, '2024-03-01 23:59:59', 2, '000002', 'li', '张收银', 12",
        "9, '2024-03-02 00:00:00', 3, '000001', 'École', '管理员', 5.5",
        "4, '2024-02-28 12:00:00', 9, 'a1', NULL, NULL, NULL",
        "5, '2024-03-03 10:00:00', 2, '000001', 'école', '张收银', 100",
        "6, '2024-03-02 09:30:00', 4, 'A1', '李四', '管理员', '12'",
        "8, 'X2024', 2, '000003', '张三', '管理员', 7",
        "3, '2024-03-02 10:00:00', 2, '000002', 'Li', NULL, -1",
    };
    for (const char* r : rows) sql(QString("INSERT INTO t_nj VALUES (%1)").arg(r));
  }
  static QStringList keys(const DataWindow& dw, Buffer b = Buffer::Primary) {
    QStringList out;
    long n = b == Buffer::Primary ? dw.RowCount() : dw.FilteredCount();
    for (long r = 1; r <= n; ++r) out << dw.GetItemString(r, "lsh", b);
    return out;
  }
  // Both lists as the user sees them after each step.
  static void same(const DataWindow& a, const DataWindow& b, const QString& step) {
    EXPECT_EQ(keys(a), keys(b)) << qPrintable(step);
    EXPECT_EQ(a.FilteredCount(), b.FilteredCount()) << qPrintable(step);
    EXPECT_EQ(keys(a, Buffer::Filter), keys(b, Buffer::Filter)) << qPrintable(step);
  }
};

}  // namespace

TEST_F(Narrow, SameRowsOrderAndCountsAsWithoutNarrowing) {
  struct Case {
    const char* filter;
    int read;  // rows the narrowed retrieve reads; 8 = all
  };
  const Case cases[] = {
      {"user_id = '000001'", 3},
      {"rq >= '2024-03-01' and rq < '2024-03-03'", 5},
      {"user_id = '000001' and rq >= '2024-03-02' and rq < '2024-03-04'", 2},
      {"'2024-03-02' <= rq and code = 2", 5},  // literal first; code left to the list
      {"name = '张三' or oper = '张收银' or user_id = '000003'", 4},
      {"user_id = 'a1'", 8},                  // letters: A1 and a1 both match
      {"name = 'école'", 8},                  // É and é: case beyond ASCII
      {"rq > 'X'", 8},                        // letters: not narrowed
      {"user_id = '000001' or code = 9", 8},  // one side cannot narrow
      {"not (user_id = '000001')", 8},
      {"n_text = '12'", 8},                                  // numeric column: not narrowed
      {"rq >= '2024-03-02' and (code = 2 or code = 4)", 5},  // X2024 sorts after the digits
      {"user_id = '000009'", 0},
  };
  const QStringList laterFilters = {"", "code = 2", "user_id = '000002'"};
  for (const Case& c : cases) {
    DataWindow a("d_t_narrow"), b("d_t_whole");
    for (DataWindow* dw : {&a, &b}) {
      dw->SetTransObject(rt::sqlca());
      ASSERT_EQ(dw->SetFilter(c.filter), 1) << c.filter;
      dw->Filter();
      dw->Retrieve();
    }
    EXPECT_EQ(long(a.store().rows()), c.read) << c.filter;
    EXPECT_EQ(long(b.store().rows()), 8) << c.filter;
    same(a, b, c.filter);
    // a later filter change and a sort see every row, placed as without narrowing
    for (const QString& later : laterFilters) {
      DataWindow a2("d_t_narrow"), b2("d_t_whole");
      for (DataWindow* dw : {&a2, &b2}) {
        dw->SetTransObject(rt::sqlca());
        dw->SetFilter(c.filter);
        dw->Retrieve();
        dw->SetFilter(later);
        dw->Filter();
      }
      same(a2, b2, QString(c.filter) + " then " + later);
    }
  }
}

TEST_F(Narrow, ChangedInsertedAndDeletedRowsBeforeTheNextFilter) {
  DataWindow a("d_t_narrow"), b("d_t_whole");
  for (DataWindow* dw : {&a, &b}) {
    dw->SetTransObject(rt::sqlca());
    dw->SetFilter("user_id = '000001' or user_id = '000002'");
    ASSERT_EQ(dw->Retrieve(), 5);
    dw->SetSort("lsh D");
    dw->Sort();
    dw->SetItem(1, "user_id", rt::Value(QString("000009")));  // no longer passes
    dw->DeleteRow(2);
    long at = dw->InsertRow(0);
    dw->SetItem(at, "lsh", rt::Value(20));
    dw->SetItem(at, "user_id", rt::Value(QString("000001")));
  }
  EXPECT_EQ(a.store().rows(), 6u);  // five read and one inserted
  same(a, b, "edited");
  EXPECT_EQ(a.ModifiedCount(), b.ModifiedCount());
  EXPECT_EQ(a.DeletedCount(), b.DeletedCount());
  for (DataWindow* dw : {&a, &b}) dw->Filter();
  same(a, b, "filtered again");
  for (DataWindow* dw : {&a, &b}) {
    dw->SetFilter("");
    dw->Filter();
  }
  same(a, b, "filter cleared");
  // the update writes the same changes either way
  ASSERT_EQ(a.Update(), 1);
  EXPECT_EQ(scalar("SELECT group_concat(lsh || ':' || user_id, ',') FROM (SELECT * FROM t_nj ORDER BY lsh)"),
            "2:000002,3:000002,4:a1,5:000001,6:A1,8:000003,9:000009,20:000001");
}

TEST_F(Narrow, TypedTextIsBoundAndRetrieveArgumentsKeepTheirPlace) {
  RegisterDefinition d_args("d_t_narrow_args", [](Definition& d) {
    d.style = Style::Grid;
    d.select = QString(kColumns) + " WHERE t_nj.code >= ? ORDER BY t_nj.rq DESC";
    d.arg("code", ColType::Long);
    journalColumns(d);
  });
  DataWindow dw("d_t_narrow_args");
  dw.SetTransObject(rt::sqlca());
  // a quote in the typed text stays text
  dw.SetFilter("user_id = " + Quote("000001'--") + " or user_id = " + Quote("000002"));
  EXPECT_EQ(dw.Retrieve(2), 2);
  EXPECT_EQ(keys(dw), QStringList({"3", "2"}));  // the SELECT's own order
  EXPECT_EQ(dw.store().rows(), 2u);
  EXPECT_EQ(dw.FilteredCount(), 5);  // code >= 2 but another card
  EXPECT_EQ(keys(dw, Buffer::Filter), QStringList({"8", "5", "6", "9", "4"}));
}

TEST_F(Narrow, TextOfEveryLengthAndMalformedBytesReadsAsQtDecodesIt) {
  sql("DELETE FROM t_nj");
  const char* values[] = {"'é'",
                          "'张三'",
                          "'a😀b'",
                          "CAST(x'C3' AS TEXT)",
                          "CAST(x'41E282' AS TEXT)",
                          "CAST(x'EDA080' AS TEXT)",
                          "CAST(x'C0AF' AS TEXT)",
                          "''"};
  int id = 0;
  for (const char* v : values) sql(QString("INSERT INTO t_nj (lsh, name) VALUES (%1, %2)").arg(++id).arg(v));
  DataWindow dw("d_t_narrow");
  dw.SetTransObject(rt::sqlca());
  ASSERT_EQ(dw.Retrieve(), id);
  sqlite3* db = rt::sqlca().handle();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM t_nj ORDER BY lsh", -1, &st, nullptr);
  for (long r = 1; sqlite3_step(st) == SQLITE_ROW; ++r)
    EXPECT_EQ(dw.GetItemString(r, "name"),
              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0)))
        << r;
  sqlite3_finalize(st);
}

// A list read again and again keeps its statement prepared on the connection: reset after
// the rows are read (no read stays open), bound afresh each time, gone with the connection.
TEST_F(Narrow, StatementKeptBetweenRetrievesHoldsNoReadAndLeavesWithTheConnection) {
  auto statements = [] {
    int kept = 0, busy = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(rt::sqlca().handle(), nullptr); st;
         st = sqlite3_next_stmt(rt::sqlca().handle(), st)) {
      ++kept;
      if (sqlite3_stmt_busy(st)) ++busy;
    }
    return std::pair(kept, busy);
  };
  DataWindow a("d_t_narrow"), b("d_t_whole");
  for (DataWindow* dw : {&a, &b}) dw->SetTransObject(rt::sqlca());
  const struct {
    const char* filter;
    long rows;
  } steps[] = {{"user_id = '000001'", 3}, {"user_id = '000002'", 2}, {"user_id = '000001'", 3}, {"", 8}};
  for (const auto& s : steps) {
    for (DataWindow* dw : {&a, &b}) {
      dw->SetFilter(s.filter);
      EXPECT_EQ(dw->Retrieve(), s.rows) << s.filter;
    }
    same(a, b, s.filter);
    const auto [kept, busy] = statements();
    EXPECT_GT(kept, 0) << s.filter;
    EXPECT_EQ(busy, 0) << s.filter;
  }
  // a row written since and a changed table are read by the kept statement
  sql("INSERT INTO t_nj VALUES (30, '2024-03-04 08:00:00', 1, '000001', '王五', '管理员', 1)");
  sql("ALTER TABLE t_nj ADD COLUMN extra TEXT");
  for (DataWindow* dw : {&a, &b}) {
    dw->SetFilter("user_id = '000001'");
    EXPECT_EQ(dw->Retrieve(), 4);
  }
  same(a, b, "after a write and a changed table");
  // a new connection prepares its own
  rt::sqlca().Disconnect();
  ASSERT_EQ(rt::sqlca().Connect(), 0);
  EXPECT_EQ(statements().first, 0);
  for (DataWindow* dw : {&a, &b}) EXPECT_EQ(dw->Retrieve(), 4);
  same(a, b, "reconnected");
  EXPECT_FALSE(rt::sqlca().inTransaction());
}
