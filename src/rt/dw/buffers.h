#pragma once
// A DataWindow without a screen: its definition, the rows in their buffers with status,
// retrieve and update, filter, sort, find, the expression language and Describe/Modify.
//
//   rt::dw::DataWindow dw("d_oper");
//   dw.SetTransObject(rt::sqlca());
//   dw.Retrieve(1);
//   for (long r = 1; r <= dw.RowCount(); ++r) dw.GetItemString(r, "name");
//   dw.SetFilter("lev = '9' and name = " + rt::dw::Quote(typed)); dw.Filter();
//   dw.SetSort("name A"); dw.Sort();
//
// Rows and columns count from 1. Every call is safe on any row:
// out-of-range rows give null / -1, never a crash.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "rt/dw/definition.h"
#include "rt/sql.h"
#include "rt/notice.h"
#include "rt/values.h"

namespace rt::dw {

enum class Buffer { Primary, Filter, Delete };
enum class ItemStatus { NotModified = 0, DataModified = 1, New = 2, NewModified = 3 };

class Store;  // row storage (column vectors)
class Expr;   // parsed expression

// Where refused edits go (titled with the list's name). The DataWindow shows nothing itself:
// its owner decides (the control shows each in a box).
using ErrorSink = NoticeSink;

// Outcome of an itemchanged handler.
enum ItemChangedResult { AcceptValue = 0, RejectKeepFocus = 1, RejectMoveOn = 2 };

class DataWindow {
 public:
  DataWindow();
  explicit DataWindow(const QString& dataObject);
  virtual ~DataWindow();
  DataWindow(const DataWindow&) = delete;
  DataWindow& operator=(const DataWindow&) = delete;

  // ---- object and transaction ----
  // Switches the definition by name; 1 ok, -1 unknown name (the control then shows nothing).
  long setDataObject(const QString& name);
  // A definition made in place (tests, nested drop-downs).
  long setDefinition(std::shared_ptr<Definition> def);
  QString DataObject() const;
  const Definition* definition() const { return def_.get(); }
  long SetTransObject(Transaction& t);
  Transaction* transObject() const { return trans_; }

  // ---- retrieve and update ----
  long Retrieve(const Args& args = {});  // rows retrieved, -1 on error
  template <class... A>
  long Retrieve(const A&... a) {
    return Retrieve(Args{Value(a)...});
  }
  // Writes pending changes: deletes, updates of the changed columns and inserts, each row
  // found by the original values of its key columns (null-safe). A row that no longer
  // matches is an error. All or nothing (a unit of its own, a part of the caller's when one is
  // open); 1 ok, -1 error with SQLCode/SQLErrText of the transaction.
  long Update(bool accept = true, bool resetFlags = true);
  long ResetUpdate();
  long Reset();
  long SetSQLSelect(const QString& sql);
  QString GetSQLSelect() const;

  // ---- rows ----
  long RowCount() const;
  long FilteredCount() const;
  long DeletedCount() const;
  long ModifiedCount() const;   // new-modified and modified rows in primary and filter
  long InsertRow(long before);  // 0 appends; returns the new row's number, -1 on error
  long DeleteRow(long row);     // 0 deletes the current row

  // ---- items ----
  Value GetItem(long row, int col, Buffer b = Buffer::Primary, bool original = false) const;
  Value GetItem(long row, const QString& col, Buffer b = Buffer::Primary, bool original = false) const;
  QString GetItemString(long row, int col, Buffer b = Buffer::Primary, bool original = false) const;
  QString GetItemString(long row, const QString& col, Buffer b = Buffer::Primary, bool original = false) const;
  std::optional<Decimal> GetItemDecimal(long row, const QString& col, Buffer b = Buffer::Primary) const;
  std::optional<Decimal> GetItemDecimal(long row, int col, Buffer b = Buffer::Primary) const;
  std::optional<double> GetItemNumber(long row, const QString& col, Buffer b = Buffer::Primary) const;
  std::optional<double> GetItemNumber(long row, int col, Buffer b = Buffer::Primary) const;
  Date GetItemDate(long row, const QString& col, Buffer b = Buffer::Primary) const;
  Date GetItemDate(long row, int col, Buffer b = Buffer::Primary) const;
  DateTime GetItemDateTime(long row, const QString& col, Buffer b = Buffer::Primary) const;
  DateTime GetItemDateTime(long row, int col, Buffer b = Buffer::Primary) const;
  Time GetItemTime(long row, const QString& col, Buffer b = Buffer::Primary) const;
  Time GetItemTime(long row, int col, Buffer b = Buffer::Primary) const;
  // Sets a column's value (converted to the column's type); 1 ok, -1 bad row/column/value.
  long SetItem(long row, int col, const Value& v);
  long SetItem(long row, const QString& col, const Value& v);
  ItemStatus GetItemStatus(long row, int col, Buffer b = Buffer::Primary) const;  // col 0: the row
  long SetItemStatus(long row, int col, Buffer b, ItemStatus s);

