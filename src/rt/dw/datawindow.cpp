// Buffers and operations of a DataWindow.
#include <QElapsedTimer>
#include <algorithm>
#include <sqlite3.h>

#include "rt/dw/buffers.h"
#include "rt/dw/expr.h"
#include "rt/dw/store.h"

namespace rt::dw {

namespace {

// Splits "a A, f(b, c) D" at top-level commas.
QStringList splitTop(const QString& s) {
  // Scans once, tracking parenthesis depth and any open quote, so commas inside parentheses or
  // quotes don't split. For example, "a A, f(b, c) D" gives "a A" and " f(b, c) D"; the pieces
  // keep their spaces and callers trim them.
  QStringList out;
  int depth = 0, start = 0;
  QChar quote;
  for (int i = 0; i < s.size(); ++i) {
    QChar c = s[i];
    if (!quote.isNull()) {
      // Inside a quote, '~' escapes the next character, so an escaped quote character cannot close
      // the quote.
      if (c == '~') ++i;
      else if (c == quote) quote = QChar();
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    else if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (c == ',' && depth == 0) {
      out << s.mid(start, i - start);
      start = i + 1;
    }
  }
  // The text after the last top-level comma is the final piece. A trailing comma therefore yields
  // an empty last piece, which SetSort refuses.
  out << s.mid(start);
  return out;
}

// Strips a table qualifier: "orders.id" gives "id", and a name without a dot is returned whole.
// Update uses it to name columns in SET, INSERT and WHERE clauses.
QString tableColumn(const QString& dbName) {
  int dot = dbName.lastIndexOf('.');
  return dot < 0 ? dbName : dbName.mid(dot + 1);
}
}  // namespace

// Every DataWindow owns a Store from construction, so store_ is used without null checks even when
// no definition is set.
DataWindow::DataWindow() : store_(std::make_unique<Store>()) {}
// Delegates to the default constructor first, so store_ exists before setDataObject sets it up.
DataWindow::DataWindow(const QString& dataObject) : DataWindow() { setDataObject(dataObject); }
DataWindow::~DataWindow() = default;

// Returns 1 when the named shared definition is found, -1 otherwise. On failure the DataWindow is
// left with no definition, an empty store and no rows, and listeners are told the definition
// changed.
long DataWindow::setDataObject(const QString& name) {
  auto d = sharedDefinition(name);
  if (!d) {
    def_.reset();
    defShared_ = false;
    store_->setup({});
    dropRows();
    ++gen_;
    notifyDefinitionChanged();
    return -1;
  }
  // The same object again, unchanged since: its layout and compiled expressions stand.
  const bool same = defShared_ && def_ == d;
  // Compiled expressions are parsed against one definition (Expr::parse takes *def_), so any other
  // object must drop them.
  if (!same) exprCache_.clear();
  def_ = std::move(d);
  defShared_ = true;
  // startAfresh runs even for the same object, so rows, filter and sort are reset either way; only
  // the notification sent differs.
  startAfresh();
  if (same) notifyDefinitionReset();
  else notifyDefinitionChanged();
  return 1;
}

// Holds a caller-built definition as this DataWindow's own (defShared_ false), so ownDefinition
// later edits it in place without copying. A null definition returns -1 and changes nothing.
long DataWindow::setDefinition(std::shared_ptr<Definition> def) {
  if (!def) return -1;
  def->complete();
  def_ = std::move(def);
  defShared_ = false;
  exprCache_.clear();
  startAfresh();
  notifyDefinitionChanged();
  return 1;
}

// Forgets every row reference in the three buffers and the narrowed-read row ids, and resets the
// cursor: current row 0 means no row, and the top row is 1. The store's contents are not cleared
// here; callers do that separately.
void DataWindow::dropRows() {
  primary_.clear();
  filtered_.clear();
  deleted_.clear();
  narrowed_ = false;
  rowids_.clear();
  curRow_ = 0;
  topRow_ = 1;
  editPending_ = false;
}

// Rebuilds all per-definition state from def_, which must be non-null. That covers drop-down
// children, cached code numbers, the store's column kinds, the SQL and the definition's own filter
// and sort. The filter and sort are only compiled here, since there are no rows yet to apply them
// to.
void DataWindow::startAfresh() {
  children_.clear();
  codeNumbers_.clear();
  std::vector<Kind> kinds;
  for (auto& c : def_->columns) kinds.push_back(kindOf(c.type));
  store_->setup(kinds);
  dropRows();
  // The current column is 1-based: it starts at 1 when there is any column, and at 0 when there is
  // none.
  curCol_ = def_->columns.empty() ? 0 : 1;
  sqlSelect_ = def_->select;
  filter_.clear();
  filterExpr_.reset();
  sortSpec_.clear();
  sortKeys_.clear();
  // The previous filter and sort are cleared just above, so an object without its own keeps none.
  // If a compile fails here, the filter or sort simply stays empty.
  if (!def_->filter.isEmpty()) SetFilter(def_->filter);
  if (!def_->sort.isEmpty()) SetSort(def_->sort);
  ++gen_;
}

// Copy-on-write: a shared definition is cloned before its first change, so other holders of the
// same shared object don't see the edit. Afterwards def_ points to the private copy, and
// setDataObject no longer treats it as the same object.
Definition& DataWindow::ownDefinition() {
  if (defShared_) {
    def_ = std::make_shared<Definition>(*def_);
    defShared_ = false;
  }
  // a definition not shared is this DataWindow's own
  return const_cast<Definition&>(*def_);
}

QString DataWindow::DataObject() const { return def_ ? def_->name : QString(); }

// Only a pointer is kept, so the Transaction object must stay alive for as long as this DataWindow
// uses it.
long DataWindow::SetTransObject(Transaction& t) {
  trans_ = &t;
  return 1;
}

// Maps a buffer to its vector of physical store rows. Any value other than Primary or Filter
// selects the deleted buffer.
std::vector<unsigned>& DataWindow::buf(Buffer b) {
  return b == Buffer::Primary ? primary_ : (b == Buffer::Filter ? filtered_ : deleted_);
}
const std::vector<unsigned>& DataWindow::buf(Buffer b) const {
  return b == Buffer::Primary ? primary_ : (b == Buffer::Filter ? filtered_ : deleted_);
}

int DataWindow::columnCount() const { return def_ ? int(def_->columns.size()) : 0; }

// Returns a 0-based column index, or -1. "#3" addresses the third column by position and gives 2,
// while "#0" or a number beyond columnCount gives -1. Other names are looked up first as columns,
// then as column objects.
int DataWindow::colIndex(const QString& name) const {
  if (!def_) return -1;
  if (name.startsWith('#')) {
    bool ok = false;
    int n = name.mid(1).toInt(&ok);
    return ok && n >= 1 && n <= columnCount() ? n - 1 : -1;
  }
  int c = def_->columnIndex(name);
  if (c >= 0) return c;
  // a column object by its own name (the second row of an n-up detail band)
  const ObjectDef* o = def_->findObject(name);
  return o && o->type == ObjType::Column ? def_->columnIndex(o->column) : -1;
}

// Turns a 1-based row in buffer b into the store's physical row, or -1 when out of range. After a
// narrowed retrieve, the filter buffer is filled in first, because the rows the narrowed SELECT
// excluded were never read; that is why this const method calls a mutating one.
long DataWindow::physicalRow(long row, Buffer b) const {
  if (b == Buffer::Filter && narrowed_) const_cast<DataWindow*>(this)->completeFilterBuffer();
  const auto& v = buf(b);
  if (row < 1 || row > long(v.size())) return -1;
  return long(v[size_t(row - 1)]);
}

// Compiled expressions are cached by their exact text. The cache is shared by filter, sort, find,
// validation and Evaluate. A failed parse is not cached, so its error is produced again on every
// call.
std::shared_ptr<const Expr> DataWindow::compile(const QString& text, QString* error) const {
  if (!def_) {
    if (error) *error = "no DataWindow object";
    return nullptr;
  }
  auto it = exprCache_.find(text);
  if (it != exprCache_.end()) return it->second;
  auto e = Expr::parse(text, *def_, error);
  // Clearing the whole cache at 512 entries bounds its size. Expressions already handed out stay
  // alive through their shared_ptr.
  if (exprCache_.size() >= 512) exprCache_.clear();  // filters built from typed values vary
  if (e) exprCache_.emplace(text, e);
  return e;
}

// ---- retrieve ----
long DataWindow::Retrieve(const Args& args) {
  if (!def_ || !trans_) return -1;
  // the filter's indexable conditions narrow what is read
  QString narrowSql, wholeSql;
  Args narrowArgs;
  // When narrowing applies, this yields a SELECT restricted by the filter's indexable conditions,
  // its arguments and the whole SELECT. The narrowed statement returns one extra column holding
  // row ids.
  bool narrow = narrowedSelect(args, &narrowSql, &narrowArgs, &wholeSql);
  sqlite3_stmt* st = narrow ? trans_->prepareKept(narrowSql) : nullptr;
  // If the narrowed statement can't be prepared, the plain SELECT with the caller's arguments is
  // used, and narrow is reset so every later step treats this as a full read.
  if (!st) {
    narrow = false;
    st = trans_->prepareKept(sqlSelect_);
  }
  if (!st) return -1;
  // bound as every run is: a write outside a writing unit is refused
  if (!trans_->startRun(st, narrow ? narrowSql : sqlSelect_, narrow ? narrowArgs : args)) {
    sqlite3_finalize(st);
    return -1;
  }
  // a read refused at its start (another station holds the database) is no answer: the rows
  // shown, and an edit not yet accepted, stay as they were
  const int first = sqlite3_step(st);
  if (first != SQLITE_ROW && first != SQLITE_DONE) {
    trans_->setStatementError();
    sqlite3_finalize(st);
    return -1;
  }
  // From here on the old rows are gone. A failure in readRows leaves the DataWindow empty and
  // announces a reset.
  editPending_ = false;
  store_->clear(true);  // a list read again reuses its room
  primary_.clear();
  filtered_.clear();
  deleted_.clear();
  narrowed_ = false;
  rowids_.clear();
  const int given = sqlite3_column_count(st);
  // The row-id column of a narrowed read is not counted, and result columns beyond the
  // definition's are ignored. For example, a narrowed read giving 6 columns into a 4-column
  // definition reads 4.
  int ncols = std::min(narrow ? given - 1 : given, columnCount());
  const int rc = store_->readRows(st, first, ncols, narrow ? &rowids_ : nullptr);
  if (rc != SQLITE_DONE) {
    trans_->setStatementError();
    sqlite3_finalize(st);
    store_->clear();
    rowids_.clear();
    ++gen_;
    notifyRowsReset();
    return -1;
  }
  // The statement is handed back to the transaction under its SQL text for reuse, rather than
  // finalized.
  trans_->keep(narrow ? narrowSql : sqlSelect_, st);  // reset: no read stays open
  store_->trim();
  // The whole SELECT and the caller's arguments are kept so the skipped rows can be read later
  // when the filter buffer is needed.
  if (narrow) {
    narrowed_ = true;
    wholeSelect_ = wholeSql;
    retrieveArgs_ = args;
  }
  long total = long(store_->rows());
  trans_->setOk(0);
  primary_.resize(size_t(total));
  // Before filter and sort run, primary row i+1 is physical row i.
  for (long i = 0; i < total; ++i) primary_[size_t(i)] = unsigned(i);
  ++gen_;
  // the filter and sort criteria stay across retrieves
  if (filterExpr_) applyFilter();
  if (!sortKeys_.empty()) Sort();
  long old = curRow_;
  curRow_ = primary_.empty() ? 0 : 1;
  topRow_ = 1;
  notifyRowsReset();
  // Row focus is announced when the current row changed, and also whenever it is 1, because the
  // record at row 1 after a new read may differ even if the number did not.
  if (curRow_ != old || curRow_ == 1) notifyRowFocusChanged(curRow_);
  return long(primary_.size());
}

// Empties the store and every buffer without touching the database. The definition, SQL, filter
// and sort stay.
long DataWindow::Reset() {
  store_->clear();
  dropRows();
  ++gen_;
  notifyRowsReset();
  return 1;
}

// Accepts only text beginning with "select" in any case. With a connected transaction the text is
// also test-prepared: it must be read-only, must be the only statement (trailing semicolons
// allowed) and must give at least as many columns as the definition. Errors are recorded on the
// transaction and sqlSelect_ stays unchanged.
long DataWindow::SetSQLSelect(const QString& sql) {
  if (!def_) return -1;
  QString t = sql.trimmed();
  if (!t.startsWith("select", Qt::CaseInsensitive)) return -1;
  if (trans_ && trans_->isConnected()) {
    // one SELECT that prepares and gives the definition's columns; nothing may follow it
    QByteArray u = t.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(trans_->handle(), u.constData(), int(u.size()), &st, &tail) != SQLITE_OK || !st) {
      trans_->setError(QString::fromUtf8(sqlite3_errmsg(trans_->handle())));
      if (st) sqlite3_finalize(st);
      return -1;
    }
    int n = sqlite3_column_count(st);
    bool readOnly = sqlite3_stmt_readonly(st);
    sqlite3_finalize(st);
    // tail points into u just past the first statement. Anything left there other than whitespace
    // and semicolons is a second statement.
    QByteArray rest = QByteArray(tail).trimmed();
    while (rest.startsWith(';')) rest = rest.mid(1).trimmed();
    if (!rest.isEmpty() || !readOnly) {
      trans_->setError("only one SELECT statement is allowed");
      return -1;
    }
    if (n < columnCount()) {
      trans_->setError("SELECT gives fewer columns than the DataWindow has");
      return -1;
    }
  }
  sqlSelect_ = t;
  return 1;
}

QString DataWindow::GetSQLSelect() const { return sqlSelect_; }

// ---- update ----
long DataWindow::Update(bool accept, bool resetFlags) {
  if (!def_ || !trans_) return -1;
  if (accept && AcceptText() != 1) return -1;
  const Definition& d = *def_;
  std::vector<int> keys, upd;
  // keys holds every key column. upd holds the updatable columns that are unqualified or belong to
  // updateTable. For example, with updateTable "orders", "orders.qty" and "qty" are written but
  // "items.price" is not.
  for (int c = 0; c < columnCount(); ++c) {
    const ColumnDef& cd = d.columns[size_t(c)];
    // columns read from another table of a join are never written
    int dot = cd.dbName.lastIndexOf('.');
    bool ownTable = dot < 0 || cd.dbName.left(dot).compare(d.updateTable, Qt::CaseInsensitive) == 0;
    if (cd.isKey) keys.push_back(c);
    if (cd.updatable && ownTable) upd.push_back(c);
  }
  bool anyChange = !deleted_.empty();
  for (Buffer b : {Buffer::Primary, Buffer::Filter})
    for (unsigned r : buf(b)) {
      auto s = ItemStatus(store_->status[r]);
      if (s == ItemStatus::DataModified || s == ItemStatus::NewModified) anyChange = true;
    }
  // When nothing changed the call succeeds without opening a unit, even if the DataWindow is not
  // updatable.
  if (!anyChange) {
    trans_->setOk(0);
    return 1;
  }
  if (d.updateTable.isEmpty() || keys.empty()) {
    trans_->setError("DataWindow is not updatable");
    return -1;
  }
  // Keys are matched on their value as read, so a row whose key was edited is still found. An item
  // with no kept original falls back to its current value.
  auto original = [&](unsigned r, int c) {
    const Value* o = store_->original(r, c);
    return o ? *o : store_->get(r, c);
  };
  auto whereKeys = [&](unsigned r, Args& args) {
    QStringList parts;
    for (int c : keys) {
      // "IS ?" rather than "= ?" lets a NULL key value match NULL in the table, which "=" never
      // does in SQLite.
      parts << tableColumn(d.columns[size_t(c)].dbName) + " IS ?";
      args.push_back(original(r, c));
    }
    return parts.join(" AND ");
  };
  // a unit of its own: nested in the caller's, or the whole of the work when none is open; a
  // failure returns and the unit, going out of scope, undoes the work and keeps the reason
  rt::Unit unit(*trans_);
  if (!unit.open()) return -1;
  // A DELETE or UPDATE that touched zero rows fails the whole save, and the error text names the
  // operation attempted.
  auto mustTouch = [&](const QString& what) {
    if (trans_->SQLNRows == 0) {
      // the operator reads this: the row was changed or deleted elsewhere since it was read
      trans_->setError("数据在读出后已被其他操作修改或删除，请重新打开后再保存（" + what + "）");
      return false;
    }
    return true;
  };
  // deletes first, then changes and inserts in row order
  for (unsigned r : deleted_) {
    auto s = ItemStatus(store_->status[r]);
    // Rows inserted here and never saved have nothing in the database to delete.
    if (s == ItemStatus::New || s == ItemStatus::NewModified) continue;
    Args args;
    QString sql = "DELETE FROM " + d.updateTable + " WHERE " + whereKeys(r, args);
    if (trans_->Exec(sql, args) != 0 || !mustTouch("删除")) return -1;
  }
  std::vector<std::pair<unsigned, long long>> newKeys;
  // Rows hidden by the filter are saved too, so filtering a row out does not lose its changes.
  for (Buffer b : {Buffer::Primary, Buffer::Filter}) {
    for (unsigned r : buf(b)) {
      auto s = ItemStatus(store_->status[r]);
      if (s == ItemStatus::DataModified) {
        QStringList sets;
        Args args;
        for (int c : upd) {
          // Only items flagged as modified are sent. A modified row whose flagged items are all
          // outside upd writes nothing.
          if (!store_->itemModified(r, c)) continue;
          sets << tableColumn(d.columns[size_t(c)].dbName) + " = ?";
          args.push_back(store_->get(r, c));
        }
        if (sets.isEmpty()) continue;
        QString sql = "UPDATE " + d.updateTable + " SET " + sets.join(", ") + " WHERE " + whereKeys(r, args);
        if (trans_->Exec(sql, args) != 0 || !mustTouch("修改")) return -1;
      } else if (s == ItemStatus::NewModified) {
        QStringList cols, marks;
        Args args;
        // Null items are left out of the INSERT so the table's defaults apply. When every item is
        // null, DEFAULT VALUES is used instead.
        for (int c : upd) {
          Value v = store_->get(r, c);
          if (v.isNull()) continue;
          cols << tableColumn(d.columns[size_t(c)].dbName);
          marks << "?";
          args.push_back(v);
        }
        QString sql = cols.isEmpty() ? "INSERT INTO " + d.updateTable + " DEFAULT VALUES"
                                     : "INSERT INTO " + d.updateTable + " (" + cols.join(", ") + ") VALUES (" +
                                           marks.join(", ") + ")";
        if (trans_->Exec(sql, args) != 0) return -1;
        // With a single key column left null, the new row's key is taken from SQLite's last
        // inserted rowid. That matches the key when the column is an INTEGER PRIMARY KEY.
        if (keys.size() == 1 && store_->isNull(r, keys[0]))
          newKeys.push_back({r, sqlite3_last_insert_rowid(trans_->handle())});
      }
    }
  }
  // Generated keys are stored only after the commit succeeds. Writing them through store_->set
  // rather than setValue avoids flagging them as modifications.
  if (unit.commit() != 0) return -1;
  for (auto& [r, k] : newKeys) store_->set(r, keys[0], Value(k));  // generated keys
  // Without resetFlags the statuses stay as they are, so a second Update would send the same
  // statements again.
  if (resetFlags) ResetUpdate();
  trans_->setOk(0);
  ++gen_;
  notifyRowsReset();
  return 1;
}

// Empties the deleted buffer and marks every stored row NotModified, including rows currently in
// the filter buffer.
long DataWindow::ResetUpdate() {
  deleted_.clear();
  for (size_t r = 0; r < store_->rows(); ++r) store_->status[r] = uint8_t(ItemStatus::NotModified);
  store_->clearAllFlags();
  return 1;
}

// ---- rows ----
long DataWindow::RowCount() const { return long(primary_.size()); }
long DataWindow::FilteredCount() const {
  // For a narrowed read, the rows the narrowed SELECT left out are read before the count is taken.
  if (narrowed_) const_cast<DataWindow*>(this)->completeFilterBuffer();
  return long(filtered_.size());
}
long DataWindow::DeletedCount() const { return long(deleted_.size()); }
long DataWindow::ModifiedCount() const {
  long n = 0;
  for (Buffer b : {Buffer::Primary, Buffer::Filter})
    for (unsigned r : buf(b)) {
      auto s = ItemStatus(store_->status[r]);
      if (s == ItemStatus::DataModified || s == ItemStatus::NewModified) ++n;
    }
  return n;
}

// before is the 1-based row to insert ahead of, and 0 appends. Returns the new row's number, or -1
// for a position outside 0..RowCount()+1. Columns with an initial value get it as text converted
// by the store, and the row starts as New.
long DataWindow::InsertRow(long before) {
  if (!def_) return -1;
  if (before < 0 || before > RowCount() + 1) return -1;
  unsigned r = store_->addRow();
  for (int c = 0; c < columnCount(); ++c) {
    const QString& init = def_->columns[size_t(c)].initial;
    if (!init.isEmpty()) store_->set(r, c, Value(init));
  }
  store_->status[r] = uint8_t(ItemStatus::New);
  // With 3 rows, before 0 and before 4 both give position 4.
  long at = before == 0 ? RowCount() + 1 : before;
  primary_.insert(primary_.begin() + (at - 1), r);
  // Inserting at or above the current row pushes it down, so the same record stays current.
  // Appending with 0 never moves it.
  if (curRow_ >= at && before != 0) ++curRow_;
  ++gen_;
  notifyRowsReset();
  // The first row inserted into an empty list becomes the current row.
  if (curRow_ == 0) {
    curRow_ = 1;
    notifyRowFocusChanged(curRow_);
  }
  return at;
}

// Removes a row from the primary buffer; row 0 means the current row. Rows read from the database
// move to the deleted buffer so Update can delete them. New or NewModified rows are simply
// unlisted and stay unreferenced in the store.
long DataWindow::DeleteRow(long row) {
  if (row == 0) row = curRow_;
  if (row < 1 || row > RowCount()) return -1;
  unsigned r = primary_[size_t(row - 1)];
  primary_.erase(primary_.begin() + (row - 1));
  auto s = ItemStatus(store_->status[r]);
  if (s != ItemStatus::New && s != ItemStatus::NewModified) deleted_.push_back(r);  // new rows just go
  // A pending edit is dropped unapplied, so typed text is never written to whichever row becomes
  // current next.
  editPending_ = false;
  // Deleting the last row makes the new last row current, and an emptied list gives 0.
  if (curRow_ > RowCount()) curRow_ = RowCount();
  ++gen_;
  notifyRowsReset();
  notifyRowFocusChanged(curRow_);
  return 1;
}

// ---- items ----
Value DataWindow::GetItem(long row, int col, Buffer b, bool original) const {
  // Row and column are 1-based, and anything out of range gives a null Value. With original set,
  // the value kept before the item was changed is returned when one exists.
  long r = physicalRow(row, b);
  if (r < 0 || col < 1 || col > columnCount()) return Value();
  if (original) {
    if (const Value* o = store_->original(unsigned(r), col - 1)) return *o;
  }
  return store_->get(unsigned(r), col - 1);
}

// A name resolves to a column first. Otherwise it is tried as a compute object, evaluated for that
// row of the primary buffer only.
Value DataWindow::GetItem(long row, const QString& col, Buffer b, bool original) const {
  int c = colIndex(col);
  if (c >= 0) return GetItem(row, c + 1, b, original);
  // a computed field
  if (!def_ || b != Buffer::Primary) return Value();
  const ObjectDef* o = def_->findObject(col);
  if (!o || o->type != ObjType::Compute || row < 1 || row > RowCount()) return Value();
  return Evaluate(o->get("expression"), row);
}

QString DataWindow::GetItemString(long row, int col, Buffer b, bool original) const {
  Value v = GetItem(row, col, b, original);
  // A null item gives an empty QString, so callers cannot tell null from empty text.
  return v.isNull() ? QString() : String(v);
}
QString DataWindow::GetItemString(long row, const QString& col, Buffer b, bool original) const {
  Value v = GetItem(row, col, b, original);
  return v.isNull() ? QString() : String(v);
}
std::optional<Decimal> DataWindow::GetItemDecimal(long row, const QString& col, Buffer b) const {
  Value v = GetItem(row, col, b);
  if (v.isNull()) return std::nullopt;
  // Numbers convert directly. Text is parsed, and text that does not parse also gives no value.
  if (v.isNumber()) return v.toDecimal();
  return Decimal::parse(v.toString());
}
std::optional<Decimal> DataWindow::GetItemDecimal(long row, int col, Buffer b) const {
  Value v = GetItem(row, col, b);
  if (v.isNull()) return std::nullopt;
  if (v.isNumber()) return v.toDecimal();
  return Decimal::parse(v.toString());
}
std::optional<double> DataWindow::GetItemNumber(long row, const QString& col, Buffer b) const {
  // Goes through GetItemDecimal, so text items parse exactly as they do there.
  auto d = GetItemDecimal(row, col, b);
  if (!d) return std::nullopt;
  return d->toDouble();
}
std::optional<double> DataWindow::GetItemNumber(long row, int col, Buffer b) const {
  auto d = GetItemDecimal(row, col, b);
  if (!d) return std::nullopt;
  return d->toDouble();
}
namespace {
// Date-like values convert directly; any other value is parsed from its text.
Date asDate(const Value& v) { return v.isDateLike() ? v.toDate() : parseDate(v.toString()); }
DateTime asDateTime(const Value& v) { return v.isDateLike() ? v.toDateTime() : parseDateTime(v.toString()); }
Time asTime(const Value& v) { return v.isDateLike() ? v.toTime() : parseTime(v.toString()); }
}  // namespace
Date DataWindow::GetItemDate(long row, const QString& col, Buffer b) const { return asDate(GetItem(row, col, b)); }
Date DataWindow::GetItemDate(long row, int col, Buffer b) const { return asDate(GetItem(row, col, b)); }
DateTime DataWindow::GetItemDateTime(long row, const QString& col, Buffer b) const {
  return asDateTime(GetItem(row, col, b));
}
DateTime DataWindow::GetItemDateTime(long row, int col, Buffer b) const { return asDateTime(GetItem(row, col, b)); }
Time DataWindow::GetItemTime(long row, const QString& col, Buffer b) const { return asTime(GetItem(row, col, b)); }
Time DataWindow::GetItemTime(long row, int col, Buffer b) const { return asTime(GetItem(row, col, b)); }

// With markModified set, a database row keeps the item's current value as its original (for
// Update's WHERE), the item is flagged, and the row status is raised from NotModified to
// DataModified or from New to NewModified. Without markModified, only the value changes. Returns
// -1 when the store refuses the value.
long DataWindow::setValue(unsigned r, int c, const Value& v, bool markModified) {
  auto s = ItemStatus(store_->status[r]);
  // The original is kept before the value is overwritten. New rows have no database value to
  // match, so they keep none.
  if (markModified && s != ItemStatus::New && s != ItemStatus::NewModified) store_->keepOriginal(r, c);
  if (!store_->set(r, c, v)) return -1;
  if (markModified) {
    store_->setItemModified(r, c, true);
    if (s == ItemStatus::NotModified) store_->status[r] = uint8_t(ItemStatus::DataModified);
    else if (s == ItemStatus::New) store_->status[r] = uint8_t(ItemStatus::NewModified);
  }
  ++gen_;
  return 1;
}

// A programmatic change to the primary buffer, marked modified just like a user edit. If it hits
// the cell being edited, the pending typed text is discarded because the new value replaces it.
long DataWindow::SetItem(long row, int col, const Value& v) {
  long r = physicalRow(row);
  if (r < 0 || col < 1 || col > columnCount()) return -1;
  if (setValue(unsigned(r), col - 1, v, true) != 1) return -1;
  if (row == curRow_ && col == curCol_) editPending_ = false;
  notifyRowChanged(row);
  return 1;
}
long DataWindow::SetItem(long row, const QString& col, const Value& v) {
  int c = colIndex(col);
  return c < 0 ? -1 : SetItem(row, c + 1, v);
}

// Column 0 asks for the row status. A column reports DataModified only when its item flag is set.
// Invalid rows or columns read as NotModified.
ItemStatus DataWindow::GetItemStatus(long row, int col, Buffer b) const {
  long r = physicalRow(row, b);
  if (r < 0) return ItemStatus::NotModified;
  if (col == 0) return ItemStatus(store_->status[size_t(r)]);
  if (col < 1 || col > columnCount()) return ItemStatus::NotModified;
  return store_->itemModified(unsigned(r), col - 1) ? ItemStatus::DataModified : ItemStatus::NotModified;
}

// Column 0 sets the row status directly, and NotModified or New also clears every item flag of the
// row. For a column, setting the flag raises the row status as setValue does. Clearing the last
// flag returns a DataModified row to NotModified, but a NewModified row is never lowered.
long DataWindow::SetItemStatus(long row, int col, Buffer b, ItemStatus s) {
  long r = physicalRow(row, b);
  if (r < 0) return -1;
  if (col == 0) {
    store_->status[size_t(r)] = uint8_t(s);
    if (s == ItemStatus::NotModified || s == ItemStatus::New) store_->clearItemFlags(unsigned(r));
    return 1;
  }
  if (col < 1 || col > columnCount()) return -1;
  bool on = s == ItemStatus::DataModified;
  store_->setItemModified(unsigned(r), col - 1, on);
  auto rs = ItemStatus(store_->status[size_t(r)]);
  if (on && rs == ItemStatus::NotModified) store_->status[size_t(r)] = uint8_t(ItemStatus::DataModified);
  if (on && rs == ItemStatus::New) store_->status[size_t(r)] = uint8_t(ItemStatus::NewModified);
  if (!on && rs == ItemStatus::DataModified && !store_->anyItemModified(unsigned(r)))
    store_->status[size_t(r)] = uint8_t(ItemStatus::NotModified);
  return 1;
}

// ---- filter and sort ----
long DataWindow::SetFilter(const QString& expr) {
  if (!def_) return -1;
  if (expr.trimmed().isEmpty()) {
    filter_.clear();
    filterExpr_.reset();
    return 1;
  }
  QString err;
  auto e = compile(expr, &err);
  if (!e) return -1;
  filter_ = expr;
  filterExpr_ = e;
  return 1;
}

// Drops any pending edit, makes sure the filter buffer holds every row, then splits all rows anew.
long DataWindow::Filter() {
  if (!def_) return -1;
  if (editPending_) editPending_ = false;
  completeFilterBuffer();
  applyFilter();
  return 1;
}

// Pools the primary and filter buffers and re-splits them by filterExpr_; with no filter, every
// row returns to primary. Primary rows come first, then the previously filtered ones. The sort is
// not reapplied here.
void DataWindow::applyFilter() {
  std::vector<unsigned> all;
  all.reserve(primary_.size() + filtered_.size());
  all.insert(all.end(), primary_.begin(), primary_.end());
  all.insert(all.end(), filtered_.begin(), filtered_.end());
  primary_.clear();
  filtered_.clear();
  if (!filterExpr_) {
    primary_ = std::move(all);
  } else {
    EvalContext ctx;
    ctx.dw = this;
    for (unsigned r : all) {
      ctx.phys = r;
      ctx.row = 0;  // getrow() in a filter is not meaningful here
      (filterExpr_->evalBool(ctx) ? primary_ : filtered_).push_back(r);
    }
  }
  ++gen_;
  // Keeps the current row inside the new count. For example, row 8 with 5 rows left becomes 5, and
  // with no rows left it becomes 0.
  if (curRow_ > RowCount()) curRow_ = RowCount();
  if (curRow_ == 0 && RowCount() > 0) curRow_ = 1;
  notifyRowsReset();
}

// Parses "expr [A|D], ..." so that "price D, name" sorts price descending, then name ascending.
// The last word counts as a direction only when it is A or D. An empty item or a failed compile
// returns -1 and keeps the old sort. Rows reorder only in Sort().
long DataWindow::SetSort(const QString& criteria) {
  if (!def_) return -1;
  std::vector<std::pair<std::shared_ptr<const Expr>, bool>> keys;
  if (!criteria.trimmed().isEmpty()) {
    for (QString item : splitTop(criteria)) {
      item = item.trimmed();
      if (item.isEmpty()) return -1;
      bool desc = false;
      int sp = item.lastIndexOf(' ');
      if (sp > 0) {
        QString dir = item.mid(sp + 1).trimmed();
        if (dir.compare("A", Qt::CaseInsensitive) == 0 || dir.compare("D", Qt::CaseInsensitive) == 0) {
          desc = dir.compare("D", Qt::CaseInsensitive) == 0;
          item = item.left(sp).trimmed();
        }
      }
      QString err;
      auto e = compile(item, &err);
      if (!e) return -1;
      keys.push_back({e, desc});
    }
  }
  sortSpec_ = criteria;
  sortKeys_ = std::move(keys);
  return 1;
}

// Sorts the primary buffer only, and filtered rows keep their order. The sort is stable, so rows
// with equal keys keep their previous relative order.
long DataWindow::Sort() {
  if (!def_) return -1;
  if (sortKeys_.empty()) return 1;
  if (editPending_) editPending_ = false;
  // plain column keys compare the stored items; other keys are evaluated once per row
  struct Key {
    int col = -1;
    bool desc = false;
    std::vector<Value> vals;  // by position in primary_
  };
  std::vector<Key> keys;
  for (auto& [e, desc] : sortKeys_) {
    Key k;
    k.desc = desc;
    k.col = e->plainColumn();
    if (k.col < 0) {
      k.vals.resize(primary_.size());
      EvalContext ctx;
      ctx.dw = this;
      for (size_t i = 0; i < primary_.size(); ++i) {
        ctx.row = long(i + 1);
        ctx.phys = primary_[i];
        k.vals[i] = e->eval(ctx);
      }
    }
    keys.push_back(std::move(k));
  }
  // Positions 0..n-1 are sorted rather than physical rows, so the precomputed vals, indexed by
  // position, line up inside the comparator.
  std::vector<uint32_t> idx(primary_.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint32_t(i);
  const Store& s = *store_;
  std::stable_sort(idx.begin(), idx.end(), [&](uint32_t a, uint32_t b) {
    for (const Key& k : keys) {
      int c = k.col >= 0 ? s.compare(primary_[a], primary_[b], k.col) : Value::compare(k.vals[a], k.vals[b]);
      // For a descending key, c > 0 (a after b in ascending order) puts a first.
      if (c != 0) return k.desc ? c > 0 : c < 0;
    }
    return false;
  });
  std::vector<unsigned> sorted(primary_.size());
  for (size_t i = 0; i < idx.size(); ++i) sorted[i] = primary_[idx[i]];
  primary_ = std::move(sorted);
  ++gen_;
  notifyRowsReset();
  return 1;
}

// Returns the first row from start to end where expr holds. It returns 0 when no row matches or
// the list is empty, and -1 when expr doesn't compile. When end < start the search runs backward:
// with 10 rows, (7, 2) tests 7 down to 2, while (3, 99) tests 3 up to 10.
long DataWindow::Find(const QString& expr, long start, long end) {
  QString err;
  auto e = compile(expr, &err);
  if (!e) return -1;
  long n = RowCount();
  if (n == 0) return 0;
  EvalContext ctx;
  ctx.dw = this;
  auto test = [&](long r) {
    ctx.row = r;
    ctx.phys = primary_[size_t(r - 1)];
    return e->evalBool(ctx);
  };
  if (start < 1) start = 1;
  if (end >= start) {
    end = std::min(end, n);
    for (long r = start; r <= end; ++r)
      if (test(r)) return r;
  } else {
    start = std::min(start, n);
    end = std::max(end, 1L);
    for (long r = start; r >= end; --r)
      if (test(r)) return r;
  }
  return 0;
}

// Returns the first row at or after start where a group of the given 1-based level begins. It
// returns 0 when there is none and -1 for a level outside the definition's groups.
long DataWindow::FindGroupChange(long start, int level) const {
  if (!def_ || level < 1 || level > int(def_->groups.size())) return -1;
  long n = RowCount();
  for (long r = std::max(start, 1L); r <= n; ++r)
    if (isGroupStart(r, level)) return r;
  return 0;
}

// A row starts a group at level L when any group-by column of levels 1..L differs from the
// previous row, as compared by the store. Row 1 always starts one, and unknown column names are
// skipped.
bool DataWindow::isGroupStart(long row, int level) const {
  if (!def_ || level < 1 || level > int(def_->groups.size()) || row < 1 || row > RowCount()) return false;
  if (row == 1) return true;
  unsigned a = primary_[size_t(row - 2)], b = primary_[size_t(row - 1)];
  // a new group of an outer level starts one of every inner level too
  for (int l = 0; l < level; ++l)
    for (const QString& c : def_->groups[size_t(l)].by) {
      int k = colIndex(c);
      if (k >= 0 && store_->compare(a, b, k) != 0) return true;
    }
  return false;
}

// ---- selection, current row and column ----
long DataWindow::SelectRow(long row, bool on) {
  // Row 0 sets the selection of every primary row, while filtered rows keep theirs.
  if (row == 0) {
    for (unsigned r : primary_) store_->selected[r] = on;
    notifyRowsReset();
    return 1;
  }
  long r = physicalRow(row);
  if (r < 0) return -1;
  store_->selected[size_t(r)] = on;
  notifyRowChanged(row);
  return 1;
}

bool DataWindow::IsSelected(long row) const {
  long r = physicalRow(row);
  return r >= 0 && store_->selected[size_t(r)];
}

// Returns the first selected row after `after`, or 0 when there is none. Passing 0 starts the
// search at row 1.
long DataWindow::GetSelectedRow(long after) const {
  for (long row = std::max(after + 1, 1L); row <= RowCount(); ++row)
    if (IsSelected(row)) return row;
  return 0;
}

// Moving to another row first accepts a pending edit. If that edit is refused, the row stays and
// -1 is returned.
long DataWindow::SetRow(long row) {
  if (row < 1 || row > RowCount()) return -1;
  if (row == curRow_) return 1;
  if (editPending_ && AcceptText() != 1) return -1;
  curRow_ = row;
  notifyRowFocusChanged(row);
  return 1;
}

// Clamps the row into 1..n, so 50 with 12 rows scrolls to 12. topRow_ changes only after SetRow
// succeeds.
long DataWindow::ScrollToRow(long row) {
  long n = RowCount();
  if (n == 0) return -1;
  if (row < 1) row = 1;
  if (row > n) row = n;
  if (SetRow(row) != 1) return -1;
  topRow_ = row;
  notifyScroll(row);
  return 1;
}

QString DataWindow::GetColumnName() const {
  if (!def_ || curCol_ < 1 || curCol_ > columnCount()) return QString();
  return def_->columns[size_t(curCol_ - 1)].name;
}

long DataWindow::SetColumn(int col) {
  if (col < 1 || col > columnCount()) return -1;
  if (col == curCol_) return 1;
  if (editPending_ && AcceptText() != 1) return -1;
  curCol_ = col;
  notifyColumnFocusChanged(col);
  return 1;
}

long DataWindow::SetColumn(const QString& col) {
  int c = colIndex(col);
  return c < 0 ? -1 : SetColumn(c + 1);
}

// Keeps the text as the pending edit of the current cell. Nothing is checked until AcceptText
// runs.
long DataWindow::SetText(const QString& text) {
  if (curRow_ < 1 || curCol_ < 1) return -1;
  editText_ = text;
  editPending_ = true;
  return 1;
}

namespace {
// The typed text as a value of the column's type ("" is null for non-text columns); false
// when the text is no value of that type.
bool typedValue(const ColumnDef& cd, const QString& text, Value* v) {
  if (text.isEmpty() && kindOf(cd.type) != Kind::Text) return true;
  Store probe;
  probe.setup({kindOf(cd.type)});
  unsigned pr = probe.addRow();
  if (!probe.set(pr, 0, Value(text))) return false;
  *v = probe.get(pr, 0);
  return true;
}
}  // namespace

// After the item-error handler runs, the typed text is restored as pending so the user keeps
// editing it. The default message goes to the sink only when the handler returned 0 or there is no
// handler.
long DataWindow::refuseEdit(long row, const QString& column, const QString& text, const QString& msg) {
  editPending_ = false;  // the handler and the sink may not accept it again
  int shown = itemError_ ? itemError_(row, column, text) : 0;
  editText_ = text;
  editPending_ = true;
  if (shown == 0 && errorSink_) errorSink_(Notice{def_->name, msg, Icon::Exclamation});
  return -1;
}

// Applies the pending text to the current cell in order: type check, validation expression,
// item-changed handler, then the store. Returns 1 when nothing is pending, when the value is
// written, or when the handler rejects and moves on. Returns -1 when the edit is refused and stays
// pending.
long DataWindow::AcceptText() {
  takeEditorText();
  if (!editPending_) return 1;
  // Pending text for a cell that no longer exists is dropped rather than written.
  if (!def_ || curRow_ < 1 || curRow_ > RowCount() || curCol_ < 1 || curCol_ > columnCount()) {
    editPending_ = false;
    return 1;
  }
  const int col = curCol_;
  const ColumnDef cd = def_->columns[size_t(col - 1)];  // a copy: handlers may switch the object
  long row = curRow_;
  QString text = editText_;
  Value v;
  if (!typedValue(cd, text, &v)) return refuseEdit(row, cd.name, text, "项目 " + text + " 不符合数据类型");
  if (!cd.validation.isEmpty()) {
    QString err;
    auto e = compile(cd.validation, &err);
    if (e) {
      EvalContext ctx;
      ctx.dw = this;
      ctx.row = row;
      ctx.phys = primary_[size_t(row - 1)];
      // The validation expression sees the typed text through ctx.editText; everything else comes
      // from the row.
      ctx.editText = &text;
      if (!e->evalBool(ctx))
        return refuseEdit(row, cd.name, text,
                          cd.validationMsg.isEmpty() ? "项目 " + text + " 不符合有效性规则" : cd.validationMsg);
    }
  }
  // the handler may move the row or column itself: no nested accept of the same text
  editPending_ = false;
  // Without a handler, the value is accepted.
  int outcome = itemChanged_ ? itemChanged_(row, cd.name, text) : AcceptValue;
  if (outcome == RejectKeepFocus) {
    editText_ = text;
    editPending_ = true;
    return -1;
  }
  if (outcome == RejectMoveOn) {
    // RejectMoveOn discards the typed text by reloading the stored value into the edit.
    editText_ = GetItemString(row, col);
    notifyRowChanged(row);
    return 1;
  }
  // the handler may have moved rows; write to the row it was typed in when still there
  if (row > RowCount()) return 1;
  if (setValue(primary_[size_t(row - 1)], col - 1, v, true) != 1) return -1;
  notifyRowChanged(row);
  notifyItemChanged(row, cd.name);
  return 1;
}

// Simulates typing into a cell: moving the row, then the column (each may accept an earlier
// pending edit), then setting and accepting the text.
long DataWindow::userEdit(long row, int col, const QString& text) {
  if (SetRow(row) != 1) return -1;
  if (SetColumn(col) != 1) return -1;
  SetText(text);
  return AcceptText();
}

// ---- expressions ----
Value DataWindow::Evaluate(const QString& expr, long row) const {
  QString err;
  auto e = compile(expr, &err);
  if (!e) return Value();
  EvalContext ctx;
  ctx.dw = this;
  ctx.row = row;
  long r = physicalRow(row);
  ctx.phys = r < 0 ? ~0u : unsigned(r);
  return e->eval(ctx);
}

// Creates the child on first use and retrieves it then if its definition takes no arguments.
DataWindow* DataWindow::GetChild(const QString& column) { return child(column, true); }

DataWindow* DataWindow::RetrieveChild(const QString& column, long* rows) {
  DataWindow* c = child(column, false);
  if (c) *rows = c->Retrieve();
  return c;
}

// Keeps one child per drop-down column object, keyed by the lowercased object name and built from
// its dddw.name. startAfresh clears them. If setDataObject fails, nothing is cached and the next
// call tries again. RetrieveChild skips the automatic read and retrieves explicitly.
DataWindow* DataWindow::child(const QString& column, bool read) {
  if (!def_) return nullptr;
  int c = colIndex(column);
  const ObjectDef* o = c >= 0 ? def_->columnObject(c) : def_->findObject(column);
  if (!o || o->edit != EditStyle::DropDownDW) return nullptr;
  QString key = o->name.toLower();
  auto it = children_.find(key);
  if (it != children_.end()) return it->second.get();
  auto made = std::make_unique<DataWindow>();
  if (made->setDataObject(o->get("dddw.name")) != 1) return nullptr;
  if (trans_) {
    made->SetTransObject(*trans_);
    if (read && made->definition()->args.empty()) made->Retrieve();
  }
  DataWindow* p = made.get();
  children_.emplace(key, std::move(made));
  return p;
}

// Caches the code table's data values per 1-based column as decimals, with null where a value does
// not parse. They are rebuilt when the code vector's data pointer or size changes.
const std::vector<Value>& DataWindow::codeNumbers(int col, const ObjectDef& o) const {
  if (codeNumbers_.size() < size_t(columnCount())) codeNumbers_.resize(size_t(columnCount()));
  CodeNumbers& k = codeNumbers_[size_t(col - 1)];
  if (k.of != o.codes.data() || k.size != o.codes.size()) {
    k.numbers.clear();
    for (const CodeEntry& e : o.codes) {
      const auto d = Decimal::parse(e.data);
      k.numbers.push_back(d ? Value(*d) : Value());
    }
    k.of = o.codes.data();
    k.size = o.codes.size();
  }
  return k.numbers;
}

// Maps a stored value to its display text: a drop-down child maps its data column to its display
// column, a code table maps data to display, and anything else shows the raw text. Numbers compare
// numerically, so 5 matches the code "5.0"; text must match exactly.
QString DataWindow::LookUpDisplay(int col, long row) const {
  if (!def_ || col < 1 || col > columnCount()) return QString();
  Value v = GetItem(row, col);
  if (v.isNull()) return QString();
  const ObjectDef* o = def_->columnObject(col - 1);
  if (!o) return String(v);
  switch (o->edit) {
    case EditStyle::DropDownDW: {
      const QString raw = String(v);
      auto same = [&](const QString& data) {
        if (v.isNumber()) {
          auto d = Decimal::parse(data);
          return d && Value::compare(v, Value(*d)) == 0;
        }
        return raw == data;
      };
      // The child is created on first use through a const_cast and may retrieve at that moment.
      DataWindow* child = const_cast<DataWindow*>(this)->GetChild(def_->columns[size_t(col - 1)].name);
      if (!child) return raw;
      QString dataCol = o->get("dddw.datacolumn"), dispCol = o->get("dddw.displaycolumn");
      for (long r = 1; r <= child->RowCount(); ++r)
        if (same(child->GetItemString(r, dataCol))) return child->GetItemString(r, dispCol);
      return raw;
    }
    case EditStyle::CheckBox:
      return String(v);
    default:
      if (v.isNumber()) {
        const std::vector<Value>& numbers = codeNumbers(col, *o);
        for (size_t i = 0; i < numbers.size(); ++i)
          if (!numbers[i].isNull() && Value::compare(v, numbers[i]) == 0) return o->codes[i].display;
        return String(v);
      }
      const QString raw = String(v);
      for (const CodeEntry& e : o->codes)
        if (raw == e.data) return e.display;
      return raw;
  }
}

// Columns with a code table or drop-down show their looked-up text. Other columns are formatted
// with the object's format, replaced by the format expression's result for this row when that
// result is not null.
QString DataWindow::displayText(int col, long row) const {
  if (!def_ || col < 1 || col > columnCount()) return QString();
  const ObjectDef* o = def_->columnObject(col - 1);
  if (o && (o->hasCodeTable() || o->edit == EditStyle::DropDownDW)) return LookUpDisplay(col, row);
  Value v = GetItem(row, col);
  if (v.isNull()) return QString();
  QString fmt = o ? o->get("format") : QString();
  if (o && !o->expr("format").isEmpty()) {
    Value f = Evaluate(o->expr("format"), row);
    if (!f.isNull()) fmt = f.toString();
  }
  return String(v, fmt);
}

// All rows share one height unless the detail band has a height expression.
bool DataWindow::rowHeightFixed() const {
  const BandDef* b = def_ ? def_->findBand("detail") : nullptr;
  return !b || b->heightExpr.isEmpty();
}

int DataWindow::rowHeight(long row) const {
  if (!def_) return 0;
  const BandDef* b = def_->findBand("detail");
  if (!b) return 0;
  // The height expression is evaluated per row. A null result, or a row out of range, falls back
  // to the band's height.
  if (!b->heightExpr.isEmpty() && row >= 1 && row <= RowCount()) {
    Value v = Evaluate(b->heightExpr, row);
    if (!v.isNull()) return int(v.toLong());
  }
  return b->height;
}

// ---- redraw and pages ----
long DataWindow::SetRedraw(bool on) {
  bool was = redraw_;
  redraw_ = on;
  if (on && !was) notifyRowsReset();
  return 1;
}

// Pages hold rowsPerPage rows each, so with 20 per page row 41 is on page 3. Without a positive
// rowsPerPage, every row is on page 1.
long DataWindow::pageOfRow(long row) const {
  int per = def_ ? def_->rowsPerPage : 0;
  if (per <= 0 || row < 1) return 1;
  return (row - 1) / per + 1;
}
long DataWindow::page() const { return pageOfRow(curRow_); }
// Rounds up and is never below 1: 41 rows at 20 per page give 3, and 0 rows give 1.
long DataWindow::pageCount() const {
  int per = def_ ? def_->rowsPerPage : 0;
  if (per <= 0) return 1;
  return std::max(1L, (RowCount() + per - 1) / per);
}

long DataWindow::ScrollNextPage() {
  // With no rowsPerPage, a page is 20 rows. The move stops at the last row, so from row 15 of 30
  // it goes to 30. Returns the current row afterwards, which is unchanged if a pending edit was
  // refused.
  int per = def_ && def_->rowsPerPage > 0 ? def_->rowsPerPage : 20;
  if (RowCount() == 0) return -1;
  long target = std::min(RowCount(), std::max(curRow_, 1L) + per);
  ScrollToRow(target);
  return curRow_;
}

long DataWindow::ScrollPriorPage() {
  int per = def_ && def_->rowsPerPage > 0 ? def_->rowsPerPage : 20;
  if (RowCount() == 0) return -1;
  // Moves back by one page but not before row 1. For example, from row 15 with 20 per page it goes
  // to row 1.
  long target = std::max(1L, curRow_ - per);
  ScrollToRow(target);
  return curRow_;
}

}  // namespace rt::dw
