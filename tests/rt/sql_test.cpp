#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

#include <sqlite3.h>

#include "rt/sql.h"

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
    ASSERT_EQ(t.ExecuteImmediate("CREATE TABLE acc (lsh counter, id varchar(6) NOT NULL, ye currency, rq datetime)"), 0)
        << t.SQLErrText.toStdString();
    ASSERT_EQ(t.Commit(), 0);
  }
  QTemporaryDir dir;
  rt::Transaction t;
};
}  // namespace

TEST_F(Sql, CodesAndRowCounts) {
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
  QString keep = "unchanged";
  EXPECT_EQ(t.SelectInto("select id from acc where id = ?", {QString("x")}, {keep}), 100);
  EXPECT_EQ(keep, "unchanged");
  t.Exec("insert into acc (id) values ('a')");
  t.Exec("insert into acc (id) values ('b')");
  EXPECT_EQ(t.SelectInto("select id from acc", {}, {keep}), -1);
  EXPECT_EQ(keep, "unchanged");
}

TEST_F(Sql, CommitAndRollback) {
  EXPECT_EQ(t.Commit(), 0);  // nothing pending
  EXPECT_EQ(t.Rollback(), 0);
  t.Exec("insert into acc (id) values ('a')");
  EXPECT_EQ(t.Rollback(), 0);
  long long n = -1;
  t.SelectInto("select count(*) from acc", {}, {n});
  EXPECT_EQ(n, 0);
  t.Exec("insert into acc (id) values ('a')");
  EXPECT_EQ(t.Commit(), 0);
  t.Rollback();
  t.SelectInto("select count(*) from acc", {}, {n});
  EXPECT_EQ(n, 1);
}

TEST_F(Sql, DialectLengthCaseAndCounter) {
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
  EXPECT_EQ(t.ExecuteImmediate("CREATE TABLE x (a hyperlink)"), -1);
  EXPECT_FALSE(t.SQLErrText.isEmpty());
  EXPECT_EQ(t.ExecuteImmediate("GRANT ALL"), -1);
  EXPECT_EQ(t.ExecuteImmediate(""), -1);
}

TEST_F(Sql, DatesAreStoredNormalised) {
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
// changed, errors in the system's words, and a new transaction after a commit.
TEST_F(Sql, AStatementRunsForEachRowInTheSystemsWords) {
  rt::Statement insert(t, "INSERT INTO acc (id, ye) VALUES (?, ?)");
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(insert.Exec({QString("00000%1").arg(i), rt::Decimal(i)}), 0) << t.SQLErrText.toStdString();
    EXPECT_EQ(t.SQLNRows, 1);
  }
  EXPECT_TRUE(t.inTransaction());
  ASSERT_EQ(t.Commit(), 0);
  ASSERT_EQ(insert.Exec({QString("000009"), *rt::Decimal::parse("1.5")}), 0);
  EXPECT_TRUE(t.inTransaction());
  EXPECT_EQ(t.transactionOpener(), "INSERT INTO acc (id, ye) VALUES (?, ?)");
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
  t.Rollback();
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
  ASSERT_EQ(t.Exec("CREATE INDEX ix_acc_id ON acc(id)"), 0);
  ASSERT_EQ(t.Exec("CREATE INDEX own_acc ON acc(rq)"), 0);
  t.Commit();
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
  t.Exec("insert into acc (id) values ('kept')");
  ASSERT_EQ(t.Commit(), 0);
  t.Exec("insert into acc (id) values ('pending')");
  ASSERT_TRUE(t.inTransaction());
  QString copy = dir.path() + "/copy";
  ASSERT_EQ(t.BackupTo(copy), 0) << t.SQLErrText.toStdString();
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
  t.Rollback();
  ASSERT_EQ(t.BackupTo(dir.path() + "/copy2"), 0);
  EXPECT_NE(t.BackupTo(dir.path() + "/no/such/folder/copy"), 0);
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
  EXPECT_EQ(t.Exec("INSERT INTO acc (id, ye) VALUES ('000001', 1)"), -1);
  EXPECT_GE(waited.elapsed(), 250);  // it waited before giving up
  EXPECT_TRUE(t.busy());
  EXPECT_EQ(t.SQLErrText, rt::Transaction::busyText());
  EXPECT_FALSE(t.SQLErrText.contains("locked"));
  t.Rollback();
  // reads go on meanwhile and end what they began
  {
    rt::ReadScope read(t);
    long long n = -1;
    EXPECT_EQ(t.SelectInto("SELECT count(*) FROM acc", {}, {n}), 0);
    EXPECT_EQ(n, 0);
  }
  EXPECT_FALSE(t.inTransaction());
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(t.Exec("INSERT INTO acc (id, ye) VALUES ('000001', 1)"), 0);
  EXPECT_FALSE(t.busy());
  EXPECT_EQ(t.Commit(), 0);
}

