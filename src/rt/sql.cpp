#include "rt/sql.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "rt/amounts.h"
#include "rt/dbcopy.h"
#include "rt/paths.h"

namespace rt {

// ---- Into ----
void Into::assign(const Value& v) const {
  // p_ points at the caller's variable of the type kind_ names. The optional kinds get nullopt for
  // NULL, while the plain kinds take whatever the Value's conversion gives.
  switch (kind_) {
    case KValue:
      *static_cast<Value*>(p_) = v;
      break;
    case KString:
      *static_cast<QString*>(p_) = v.toString();
      break;
    case KInt:
      *static_cast<int*>(p_) = (int)v.toLong();
      break;
    case KLong:
      *static_cast<long long*>(p_) = v.toLong();
      break;
    case KDouble:
      *static_cast<double*>(p_) = v.toDouble();
      break;
    case KDecimal:
      *static_cast<Decimal*>(p_) = v.toDecimal();
      break;
    case KDate:
      *static_cast<Date*>(p_) = v.toDate();
      break;
    case KDateTime:
      *static_cast<DateTime*>(p_) = v.toDateTime();
      break;
    case KTime:
      *static_cast<Time*>(p_) = v.toTime();
      break;
    case KOptString:
      *static_cast<std::optional<QString>*>(p_) = v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
      break;
    case KOptDecimal:
      *static_cast<std::optional<Decimal>*>(p_) = v.isNull() ? std::nullopt : std::optional<Decimal>(v.toDecimal());
      break;
    case KOptLong:
      *static_cast<std::optional<long long>*>(p_) = v.isNull() ? std::nullopt : std::optional<long long>(v.toLong());
      break;
  }
}

void StmtFinalizer::operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }

// ---- Transaction ----
Transaction& sqlca() {
  // One Transaction for the whole process, made on first use.
  static Transaction t;
  return t;
}

Transaction::~Transaction() {
  // Kept statements are finalized first, so the close ends the connection at once instead of
  // leaving it waiting on live statements.
  finalizeKept();
  if (db_) sqlite3_close_v2(db_);
}

void Transaction::setError(const QString& text, long dbcode) {
  // A failure always reports -1 and zero rows; SQLDBCode carries the engine's code.
  SQLCode = -1;
  SQLDBCode = dbcode;
  SQLErrText = text;
  SQLNRows = 0;
}

void Transaction::setOk(long long rows) {
  SQLCode = 0;
  SQLDBCode = 0;
  SQLErrText.clear();
  SQLNRows = rows;
}

namespace {
// The failure of the last call on `db` as the operator reads it: conditions the operator
// can act on in the system's words, never the engine's text for them.
QString codeText(int code) {
  // The extended code is reduced to its primary byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff
  // is 5, which is SQLITE_BUSY.
  if (databaseGone(code)) return databaseGoneText();
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Transaction::busyText();
    case SQLITE_READONLY:
      return "数据库文件只读，不能写入！请与管理员联系。";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return "数据库文件已损坏！请与管理员联系。";
    case SQLITE_FULL:
      return "磁盘已满，数据不能写入！";
    case SQLITE_IOERR:
      return "读写数据库文件出错！请与管理员联系。";
    default:
      break;
  }
  // CHECK failures come from the length limits that translateColumnType writes. An empty result
  // makes the callers fall back to the engine's own text.
  if (code == SQLITE_CONSTRAINT_CHECK) return "输入的内容超过了允许的长度！";
  return QString();
}

QString errorText(sqlite3* db) {
  const QString text = codeText(sqlite3_extended_errcode(db));
  return text.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : text;
}

QString forcedText(int code) {
  // For a code that no call on the connection produced (the commit hook's), so the engine's
  // generic text for that code is used.
  const QString text = codeText(code);
  return text.isEmpty() ? QString::fromUtf8(sqlite3_errstr(code)) : text;
}
}  // namespace

void Transaction::setStatementError() {
  if (db_) setError(errorText(db_), sqlite3_extended_errcode(db_));
  else setError("数据库没有连接");
}

QString Transaction::busyText() { return "数据库正被另一个工作站使用，请稍后再试！"; }

