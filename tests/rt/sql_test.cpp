#include <gtest/gtest.h>

#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>

#include <sqlite3.h>

#include "rt/dbcopy.h"
#include "rt/dw/datawindow.h"
#include "rt/sql.h"
#include "support/commit_failure.h"
#include "support/writes.h"

using testsupport::commitWrites;

namespace {

// A small database of its own, made with the dialect.
class Sql : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QString path = dir.path() + "/db";
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), 0);
      sqlite3_close(db);
    }
    t.DBParm = "ConnectString='driver=x;DBQ=" + path + "'";
    ASSERT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
    rt::Unit unit(t);
    ASSERT_EQ(t.ExecuteImmediate("CREATE TABLE acc (lsh counter, id varchar(6) NOT NULL, ye currency, rq datetime)"), 0)
        << t.SQLErrText.toStdString();
    ASSERT_EQ(unit.commit(), 0);
  }
  // A list of one text column `id` over `select`, retrieved through t: Retrieve's result.
  long retrieveList(const QString& select) {
    auto d = std::make_shared<rt::dw::Definition>();
    d->select = select;
    d->column("id", rt::dw::ColType::Char, 6);
    rt::dw::DataWindow dw;
    dw.setDefinition(d);
    dw.SetTransObject(t);
    return dw.Retrieve();
  }
  QTemporaryDir dir;
  rt::Transaction t;
};
}  // namespace

TEST_F(Sql, CodesAndRowCounts) {
  rt::Unit unit(t);
  ASSERT_EQ(t.Exec("insert into acc (id, ye) values (?, ?)", {QString("000001"), *rt::Decimal::parse("100")}), 0);
  EXPECT_EQ(t.SQLNRows, 1);
  EXPECT_EQ(t.Exec("update acc set ye = ye - ? where id = ?", {*rt::Decimal::parse("100.01"), QString("000001")}), 0);
  EXPECT_EQ(t.SQLNRows, 1);
  // an update that matches nothing is success with no rows
  EXPECT_EQ(t.Exec("update acc set ye = 0 where id = ?", {QString("999999")}), 0);
  EXPECT_EQ(t.SQLNRows, 0);
  rt::Decimal ye;
  ASSERT_EQ(t.SelectInto("select ye from acc where id = ?", {QString("000001")}, {ye}), 0);
  EXPECT_EQ(ye, *rt::Decimal::parse("-0.01"));
  EXPECT_EQ(t.Exec("insert into nosuch values (1)"), -1);
  EXPECT_FALSE(t.SQLErrText.isEmpty());
}

TEST_F(Sql, SelectIntoNoRowAndTwoRows) {
  rt::Unit unit(t);
  QString keep = "unchanged";
  EXPECT_EQ(t.SelectInto("select id from acc where id = ?", {QString("x")}, {keep}), 100);
  EXPECT_EQ(keep, "unchanged");
  t.Exec("insert into acc (id) values ('a')");
  t.Exec("insert into acc (id) values ('b')");
  EXPECT_EQ(t.SelectInto("select id from acc", {}, {keep}), -1);
  EXPECT_EQ(keep, "unchanged");
}

TEST_F(Sql, UnitsCommitAndRollBack) {
  {
    rt::Unit unit(t);
    EXPECT_EQ(unit.commit(), 0);  // nothing pending
  }
  {
    rt::Unit unit(t);
    EXPECT_EQ(unit.rollback(), 0);
  }
  {
    rt::Unit unit(t);
    ASSERT_EQ(t.Exec("insert into acc (id) values ('a')"), 0);
    EXPECT_EQ(unit.rollback(), 0);
  }
  long long n = -1;
  t.SelectInto("select count(*) from acc", {}, {n});
  EXPECT_EQ(n, 0);
  {
    rt::Unit unit(t);
    ASSERT_EQ(t.Exec("insert into acc (id) values ('a')"), 0);
    EXPECT_EQ(unit.commit(), 0);
    EXPECT_EQ(unit.rollback(), 0);  // ended: nothing left to undo
  }
  t.SelectInto("select count(*) from acc", {}, {n});
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(t.inTransaction());
}

TEST_F(Sql, DialectLengthCaseAndCounter) {
  rt::Unit unit(t);
  EXPECT_EQ(t.Exec("insert into acc (id) values ('1234567')"), -1);  // longer than 6
  ASSERT_EQ(t.Exec("insert into acc (id) values ('AbC')"), 0);
  long long n = 0;
  t.SelectInto("select count(*) from acc where id = 'abc'", {}, {n});
  EXPECT_EQ(n, 1);
  t.Exec("insert into acc (id) values ('x')");
  long long lsh = 0;
  t.SelectInto("select max(lsh) from acc", {}, {lsh});
  EXPECT_EQ(lsh, 2);
  // the several-column ALTER becomes one statement per column
  ASSERT_EQ(t.ExecuteImmediate("ALTER TABLE acc ADD COLUMN zjlx TEXT(25), zjhm TEXT(25), srlx char(4);"), 0);
  EXPECT_EQ(rt::tableColumns(t, "ACC").join(","), "lsh,id,ye,rq,zjlx,zjhm,srlx");
  EXPECT_EQ(t.Exec("update acc set srlx = '12345'"), -1);
}

TEST_F(Sql, UntranslatableDdlFailsCleanly) {
  rt::Unit unit(t);
  EXPECT_EQ(t.ExecuteImmediate("CREATE TABLE x (a hyperlink)"), -1);
  EXPECT_FALSE(t.SQLErrText.isEmpty());
  EXPECT_EQ(t.ExecuteImmediate("GRANT ALL"), -1);
  EXPECT_EQ(t.ExecuteImmediate(""), -1);
}

TEST_F(Sql, DatesAreStoredNormalised) {
  rt::Unit unit(t);
  ASSERT_EQ(t.Exec("insert into acc (id, rq) values ('a', ?)", {rt::parseDateTime("2011.5.3")}), 0);
  QString rq;
  t.SelectInto("select rq from acc", {}, {rq});
  EXPECT_EQ(rq, "2011-05-03 00:00:00");
  rt::DateTime dt;
  t.SelectInto("select rq from acc where rq >= ? and rq < ?",
               {rt::parseDate("2011-05-03"), rt::parseDate("2011-05-04")}, {dt});
  EXPECT_EQ(dt, QDateTime(QDate(2011, 5, 3), QTime(0, 0)));
}

TEST_F(Sql, CursorFetchesInOrder) {
  rt::Unit unit(t);
  for (const char* id : {"a", "b", "c"}) t.Exec("insert into acc (id) values (?)", {QString(id)});
  rt::Cursor c(t, "select id from acc where id <> ? order by id");
  ASSERT_EQ(c.Open({QString("b")}), 0);
  QString id, got;
  while (c.Fetch({id}) == 0) got += id;
  EXPECT_EQ(t.SQLCode, 100);
  EXPECT_EQ(got, "ac");
  c.Close();
}

// A cursor reads each column as a single-row select does, whatever is stored and whatever
// it is read into: amounts to their places, text as it is, nulls as nulls.
TEST_F(Sql, CursorReadsColumnsAsSelectIntoDoes) {
  rt::Unit unit(t);
  ASSERT_EQ(t.ExecuteImmediate("CREATE TABLE mix (k long, amount currency, note varchar(20), r double)"), 0);
  const char* rows[] = {"1, 12.5, 'a', 0.1",
                        "2, '3.25', '12.345', 2",
                        "3, 7, NULL, NULL",
                        "4, NULL, '', 1e300",
                        "5, 0.123456789, '文字', 99999999999.99995",
                        "6, -0.00005, '2024-01-01', -7.125"};
  for (const char* r : rows) ASSERT_EQ(t.Exec(QString("INSERT INTO mix VALUES (%1)").arg(r)), 0);
  const QString select = "SELECT amount, note, r, note, amount, r FROM mix";
  rt::Cursor c(t, select + " ORDER BY k");
  ASSERT_EQ(c.Open(), 0);
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    rt::Decimal amount, r;
    QString note;
    rt::Value noteValue, amountValue, rValue;
    ASSERT_EQ(c.Fetch({amount, note, r, noteValue, amountValue, rValue}), 0);
    rt::Decimal amount1, r1;
    QString note1;
    rt::Value noteValue1, amountValue1, rValue1;
    ASSERT_EQ(
        t.SelectInto(select + " WHERE k = ?", {(long long)k}, {amount1, note1, r1, noteValue1, amountValue1, rValue1}),
        0);
    EXPECT_EQ(amount.toString(), amount1.toString());
    EXPECT_EQ(note, note1);
    EXPECT_EQ(note.isNull(), note1.isNull());
    EXPECT_EQ(r.toString(), r1.toString());
    EXPECT_EQ(noteValue, noteValue1);
    EXPECT_EQ(amountValue, amountValue1);
    EXPECT_EQ(rValue, rValue1);
  }
  EXPECT_EQ(c.Fetch({}), 100);
}

