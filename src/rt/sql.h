#pragma once
// The transaction object (sqlca) and embedded SQL over SQLite.
// Nothing holds the database that no unit of work owns: a read outside a unit runs on its
// own and holds nothing when it returns; a write outside a writing unit is refused. After
// each statement SQLCode is 0 (ok), 100 (no row for SELECT INTO / FETCH) or -1 (error),
// SQLErrText says why and SQLNRows counts the rows changed.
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

// What a look-up came to: its row, no row, or a read that failed (another station held the
// database, the file went away ...: SQLCode -1 and SQLErrText say why). Only None is "not
// there"; a failed read decides nothing.
enum class Found { Row, None, Failed };
// The look-up outcome of the last SELECT INTO or FETCH by its SQLCode.
inline Found found(long sqlCode) { return sqlCode == 0 ? Found::Row : sqlCode == 100 ? Found::None : Found::Failed; }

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
  QString DBParm;  // "ConnectString='...;DBQ=<path>'"

  // Outcome of the last statement.
  long SQLCode = 0;
  long SQLDBCode = 0;
  QString SQLErrText;
  long long SQLNRows = 0;

  long Connect();
  long Disconnect();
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
  // SELECT ... INTO told as a look-up: Row, None (destinations unchanged) or Failed.
  Found Lookup(const QString& sql, const Args& args, const Intos& into) { return found(SelectInto(sql, args, into)); }
  // EXECUTE IMMEDIATE of a DDL text in the schema's own column types (counter, currency,
  // text(n) ...): translated by the dialect, then run.
  long ExecuteImmediate(const QString& ddl);

  // A second connection that reads a database file the program did not make (a backup the
  // operator chose) alone, as openAlone opens it: nothing is ever written through it, nothing
  // beside the file is touched, and no lock is taken or waited for.
  long ConnectAlone(const QString& path);

  // A transaction is open on the connection (only ever a unit's).
  bool inTransaction() const;
  // A unit that writes is open.
  bool writing() const { return writeUnits_ > 0; }

  // How long a statement waits for another station that holds the database (from the next
  // Connect on); after that it fails with busyText() in SQLErrText.
  void setBusyTimeout(int ms) { busyTimeoutMs_ = ms; }
  int busyTimeout() const { return busyTimeoutMs_; }
  // The last statement failed because another station held the database.
  bool busy() const;
  // The errno of the connection's last failed file call (0: none known).
  int systemErrno() const;
  static QString busyText();
  // The open database file cannot be written.
  bool readOnly() const;
  // Reports an error in the SQLCode/SQLErrText fields.
  void setError(const QString& text, long dbcode = -1);
  // Reports the failure of the last call on the connection (a statement stepped directly).
  void setStatementError();
  void setOk(long long rows = 0);

  // Helpers for the DataWindow layer and cursors.
  // One statement (blanks, comments and `;` may follow it); null with SQLCode set on failure,
  // for an empty text or one with a second statement, and for what no caller may run:
  // transaction control (a unit's alone) and the locking or journal mode.
  sqlite3_stmt* prepare(const QString& sql);
  // Prepares and binds; null (SQLCode set) on failure or for a write outside a writing unit.
  sqlite3_stmt* begin(const QString& sql, const Args& args);
  // The part of begin after preparing: refuses a write outside a writing unit, binds.
  bool startRun(sqlite3_stmt* st, const QString& sql, const Args& args);
  // After a run of `ran` outside a unit: a transaction it opened (one no unit owns) is rolled
  // back and the run refused, false with SQLCode set; true when nothing was left open.
  bool leftNothingOpen(sqlite3_stmt* ran);
  static bool bind(sqlite3_stmt* st, const Args& args, QString* error);
  static Value column(sqlite3_stmt* st, int i);
  // Statements of Exec, SelectInto and the DataWindow layer's retrieves stay prepared on the
  // connection between runs (the most recent kKeptStatements): reset, so no read stays open. A kept one is taken out
  // while it runs and given back after; the connection finalizes them on Disconnect.
  sqlite3_stmt* prepareKept(const QString& sql);
  void keep(const QString& sql, sqlite3_stmt* st);

 private:
  friend class Unit;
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
  int writeUnits_ = 0;
  unsigned long long unitSeq_ = 0;
  unsigned long long connectionId_ = 0;
  bool amountScaleAfter(const QString& stmt);
  sqlite3* db_ = nullptr;
  QString path_;
  int busyTimeoutMs_ = 5000;
  // index statements of tables dropped by ExecuteImmediate, put back when they are made again
  std::map<QString, QStringList> droppedIndexes_;
};

// The one transaction object of the run.
Transaction& sqlca();

