#pragma once
// The transaction object (sqlca) and embedded SQL over SQLite.
// AutoCommit is off: a transaction starts with the first statement after
// connect, COMMIT or ROLLBACK. After each statement SQLCode is 0 (ok),
// 100 (no row for SELECT INTO / FETCH) or -1 (error), SQLErrText says why
// and SQLNRows counts the rows changed.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "rt/values.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

using Args = std::vector<Value>;

// A prepared statement that finalizes itself.
struct StmtFinalizer {
  void operator()(sqlite3_stmt* st) const;
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// A typed destination of SELECT INTO / FETCH.
class Into {
 public:
  Into(Value& v) : kind_(KValue), p_(&v) {}
  Into(QString& v) : kind_(KString), p_(&v) {}
  Into(int& v) : kind_(KInt), p_(&v) {}
  Into(long long& v) : kind_(KLong), p_(&v) {}
  Into(double& v) : kind_(KDouble), p_(&v) {}
  Into(Decimal& v) : kind_(KDecimal), p_(&v) {}
  Into(Date& v) : kind_(KDate), p_(&v) {}
  Into(DateTime& v) : kind_(KDateTime), p_(&v) {}
  Into(Time& v) : kind_(KTime), p_(&v) {}
  Into(std::optional<QString>& v) : kind_(KOptString), p_(&v) {}
  Into(std::optional<Decimal>& v) : kind_(KOptDecimal), p_(&v) {}
  Into(std::optional<long long>& v) : kind_(KOptLong), p_(&v) {}
  void assign(const Value& v) const;

 private:
  friend class Cursor;
  enum Kind {
    KValue,
    KString,
    KInt,
    KLong,
    KDouble,
    KDecimal,
    KDate,
    KDateTime,
    KTime,
    KOptString,
    KOptDecimal,
    KOptLong
  } kind_;
  void* p_;
};
using Intos = std::vector<Into>;

class Transaction {
 public:
  Transaction() = default;
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // The properties the application sets before CONNECT.
  QString DBMS;
  bool AutoCommit = false;
  QString DBParm;  // "ConnectString='...;DBQ=<path>'"

  // Outcome of the last statement.
  long SQLCode = 0;
  long SQLDBCode = 0;
  QString SQLErrText;
  long long SQLNRows = 0;

  long Connect();
  long Disconnect();
  // Ends the open transaction. Windows and rules never call these: their writes go through
  // a Unit, their reads through a ReadScope. A failed COMMIT rolls the transaction back and
  // reports why; while a unit is open neither ends anything (-1).
  long Commit();
  long Rollback();
  bool isConnected() const { return db_ != nullptr; }
  QString databasePath() const { return path_; }
  // The connection, for the runtime's own layers (and tests that look beneath them).
  sqlite3* handle() const { return db_; }
  // Changes with every Connect: tells one connection from the next without its handle.
  unsigned long long connectionId() const { return connectionId_; }
  // Units of work open on the connection.
  int openUnits() const { return units_; }

  // One statement with bound host variables (INSERT, UPDATE, DELETE, DDL of fixed text).
  long Exec(const QString& sql, const Args& args = {});
  // SELECT ... INTO: exactly one row expected; 100 leaves the destinations unchanged,
  // more than one row is an error.
  long SelectInto(const QString& sql, const Args& args, const Intos& into);
  // EXECUTE IMMEDIATE of a DDL text written for the original database:
  // translated by the dialect, then run.
  long ExecuteImmediate(const QString& ddl);

  // Nested units of work that a later COMMIT/ROLLBACK of others must not decide.
  long Savepoint(const QString& name);
  long ReleaseSavepoint(const QString& name);
  long RollbackToSavepoint(const QString& name);

  // A consistent copy of the open database into a new file (online backup).
  long BackupTo(const QString& path);

  // A second connection that only reads a database file (checks, copies, compaction):
  // nothing is ever written through it; a statement waits up to the busy timeout.
  long ConnectReadOnly(const QString& path);