// A statement prepared once runs for many rows with the transaction's bookkeeping: rows
// changed, errors in the system's words; after its unit it writes only in the next one.
TEST_F(Sql, AStatementRunsForEachRowInTheSystemsWords) {
  rt::Statement insert(t, "INSERT INTO acc (id, ye) VALUES (?, ?)");
  {
    rt::Unit unit(t);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(insert.Exec({QString("00000%1").arg(i), rt::Decimal(i)}), 0) << t.SQLErrText.toStdString();
      EXPECT_EQ(t.SQLNRows, 1);
    }
    EXPECT_TRUE(t.inTransaction());
    ASSERT_EQ(unit.commit(), 0);
  }
  EXPECT_EQ(insert.Exec({QString("000009"), *rt::Decimal::parse("1.5")}), -1);
  EXPECT_FALSE(t.inTransaction());
  rt::Unit unit(t);
  ASSERT_EQ(insert.Exec({QString("000009"), *rt::Decimal::parse("1.5")}), 0);
  EXPECT_TRUE(t.inTransaction());
  EXPECT_EQ(insert.Exec({QString("1234567"), rt::Decimal(1)}), -1);
  EXPECT_EQ(t.SQLErrText, "输入的内容超过了允许的长度！");
  EXPECT_EQ(insert.Exec({QString("000010")}), -1);  // an argument short
  ASSERT_EQ(insert.Exec({QString("000010"), rt::Value()}), 0);
  rt::Statement update(t, "UPDATE acc SET ye = ye + 1 WHERE id >= ?");
  ASSERT_EQ(update.Exec({QString("000001")}), 0);
  EXPECT_EQ(t.SQLNRows, 4);
  long long n = 0;
  ASSERT_EQ(t.SelectInto("SELECT count(*) FROM acc WHERE ye IS NOT NULL", {}, {n}), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(unit.rollback(), 0);
  ASSERT_EQ(t.SelectInto("SELECT count(*) FROM acc", {}, {n}), 0);
  EXPECT_EQ(n, 3);
}

TEST(SqlConnect, MissingOrBadFileFails) {
  QTemporaryDir d;
  rt::Transaction t;
  t.DBParm = "ConnectString='driver=x;DBQ=" + d.path() + "/data/points'";
  EXPECT_EQ(t.Connect(), -1);
  EXPECT_FALSE(QFile::exists(d.path() + "/data/points"));  // never created silently
  QDir(d.path()).mkpath("data");
  QFile f(d.path() + "/data/points");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(4096, 'x'));
  f.close();
  EXPECT_EQ(t.Connect(), -1);
  EXPECT_FALSE(t.SQLErrText.isEmpty());
}

TEST_F(Sql, IndexesSurviveDropAndCreate) {
  ASSERT_TRUE(commitWrites({{"CREATE INDEX ix_acc_id ON acc(id)"}, {"CREATE INDEX own_acc ON acc(rq)"}}, t));
  rt::Unit unit(t);
  ASSERT_EQ(t.ExecuteImmediate("DROP TABLE ACC;"), 0);
  ASSERT_EQ(t.ExecuteImmediate("CREATE TABLE ACC (lsh counter, id varchar(6) NOT NULL, ye currency, rq datetime) ; "),
            0)
      << t.SQLErrText.toStdString();
  long long n = 0;
  t.SelectInto("select count(*) from sqlite_master where type = 'index' and name = 'ix_acc_id'", {}, {n});
  EXPECT_EQ(n, 1);
  // an index the system made itself is its own to make again
  t.SelectInto("select count(*) from sqlite_master where type = 'index' and name = 'own_acc'", {}, {n});
  EXPECT_EQ(n, 0);
  EXPECT_EQ(t.Exec("CREATE INDEX own_acc ON acc(rq)"), 0);
}

TEST_F(Sql, BackupCopiesTheCommittedStateEvenWithWorkPending) {
  ASSERT_TRUE(commitWrites("insert into acc (id) values ('kept')", {}, t));
  std::optional<rt::Unit> pending(std::in_place, t);
  ASSERT_EQ(t.Exec("insert into acc (id) values ('later')"), 0) << t.SQLErrText.toStdString();
  ASSERT_TRUE(t.inTransaction());
  QString copy = dir.path() + "/copy";
  ASSERT_TRUE(rt::writeCopy(t, copy).ok);
  EXPECT_TRUE(t.inTransaction());  // the pending work is still open
  rt::Transaction c;
  c.DBParm = "ConnectString='DBQ=" + copy + "'";
  ASSERT_EQ(c.Connect(), 0);
  QString ids;
  rt::Cursor cur(c, "select id from acc order by lsh");
  cur.Open();
  QString id;
  while (cur.Fetch({id}) == 0) ids += id + ";";
  EXPECT_EQ(ids, "kept;");
  // without pending work the copy is made through the connection itself
  pending.reset();
  ASSERT_TRUE(rt::writeCopy(t, dir.path() + "/copy2").ok);
  EXPECT_FALSE(rt::writeCopy(t, dir.path() + "/no/such/folder/copy").ok);
}