bool Transaction::busy() const {
  // Looks at the primary byte of the last failure, so extended busy and locked codes count; after
  // a success it is false.
  const int primary = (int)(SQLDBCode & 0xff);
  return SQLCode < 0 && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

bool Transaction::readOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

namespace {
// Ids start at 1 and only grow; Disconnect sets 0. Statement compares them to notice a new
// connection.
unsigned long long nextConnectionId() {
  static unsigned long long n = 0;
  return ++n;
}

CommitHook g_commitHook = nullptr;

QString parmPath(const QString& dbparm) {
  // Takes what follows DBQ= up to ';' or a quote, in any case, trimmed: "dbq= data/toll.db ;X=1"
  // gives "data/toll.db". No DBQ gives empty text.
  static const QRegularExpression re(R"(DBQ\s*=\s*([^;']*))", QRegularExpression::CaseInsensitiveOption);
  auto m = re.match(dbparm);
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// year(), month(), day() and now(), which the statements use.
void fnPart(sqlite3_context* ctx, int, sqlite3_value** argv, int part) {
  // A NULL argument, or text that parseDateTime cannot read, yields NULL rather than an error.
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  DateTime dt = parseDateTime(QString::fromUtf8((const char*)sqlite3_value_text(argv[0])));
  if (!dt.isValid()) {
    sqlite3_result_null(ctx);
    return;
  }
  // part 0 gives the year, 1 the month, 2 the day.
  int v = part == 0 ? dt.date().year() : part == 1 ? dt.date().month() : dt.date().day();
  sqlite3_result_int(ctx, v);
}
void registerFunctions(sqlite3* db) {
  // Marked deterministic so SQLite may use them in indexes and fold constant calls; now() is not,
  // as its value changes.
  sqlite3_create_function(
      db, "year", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
      [](sqlite3_context* c, int n, sqlite3_value** v) { fnPart(c, n, v, 0); }, nullptr, nullptr);
  sqlite3_create_function(
      db, "month", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
      [](sqlite3_context* c, int n, sqlite3_value** v) { fnPart(c, n, v, 1); }, nullptr, nullptr);
  sqlite3_create_function(
      db, "day", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
      [](sqlite3_context* c, int n, sqlite3_value** v) { fnPart(c, n, v, 2); }, nullptr, nullptr);
  sqlite3_create_function(
      db, "now", 0, SQLITE_UTF8, nullptr,
      [](sqlite3_context* c, int, sqlite3_value**) {
        QByteArray t = dbText(Now()).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text before t is destroyed.
        sqlite3_result_text(c, t.constData(), t.size(), SQLITE_TRANSIENT);
      },
      nullptr, nullptr);
}
}  // namespace

long Transaction::Connect() {
  // Reconnecting first disconnects, which rolls back any open transaction.
  if (db_) Disconnect();
  QString path = parmPath(DBParm);
  if (path.isEmpty()) {
    setError("连接参数中没有数据库文件 (DBQ)");
    return SQLCode;
  }
  path = nativePath(path);
  if (!QFileInfo(path).isFile()) {
    setError(QString("找不到数据库文件 '%1'").arg(path), SQLITE_CANTOPEN);
    return SQLCode;
  }
  sqlite3* db = nullptr;
  // No SQLITE_OPEN_CREATE, so a file removed since the check is not made anew.
  int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    // another station committing meanwhile is waited for, from the first read on
    sqlite3_busy_timeout(db, busyTimeoutMs_);
    // A file that is no database fails here rather than at the first statement.
    rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    QString msg = db ? errorText(db) : QString("out of memory");
    // A handle returned with a failed open still has to be closed.
    if (db) sqlite3_close_v2(db);
    setError(QString("无法打开数据库文件 '%1': %2").arg(path, msg), rc);
    return SQLCode;
  }
  // Every station writes: a file it may only read is no connection.
  if (sqlite3_db_readonly(db, "main") == 1) {
    sqlite3_close_v2(db);
    setError(QString("数据库文件 '%1' 只读，不能写入！").arg(path), SQLITE_READONLY);
    return SQLCode;
  }
  sqlite3_exec(db, "PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr);
  registerFunctions(db);
  registerExactSums(db);
  // Every failure from here on closes the handle, so db_ stays null and the Transaction stays
  // disconnected.
  if (QString err; !installAmountScale(db, QString(), &err)) {
    sqlite3_close_v2(db);
    setError(QString("无法打开数据库文件 '%1': %2").arg(path, err));
    return SQLCode;
  }
  // db_ is set only once every check has passed.
  db_ = db;
  path_ = path;
  connectionId_ = nextConnectionId();
  setOk();
  return 0;
}

long Transaction::Disconnect() {
  if (db_) {
    // An open transaction is undone before the close, so its lock ends with it.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    finalizeKept();
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  // Counters start over for the next connection.
  units_ = 0;
  writeUnits_ = 0;
  connectionId_ = 0;
  setOk();
  return 0;
}

bool Transaction::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

// Runs the text directly with sqlite3_exec, so it bypasses the refusal in prepare; that is how
// units issue BEGIN, SAVEPOINT and the rest.
bool Transaction::control(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  setError(errorText(db_), sqlite3_extended_errcode(db_));
  return false;
}

bool Transaction::writePending() const { return db_ && sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE; }

CommitHook setCommitHook(CommitHook hook) { return std::exchange(g_commitHook, hook); }

// Without an open transaction there is nothing to end, and it succeeds with 0.
long Transaction::commitNow() {
  if (!inTransaction()) {
    setOk();
    return 0;
  }
  // the hook fails a COMMIT of written work; one that only ends reads cannot fail that way
  if (const int forced = writePending() && g_commitHook ? g_commitHook() : 0) {
    // A nonzero hook result stands for the COMMIT's failure, and COMMIT is not run at all.
    setError(forcedText(forced), forced);
  } else if (control("COMMIT")) {
    setOk();
    return 0;
  }
  // A COMMIT that did not go through keeps the lock: the work is undone so the other
  // stations can go on, and the reason stays for the caller (the bare ROLLBACK leaves it).
  if (inTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // SQLCode is -1 here, whether the hook or COMMIT failed.
  return SQLCode;
}

namespace {
// The last statement's outcome, put back after transaction control that went through.
struct Outcome {
  // A snapshot of all four outcome fields.
  explicit Outcome(const Transaction& t) : code(t.SQLCode), dbcode(t.SQLDBCode), text(t.SQLErrText), rows(t.SQLNRows) {}
  void restore(Transaction& t) const {
    t.SQLCode = code;
    t.SQLDBCode = dbcode;
    t.SQLErrText = text;
    t.SQLNRows = rows;
  }
  long code, dbcode;
  QString text;
  long long rows;
};
}  // namespace

// The previous outcome is put back, so a rollback after a failed statement still reports that
// statement's error; a failed ROLLBACK reports its own.
long Transaction::rollbackNow() {
  if (!inTransaction()) return 0;
  const Outcome last(*this);
  if (!control("ROLLBACK")) return SQLCode;
  last.restore(*this);
  return 0;
}

// ---- Unit ----
bool Unit::begin() {
  // Beginning an open unit again does nothing.
  if (open_) return true;
  Transaction& t = t_;
  if (!t.db_) {
    t.setError("数据库没有连接");
    return false;
  }
  // Any unit already open makes this one nested. A nested reading unit issues nothing and is only
  // counted; an outermost one runs BEGIN, or BEGIN IMMEDIATE when it writes, so that the write
  // lock is taken at the start.
  nested_ = t.units_ > 0;
  if (nested_ && writes_) {
    // A writing unit is refused when only reading units are open, since the outer transaction
    // holds no write lock.
    if (t.writeUnits_ == 0) {
      t.setError("读取单元中不能开始写入", SQLITE_MISUSE);
      return false;
    }
    // inside work that is another's to end
    const QString name = QString("unit_%1").arg(++t.unitSeq_);
    // unitSeq_ keeps names unique: after three savepoints the next is unit_4.
    if (!t.control(("SAVEPOINT " + name).toUtf8().constData())) return false;
    savepoint_ = name;
  } else if (!nested_) {
    if (!t.control(writes_ ? "BEGIN IMMEDIATE" : "BEGIN")) return false;
    savepoint_.clear();
  }
  ++t.units_;
  if (writes_) ++t.writeUnits_;
  open_ = true;
  t.setOk();
  return true;
}

long Unit::commit() {
  Transaction& t = t_;
  if (!open_) {
    t.setError("工作单元没有开始");
    return t.SQLCode;
  }
  // The counts drop before the SQL, and are put back below only when a RELEASE fails.
  open_ = false;
  --t.units_;
  --t.writeUnits_;
  // An outermost unit ends the transaction; commitNow rolls back on its own failure.
  if (!nested_) return t.commitNow();
  if (t.control(("RELEASE SAVEPOINT " + savepoint_).toUtf8().constData())) {
    t.setOk();
    return 0;
  }
  const long code = t.SQLDBCode;
  const QString text = t.SQLErrText;
  // Reopened for a moment so that rollback() can undo the savepoint; then the RELEASE error is put
  // back.
  open_ = true;
  ++t.units_;
  ++t.writeUnits_;
  rollback();
  t.setError(text, code);
  return t.SQLCode;
}

long Unit::rollback() {
  if (!open_) return 0;
  Transaction& t = t_;
  // The unit counts as closed even when the SQL below fails.
  open_ = false;
  --t.units_;
  if (writes_) --t.writeUnits_;
  if (!t.db_) return 0;
  if (!nested_) return t.rollbackNow();
  // A reading nested unit has no savepoint; a transaction already ended (a failed COMMIT rolled it
  // back) has nothing left to undo.
  if (!writes_ || !t.inTransaction()) return 0;
  const Outcome last(t);
  // ROLLBACK TO undoes the work but keeps the savepoint on the stack; RELEASE then removes it.
  if (!t.control(("ROLLBACK TO SAVEPOINT " + savepoint_).toUtf8().constData()) ||
      !t.control(("RELEASE SAVEPOINT " + savepoint_).toUtf8().constData()))
    return t.SQLCode;
  last.restore(t);
  return 0;
}

namespace {
// ---- what a statement text may hold ----

// Past blanks and comments from i on (and empty statements, `;`, when `semicolons`): where the
// next token begins, or the end of the text. A comment left open runs to the end.
qsizetype skipBlanks(const QString& sql, qsizetype i, bool semicolons) {
  const qsizetype n = sql.size();
  while (i < n) {
    const QChar c = sql[i];
    if (c.isSpace() || (semicolons && c == ';')) {
      ++i;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      i = sql.indexOf('\n', i);
      if (i < 0) return n;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      i = sql.indexOf("*/", i + 2);
      if (i < 0) return n;
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

// The word or quoted name at i, in upper case and without its quotes; i moves past it.
// `quoted` tells a name in quotes (never a keyword).
QString tokenAt(const QString& sql, qsizetype& i, bool* quoted = nullptr) {
  const qsizetype n = sql.size();
  if (quoted) *quoted = false;
  if (i >= n) return QString();
  const QChar open = sql[i];
  const QChar close = open == '[' ? QChar(']') : open;
  // Inside quotes a doubled closing quote stands for one quote ('"a""b"' gives A"B); brackets have
  // no such escape.
  if (open == '"' || open == '\'' || open == '`' || open == '[') {
    if (quoted) *quoted = true;
    QString name;
    for (++i; i < n; ++i) {
      if (sql[i] != close) {
        name += sql[i];
      } else if (close != ']' && i + 1 < n && sql[i + 1] == close) {
        name += close;
        ++i;
      } else {
        ++i;
        break;
      }
    }
    return name.toUpper();
  }
  const qsizetype start = i;
  while (i < n && (sql[i].isLetterOrNumber() || sql[i] == '_' || sql[i] == '$' || sql[i].unicode() >= 0x80)) ++i;
  return sql.mid(start, i - start).toUpper();
}

const char* const kControlRefused = "事务只能由工作单元开始和结束";
const char* const kWriteRefused = "写入数据库必须在工作单元中进行";
const char* const kModeRefused = "数据库的锁定方式和日志方式不能由语句改变";
const char* const kTwoStatements = "一次只能执行一条语句";
const char* const kNoStatement = "没有要执行的语句";

// Why a statement text is refused whoever runs it, or null. Transaction control (BEGIN,
// SAVEPOINT, RELEASE, COMMIT, ROLLBACK, END as the first word, in any case, after blanks,
// comments and empty statements) is a unit's alone; the locking and journal modes are set
// only by the copy routines, on the connection itself.
const char* refusal(const QString& sql) {
  // Semicolons are skipped too, so "; ;BEGIN" is refused like "BEGIN".
  qsizetype i = skipBlanks(sql, 0, true);
  bool quoted = false;
  const QString first = tokenAt(sql, i, &quoted);
  // A quoted first word is a name, so "BEGIN" in quotes passes.
  if (quoted) return nullptr;
  static const QStringList control = {"BEGIN", "SAVEPOINT", "RELEASE", "COMMIT", "ROLLBACK", "END"};
  if (control.contains(first)) return kControlRefused;
  if (first != "PRAGMA") return nullptr;
  // PRAGMA [schema .] name
  i = skipBlanks(sql, i, false);
  QString name = tokenAt(sql, i);
  if (qsizetype dot = skipBlanks(sql, i, false); dot < sql.size() && sql[dot] == '.') {
    i = skipBlanks(sql, dot + 1, false);
    name = tokenAt(sql, i);
  }
  return name == "LOCKING_MODE" || name == "JOURNAL_MODE" ? kModeRefused : nullptr;
}
}  // namespace

sqlite3_stmt* Transaction::prepare(const QString& sql) {
  if (!db_) {
    setError("数据库没有连接");
    return nullptr;
  }
  // The checks run in order: a connection, the refusal, compiling, an empty text, then trailing
  // text.
  if (const char* refused = refusal(sql)) {
    setError(refused, SQLITE_MISUSE);
    return nullptr;
  }
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  QByteArray u = sql.toUtf8();
  if (sqlite3_prepare_v2(db_, u.constData(), u.size(), &st, &tail) != SQLITE_OK) {
    setError(errorText(db_), sqlite3_extended_errcode(db_));
    if (st) sqlite3_finalize(st);
    return nullptr;
  }
  // A successful compile with no statement means the text held only blanks or comments.
  if (!st) {
    setError(kNoStatement, SQLITE_MISUSE);
    return nullptr;
  }
  // one statement a text: what follows it would never run
  const QString rest = QString::fromUtf8(tail, u.constData() + u.size() - tail);
  if (skipBlanks(rest, 0, true) < rest.size()) {
    sqlite3_finalize(st);
    setError(kTwoStatements, SQLITE_MISUSE);
    return nullptr;
  }
  return st;
}

sqlite3_stmt* Transaction::prepareKept(const QString& sql) {
  sqlite3_stmt* st = nullptr;
  // Searches newest first and removes the match from the list, so a statement in use is never
  // handed out twice.
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
    if (it->first == sql) {
      st = it->second;
      kept_.erase(std::next(it).base());
      break;
    }
  return st ? st : prepare(sql);
}

void Transaction::keep(const QString& sql, sqlite3_stmt* st) {
  if (!st) return;
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  // Statements of a closed or other connection are finalized, not kept.
  if (!db_ || sqlite3_db_handle(st) != db_) {
    sqlite3_finalize(st);
    return;
  }
  // a transaction that no unit owns ends with the run that opened it (a DataWindow's retrieve)
  if (units_ == 0 && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // At kKeptStatements the oldest, at the front, is finalized to make room.
  if (kept_.size() >= kKeptStatements) {
    sqlite3_finalize(kept_.front().second);
    kept_.erase(kept_.begin());
  }
  kept_.emplace_back(sql, st);
}

void Transaction::finalizeKept() {
  for (auto& k : kept_) sqlite3_finalize(k.second);
  kept_.clear();
}

bool Transaction::bind(sqlite3_stmt* st, const Args& args, QString* error) {
  int n = sqlite3_bind_parameter_count(st);
  // The count must match exactly: 2 placeholders with 3 arguments is refused, and nothing runs.
  if (n != (int)args.size()) {
    if (error) *error = QString("语句需要 %1 个参数，给了 %2 个").arg(n).arg(args.size());
    return false;
  }
  for (int i = 0; i < n; ++i) {
    const Value& v = args[i];
    int idx = i + 1;
    // A Decimal that overflowed is refused rather than bound; errors number parameters from 1.
    if (auto d = std::get_if<Decimal>(&v.raw()); d && d->overflowed()) {
      if (error) *error = QString("第 %1 个参数的数值超出范围").arg(idx);
      return false;
    }
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, Null>) sqlite3_bind_null(st, idx);
          else if constexpr (std::is_same_v<T, long long>) sqlite3_bind_int64(st, idx, x);
          else if constexpr (std::is_same_v<T, double>) sqlite3_bind_double(st, idx, x);
          else if constexpr (std::is_same_v<T, Decimal>) {
            // A whole Decimal binds as an integer (12 stays 12); one with places binds as its
            // text, so no binary rounding enters.
            if (x.scale() == 0) sqlite3_bind_int64(st, idx, x.mantissa());
            else {
              QByteArray t = x.toString().toUtf8();
              sqlite3_bind_text(st, idx, t.constData(), t.size(), SQLITE_TRANSIENT);
            }
          } else if constexpr (std::is_same_v<T, QString>) {
            QByteArray t = x.toUtf8();
            sqlite3_bind_text(st, idx, t.constData(), t.size(), SQLITE_TRANSIENT);
          } else if constexpr (std::is_same_v<T, Date>) {
            QByteArray t = dbText(x).toUtf8();
            sqlite3_bind_text(st, idx, t.constData(), t.size(), SQLITE_TRANSIENT);
          } else if constexpr (std::is_same_v<T, DateTime>) {
            QByteArray t = dbText(x).toUtf8();
            sqlite3_bind_text(st, idx, t.constData(), t.size(), SQLITE_TRANSIENT);
          } else {
            // Time is the remaining alternative, bound as HH:mm:ss text.
            QByteArray t = x.toString("HH:mm:ss").toUtf8();
            sqlite3_bind_text(st, idx, t.constData(), t.size(), SQLITE_TRANSIENT);
          }
        },
        v.raw());
  }
  return true;
}

namespace {
bool declaredNumeric(sqlite3_stmt* st, int i) {
  const char* decl = sqlite3_column_decltype(st, i);
  // A prefix test, so "NUMERIC(10,2)" counts; expressions have no declared type and count as not
  // numeric.
  return decl && sqlite3_strnicmp(decl, "NUMERIC", 7) == 0;
}

QString columnText(sqlite3_stmt* st, int i) {
  // Text is fetched before its byte count, the order that keeps the length matching the converted
  // text.
  return QString::fromUtf8((const char*)sqlite3_column_text(st, i), sqlite3_column_bytes(st, i));
}

// A column's value given whether it is declared NUMERIC (an amount).
Value columnValue(sqlite3_stmt* st, int i, bool numeric) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
      return Value();
    case SQLITE_INTEGER:
      return Value((long long)sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: {
      // Amounts are kept as decimals: currency columns to 4 places.
      const double v = sqlite3_column_double(st, i);
      // A double that from15Digits cannot take stays a double. Otherwise NUMERIC columns round to
      // 4 places and others to 8.
      auto d = Decimal::from15Digits(v);
      if (!d) return Value(v);
      return Value(d->round(numeric ? 4 : 8));
    }
    // TEXT and BLOB both end here as text; a NUMERIC column's text becomes a Decimal only when it
    // parses.
    default: {
      QString t = columnText(st, i);
      if (numeric) {
        if (auto d = Decimal::parse(t)) return Value(d->round(4));
      }
      return Value(t);
    }
  }
}
}  // namespace

Value Transaction::column(sqlite3_stmt* st, int i) {
  const int type = sqlite3_column_type(st, i);
  // The declared type matters only for REAL and TEXT values, so it is looked up only for them.
  return columnValue(st, i, (type == SQLITE_FLOAT || type == SQLITE_TEXT) && declaredNumeric(st, i));
}

namespace {
// {ts 'yyyy-mm-dd hh:mm:ss'} escapes in statements become plain date texts.
QString normaliseEscapes(const QString& sql) {
  static const QRegularExpression ts(R"(\{\s*(?:ts|d)\s*'([^']*)'\s*\})", QRegularExpression::CaseInsensitiveOption);
  // A text without '{' holds no escape and is returned as it is.
  if (!sql.contains('{')) return sql;
  QString out = sql;
  auto it = ts.globalMatch(sql);
  QList<QRegularExpressionMatch> ms;
  while (it.hasNext()) ms.prepend(it.next());
  for (auto& m : ms) {
    DateTime dt = parseDateTime(m.captured(1));
    // Text that does not parse is kept, quoted: "{d 'x'}" becomes 'x'.
    QString lit = dt.isValid() ? "'" + dbText(dt) + "'" : "'" + m.captured(1) + "'";
    out.replace(m.capturedStart(), m.capturedLength(), lit);
  }
  return out;
}
}  // namespace

sqlite3_stmt* Transaction::begin(const QString& sql, const Args& args) {
  if (!db_) {
    setError("数据库没有连接");
    return nullptr;
  }
  // Stmt finalizes a statement whose run could not start; on success the caller owns it.
  Stmt st(prepare(normaliseEscapes(sql)));
  if (!st || !startRun(st.get(), sql, args)) return nullptr;
  return st.release();
}

bool Transaction::leftNothingOpen(sqlite3_stmt* ran) {
  // True when there is no connection, a unit owns the transaction, or none is open.
  if (!db_ || units_ > 0 || sqlite3_get_autocommit(db_)) return true;
  // a transaction no unit owns: undone at once, so no other station waits for it
  sqlite3_reset(ran);
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  setError(kControlRefused, SQLITE_MISUSE);
  return false;
}

bool Transaction::startRun(sqlite3_stmt* st, const QString&, const Args& args) {
  if (!db_) {
    setError("数据库没有连接");
    return false;
  }
  // (transaction control never gets this far: prepare refuses it)
  // what a writing unit does not own is never written
  if (writeUnits_ == 0 && !sqlite3_stmt_readonly(st)) {
    setError(kWriteRefused, SQLITE_MISUSE);
    return false;
  }
  QString err;
  if (!bind(st, args, &err)) {
    setError(err);
    return false;
  }
  return true;
}

namespace {
// A statement of Exec or SelectInto, taken from the connection's kept ones and given back
// (reset) when the run ends: the same texts are not compiled again on every call.
class KeptRun {
 public:
  KeptRun(Transaction& t, const QString& sql, const Args& args)
      : t_(t), text_(normaliseEscapes(sql)), st_(t.prepareKept(text_)) {
    // When the run cannot start, the statement goes back to the kept list and get() returns null,
    // with SQLCode from startRun.
    if (st_ && !t.startRun(st_, sql, args)) {
      t.keep(text_, st_);
      st_ = nullptr;
    }
  }
  ~KeptRun() {
    // Given back, and reset by keep, once the run ends however it went.
    if (st_) t_.keep(text_, st_);
  }
  KeptRun(const KeptRun&) = delete;
  KeptRun& operator=(const KeptRun&) = delete;
  sqlite3_stmt* get() const { return st_; }

 private:
  Transaction& t_;
  QString text_;
  sqlite3_stmt* st_ = nullptr;
};

// Steps a prepared statement to its end: the rows it changed, or -1 (SQLCode set).
long stepAll(Transaction& t, sqlite3_stmt* st) {
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  // Checked before the error, so a transaction that no unit owns is undone even when the step
  // failed.
  if (!t.leftNothingOpen(st)) return t.SQLCode;
  if (rc != SQLITE_DONE) {
    t.setStatementError();
    return t.SQLCode;
  }
  // Only writing statements report changes; a read reports 0 instead of the count left by an
  // earlier write.
  t.setOk(sqlite3_stmt_readonly(st) ? 0 : sqlite3_changes64(sqlite3_db_handle(st)));
  return 0;
}

// SELECT INTO on a prepared, bound statement: exactly one row; 100 leaves the destinations
// unchanged; an error on either step or a second row is -1.
long stepInto(Transaction& t, sqlite3_stmt* st, const Intos& into) {
  int rc = sqlite3_step(st);
  if (!t.leftNothingOpen(st)) return t.SQLCode;
  if (rc == SQLITE_DONE) {
    t.setOk();
    // 100 means no row; the destinations are untouched.
    t.SQLCode = 100;
    return 100;
  }
  if (rc != SQLITE_ROW) {
    t.setStatementError();
    return t.SQLCode;
  }
  const int n = sqlite3_column_count(st);
  std::vector<Value> row;
  // The row is copied before the second step, which would make its column values invalid.
  for (int i = 0; i < n; ++i) row.push_back(Transaction::column(st, i));
  rc = sqlite3_step(st);
  if (!t.leftNothingOpen(st)) return t.SQLCode;
  if (rc == SQLITE_ROW) {
    t.setError("SELECT INTO 返回了多于一行");
    return t.SQLCode;
  }
  if (rc != SQLITE_DONE) {
    t.setStatementError();
    return t.SQLCode;
  }
  // Assigned only once a single row is certain; extra columns or extra destinations are ignored.
  for (size_t i = 0; i < into.size() && i < row.size(); ++i) into[i].assign(row[i]);
  t.setOk(1);
  return 0;
}
}  // namespace

long Transaction::Exec(const QString& sqlIn, const Args& args) {
  KeptRun st(*this, sqlIn, args);
  if (!st.get()) return SQLCode;
  return stepAll(*this, st.get());
}

long Transaction::SelectInto(const QString& sql, const Args& args, const Intos& into) {
  KeptRun st(*this, sql, args);
  if (!st.get()) return SQLCode;
  return stepInto(*this, st.get(), into);
}

long Transaction::ExecuteImmediate(const QString& ddl) {
  // The refusal applies to the raw text before translation.
  if (const char* refused = refusal(ddl)) {
    setError(refused, SQLITE_MISUSE);
    return SQLCode;
  }
  QStringList stmts;
  QString err;
  if (!translateDDL(ddl, stmts, &err)) {
    setError(err);
    return SQLCode;
  }
  static const QRegularExpression drop(R"(^drop\s+table\s+\[?(\w+)\]?$)", QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression create(R"(^create\s+table\s+(\w+)\s)", QRegularExpression::CaseInsensitiveOption);
  for (const QString& s : stmts) {
    // The speed indexes we add (named ix_...) outlive a table that is dropped and made again;
    // indexes the system makes itself are its own to make again.
    QStringList indexes;
    QString dropped;
    // The table's ix_ indexes are read before the drop, which deletes them; '\_' makes the
    // underscore literal, since in LIKE it matches any one character.
    if (auto m = drop.match(s.trimmed()); m.hasMatch()) {
      dropped = m.captured(1).toLower();
      Cursor c(*this,
               "select sql from sqlite_master where type = 'index' and lower(tbl_name) = ? and sql is not null and "
               "name like 'ix\\_%' escape '\\'");
      if (c.Open({dropped}) == 0) {
        QString sql;
        while (c.Fetch({sql}) == 0) indexes << sql;
      }
    }
    // Exec refuses writes outside a writing unit, so this needs one open.
    if (Exec(s) != 0) return SQLCode;
    // Saved under the lower-case name only once the drop has gone through.
    if (!dropped.isEmpty() && !indexes.isEmpty()) droppedIndexes_[dropped] = indexes;
    if (!amountScaleAfter(s)) return SQLCode;
    // A create of a table whose indexes were saved runs their texts again; create needs a blank
    // after the name, which translateDDL's output gives.
    if (auto m = create.match(s); m.hasMatch()) {
      QString table = m.captured(1).toLower();
      auto it = droppedIndexes_.find(table);
      if (it != droppedIndexes_.end()) {
        QStringList keep = it->second;
        droppedIndexes_.erase(it);
        for (const QString& ix : keep)
          if (Exec(ix) != 0) return SQLCode;
      }
    }
  }
  setOk();
  return 0;
}

// A table made or widened gets the rounding of its amount columns.
bool Transaction::amountScaleAfter(const QString& stmt) {
  static const QRegularExpression made(R"(^(?:create|alter)\s+table\s+\[?(\w+)\]?)",
                                       QRegularExpression::CaseInsensitiveOption);
  auto m = made.match(stmt.trimmed());
  // Only create or alter statements change a table's amount columns.
  if (!m.hasMatch()) return true;
  if (QString err; !installAmountScale(db_, m.captured(1), &err)) {
    setError(err);
    return false;
  }
  return true;
}

int openAlone(const QString& path, sqlite3** db) {
  // a URI of the absolute path: every byte but a name's plain letters escaped ('%', '?' and '#'
  // above all), so that the path is read as a path
  const QByteArray uri = "file://" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?immutable=1";
  return sqlite3_open_v2(uri.constData(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
}

int Transaction::systemErrno() const { return db_ ? sqlite3_system_errno(db_) : 0; }

long Transaction::ConnectAlone(const QString& path) {
  // Opened read-only and immutable: no busy timeout, no read-only refusal and no amount scale,
  // unlike Connect.
  if (db_) Disconnect();
  if (!QFileInfo(path).isFile()) {
    setError(QString("找不到数据库文件 '%1'").arg(path), SQLITE_CANTOPEN);
    return SQLCode;
  }
  sqlite3* db = nullptr;
  if (openAlone(path, &db) != SQLITE_OK) {
    const QString msg = db ? errorText(db) : QString("out of memory");
    const long code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
    if (db) sqlite3_close_v2(db);
    setError(QString("无法打开数据库文件 '%1': %2").arg(path, msg), code);
    return SQLCode;
  }
  registerFunctions(db);
  registerExactSums(db);
  db_ = db;
  path_ = path;
  setOk();
  return 0;
}

// ---- Cursor ----
long Cursor::Open(const Args& args) {
  Close();
  st_.reset(t_.begin(sql_, args));
  if (!st_) return t_.SQLCode;
  // Which columns are NUMERIC is worked out once for each open, not on every fetch.
  numeric_.resize(size_t(sqlite3_column_count(st_.get())));
  for (size_t i = 0; i < numeric_.size(); ++i) numeric_[i] = declaredNumeric(st_.get(), int(i));
  t_.setOk();
  return 0;
}

long Cursor::Fetch(const Intos& into) { return fetch(into.data(), into.size()); }
long Cursor::Fetch(std::initializer_list<Into> into) { return fetch(into.begin(), into.size()); }

long Cursor::fetch(const Into* into, size_t count) {
  if (!st_) {
    t_.setError("游标没有打开");
    return t_.SQLCode;
  }
  sqlite3_stmt* st = st_.get();
  int rc = sqlite3_step(st);
  // A transaction left open outside any unit is undone, and the cursor is dropped with it.
  if (!t_.leftNothingOpen(st)) {
    st_.reset();
    return t_.SQLCode;
  }
  if (rc == SQLITE_DONE) {
    t_.setOk();
    t_.SQLCode = 100;
    return 100;
  }
  if (rc != SQLITE_ROW) {
    t_.setStatementError();
    return t_.SQLCode;
  }
  // Only as many columns as there are destinations are copied, or fewer when the row is shorter.
  const int n = std::min(int(numeric_.size()), int(count));
  for (int i = 0; i < n; ++i) {
    const Into& d = into[i];
    const bool numeric = numeric_[size_t(i)];
    const int type = sqlite3_column_type(st, i);
    // text into text and a stored REAL into a decimal directly; the rest through the value
    if (d.kind_ == Into::KString && !numeric && type == SQLITE_TEXT) {
      *static_cast<QString*>(d.p_) = columnText(st, i);
      continue;
    }
    // A REAL goes straight into a Decimal with the same 4- or 8-place rounding as columnValue; a
    // double from15Digits cannot take falls through.
    if (d.kind_ == Into::KDecimal && type == SQLITE_FLOAT) {
      if (auto v = Decimal::from15Digits(sqlite3_column_double(st, i))) {
        *static_cast<Decimal*>(d.p_) = v->round(numeric ? 4 : 8);
        continue;
      }
    }
    d.assign(columnValue(st, i, numeric));
  }
  t_.setOk(1);
  return 0;
}

long Cursor::Close() {
  st_.reset();
  t_.setOk();
  return 0;
}

QStringList tableColumns(Transaction& t, const QString& table) {
  QStringList cols;
  // Quotes are doubled so any name stays one identifier: a"b becomes "a""b".
  Stmt st(t.prepare(QString("PRAGMA table_info(\"%1\")").arg(QString(table).replace('"', "\"\""))));
  if (!st) return cols;
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
    cols << QString::fromUtf8((const char*)sqlite3_column_text(st.get(), 1));
  // A missing table gives no rows and an empty list with success; only a failed step sets an
  // error.
  if (rc != SQLITE_DONE) {
    t.setStatementError();
    return {};
  }
  t.setOk();
  return cols;
}

int uniqueKeyPresent(Transaction& t, const QString& table, const QString& column) {
  // an index of this one column whose rows cannot repeat it, whatever its name
  long long n = 0;
  // Counts unique indexes made of exactly this one column, compared without case. An INTEGER
  // PRIMARY KEY has no index, so it is not found. Returns 1 or 0, or -1 when the query fails.
  if (t.SelectInto("select count(*) from pragma_index_list(?) il where il.\"unique\" = 1 and "
                   "(select count(*) from pragma_index_info(il.name)) = 1 and "
                   "(select lower(name) from pragma_index_info(il.name)) = lower(?)",
                   {table, column}, {n}) != 0)
    return -1;
  return n > 0 ? 1 : 0;
}

// ---- statements run again and again, and the connection's state ----

// Prepared and bound for a run; prepared again only on a new connection.
bool Statement::ready(const Args& args) {
  // A statement from an earlier connection is dropped and prepared again on the current one.
  if (st_ && connection_ != t_.connectionId()) st_.reset();
  if (!st_) {
    st_.reset(t_.begin(sql_, args));
    connection_ = t_.connectionId();
    return st_ != nullptr;
  }
  // Later runs reuse the statement and only reset and rebind it.
  sqlite3_reset(st_.get());
  return t_.startRun(st_.get(), sql_, args);
}

long Statement::Exec(const Args& args) {
  if (!ready(args)) return t_.SQLCode;
  const long rc = stepAll(t_, st_.get());
  // Reset after every run, so the statement holds no read between runs.
  sqlite3_reset(st_.get());
  return rc;
}

long Statement::SelectInto(const Args& args, const Intos& into) {
  if (!ready(args)) return t_.SQLCode;
  const long rc = stepInto(t_, st_.get(), into);
  sqlite3_reset(st_.get());
  return rc;
}

long long dataVersion(Transaction& t) {
  // data_version changes when another connection commits; -1 on failure.
  Stmt st(t.prepare("PRAGMA data_version"));
  if (!st) return -1;
  if (sqlite3_step(st.get()) != SQLITE_ROW) {
    t.setStatementError();
    return -1;
  }
  t.setOk();
  return sqlite3_column_int64(st.get(), 0);
}

// ---- dialect ----
QString translateColumnType(const QString& column, const QString& typeIn, QString* error) {
  static const QRegularExpression sized(R"(^(text|varchar|char|nvarchar|nchar)\s*\(\s*(\d+)\s*\)$)",
                                        QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression dec(R"(^(decimal|numeric)\s*(\(\s*\d+\s*(,\s*\d+\s*)?\))?$)",
                                      QRegularExpression::CaseInsensitiveOption);
  QString type = typeIn.trimmed();
  QString low = type.toLower();
  auto m = sized.match(type);
  // Sized text gets a length limit: varchar(20) on name gives TEXT COLLATE NOCASE
  // CHECK(length(name) <= 20).
  if (m.hasMatch()) return QString("TEXT COLLATE NOCASE CHECK(length(%1) <= %2)").arg(column, m.captured(2));
  if (low == "text" || low == "memo" || low == "longtext" || low == "varchar" || low == "char")
    return "TEXT COLLATE NOCASE";
  if (low == "counter" || low == "autoincrement") return "INTEGER PRIMARY KEY AUTOINCREMENT";
  // currency, money, and decimal or numeric with or without (p) or (p,s) all become NUMERIC.
  if (low == "currency" || low == "money" || dec.match(type).hasMatch()) return "NUMERIC";
  if (low == "byte" || low == "long" || low == "int" || low == "integer" || low == "smallint" || low == "short" ||
      low == "bit" || low == "yesno")
    return "INTEGER";
  if (low == "datetime" || low == "date" || low == "time") return "TEXT";
  if (low == "double" || low == "float" || low == "real" || low == "single") return "REAL";
  // An unknown type gives empty text and the error.
  if (error) *error = QString("不能识别的列类型 '%1'").arg(typeIn);
  return QString();
}

namespace {
// Splits "a b, c d(1,2), e" at top-level commas.
QStringList splitTop(const QString& s) {
  QStringList parts;
  int depth = 0, start = 0;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    else if (s[i] == ')') --depth;
    else if (s[i] == ',' && depth == 0) {
      parts << s.mid(start, i - start).trimmed();
      start = i + 1;
    }
  }
  parts << s.mid(start).trimmed();
  parts.removeAll(QString());
  return parts;
}

// "name type [not null] [default x] [primary key]" to the SQLite column definition.
bool translateColumn(const QString& def, QString& out, QString* error) {
  static const QRegularExpression re(R"(^\[?(\w+)\]?\s+(\w+(?:\s*\(\s*\d+\s*(?:,\s*\d+\s*)?\))?)\s*(.*)$)",
                                     QRegularExpression::CaseInsensitiveOption);
  auto m = re.match(def.trimmed());
  if (!m.hasMatch()) {
    if (error) *error = QString("不能识别的列定义 '%1'").arg(def);
    return false;
  }
  QString name = m.captured(1);
  QString type = translateColumnType(name, m.captured(2), error);
  if (type.isEmpty()) return false;
  QString rest = m.captured(3).trimmed();
  // Only NULL, NOT NULL, PRIMARY KEY, UNIQUE and a DEFAULT of a quoted text or a single word or
  // number pass.
  static const QRegularExpression allowed(
      R"(^((not\s+null|null|primary\s+key|unique|default\s+('[^']*'|-?[\w.]+))\s*)*$)",
      QRegularExpression::CaseInsensitiveOption);
  if (!allowed.match(rest).hasMatch()) {
    if (error) *error = QString("不能识别的列约束 '%1'").arg(rest);
    return false;
  }
  // The type already carries its primary key, so these words are removed: "id counter not null
  // primary key" gives "id INTEGER PRIMARY KEY AUTOINCREMENT".
  if (type.contains("PRIMARY KEY")) {
    static const QRegularExpression pk(R"(primary\s+key|not\s+null)", QRegularExpression::CaseInsensitiveOption);
    rest.remove(pk);
  }
  out = (name + " " + type + (rest.isEmpty() ? "" : " " + rest.simplified())).trimmed();
  return true;
}
}  // namespace

bool translateDDL(const QString& ddlIn, QStringList& out, QString* error) {
  QString ddl = ddlIn.trimmed();
  // Trailing semicolons are stripped one by one, with blanks between them.
  while (ddl.endsWith(';')) {
    ddl.chop(1);
    ddl = ddl.trimmed();
  }
  static const QRegularExpression create(
      R"(^create\s+table\s+\[?(\w+)\]?\s*\((.*)\)$)",
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression alter(
      R"(^alter\s+table\s+\[?(\w+)\]?\s+add\s+(?:column\s+)?(.*)$)",
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression plain(
      R"(^(drop\s+table|drop\s+index|create\s+(unique\s+)?index|delete\s+from|insert\s+into|update)\s)",
      QRegularExpression::CaseInsensitiveOption);
  if (auto m = create.match(ddl); m.hasMatch()) {
    QStringList cols;
    for (const QString& c : splitTop(m.captured(2))) {
      QString t;
      if (!translateColumn(c, t, error)) return false;
      cols << t;
    }
    // "create table t ()" has no columns and is refused.
    if (cols.isEmpty()) {
      if (error) *error = "表中没有列";
      return false;
    }
    out << QString("CREATE TABLE %1 (%2)").arg(m.captured(1), cols.join(", "));
    return true;
  }
  if (auto m = alter.match(ddl); m.hasMatch()) {
    // One ADD per column: the schema's texts add several in one statement.
    QString list = m.captured(2).trimmed();
    // The column list may be wrapped in brackets; each column gets its own ALTER.
    if (list.startsWith('(') && list.endsWith(')')) list = list.mid(1, list.size() - 2);
    for (const QString& c : splitTop(list)) {
      QString t;
      QString col = c;
      col.remove(QRegularExpression(R"(^column\s+)", QRegularExpression::CaseInsensitiveOption));
      if (!translateColumn(col, t, error)) return false;
      out << QString("ALTER TABLE %1 ADD COLUMN %2").arg(m.captured(1), t);
    }
    return !out.isEmpty();
  }
  // These statements pass through unchanged; any other text is refused, quoted up to 80
  // characters.
  if (plain.match(ddl).hasMatch()) {
    out << ddl;
    return true;
  }
  if (error) *error = QString("不能执行的语句 '%1'").arg(ddlIn.left(80));
  return false;
}

}  // namespace rt