  // Starts the implicit transaction when none is open (AutoCommit off); one that begins
  // with a write begins as a writer (BEGIN IMMEDIATE), so it waits for another station.
  bool ensureTransaction(bool writes = false);
  bool inTransaction() const;
  // The statement that began the open transaction (empty when none is open).
  QString transactionOpener() const { return inTransaction() ? opener_ : QString(); }

  // How long a statement waits for another station that holds the database (from the next
  // Connect on); after that it fails with busyText() in SQLErrText.
  void setBusyTimeout(int ms) { busyTimeoutMs_ = ms; }
  // The last statement failed because another station held the database.
  bool busy() const;
  static QString busyText();
  // The open database file cannot be written.
  bool readOnly() const;
  // Reports an error in the SQLCode/SQLErrText fields.
  void setError(const QString& text, long dbcode = -1);
  // Reports the failure of the last call on the connection (a statement stepped directly).
  void setStatementError();
  void setOk(long long rows = 0);

  // Helpers for the DataWindow layer and cursors.
  sqlite3_stmt* prepare(const QString& sql);  // sets SQLCode on failure
  // Opens the implicit transaction, prepares and binds; null (SQLCode set) on failure.
  sqlite3_stmt* begin(const QString& sql, const Args& args);
  // The part of begin after preparing: the implicit transaction and the arguments.
  bool startRun(sqlite3_stmt* st, const QString& sql, const Args& args);
  static bool bind(sqlite3_stmt* st, const Args& args, QString* error);
  static Value column(sqlite3_stmt* st, int i);
  // Statements of Exec, SelectInto and the DataWindow layer's retrieves stay prepared on the
  // connection between runs (the most recent kKeptStatements): reset, so no read stays open. A kept one is taken out
  // while it runs and given back after; the connection finalizes them on Disconnect.
  sqlite3_stmt* prepareKept(const QString& sql);
  void keep(const QString& sql, sqlite3_stmt* st);

 private:
  friend class Unit;
  friend class ReadScope;
  // COMMIT; on failure the transaction is rolled back and the failure reported.
  long commitNow();
  // ROLLBACK; the last statement's outcome stays unless the ROLLBACK fails.
  long rollbackNow();
  // Runs a statement of transaction control, setting SQLCode on failure.
  bool control(const char* sql);
  bool writePending() const;
  void finalizeKept();
  static constexpr size_t kKeptStatements = 64;
  std::vector<std::pair<QString, sqlite3_stmt*>> kept_;
  int units_ = 0;
  unsigned long long unitSeq_ = 0;
  unsigned long long connectionId_ = 0;
  bool amountScaleAfter(const QString& stmt);
  sqlite3* db_ = nullptr;
  QString path_;
  QString opener_;
  int busyTimeoutMs_ = 5000;
  // index statements of tables dropped by ExecuteImmediate, put back when they are made again
  std::map<QString, QStringList> droppedIndexes_;
};

// The one transaction object of the run.
Transaction& sqlca();

// Makes the next COMMIT of written work on any connection fail as the engine would with
// `dbcode` (an SQLite result code, e.g. SQLITE_FULL): the seam that lets a test see what a window does when its
// work cannot be stored. 0 disarms it.
void failNextCommit(int dbcode);

// A unit of work that writes. The outermost unit begins with BEGIN IMMEDIATE, so it waits the
// busy timeout for another station instead of failing on its first write; a unit begun while
// another is open (or while writes of another owner are pending) is a SAVEPOINT inside it and
// its commit only releases it: the outer owner decides. A read transaction that nobody ended
// is ended first. commit() reports a failed COMMIT after rolling the unit back; a unit neither
// committed nor rolled back is rolled back when it goes out of scope. Rollbacks keep the last
// statement's outcome (SQLCode, SQLErrText) unless the rollback itself fails.
class Unit {
 public:
  explicit Unit(Transaction& t = sqlca()) : Unit(t, true) {}
  // A unit begun later (held by a window across events).
  static Unit deferred(Transaction& t = sqlca()) { return Unit(t, false); }
  ~Unit() { rollback(); }
  Unit(Unit&& o) noexcept : t_(o.t_), savepoint_(std::move(o.savepoint_)), open_(o.open_) { o.open_ = false; }
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  Unit& operator=(Unit&&) = delete;