// Asked before each COMMIT of written work: a result code other than 0 makes that COMMIT fail
// as the engine would with it (SQLITE_FULL, SQLITE_IOERR ...). Installing returns the hook
// installed before; the program installs none.
using CommitHook = int (*)();
CommitHook setCommitHook(CommitHook hook);

// A unit of work. A writing unit begins with BEGIN IMMEDIATE, so it waits the busy timeout
// for another station instead of failing on its first write; one begun inside an open writing
// unit is a SAVEPOINT there and its commit only releases it: the outer owner decides.
// commit() reports a failed COMMIT after rolling the unit back; a unit neither committed nor
// rolled back is rolled back when it goes out of scope. Rollbacks keep the last statement's
// outcome (SQLCode, SQLErrText) unless the rollback itself fails. A writing unit cannot begin
// inside a reading one (ReadUnit).
class Unit {
 public:
  explicit Unit(Transaction& t = sqlca()) : Unit(t, true, true) {}
  // A unit begun later (held by a window across events).
  static Unit deferred(Transaction& t = sqlca()) { return Unit(t, true, false); }
  ~Unit() { rollback(); }
  Unit(Unit&& o) noexcept
      : t_(o.t_), writes_(o.writes_), savepoint_(std::move(o.savepoint_)), nested_(o.nested_), open_(o.open_) {
    o.open_ = false;
  }
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  Unit& operator=(Unit&&) = delete;

  // Begins the unit unless it is open; false (SQLCode, SQLErrText set) when it cannot begin.
  bool begin();
  bool open() const { return open_; }
  // Began the transaction (not a part of another's work).
  bool outermost() const { return open_ && !nested_; }
  // 0 when the work is stored (or released into the outer unit); -1 with SQLCode set and the
  // unit rolled back otherwise. Committing a unit that is not open is -1.
  long commit();
  // Undoes the unit's work; 0, or -1 when the rollback failed. Nothing to do when not open.
  long rollback();

 private:
  friend class ReadUnit;
  Unit(Transaction& t, bool writes, bool now) : t_(t), writes_(writes) {
    if (now) begin();
  }
  Transaction& t_;
  bool writes_;
  QString savepoint_;
  bool nested_ = false;
  bool open_ = false;
};

// Reads that must agree with each other (totals shown side by side, what one decision rests
// on): one snapshot, begun now, that writes nothing. A single read needs none: outside a unit
// it holds nothing when it returns. end() ends the snapshot, keeping the reads' outcome; going
// out of scope ends it too. Inside another unit it is part of that one and ends nothing of it.
class ReadUnit {
 public:
  explicit ReadUnit(Transaction& t = sqlca()) : unit_(t, false, true) {}
  ReadUnit(const ReadUnit&) = delete;
  ReadUnit& operator=(const ReadUnit&) = delete;
  // false (SQLCode, SQLErrText set) when the snapshot could not begin
  bool open() const { return unit_.open(); }
  bool outermost() const { return unit_.outermost(); }
  // 0, or -1 when ending the snapshot failed; nothing to do when not open.
  long end() { return unit_.rollback(); }

 private:
  Unit unit_;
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

// The dialect: translates a DDL text in the schema's column types into SQLite statements.
// Returns false with a message when the text cannot be translated.
bool translateDDL(const QString& ddl, QStringList& out, QString* error);
// A column type of the schema (counter, currency, text(n) ...) to its SQLite declaration
// (with the length check).
QString translateColumnType(const QString& column, const QString& type, QString* error);

// Names of the columns of a table, in order (PRAGMA table_info); empty when absent. A failure
// to read them is SQLCode -1 (0 otherwise), so an absent table and a failed read differ.
QStringList tableColumns(Transaction& t, const QString& table);

// 1 when one column of a table is kept unique by an index (whatever the index is called), 0
// when not, -1 when that cannot be read.
int uniqueKeyPresent(Transaction& t, const QString& table, const QString& column);

// ---- statements run again and again, and the connection's state ----

// A statement prepared once and run with new values each time (a row per customer of a
// refill). Each run ends as Exec (or SelectInto) does: it sets SQLCode, SQLErrText and
// SQLNRows.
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

// Opens the database file `path` to be read alone, as it lies: no lock is taken, and nothing
// beside it (a journal, a WAL file or its index, whatever they hold, also when the file's
// header says WAL) is looked at, made, played back or removed. For a file the program reads
// but did not make, never for a database that stations write. What is read while another
// program writes the file may be torn: a reader checks it whole. SQLite's result code; `*db`
// as sqlite3_open_v2 leaves it.
int openAlone(const QString& path, sqlite3** db);

// PRAGMA data_version of the connection: it changes when another connection commits. Read
// without opening a transaction; -1 (SQLCode set) on failure.
long long dataVersion(Transaction& t);

}  // namespace rt