  // ---- filter, sort, find, groups ----
  // -1 when the expression does not parse; the old criterion then stays.
  long SetFilter(const QString& expr);
  long Filter();
  QString filterText() const { return filter_; }
  // "name A, #3 D"; -1 when it does not parse.
  long SetSort(const QString& criteria);
  long Sort();
  // First row in start..end (end < start searches backwards) where expr is true; 0 none, -1 bad.
  long Find(const QString& expr, long start, long end);
  // First row at or after start where a group of this level breaks; 0 none, -1 bad level.
  long FindGroupChange(long start, int level) const;
  // Whether a group of this level begins at row (row 1 always; false for bad rows or levels).
  bool isGroupStart(long row, int level) const;

  // ---- selection, current row and column, edit text ----
  long SelectRow(long row, bool on);  // 0: all rows
  bool IsSelected(long row) const;
  long GetSelectedRow(long after) const;
  long GetRow() const { return curRow_; }
  long SetRow(long row);
  long ScrollToRow(long row);
  long firstVisibleRow() const { return topRow_; }
  int GetColumn() const { return curCol_; }
  QString GetColumnName() const;
  long SetColumn(int col);
  long SetColumn(const QString& col);
  // The text being edited in the current cell (gettext() in rules); set by the view.
  QString GetText() const { return editText_; }
  bool editPending() const { return editPending_; }
  long SetText(const QString& text);
  // Accepts the pending edit text into the current item: validation rule, itemchanged.
  // The text still open in the control's editor counts as pending, whatever has the focus.
  // 1 accepted (or nothing pending), -1 refused (the edit stays pending with the focus).
  long AcceptText();

  // ---- expressions ----
  // Evaluates an expression at a row (1-based; 0 for none); null when it does not parse.
  Value Evaluate(const QString& expr, long row) const;
  // The DataWindow of a drop-down DataWindow column (retrieved on first use when it takes
  // no arguments); null when the column has no such edit style.
  DataWindow* GetChild(const QString& column);
  // That drop-down's DataWindow read from the database now, once (made first when it was not
  // yet): null when the column has no such edit style, else the retrieve's result in `rows`.
  DataWindow* RetrieveChild(const QString& column, long* rows);
  // Display text of a column at a row: the code table's or drop-down's display value for the
  // stored value (the raw value when none matches); other columns give the raw value.
  QString LookUpDisplay(int col, long row) const;
  QString displayText(int col, long row) const;  // as shown: format applied
  // Height of detail row r in layout units.
  int rowHeight(long row) const;
  // Every detail row has the band's height (no height expression).
  bool rowHeightFixed() const;

  // ---- Describe / Modify ----
  QString Describe(const QString& request) const;  // several requests separated by blanks
  QString Modify(const QString& request);          // "" ok, else an error text

  // ---- redraw and pages ----
  long SetRedraw(bool on);
  bool redraw() const { return redraw_; }
  // Freeform with one row per page: the current page (row) and the count.
  long page() const;
  long pageCount() const;
  long pageOfRow(long row) const;
  long ScrollNextPage();
  long ScrollPriorPage();

  // ---- events ----
  // itemchanged: return AcceptValue, RejectKeepFocus or RejectMoveOn.
  using ItemChangedHandler = std::function<int(long row, const QString& column, const QString& data)>;
  void setItemChangedHandler(ItemChangedHandler h) { itemChanged_ = std::move(h); }
  // itemerror: return 0 to show the default message, 1 to show nothing.
  using ItemErrorHandler = std::function<int(long row, const QString& column, const QString& data)>;
  void setItemErrorHandler(ItemErrorHandler h) { itemError_ = std::move(h); }
  // Refused edits are reported here, after the itemerror handler when it lets them through;
  // nowhere when none is set.
  void setErrorSink(ErrorSink s) { errorSink_ = std::move(s); }