  // Begins the unit unless it is open; false (SQLCode, SQLErrText set) when it cannot begin.
  bool begin();
  bool open() const { return open_; }
  // Began the transaction (not a savepoint inside another's work).
  bool outermost() const { return open_ && savepoint_.isEmpty(); }
  // 0 when the work is stored (or released into the outer unit); -1 with SQLCode set and the
  // unit rolled back otherwise. Committing a unit that is not open is -1.
  long commit();
  // Undoes the unit's work; 0, or -1 when the rollback failed. Nothing to do when not open.
  long rollback();

 private:
  Unit(Transaction& t, bool now) : t_(t) {
    if (now) begin();
  }
  Transaction& t_;
  QString savepoint_;
  bool open_ = false;
};

// Reads that end what they begin: when no transaction was open at construction, the one the
// reads opened is committed at end() (or scope exit), so no read lock is held while the
// station waits for the operator. A transaction open before is its owner's to end. The
// outcome of the last statement (SQLCode, SQLErrText, ...) is kept unless the COMMIT fails.
class ReadScope {
 public:
  explicit ReadScope(Transaction& t) : t_(t), began_(!t.inTransaction()) {}
  ~ReadScope() { end(); }
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;
  void end();
  // The transaction goes on as a unit of work of the caller's, who ends it.
  void keep() { began_ = false; }

 private:
  Transaction& t_;
  bool began_;
};

// A declared cursor: DECLARE c CURSOR FOR <select>; OPEN; FETCH INTO; CLOSE.
class Cursor {
 public:
  Cursor(Transaction& t, const QString& sql) : t_(t), sql_(sql) {}
  long Open(const Args& args = {});
  long Fetch(const Intos& into);  // 0 row, 100 end, -1 error
  long Fetch(std::initializer_list<Into> into);
  long Close();

 private:
  Transaction& t_;
  QString sql_;
  Stmt st_;
  // per column, read once at Open: declared NUMERIC (an amount)
  std::vector<char> numeric_;
  long fetch(const Into* into, size_t count);
};

// The dialect: translates a DDL text of the original database into SQLite statements.
// Returns false with a message when the text cannot be translated.
bool translateDDL(const QString& ddl, QStringList& out, QString* error);
// Column type of the original database to its SQLite declaration (with the length check).
QString translateColumnType(const QString& column, const QString& type, QString* error);

// Copies the main database of an open connection into a new file (SQLite's online backup);
// false with the error text and code on failure.
bool backupDatabase(sqlite3* src, const QString& path, QString* error, int* code = nullptr);

// Names of the columns of a table, in order (PRAGMA table_info); empty when absent. A failure
// to read them is SQLCode -1 (0 otherwise), so an absent table and a failed read differ.
QStringList tableColumns(Transaction& t, const QString& table);

// ---- statements run again and again, and the connection's state ----

// A statement prepared once and run with new values each time (a row per customer of a
// refill). Each run ends as Exec (or SelectInto) does: it opens the implicit transaction and
// sets SQLCode, SQLErrText and SQLNRows.
class Statement {
 public:
  Statement(Transaction& t, const QString& sql) : t_(t), sql_(sql) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  long Exec(const Args& args = {});
  // exactly one row expected; 100 leaves the destinations unchanged
  long SelectInto(const Args& args, const Intos& into);

 private:
  bool ready(const Args& args);
  Transaction& t_;
  QString sql_;
  Stmt st_;
  unsigned long long connection_ = 0;
};

// PRAGMA data_version of the connection: it changes when another connection commits. Read
// without opening a transaction; -1 (SQLCode set) on failure.
long long dataVersion(Transaction& t);

}  // namespace rt