TEST_F(Sql, AReadScopeEndsOnlyTheTransactionItBegan) {
  // a read of its own: committed at the end, its outcome kept
  {
    rt::ReadScope read(t);
    QString id;
    EXPECT_EQ(t.SelectInto("SELECT id FROM acc WHERE id = 'none'", {}, {id}), 100);
    EXPECT_TRUE(t.inTransaction());
    EXPECT_EQ(t.transactionOpener(), "SELECT id FROM acc WHERE id = 'none'");
    read.end();
    EXPECT_FALSE(t.inTransaction());
    EXPECT_EQ(t.SQLCode, 100);
    EXPECT_EQ(t.transactionOpener(), "");
  }
  // a read inside work begun before: the work stays open and undecided
  ASSERT_EQ(t.Exec("INSERT INTO acc (id, ye) VALUES ('000001', 1)"), 0);
  {
    rt::ReadScope read(t);
    long long n = 0;
    EXPECT_EQ(t.SelectInto("SELECT count(*) FROM acc", {}, {n}), 0);
    EXPECT_EQ(n, 1);
  }
  EXPECT_TRUE(t.inTransaction());
  t.Rollback();
  // kept: the caller's unit of work goes on
  {
    rt::ReadScope read(t);
    long long n = 0;
    t.SelectInto("SELECT count(*) FROM acc", {}, {n});
    read.keep();
  }
  EXPECT_TRUE(t.inTransaction());
  t.Rollback();
}

TEST_F(Sql, OperatorsNeverReadTheEnginesTextForWhatTheyCanActOn) {
  EXPECT_EQ(t.Exec("INSERT INTO acc (id) VALUES ('1234567')"), -1);
  EXPECT_EQ(t.SQLDBCode, SQLITE_CONSTRAINT_CHECK);
  EXPECT_EQ(t.SQLErrText, "输入的内容超过了允许的长度！");
  t.Rollback();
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
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(ins.Exec({QString("00000%1").arg(i), i * 10}), 0) << t.SQLErrText.toStdString();
    EXPECT_EQ(t.SQLNRows, 1);
  }
  EXPECT_EQ(t.transactionOpener(), "insert into acc (id, ye) values (?, ?)");
  // a failing run says why in the system's words; the next run goes on
  EXPECT_EQ(ins.Exec({QString("1234567"), 1}), -1);
  EXPECT_EQ(t.SQLErrText, "输入的内容超过了允许的长度！");
  EXPECT_EQ(t.SQLNRows, 0);
  EXPECT_EQ(ins.Exec({QString("000004")}), -1);  // a value short
  EXPECT_FALSE(t.SQLErrText.isEmpty());
  ASSERT_EQ(ins.Exec({QString("000004"), 40}), 0);
  ASSERT_EQ(t.Commit(), 0);
  // after the commit a run opens the next transaction, as the statement that began it
  rt::Statement upd(t, "update acc set ye = ye + ? where id = ?");
  ASSERT_EQ(upd.Exec({1, QString("000001")}), 0);
  EXPECT_TRUE(t.inTransaction());
  EXPECT_EQ(t.transactionOpener(), "update acc set ye = ye + ? where id = ?");
  EXPECT_EQ(upd.Exec({1, QString("none")}), 0);
  EXPECT_EQ(t.SQLNRows, 0);
  t.Rollback();
  ASSERT_EQ(ins.Exec({QString("000005"), 50}), 0);
  t.Commit();

  rt::Statement one(t, "select ye from acc where id = ?");
  rt::Decimal ye;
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
  t.Commit();

  // a statement outlives its connection: the next connection prepares it again
  ASSERT_EQ(t.Disconnect(), 0);
  EXPECT_EQ(one.SelectInto({QString("000002")}, {ye}), -1);
  ASSERT_EQ(t.Connect(), 0);
  EXPECT_EQ(one.SelectInto({QString("000003")}, {ye}), 0);
  EXPECT_EQ(ye, *rt::Decimal::parse("30"));
  t.Commit();
}