// Replacing the content keeps what it replaces, under one hold of the database: another
// station's write in progress is waited for and kept; one that outlasts the wait makes the
// replacement busy, and that station then commits at once, never blocked by the failed try.
TEST_F(Sql, ReplacingTheContentKeepsWhatItReplacesUnderOneHold) {
  ASSERT_TRUE(commitWrites("insert into acc (id) values ('old')", {}, t));
  const QString source = dir.path() + "/source";
  ASSERT_TRUE(rt::writeCopy(t, source).ok);
  {
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open(source.toUtf8().constData(), &s), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(s, "update acc set id = 'new'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(s);
  }
  auto ids = [](const QString& file) {
    sqlite3* db = nullptr;
    QString out;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "select id from acc order by lsh", -1, &st, nullptr);
      while (st && sqlite3_step(st) == SQLITE_ROW)
        out += QString::fromUtf8((const char*)sqlite3_column_text(st, 0)) + ";";
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
  };
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() + "/db").toUtf8().constData(), &other), SQLITE_OK);
  // a write that outlasts the wait: busy, nothing kept, nothing replaced
  t.setBusyTimeout(300);
  ASSERT_EQ(t.Connect(), 0);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; insert into acc (id) values ('held')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const rt::DbResult refused = rt::replaceKeeping(t, source, dir.path() + "/kept1");
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.busy()) << refused.text.toStdString();
  EXPECT_FALSE(QFile::exists(dir.path() + "/kept1"));
  sqlite3_busy_timeout(other, 0);
  EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
  EXPECT_EQ(ids(dir.path() + "/db"), "old;held;");
  // a write that ends within the wait is kept
  t.setBusyTimeout(5000);
  ASSERT_EQ(t.Connect(), 0);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; insert into acc (id) values ('late')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::thread ending([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  const rt::DbResult done = rt::replaceKeeping(t, source, dir.path() + "/kept2");
  ending.join();
  EXPECT_TRUE(done.ok) << done.text.toStdString();
  EXPECT_EQ(ids(dir.path() + "/kept2"), "old;held;late;");
  EXPECT_EQ(ids(dir.path() + "/db"), "new;");
  // the hold is over: another station writes at once
  EXPECT_EQ(sqlite3_exec(other, "insert into acc (id) values ('after')", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(other);
  sqlite3_close(other);
  long long n = 0;
  EXPECT_EQ(t.SelectInto("select count(*) from acc", {}, {n}), 0);
  EXPECT_EQ(n, 2);
}

// Another station commits in a tight loop with no busy wait (it tries again at once when the
// database is held) while restore after restore replaces the content: every row it was told is
// committed is in the database or in a copy a restore kept. A gap between keeping the content and
// replacing it lets such a commit through and loses it.
TEST_F(Sql, ACommitterWithNoBusyWaitLosesNothingAcrossRestores) {
  const QString db = dir.path() + "/db";
  const QString source = dir.path() + "/source";
  ASSERT_TRUE(commitWrites("insert into acc (id) values ('src')", {}, t));
  ASSERT_TRUE(rt::writeCopy(t, source).ok);
  // the restores wait for as long as the committer keeps the database
  t.setBusyTimeout(60000);
  ASSERT_EQ(t.Connect(), 0);
  std::atomic<bool> stop{false};
  std::vector<int> told;  // the rows the committer was told are committed
  QString trouble;        // a failure of the committer other than a held database
  std::thread committer([&] {
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(db.toUtf8().constData(), &c, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      trouble = "open";
      return;
    }
    sqlite3_busy_timeout(c, 0);
    // its commits take microseconds: the gaps it leaves are the smallest there are
    sqlite3_exec(c, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    auto busy = [&](int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; };
    for (int n = 1; !stop.load();) {
      int rc = sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      if (busy(rc)) continue;
      const QByteArray insert = "insert into acc (id) values ('c" + QByteArray::number(n) + "')";
      if (rc == SQLITE_OK) rc = sqlite3_exec(c, insert.constData(), nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) {
        while (busy(rc = sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr))) {
        }
      }
      if (rc == SQLITE_OK) {
        told.push_back(n++);
        // a moment between its units, in which a restore may begin
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        continue;
      }
      if (!busy(rc) && trouble.isEmpty()) trouble = QString::fromUtf8(sqlite3_errmsg(c));
      if (!sqlite3_get_autocommit(c)) sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(c);
  });
  const int restores = 40;
  QStringList kept;
  int failed = 0;
  for (int i = 0; i < restores; ++i) {
    kept << dir.path() + QString("/kept%1").arg(i);
    // the committer gets on between two restores
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!rt::replaceKeeping(t, source, kept.back()).ok) ++failed;
  }
  stop = true;
  committer.join();
  EXPECT_EQ(trouble, QString());
  EXPECT_EQ(failed, 0);
  auto ids = [](const QString& file) {
    QSet<QString> out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(h, "select id from acc", -1, &st, nullptr);
      while (st && sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    return out;
  };
  QSet<QString> stored = ids(db);
  for (const QString& file : kept) stored.unite(ids(file));
  QStringList lost;
  for (int n : told)
    if (!stored.contains(QString("c%1").arg(n))) lost << QString::number(n);
  EXPECT_GT(told.size(), size_t(restores));
  EXPECT_EQ(lost, QStringList()) << lost.size() << " of " << told.size() << " rows told committed are lost";
}

// Only the database, the files SQLite keeps beside it, and links to them are the database's;
// an export or a dated backup beside it is the operator's own file.
TEST(DatabaseFiles, OnlyTheDatabaseAndSqlitesCompanionsAreRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString db = dir.path() + "/points";
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE t (a); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir("other"));
  ASSERT_TRUE(QFile::link(dir.path(), dir.path() + "/other/here"));
  const QString xls = dir.path() + "/points-2024.xls";
  {
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  struct Link {
    const char* name;
    const char* to;
  } links[] = {
      {"to-db", "points"},
      {"to-journal", "points-journal"},  // points nowhere until a transaction writes
      {"other/to-wal", "../points-wal"},
      {"to-link", "to-journal"},
      {"to-xls", "points-2024.xls"},
      {"to-backup", "points-20261212"},
  };
  for (const Link& l : links) ASSERT_TRUE(QFile::link(l.to, dir.path() + "/" + l.name)) << l.name;
  struct Case {
    const char* name;
    bool refused;
  } cases[] = {
      {"points", true},
      {"points-journal", true},
      {"points-wal", true},
      {"points-shm", true},
      {"points-mj0A1B2C3D9E4", true},
      {"other/here/points-journal", true},
      {"to-db", true},
      {"to-journal", true},
      {"other/to-wal", true},
      {"to-link", true},
      {"points-2024.xls", false},
      {"points-20261212", false},
      {"points-journal.xls", false},
      {"points-wal-2024", false},
      {"points-mj", false},
      {"points.xls", false},
      {"other/points-journal", false},
      {"to-xls", false},
      {"to-backup", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.path() + "/" + c.name;
    EXPECT_EQ(rt::isDatabaseFile(db, path), c.refused);
    if (!c.refused && !QFileInfo(path).isSymLink()) {
      // and the copy routine writes a backup of that name
      EXPECT_TRUE(rt::writeCopy(db, path, 0).ok);
      EXPECT_TRUE(QFileInfo(path).size() > 0);
    }
  }
}

TEST_F(Sql, ABusyDatabaseWaitsThenSaysAnotherStationHoldsIt) {
  t.setBusyTimeout(300);
  ASSERT_EQ(t.Connect(), 0);
  // another station writing: it holds the write lock
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() + "/db").toUtf8().constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO acc (id) VALUES ('x')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  QElapsedTimer waited;
  waited.start();
  {
    rt::Unit unit(t);
    EXPECT_FALSE(unit.open());
    EXPECT_GE(waited.elapsed(), 250);  // it waited before giving up
    EXPECT_TRUE(t.busy());
    EXPECT_EQ(t.SQLErrText, rt::Transaction::busyText());
    EXPECT_FALSE(t.SQLErrText.contains("locked"));
  }
  // reads go on meanwhile and hold nothing
  long long n = -1;
  EXPECT_EQ(t.SelectInto("SELECT count(*) FROM acc", {}, {n}), 0);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(t.inTransaction());
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  rt::Unit unit(t);
  ASSERT_TRUE(unit.open());
  EXPECT_EQ(t.Exec("INSERT INTO acc (id, ye) VALUES ('000001', 1)"), 0);
  EXPECT_FALSE(t.busy());
  EXPECT_EQ(unit.commit(), 0);
}

TEST_F(Sql, OperatorsNeverReadTheEnginesTextForWhatTheyCanActOn) {
  rt::Unit unit(t);
  EXPECT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('1234567')"), -1);
  EXPECT_EQ(t.SQLDBCode, SQLITE_CONSTRAINT_CHECK);
  EXPECT_EQ(t.SQLErrText, "输入的内容超过了允许的长度！");
}

TEST(SqlConnect, AReadOnlyFileIsNoConnection) {
  QTemporaryDir d;
  const QString path = d.path() + "/points";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE x (a)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  // the owner's rights do not stop root: the file is made immutable as well
  const bool immutable = QProcess::execute("chattr", {"+i", path}) == 0;
  struct Undo {
    QString path;
    bool on;
    ~Undo() {
      if (on) QProcess::execute("chattr", {"-i", path});
    }
  } undo{path, immutable};
  if (!immutable && ::geteuid() == 0) GTEST_SKIP() << "no way to make a file read-only for root here";
  rt::Transaction t;
  t.DBParm = "ConnectString='driver=x;DBQ=" + path + "'";
  EXPECT_EQ(t.Connect(), -1);
  EXPECT_FALSE(t.isConnected());
  EXPECT_EQ(t.SQLErrText, QString("数据库文件 '%1' 只读，不能写入！").arg(path));
}

TEST_F(Sql, AStatementRunsAgainWithNewValuesAndKeepsTheBookkeeping) {
  rt::Statement ins(t, "insert into acc (id, ye) values (?, ?)");
  {
    rt::Unit unit(t);
    for (int i = 1; i <= 3; ++i) {
      ASSERT_EQ(ins.Exec({QString("00000%1").arg(i), i * 10}), 0) << t.SQLErrText.toStdString();
      EXPECT_EQ(t.SQLNRows, 1);
    }
    // a failing run says why in the system's words; the next run goes on
    EXPECT_EQ(ins.Exec({QString("1234567"), 1}), -1);
    EXPECT_EQ(t.SQLErrText, "输入的内容超过了允许的长度！");
    EXPECT_EQ(t.SQLNRows, 0);
    EXPECT_EQ(ins.Exec({QString("000004")}), -1);  // a value short
    EXPECT_FALSE(t.SQLErrText.isEmpty());
    ASSERT_EQ(ins.Exec({QString("000004"), 40}), 0);
    ASSERT_EQ(unit.commit(), 0);
  }
  // after the unit a statement writes in the next one only
  rt::Statement upd(t, "update acc set ye = ye + ? where id = ?");
  {
    rt::Unit unit(t);
    ASSERT_EQ(upd.Exec({1, QString("000001")}), 0);
    EXPECT_TRUE(t.inTransaction());
    EXPECT_EQ(upd.Exec({1, QString("none")}), 0);
    EXPECT_EQ(t.SQLNRows, 0);
  }
  EXPECT_EQ(upd.Exec({1, QString("000001")}), -1);
  EXPECT_FALSE(t.inTransaction());
  ASSERT_TRUE(commitWrites("insert into acc (id, ye) values ('000005', 50)", {}, t));

  rt::Statement one(t, "select ye from acc where id = ?");
  rt::Decimal ye;
  EXPECT_EQ(one.SelectInto({QString("000001")}, {ye}), 0);
  EXPECT_EQ(ye, *rt::Decimal::parse("10"));  // the update was undone with its unit
  EXPECT_EQ(one.SelectInto({QString("000002")}, {ye}), 0);
  EXPECT_EQ(ye, *rt::Decimal::parse("20"));
  EXPECT_EQ(t.SQLNRows, 1);
  ye = *rt::Decimal::parse("7");
  EXPECT_EQ(one.SelectInto({QString("none")}, {ye}), 100);
  EXPECT_EQ(ye, *rt::Decimal::parse("7"));
  rt::Statement many(t, "select id from acc where ye > ?");
  QString id = "unchanged";
  EXPECT_EQ(many.SelectInto({0}, {id}), -1);
  EXPECT_EQ(id, "unchanged");
  EXPECT_EQ(many.SelectInto({45}, {id}), 0);
  EXPECT_EQ(id, "000005");
  EXPECT_FALSE(t.inTransaction());

  // a statement outlives its connection: the next connection prepares it again
  ASSERT_EQ(t.Disconnect(), 0);
  EXPECT_EQ(one.SelectInto({QString("000002")}, {ye}), -1);
  ASSERT_EQ(t.Connect(), 0);
  EXPECT_EQ(one.SelectInto({QString("000003")}, {ye}), 0);
  EXPECT_EQ(ye, *rt::Decimal::parse("30"));
  EXPECT_FALSE(t.inTransaction());
}

TEST_F(Sql, TheDataVersionMovesWithAnotherConnectionsCommitOnly) {
  const long long first = rt::dataVersion(t);
  ASSERT_GE(first, 0);
  EXPECT_FALSE(t.inTransaction());  // no transaction opened by the read
  ASSERT_TRUE(commitWrites("insert into acc (id) values ('own')", {}, t));
  EXPECT_EQ(rt::dataVersion(t), first);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(t.databasePath().toUtf8().constData(), &other), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, "insert into acc (id) values ('other')", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_NE(rt::dataVersion(t), first);
  EXPECT_EQ(t.SQLCode, 0);
  t.Disconnect();
  EXPECT_EQ(rt::dataVersion(t), -1);
  EXPECT_EQ(t.SQLCode, -1);
}

TEST_F(Sql, ASecondConnectionReadsAFileAndNeverWritesIt) {
  ASSERT_TRUE(commitWrites("insert into acc (id, ye) values ('000001', 12.5)", {}, t));
  rt::Transaction ro;
  ASSERT_EQ(ro.ConnectAlone(t.databasePath()), 0) << ro.SQLErrText.toStdString();
  rt::Decimal ye;
  EXPECT_EQ(ro.SelectInto("select sum(ye) from acc where year(now()) > 2000", {}, {ye}), 0);
  EXPECT_EQ(ye, *rt::Decimal::parse("12.5"));
  EXPECT_FALSE(ro.inTransaction());
  EXPECT_EQ(ro.Exec("insert into acc (id) values ('x')"), -1);
  {
    rt::Unit unit(ro);
    EXPECT_EQ(ro.Exec("insert into acc (id) values ('x')"), -1);
    EXPECT_EQ(ro.SQLErrText, "数据库文件只读，不能写入！请与管理员联系。");
  }
  EXPECT_FALSE(ro.inTransaction());
  // a consistent copy of it; a VACUUM INTO writes and is refused like any write
  const QString copy = dir.path() + "/copy";
  EXPECT_EQ(ro.Exec("VACUUM INTO ?", {dir.path() + "/compact"}), -1);
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/compact"));
  EXPECT_TRUE(rt::writeCopy(ro, copy).ok);
  {
    rt::Transaction c;
    ASSERT_EQ(c.ConnectAlone(copy), 0);
    EXPECT_EQ(c.SelectInto("select ye from acc where id = '000001'", {}, {ye}), 0);
    EXPECT_EQ(ye, *rt::Decimal::parse("12.5"));
  }
  EXPECT_EQ(ro.ConnectAlone(dir.path() + "/none"), -1);
  EXPECT_FALSE(ro.isConnected());
  EXPECT_EQ(ro.SQLErrText, QString("找不到数据库文件 '%1'").arg(dir.path() + "/none"));
}

namespace {
sqlite3* openOther(const QString& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) return nullptr;
  sqlite3_busy_timeout(db, 5000);
  return db;
}
long long count(rt::Transaction& t, const QString& where = "1") {
  long long n = -1;
  t.SelectInto("SELECT count(*) FROM acc WHERE " + where, {}, {n});
  return n;
}
}  // namespace

// A unit that writes begins as a writer: while another station writes it waits, then reads
// and writes in one go (a plain BEGIN failed at once on its first write after a read).
TEST_F(Sql, AUnitWaitsForAnotherStationThenReadsAndWrites) {
  sqlite3* other = openOther(dir.path() + "/db");
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO acc (id, ye) VALUES ('a', 1)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // the other station commits while this one waits for it: from inside the wait itself
  sqlite3_busy_timeout(other, 0);
  struct Release {
    sqlite3* other;
    int waits = 0;
    int commit = -1;
  } release{other};
  sqlite3_busy_handler(
      t.handle(),
      [](void* p, int) {
        auto* r = static_cast<Release*>(p);
        if (r->waits++ == 0) r->commit = sqlite3_exec(r->other, "COMMIT", nullptr, nullptr, nullptr);
        return r->waits < 50 ? 1 : 0;
      },
      &release);
  {
    rt::Unit unit(t);
    EXPECT_TRUE(unit.open()) << t.SQLErrText.toStdString();
    EXPECT_TRUE(unit.outermost());
    long long n = 0;
    EXPECT_EQ(t.SelectInto("SELECT count(*) FROM acc", {}, {n}), 0);
    EXPECT_EQ(n, 1);  // the other station's row, committed while the unit waited
    EXPECT_EQ(t.Exec("INSERT INTO acc (id, ye) VALUES ('b', ?)", {n}), 0) << t.SQLErrText.toStdString();
    EXPECT_EQ(unit.commit(), 0);
  }
  EXPECT_GE(release.waits, 1);  // the unit waited
  EXPECT_EQ(release.commit, SQLITE_OK);
  sqlite3_close(other);
  EXPECT_FALSE(t.inTransaction());
  EXPECT_EQ(count(t), 2);
}

// A COMMIT that fails (another connection still reading) rolls the unit back: no transaction
// stays open, no lock is kept, and the other connection can write at once.
TEST_F(Sql, AFailedCommitLeavesNothingOpenAndTheOtherConnectionWrites) {
  t.setBusyTimeout(200);
  ASSERT_EQ(t.Connect(), 0);
  sqlite3* other = openOther(dir.path() + "/db");
  ASSERT_NE(other, nullptr);
  sqlite3_busy_timeout(other, 0);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM acc", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    rt::Unit unit(t);
    ASSERT_TRUE(unit.open());
    ASSERT_EQ(t.Exec("INSERT INTO acc (id, ye) VALUES ('x', 1)"), 0);
    EXPECT_EQ(unit.commit(), -1);
    EXPECT_TRUE(t.busy());
    EXPECT_EQ(t.SQLErrText, rt::Transaction::busyText());
    EXPECT_FALSE(unit.open());
  }
  EXPECT_FALSE(t.inTransaction());
  EXPECT_EQ(sqlite3_exec(other, "INSERT INTO acc (id, ye) VALUES ('y', 2); COMMIT", nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(other);
  sqlite3_close(other);
  EXPECT_EQ(count(t, "id = 'x'"), 0);
  EXPECT_EQ(count(t, "id = 'y'"), 1);
}

// Units nest as savepoints; what a unit does not commit is undone when it ends, and an inner
// unit never ends the transaction around it.
TEST_F(Sql, UnitsNestAndEndOnlyTheirOwnWork) {
  {
    rt::Unit outer(t);
    ASSERT_TRUE(outer.outermost());
    ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('outer')"), 0);
    {
      rt::Unit kept(t);
      EXPECT_TRUE(kept.open());
      EXPECT_FALSE(kept.outermost());
      ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('kept')"), 0);
      EXPECT_EQ(kept.commit(), 0);
    }
    {
      rt::Unit dropped(t);
      ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('drop')"), 0);
    }  // neither committed nor rolled back: undone here
    {
      rt::Unit failed(t);
      EXPECT_EQ(t.Exec("INSERT INTO nowhere VALUES (1)"), -1);
      const QString why = t.SQLErrText;
      EXPECT_EQ(failed.rollback(), 0);
      EXPECT_EQ(t.SQLErrText, why);  // the reason stays for the box after the rollback
      EXPECT_EQ(t.SQLCode, -1);
    }
    EXPECT_TRUE(t.inTransaction());  // the inner units ended only their own work
    EXPECT_EQ(t.openUnits(), 1);
    EXPECT_EQ(outer.commit(), 0);
  }
  EXPECT_FALSE(t.inTransaction());
  QString ids;
  t.SelectInto("SELECT group_concat(id, ',') FROM (SELECT id FROM acc ORDER BY lsh)", {}, {ids});
  EXPECT_EQ(ids, "outer,kept");
  EXPECT_EQ(rt::Unit::deferred(t).commit(), -1);  // a unit never begun commits nothing
}

// The commit hook: the next COMMIT of written work fails as the engine would, and the unit is
// rolled back; reads, and a reading unit's end, do not use it up.
TEST_F(Sql, AFailedCommitOfTheHookUndoesTheUnit) {
  testsupport::failNextCommit(SQLITE_FULL);
  EXPECT_EQ(count(t), 0);
  {
    rt::ReadUnit read(t);
    EXPECT_EQ(count(t), 0);
    EXPECT_EQ(read.end(), 0);
  }
  rt::Unit unit(t);
  ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('x')"), 0);
  EXPECT_EQ(unit.commit(), -1);
  EXPECT_EQ(t.SQLErrText, "磁盘已满，数据不能写入！");
  EXPECT_EQ(t.SQLDBCode, SQLITE_FULL);
  EXPECT_FALSE(t.inTransaction());
  EXPECT_EQ(count(t), 0);
  rt::Unit again(t);
  ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('y')"), 0);
  EXPECT_EQ(again.commit(), 0);  // one failure only
  EXPECT_EQ(count(t), 1);
}

// Failures the runtime once reported as success: an error on the second step of a SELECT
// INTO, the end of a cursor that kept the last row's count, a column list that could not
// be read.
TEST_F(Sql, FailuresAreNeverReportedAsSuccess) {
  // the second row's value overflows: the step after the first row fails
  const QString twoSteps = "SELECT abs(x) FROM (SELECT 1 AS x UNION ALL SELECT -9223372036854775807 - 1) WHERE x <> ?";
  {
    long long v = 42;
    EXPECT_EQ(t.SelectInto(twoSteps, {5}, {v}), -1);
    EXPECT_EQ(v, 42);
    rt::Statement st(t, twoSteps);
    EXPECT_EQ(st.SelectInto({5}, {v}), -1);
    EXPECT_EQ(t.SQLCode, -1);
    EXPECT_EQ(v, 42);
  }
  {
    rt::Unit unit(t);
    ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('a'), ('b')"), 0);
    EXPECT_EQ(t.SQLNRows, 2);
    rt::Cursor c(t, "SELECT id FROM acc WHERE id = 'zz'");
    ASSERT_EQ(c.Open(), 0);
    t.SQLNRows = 7;
    t.SQLDBCode = 5;
    QString id;
    EXPECT_EQ(c.Fetch({id}), 100);
    EXPECT_EQ(t.SQLNRows, 0);
    EXPECT_EQ(t.SQLDBCode, 0);
    c.Close();
  }
  // another connection about to write its file keeps everyone else from reading the schema
  t.setBusyTimeout(100);
  ASSERT_EQ(t.Connect(), 0);
  sqlite3* other = openOther(dir.path() + "/db");
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(rt::tableColumns(t, "acc").isEmpty());
  EXPECT_EQ(t.SQLCode, -1);
  EXPECT_TRUE(t.busy());
  EXPECT_FALSE(t.inTransaction());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(rt::tableColumns(t, "acc"), QStringList({"lsh", "id", "ye", "rq"}));
  EXPECT_EQ(t.SQLCode, 0);
  EXPECT_TRUE(rt::tableColumns(t, "nosuch").isEmpty());
  EXPECT_EQ(t.SQLCode, 0);  // absent, not failed
}

// Exec and SelectInto keep their statements compiled between calls: a kept statement holds no
// read, sees what others wrote, follows the schema, reports its own errors and belongs to the
// connection it was made on.
TEST_F(Sql, KeptStatementsHoldNothingAndFollowTheFile) {
  const QString read = "select count(*) from acc where id = ?";
  long long n = -1;
  auto readA = [&] { return t.SelectInto(read, {QString("a")}, {n}); };
  ASSERT_EQ(readA(), 0);
  EXPECT_EQ(n, 0);
  sqlite3* other = openOther(dir.path() + "/db");
  ASSERT_NE(other, nullptr);
  sqlite3_busy_timeout(other, 0);
  // no read left open: the other connection writes at once
  ASSERT_EQ(
      sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO acc (id) VALUES ('a'); COMMIT", nullptr, nullptr, nullptr),
      SQLITE_OK)
      << sqlite3_errmsg(other);
  ASSERT_EQ(readA(), 0);
  EXPECT_EQ(n, 1);

  // a failed run reports itself; the same text runs again clean
  const QString insert = "insert into acc (id, ye) values (?, ?)";
  {
    rt::Unit unit(t);
    EXPECT_EQ(t.Exec(insert, {rt::Value(), rt::Dec("1")}), -1);
    EXPECT_FALSE(t.SQLErrText.isEmpty());
    EXPECT_EQ(t.Exec(insert, {QString("b"), rt::Dec("2")}), 0);
    EXPECT_EQ(t.SQLNRows, 1);
    ASSERT_EQ(unit.commit(), 0);
  }

  // the table made again with other columns: the same texts work on the new one
  ASSERT_EQ(sqlite3_exec(other, "DROP TABLE acc; CREATE TABLE acc (ye NUMERIC, id TEXT)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    rt::Unit unit(t);
    ASSERT_EQ(t.Exec(insert, {QString("c"), rt::Dec("3")}), 0);
    rt::Decimal ye;
    ASSERT_EQ(t.SelectInto("select ye from acc where id = ?", {QString("c")}, {ye}), 0);
    EXPECT_EQ(ye, rt::Dec("3"));
    ASSERT_EQ(unit.commit(), 0);
  }
  // ... and fail plainly once it is gone
  ASSERT_EQ(sqlite3_exec(other, "DROP TABLE acc", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
  EXPECT_EQ(readA(), -1);
  EXPECT_FALSE(t.inTransaction());
  sqlite3_close(other);

  // another file on the same connection object: its own statements
  const QString second = dir.path() + "/second";
  other = openOther(second);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(
      sqlite3_exec(other, "CREATE TABLE acc (id TEXT); INSERT INTO acc VALUES ('a'), ('a')", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(other);
  t.Disconnect();
  t.DBParm = "ConnectString='driver=x;DBQ=" + second + "'";
  ASSERT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
  ASSERT_EQ(readA(), 0);
  EXPECT_EQ(n, 2);
}

// ---- the transaction model: nothing holds the database that no unit owns ----

namespace {
// The connection holds nothing: no transaction, no statement stepped and left running, and
// another connection can write at once (it waits for nobody).
void expectNothingHeld(rt::Transaction& t, const QString& path) {
  EXPECT_EQ(sqlite3_get_autocommit(t.handle()), 1) << "a transaction is left open";
  EXPECT_EQ(t.openUnits(), 0);
  EXPECT_FALSE(t.writing());
  for (sqlite3_stmt* st = sqlite3_next_stmt(t.handle(), nullptr); st; st = sqlite3_next_stmt(t.handle(), st))
    EXPECT_FALSE(sqlite3_stmt_busy(st)) << "left running: " << sqlite3_sql(st);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
  sqlite3_busy_timeout(other, 0);
  EXPECT_EQ(sqlite3_exec(other, "INSERT INTO acc (id) VALUES ('probe'); DELETE FROM acc WHERE id = 'probe'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK)
      << "another connection cannot write: " << sqlite3_errmsg(other);
  sqlite3_close(other);
}
}  // namespace

// A unit that cannot begin (another station holds the database past the busy timeout) leaves
// nothing open, whatever its caller does next: reads run and end, writes are refused, and the
// other station's COMMIT and any later write go through at once.
TEST_F(Sql, AUnitThatCannotBeginLeavesNothingOpenWhateverTheCallerDoesNext) {
  ASSERT_TRUE(commitWrites("INSERT INTO acc (id, ye) VALUES ('a', 1)", {}, t));
  t.setBusyTimeout(100);
  ASSERT_EQ(t.Connect(), 0);
  const QString path = dir.path() + "/db";
  rt::Statement read(t, "SELECT ye FROM acc WHERE id = ?");
  rt::Statement write(t, "UPDATE acc SET ye = ye + 1 WHERE id = ?");
  struct Case {
    const char* next;
    std::function<void()> run;
  } cases[] = {
      {"a read",
       [&] {
         long long n = 0;
         EXPECT_EQ(t.SelectInto("SELECT count(*) FROM acc", {}, {n}), 0) << t.SQLErrText.toStdString();
         EXPECT_EQ(n, 1);  // the other station's row is not committed
       }},
      {"a cursor opened, fetched and closed",
       [&] {
         rt::Cursor c(t, "SELECT id FROM acc ORDER BY id");
         ASSERT_EQ(c.Open(), 0) << t.SQLErrText.toStdString();
         QString id;
         EXPECT_EQ(c.Fetch({id}), 0);
         EXPECT_EQ(id, "a");
         EXPECT_EQ(c.Close(), 0);
       }},
      {"a prepared read",
       [&] {
         rt::Decimal ye;
         EXPECT_EQ(read.SelectInto({QString("a")}, {ye}), 0) << t.SQLErrText.toStdString();
         EXPECT_EQ(ye, rt::Dec("1"));
       }},
      {"a prepared write", [&] { EXPECT_EQ(write.Exec({QString("a")}), -1); }},
      {"a write", [&] { EXPECT_EQ(t.Exec("UPDATE acc SET ye = 2"), -1); }},
      {"another unit", [&] { EXPECT_FALSE(rt::Unit(t).open()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO acc (id) VALUES ('b')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
      rt::Unit unit(t);
      EXPECT_FALSE(unit.open());
      EXPECT_TRUE(t.busy());
      EXPECT_EQ(t.SQLErrText, rt::Transaction::busyText());
      EXPECT_EQ(sqlite3_get_autocommit(t.handle()), 1);
      c.run();
      EXPECT_EQ(unit.commit(), -1);  // never begun: nothing stored
    }
    EXPECT_EQ(sqlite3_get_autocommit(t.handle()), 1);
    // the other station's COMMIT waits for nobody
    sqlite3_busy_timeout(other, 0);
    EXPECT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    expectNothingHeld(t, path);
    EXPECT_EQ(count(t), 1);
    EXPECT_EQ(count(t, "ye = 1"), 1);
  }
  // and once the other station is gone the next unit writes
  rt::Unit unit(t);
  ASSERT_TRUE(unit.open());
  EXPECT_EQ(write.Exec({QString("a")}), 0);
  EXPECT_EQ(unit.commit(), 0);
  EXPECT_EQ(count(t, "ye = 2"), 1);
}

// Every road by which a statement reaches the file refuses a write outside a writing unit
// (and inside a reading one): nothing is written, nothing is left open.
TEST_F(Sql, AWriteOutsideAWritingUnitIsRefusedOnEveryRoad) {
  const QString path = dir.path() + "/db";
  rt::Statement prepared(t, "INSERT INTO acc (id) VALUES (?)");
  rt::Statement returning(t, "INSERT INTO acc (id) VALUES (?) RETURNING lsh");
  struct Case {
    const char* road;
    std::function<long()> run;
  } cases[] = {
      {"Exec", [&] { return t.Exec("INSERT INTO acc (id) VALUES ('x')"); }},
      {"Exec of an update", [&] { return t.Exec("UPDATE acc SET ye = 1"); }},
      {"Exec of DDL", [&] { return t.Exec("CREATE TABLE other (a)"); }},
      {"SelectInto of a write",
       [&] {
         long long lsh = 0;
         return t.SelectInto("INSERT INTO acc (id) VALUES ('x') RETURNING lsh", {}, {lsh});
       }},
      {"Statement::Exec", [&] { return prepared.Exec({QString("x")}); }},
      {"Statement::Exec again", [&] { return prepared.Exec({QString("y")}); }},
      {"Statement::SelectInto of a write",
       [&] {
         long long lsh = 0;
         return returning.SelectInto({QString("x")}, {lsh});
       }},
      {"a cursor over a write",
       [&] {
         rt::Cursor c(t, "DELETE FROM acc RETURNING id");
         return c.Open();
       }},
      {"a DataWindow retrieve of a write", [&] { return retrieveList("DELETE FROM acc RETURNING id"); }},
      {"ExecuteImmediate", [&] { return t.ExecuteImmediate("CREATE TABLE other (a long)"); }},
      {"ExecuteImmediate of a drop", [&] { return t.ExecuteImmediate("DROP TABLE acc"); }},
  };
  ASSERT_TRUE(commitWrites("INSERT INTO acc (id) VALUES ('a')", {}, t));
  for (bool inReadingUnit : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.road) + (inReadingUnit ? " in a reading unit" : ""));
      {
        std::optional<rt::ReadUnit> read;
        if (inReadingUnit) read.emplace(t);
        EXPECT_EQ(c.run(), -1);
        EXPECT_EQ(t.SQLCode, -1);
        EXPECT_EQ(t.SQLErrText, "写入数据库必须在工作单元中进行");
        EXPECT_FALSE(t.writing());
      }
      expectNothingHeld(t, path);
      EXPECT_EQ(count(t), 1);
      EXPECT_EQ(rt::tableColumns(t, "other"), QStringList());
    }
  }
}

// Transaction control is a unit's alone: a BEGIN or SAVEPOINT of a caller's own would leave a
// transaction no unit owns (other stations could not write), a COMMIT or ROLLBACK would end a
// unit's work under it. The locking and journal modes are the copy routines' alone: an
// exclusive locking mode locks the other stations out after the next read. A text is one
// statement: a second one would be dropped unrun, told as success. Every road refuses them all,
// outside a unit and inside one, however the text begins (blanks, comments, empty statements).
TEST_F(Sql, TransactionControlIsRefusedOnEveryRoad) {
  const QString path = dir.path() + "/db";
  const char* const control = "事务只能由工作单元开始和结束";
  const char* const mode = "数据库的锁定方式和日志方式不能由语句改变";
  const char* const two = "一次只能执行一条语句";
  struct Text {
    QString sql;
    const char* refused;
    bool ddlToo = true;  // ExecuteImmediate refuses it so too (else it is no DDL text at all)
  } texts[] = {
      {"BEGIN", control},
      {"begin immediate", control},
      {"  -- a note\n /* and another */ Begin Transaction", control},
      {"BEGIN EXCLUSIVE;", control},
      {"SAVEPOINT s", control},
      {"release s", control},
      {"RELEASE SAVEPOINT s", control},
      {"COMMIT", control},
      {"commit transaction", control},
      {"\tEnd", control},
      {"ROLLBACK", control},
      {"rollback to s", control},
      // empty statements before the first word
      {";BEGIN", control},
      {"; begin", control},
      {" ;\n;BEGIN", control},
      {";SAVEPOINT s", control},
      {";COMMIT", control},
      {"; rollback", control},
      {"/* a */ ; -- b\n ;End", control},
      {";release s", control},
      // the modes
      {"PRAGMA locking_mode = EXCLUSIVE", mode},
      {"pragma main.locking_mode=exclusive", mode},
      {";PRAGMA \"locking_mode\" = EXCLUSIVE", mode},
      {"PRAGMA locking_mode", mode},
      {"PRAGMA journal_mode = WAL", mode},
      {"pragma journal_mode=off", mode},
      {"PRAGMA /* x */ [main] . 'journal_mode' = MEMORY", mode},
      // a second statement
      {"select 1; BEGIN", two, false},
      {"SELECT 1;SAVEPOINT s", two, false},
      {"SELECT id FROM acc; COMMIT", two, false},
      {"select 1 ; ; -- x\n rollback", two, false},
      {"DELETE FROM acc WHERE id = 'none'; COMMIT", two},
      {"delete from acc where id = 'none';\nPRAGMA locking_mode = EXCLUSIVE", two},
      {"DELETE FROM acc WHERE id = 'none'; DELETE FROM acc", two},
  };
  struct Road {
    const char* name;
    std::function<long(const QString&)> run;
    bool ddl = false;
  } roads[] = {
      {"Exec", [&](const QString& sql) { return t.Exec(sql); }},
      {"SelectInto",
       [&](const QString& sql) {
         rt::Value v;
         return t.SelectInto(sql, {}, {v});
       }},
      {"ExecuteImmediate", [&](const QString& sql) { return t.ExecuteImmediate(sql); }, true},
      {"Statement::Exec",
       [&](const QString& sql) {
         rt::Statement st(t, sql);
         return st.Exec({});
       }},
      {"Statement::SelectInto",
       [&](const QString& sql) {
         rt::Statement st(t, sql);
         rt::Value v;
         return st.SelectInto({}, {v});
       }},
      {"a cursor opened and fetched",
       [&](const QString& sql) {
         rt::Cursor c(t, sql);
         if (c.Open() != 0) return t.SQLCode;
         rt::Value v;
         return c.Fetch({v});
       }},
      {"a DataWindow retrieve", [&](const QString& sql) { return retrieveList(sql); }},
  };
  ASSERT_TRUE(commitWrites("INSERT INTO acc (id) VALUES ('a')", {}, t));
  for (const Road& road : roads) {
    for (const Text& text : texts) {
      if (road.ddl && !text.ddlToo) continue;
      SCOPED_TRACE(std::string(road.name) + ": " + text.sql.toStdString());
      EXPECT_EQ(road.run(text.sql), -1);
      EXPECT_EQ(t.SQLCode, -1);
      EXPECT_EQ(t.SQLErrText, text.refused);
      expectNothingHeld(t, path);
      {
        rt::Unit unit(t);
        ASSERT_TRUE(unit.open());
        ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('b')"), 0);
        EXPECT_EQ(road.run(text.sql), -1);
        EXPECT_EQ(t.SQLErrText, text.refused);
        EXPECT_TRUE(t.writing());
        EXPECT_TRUE(t.inTransaction());
        EXPECT_EQ(count(t), 2);         // the unit's own work is still there
        EXPECT_EQ(unit.rollback(), 0);  // and the unit still owns it
      }
      expectNothingHeld(t, path);
      EXPECT_EQ(count(t), 1);
    }
  }
  // a word inside a statement or a comment is no control
  long long one = 0;
  EXPECT_EQ(t.SelectInto("/* BEGIN */ SELECT 1 AS commit_", {}, {one}), 0);
  EXPECT_EQ(one, 1);
  QString word;
  EXPECT_EQ(t.SelectInto("SELECT 'ROLLBACK'", {}, {word}), 0);
  EXPECT_EQ(word, "ROLLBACK");
}

// One statement runs with whatever blanks, comments and empty statements end it (the system's
// texts end in `;`); a text with no statement at all is an error, not the last one's outcome.
TEST_F(Sql, ATextIsOneStatement) {
  ASSERT_TRUE(commitWrites("INSERT INTO acc (id) VALUES ('a')", {}, t));
  struct Case {
    QString sql;
    long code;
    QString value;  // what the statement gives, or the error
  } cases[] = {
      {"SELECT 'one';", 0, "one"},
      {"SELECT 'one' ; ;  -- done\n /* really */ ;", 0, "one"},
      {"SELECT ';BEGIN' -- ; COMMIT", 0, ";BEGIN"},
      {"SELECT 1 AS \"begin\" /* ; PRAGMA locking_mode = EXCLUSIVE", 0, "1"},
      {"SELECT id FROM acc /* a; */ ; /* b */", 0, "a"},
      {"SELECT * FROM pragma_journal_mode", 0, "delete"},  // reading the mode changes nothing
      {"", -1, "没有要执行的语句"},
      {"  ;\n; ", -1, "没有要执行的语句"},
      {"-- only a note", -1, "没有要执行的语句"},
  };
  for (bool inUnit : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.sql.toStdString() + (inUnit ? " in a unit" : ""));
      std::optional<rt::Unit> unit;
      if (inUnit) unit.emplace(t);
      // the last statement's outcome is no answer for the next
      QString none;
      ASSERT_EQ(t.SelectInto("SELECT id FROM acc WHERE id = 'none'", {}, {none}), 100);
      rt::Value v;
      EXPECT_EQ(t.SelectInto(c.sql, {}, {v}), c.code);
      EXPECT_EQ(c.code == 0 ? v.toString() : t.SQLErrText, c.value);
      EXPECT_EQ(t.Exec(c.sql), c.code);
    }
  }
  expectNothingHeld(t, dir.path() + "/db");
  // a trigger's body is part of its one statement, END and all
  rt::Unit unit(t);
  ASSERT_EQ(t.Exec("CREATE TEMP TRIGGER acc_i AFTER INSERT ON acc BEGIN UPDATE acc SET ye = 7 WHERE lsh = new.lsh; "
                   "END;"),
            0)
      << t.SQLErrText.toStdString();
  // of two inserts neither is stored
  EXPECT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('c'); INSERT INTO acc (id) VALUES ('d')"), -1);
  EXPECT_EQ(t.SQLErrText, "一次只能执行一条语句");
  ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('e')"), 0);
  EXPECT_EQ(unit.commit(), 0);
  EXPECT_EQ(count(t), 2);
  EXPECT_EQ(count(t, "id = 'e' AND ye = 7"), 1);
}

// Whatever spelling opened it, a transaction that a statement outside a unit leaves open is
// undone at once and the statement refused; inside a unit the unit owns the transaction.
TEST_F(Sql, ATransactionOpenedOutsideAUnitIsUndoneOnEveryRoad) {
  const QString path = dir.path() + "/db";
  // a function of the connection that begins a transaction behind the statement's back
  sqlite3_create_function(
      t.handle(), "open_tx", 0, SQLITE_UTF8, t.handle(),
      [](sqlite3_context* c, int, sqlite3_value**) {
        sqlite3_result_int(
            c, sqlite3_exec(static_cast<sqlite3*>(sqlite3_user_data(c)), "BEGIN", nullptr, nullptr, nullptr));
      },
      nullptr, nullptr);
  const QString sql = "SELECT open_tx()";
  rt::Statement kept(t, sql);
  struct Road {
    const char* name;
    std::function<long()> run;
  } roads[] = {
      {"Exec", [&] { return t.Exec(sql); }},
      {"SelectInto",
       [&] {
         rt::Value v;
         return t.SelectInto(sql, {}, {v});
       }},
      {"Statement::Exec", [&] { return kept.Exec(); }},
      {"Statement::SelectInto",
       [&] {
         rt::Value v;
         return kept.SelectInto({}, {v});
       }},
      {"a cursor",
       [&] {
         rt::Cursor c(t, sql);
         if (c.Open() != 0) return t.SQLCode;
         rt::Value v;
         return c.Fetch({v});
       }},
  };
  ASSERT_TRUE(commitWrites("INSERT INTO acc (id) VALUES ('a')", {}, t));
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    EXPECT_EQ(road.run(), -1);
    EXPECT_EQ(t.SQLErrText, "事务只能由工作单元开始和结束");
    expectNothingHeld(t, path);
    {
      rt::Unit unit(t);
      ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('b')"), 0);
      EXPECT_EQ(road.run(), 0) << t.SQLErrText.toStdString();
      EXPECT_EQ(unit.commit(), 0);
    }
    expectNothingHeld(t, path);
    EXPECT_EQ(count(t), 2);
    ASSERT_TRUE(commitWrites("DELETE FROM acc WHERE id = 'b'", {}, t));
  }
  // a DataWindow's retrieve keeps its rows and ends the transaction all the same
  EXPECT_EQ(retrieveList("SELECT open_tx() AS id"), 1);
  expectNothingHeld(t, path);
}

// A reading unit holds one snapshot: what another station tries to commit between its reads
// waits for it, so its reads agree; it ends before the caller goes on (keeping the reads'
// outcome). A writing unit cannot begin inside it; inside a writing unit it is a part of that.
// It ends and never commits: there is nothing of it to store.
template <class U>
constexpr bool commits = requires(U& u) {
  u.commit();
};
template <class U>
constexpr bool rollsBack = requires(U& u) {
  u.rollback();
};
static_assert(commits<rt::Unit> && rollsBack<rt::Unit>);
static_assert(!commits<rt::ReadUnit> && !rollsBack<rt::ReadUnit>);
TEST_F(Sql, AReadingUnitHoldsOneSnapshotAndNestsOnlyAsAPart) {
  const QString path = dir.path() + "/db";
  ASSERT_TRUE(commitWrites("INSERT INTO acc (id, ye) VALUES ('a', 1)", {}, t));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
  sqlite3_busy_timeout(other, 0);
  {
    rt::ReadUnit read(t);
    ASSERT_TRUE(read.open());
    EXPECT_TRUE(read.outermost());
    EXPECT_FALSE(t.writing());
    long long first = -1, second = -1;
    rt::Decimal total, again;
    ASSERT_EQ(t.SelectInto("SELECT count(*), sum(ye) FROM acc", {}, {first, total}), 0);
    // another station's posting between the two reads
    EXPECT_NE(sqlite3_exec(other, "INSERT INTO acc (id, ye) VALUES ('b', 5)", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(t.SelectInto("SELECT count(*), sum(ye) FROM acc", {}, {second, again}), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(total, again);
    // a writing unit cannot begin inside it, and it stays what it was
    {
      rt::Unit write(t);
      EXPECT_FALSE(write.open());
      EXPECT_EQ(t.SQLCode, -1);
      EXPECT_FALSE(t.SQLErrText.isEmpty());
    }
    EXPECT_TRUE(read.open());
    EXPECT_EQ(t.openUnits(), 1);
    // a reading unit inside it is a part of it
    {
      rt::ReadUnit inner(t);
      EXPECT_TRUE(inner.open());
      EXPECT_FALSE(inner.outermost());
      EXPECT_EQ(inner.end(), 0);
    }
    EXPECT_TRUE(t.inTransaction());
    QString none;
    EXPECT_EQ(t.SelectInto("SELECT id FROM acc WHERE id = 'none'", {}, {none}), 100);
    EXPECT_EQ(read.end(), 0);
    EXPECT_EQ(t.SQLCode, 100);  // the reads' outcome stays for the caller
    EXPECT_FALSE(read.open());
    EXPECT_EQ(read.end(), 0);  // an ended unit has nothing more to end
    EXPECT_EQ(t.SQLCode, 100);
  }
  // ended before the caller goes on: the other station writes at once
  expectNothingHeld(t, path);
  EXPECT_EQ(sqlite3_exec(other, "INSERT INTO acc (id, ye) VALUES ('b', 5)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(count(t), 2);

  // inside a writing unit a reading unit reads the unit's own work and ends none of it
  {
    rt::Unit write(t);
    ASSERT_TRUE(write.open());
    ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('c')"), 0);
    for (bool ended : {true, false}) {
      {
        rt::ReadUnit read(t);
        EXPECT_TRUE(read.open());
        EXPECT_FALSE(read.outermost());
        EXPECT_EQ(count(t), 3);
        if (ended) {
          EXPECT_EQ(read.end(), 0);
        }
      }  // or ended going out of scope
      EXPECT_TRUE(t.writing());
      EXPECT_TRUE(t.inTransaction());
    }
    ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('d')"), 0);  // still writing
    EXPECT_EQ(write.commit(), 0);
  }
  expectNothingHeld(t, path);
  EXPECT_EQ(count(t), 4);
}

// Nested units: an inner unit's work is stored only when the outer one is; the outer COMMIT
// decides for both, and a failed one (a full disk) rolls all of it back and holds nothing.
TEST_F(Sql, TheOuterUnitDecidesTheInnersWork) {
  const QString path = dir.path() + "/db";
  struct Case {
    bool innerKept, outerKept;
    const char* stored;
  } cases[] = {
      {true, true, "inner,outer"},
      {false, true, "outer"},
      {true, false, ""},
      {false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.innerKept ? "inner kept" : "inner undone") +
                 (c.outerKept ? ", outer kept" : ", outer undone"));
    ASSERT_TRUE(commitWrites("DELETE FROM acc", {}, t));
    {
      rt::Unit outer(t);
      ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('outer')"), 0);
      {
        rt::Unit inner(t);
        ASSERT_TRUE(inner.open());
        ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('inner')"), 0);
        EXPECT_EQ(c.innerKept ? inner.commit() : inner.rollback(), 0);
      }
      EXPECT_EQ(count(t, "id = 'outer'"), 1);  // the inner unit ended nothing of the outer's
      EXPECT_EQ(c.outerKept ? outer.commit() : outer.rollback(), 0);
    }
    expectNothingHeld(t, path);
    QString stored;
    ASSERT_EQ(
        t.SelectInto("SELECT ifnull(group_concat(id, ','), '') FROM (SELECT id FROM acc ORDER BY id)", {}, {stored}),
        0);
    EXPECT_EQ(stored, c.stored);
  }

  // the outer COMMIT fails: the inner's released work goes with the outer's
  ASSERT_TRUE(commitWrites("DELETE FROM acc", {}, t));
  {
    rt::Unit outer(t);
    ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('outer')"), 0);
    testsupport::failNextCommit(SQLITE_FULL);
    {
      rt::Unit inner(t);
      ASSERT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('inner')"), 0);
      EXPECT_EQ(inner.commit(), 0);  // a release: no COMMIT yet
    }
    EXPECT_TRUE(t.inTransaction());
    EXPECT_EQ(outer.commit(), -1);
    EXPECT_EQ(t.SQLDBCode, SQLITE_FULL);
    EXPECT_EQ(t.SQLErrText, "磁盘已满，数据不能写入！");
    EXPECT_FALSE(outer.open());
  }
  expectNothingHeld(t, path);
  EXPECT_EQ(count(t), 0);
}