  // ---- internals the view, print and export use ----
  int columnCount() const;
  const Store& store() const { return *store_; }
  uint64_t generation() const { return gen_; }  // changes with every change of the rows
  // An expression parsed against this definition, cached by its text; null with a message.
  std::shared_ptr<const Expr> compile(const QString& text, QString* error = nullptr) const;
  long physicalRow(long row, Buffer b = Buffer::Primary) const;  // -1 when out of range
  // Sets the text typed into a cell as the user would and accepts it (row, column, text).
  long userEdit(long row, int col, const QString& text);

 protected:
  // Hooks for the control (the view follows the buffer through them).
  virtual void notifyDefinitionChanged() {}
  // The definition was set again as it was: the layout stands, the rows start afresh.
  virtual void notifyDefinitionReset() { notifyDefinitionChanged(); }
  virtual void notifyRowsReset() {}               // rows replaced, reordered or filtered
  virtual void notifyRowChanged(long /*row*/) {}  // one row's values changed
  virtual void notifyRowFocusChanged(long /*row*/) {}
  virtual void notifyColumnFocusChanged(int /*col*/) {}
  virtual void notifyItemChanged(long /*row*/, const QString& /*column*/) {}
  virtual void notifyScroll(long /*row*/) {}
  virtual void notifyLayoutChanged() {}  // Modify changed texts or properties
  virtual void takeEditorText() {}       // an open editor's changed text becomes the edit text

 private:
  std::vector<unsigned>& buf(Buffer b);
  const std::vector<unsigned>& buf(Buffer b) const;
  int colIndex(const QString& name) const;
  // Keeps a refused text pending and reports it; -1.
  long refuseEdit(long row, const QString& column, const QString& text, const QString& msg);
  long setValue(unsigned phys, int col, const Value& v, bool markModified);
  // Filtering of the rows in the buffers (Filter without reading left-out rows first).
  void applyFilter();
  // A retrieve narrowed by the filter's indexable part: the SELECT to run (with the row's
  // rowid as its last column) and its arguments; false when the filter cannot narrow it.
  bool narrowedSelect(const Args& args, QString* sql, Args* bound, QString* fullSql) const;
  // Reads the rows a narrowed retrieve left in the database into the filter buffer, in
  // the order the whole retrieve gives them.
  void completeFilterBuffer();
  QString describeOne(const QString& req) const;
  QString describeEvaluate(const QString& req) const;
  QString describeDataWindow(const QString& prop) const;
  QString modifyOne(const QString& req);
  QString modifyDataWindow(const QString& prop, const QString& value);
  friend struct Properties;  // the Describe/Modify table
  // No rows in any buffer, no current row, nothing pending.
  void dropRows();
  // The state a definition starts with: no rows, its own filter and sort.
  void startAfresh();
  // The definition to change: the shared one is copied first.
  Definition& ownDefinition();
  // A column's code-table data values read as numbers (null where one is no number), read
  // once for the table they came from.
  const std::vector<Value>& codeNumbers(int col, const ObjectDef& o) const;

  std::shared_ptr<const Definition> def_;
  bool defShared_ = false;  // def_ is the registry's, unchanged
  Transaction* trans_ = nullptr;
  std::unique_ptr<Store> store_;
  std::vector<unsigned> primary_, filtered_, deleted_;
  QString filter_, sortSpec_;
  std::shared_ptr<const Expr> filterExpr_;
  std::vector<std::pair<std::shared_ptr<const Expr>, bool>> sortKeys_;  // expression, descending
  QString sqlSelect_;
  // After a narrowed retrieve: the whole SELECT with rowids, its arguments and the rowid of
  // each row read (by physical row).
  bool narrowed_ = false;
  QString wholeSelect_;
  Args retrieveArgs_;
  std::vector<int64_t> rowids_;
  long curRow_ = 0, topRow_ = 1;
  int curCol_ = 1;
  QString editText_;
  bool editPending_ = false;
  bool redraw_ = true;
  uint64_t gen_ = 0;
  ItemChangedHandler itemChanged_;
  ItemErrorHandler itemError_;
  ErrorSink errorSink_;
  mutable std::map<QString, std::shared_ptr<const Expr>> exprCache_;
  struct CodeNumbers {
    const CodeEntry* of = nullptr;  // the table read, by its entries
    size_t size = 0;
    std::vector<Value> numbers;
  };
  mutable std::vector<CodeNumbers> codeNumbers_;  // by column (from 0)
  std::map<QString, std::unique_ptr<DataWindow>> children_;
  // The drop-down DataWindow of `column`, made when it is not yet (and then read when `read`
  // and it takes no arguments).
  DataWindow* child(const QString& column, bool read);
  std::map<QString, QString> dwProps_;
};

}  // namespace rt::dw