TEST_F(Sql, TheDataVersionMovesWithAnotherConnectionsCommitOnly) {
  const long long first = rt::dataVersion(t);
  ASSERT_GE(first, 0);
  EXPECT_FALSE(t.inTransaction());  // no transaction opened by the read
  t.Exec("insert into acc (id) values ('own')");
  t.Commit();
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
  t.Exec("insert into acc (id, ye) values ('000001', 12.5)");
  t.Commit();
  rt::Transaction ro;
  ro.AutoCommit = true;
  ASSERT_EQ(ro.ConnectReadOnly(t.databasePath()), 0) << ro.SQLErrText.toStdString();
  rt::Decimal ye;
  EXPECT_EQ(ro.SelectInto("select sum(ye) from acc where year(now()) > 2000", {}, {ye}), 0);
  EXPECT_EQ(ye, *rt::Decimal::parse("12.5"));
  EXPECT_FALSE(ro.inTransaction());
  EXPECT_EQ(ro.Exec("insert into acc (id) values ('x')"), -1);
  EXPECT_EQ(ro.SQLErrText, "数据库文件只读，不能写入！请与管理员联系。");
  // a compacted copy and a consistent copy of it
  const QString compact = dir.path() + "/compact", copy = dir.path() + "/copy";
  EXPECT_EQ(ro.Exec("VACUUM INTO ?", {compact}), 0) << ro.SQLErrText.toStdString();
  EXPECT_EQ(ro.BackupTo(copy), 0) << ro.SQLErrText.toStdString();
  for (const QString& f : {compact, copy}) {
    rt::Transaction c;
    ASSERT_EQ(c.ConnectReadOnly(f), 0);
    EXPECT_EQ(c.SelectInto("select ye from acc where id = '000001'", {}, {ye}), 0);
    EXPECT_EQ(ye, *rt::Decimal::parse("12.5"));
  }
  EXPECT_EQ(ro.ConnectReadOnly(dir.path() + "/none"), -1);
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
  rt::ReadScope read(t);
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

// Units nest as savepoints; what a unit does not commit is undone when it ends, and while a
// unit is open nobody ends the transaction around it.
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
    EXPECT_EQ(t.Commit(), -1);
    EXPECT_EQ(t.Rollback(), -1);
    EXPECT_TRUE(t.inTransaction());
    EXPECT_EQ(outer.commit(), 0);
  }
  EXPECT_FALSE(t.inTransaction());
  rt::ReadScope read(t);
  QString ids;
  t.SelectInto("SELECT group_concat(id, ',') FROM (SELECT id FROM acc ORDER BY lsh)", {}, {ids});
  EXPECT_EQ(ids, "outer,kept");
  read.end();
  EXPECT_EQ(rt::Unit::deferred(t).commit(), -1);  // a unit never begun commits nothing
}

// The test seam: the next COMMIT of written work fails as the engine would, and the unit is
// rolled back; a COMMIT that only ends reads does not use it up.
TEST_F(Sql, AFailedCommitOfTheSeamUndoesTheUnit) {
  rt::failNextCommit(SQLITE_FULL);
  EXPECT_EQ(count(t), 0);  // reads ended: the seam is still armed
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
    rt::ReadScope read(t);
    long long v = 42;
    EXPECT_EQ(t.SelectInto(twoSteps, {5}, {v}), -1);
    EXPECT_EQ(v, 42);
    rt::Statement st(t, twoSteps);
    EXPECT_EQ(st.SelectInto({5}, {v}), -1);
    EXPECT_EQ(t.SQLCode, -1);
    EXPECT_EQ(v, 42);
  }
  {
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
    t.Rollback();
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
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  t.Rollback();
  EXPECT_EQ(rt::tableColumns(t, "acc"), QStringList({"lsh", "id", "ye", "rq"}));
  EXPECT_EQ(t.SQLCode, 0);
  EXPECT_TRUE(rt::tableColumns(t, "nosuch").isEmpty());
  EXPECT_EQ(t.SQLCode, 0);  // absent, not failed
  t.Rollback();
}

// Exec and SelectInto keep their statements compiled between calls: a kept statement holds no
// read, sees what others wrote, follows the schema, reports its own errors and belongs to the
// connection it was made on.
TEST_F(Sql, KeptStatementsHoldNothingAndFollowTheFile) {
  const QString read = "select count(*) from acc where id = ?";
  long long n = -1;
  auto readA = [&] {
    rt::ReadScope scope(t);
    return t.SelectInto(read, {QString("a")}, {n});
  };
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
  EXPECT_EQ(t.Exec(insert, {rt::Value(), rt::Dec("1")}), -1);
  EXPECT_FALSE(t.SQLErrText.isEmpty());
  EXPECT_EQ(t.Exec(insert, {QString("b"), rt::Dec("2")}), 0);
  EXPECT_EQ(t.SQLNRows, 1);
  ASSERT_EQ(t.Commit(), 0);

  // the table made again with other columns: the same texts work on the new one
  ASSERT_EQ(sqlite3_exec(other, "DROP TABLE acc; CREATE TABLE acc (ye NUMERIC, id TEXT)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_EQ(t.Exec(insert, {QString("c"), rt::Dec("3")}), 0);
  rt::Decimal ye;
  ASSERT_EQ(t.SelectInto("select ye from acc where id = ?", {QString("c")}, {ye}), 0);
  EXPECT_EQ(ye, rt::Dec("3"));
  ASSERT_EQ(t.Commit(), 0);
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
