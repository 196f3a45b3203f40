#pragma once
// The DataWindow layer: definitions registered by name, row buffers with status,
// the expression language, Describe/Modify, the view widget and printing.
//
// Declaring a definition (in the owning subsystem's folder, registered at load time):
//
//   static rt::dw::RegisterDefinition d_oper("d_oper", [](rt::dw::Definition& d) {
//     d.style = rt::dw::Style::Grid;
//     d.select = "SELECT id, name, lev FROM czy WHERE lev >= ?";
//     d.arg("minlev", rt::dw::ColType::Long);
//     d.updateTable = "czy";
//     d.column("id", rt::dw::ColType::Char, 6).key();
//     d.column("name", rt::dw::ColType::Char, 10);
//     d.column("lev", rt::dw::ColType::Char, 1);
//     d.band("header", 76);
//     d.band("detail", 72);
//     d.text("id_t", "header", "编号").at(9, 4, 300, 64);
//     d.field("id").at(9, 4, 300, 64);
//     d.field("name").at(620, 4, 300, 64).tab(10).limit(10);  // tab order > 0: editable
//     d.field("lev").at(320, 4, 200, 64)
//         .codeTable({{"管理员", "9"}, {"操作员", "1"}})
//         .color(0, "if(lev='9', rgb(255,0,0), rgb(0,0,0))");
//     d.compute("c_count", "summary", "count(id for all)").at(9, 4, 300, 64);
//   });
//
// Using it from a window:
//
//   dw_1 = new rt::dw::DataWindowControl(this, "dw_1");
//   dw_1->setDataObject("d_oper");
//   dw_1->SetTransObject(rt::sqlca());
//   dw_1->Retrieve(1);
//   for (long r = 1; r <= dw_1->RowCount(); ++r) dw_1->GetItemString(r, "name");
//   dw_1->SetFilter("lev = '9' and name = " + rt::dw::Quote(sle_1->text())); dw_1->Filter();
//   dw_1->SetSort("name A"); dw_1->Sort();
//   dw_1->Describe("name_t.text"); dw_1->Modify("name_t.text='姓名▲'");
//   connect(dw_1, &rt::dw::DataWindowControl::clicked, this, [](long row, const QString& obj) {});
//   dw_1->setItemChangedHandler([](long row, const QString& col, const QString& data) { return 0; });
//   long job = rt::dw::PrintOpen("交易清单打印");  // -1: no printer
//   if (job > 0) { rt::dw::PrintDataWindow(job, *dw_1); rt::dw::PrintClose(job); }
//
// Rows and columns count from 1, as in the original. Every call is safe on any row:
// out-of-range rows give null / -1, never a crash.
#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <optional>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "rt/sql.h"
#include "rt/values.h"

namespace rt::dw {

// ============================================================================
// Definitions
// ============================================================================

enum class Style { Grid, Tabular, Freeform, Label, Group, NUp, Graph, Crosstab };
enum class ColType { Char, Long, Int, Number, Decimal, Date, DateTime, Time, Timestamp };
enum class ObjType {
  Column,
  Compute,
  Text,
  Datawindow,
  Bitmap,
  Button,
  Graph,
  GroupBox,
  Line,
  Ole,
  Ellipse,
  Rectangle,
  Report,
  RoundRectangle,
  TableBlob
};
enum class EditStyle { Edit, DropDownList, DropDownDW, CheckBox, RadioButtons };

// Colours as the original's long: 0x00BBGGRR.
constexpr long rgb(int r, int g, int b) { return long(r) | (long(g) << 8) | (long(b) << 16); }
constexpr long kTransparent = 536870912;
QColor toQColor(long c);

// One code-table entry: what is shown, and the stored value (as text).
struct CodeEntry {
  QString display;
  QString data;
};

struct ColumnDef {
  QString name;    // list column name
  QString dbName;  // table.column in the SELECT (defaults to name)
  ColType type = ColType::Char;
  int size = 0;  // char(n) length, decimal(n) places
  bool isKey = false;
  bool updatable = true;
  QString validation;  // rule, e.g. "real( gettext() ) >0"
  QString validationMsg;
  QString initial;  // initial value of an inserted row ("" = null)

  ColumnDef& db(const QString& n) {
    dbName = n;
    return *this;
  }
  ColumnDef& key(bool on = true) {
    isKey = on;
    return *this;
  }
  ColumnDef& update(bool on) {
    updatable = on;
    return *this;
  }
  ColumnDef& rule(const QString& expr, const QString& msg) {
    validation = expr;
    validationMsg = msg;
    return *this;
  }
  ColumnDef& init(const QString& v) {
    initial = v;
    return *this;
  }
  QString coltypeText() const;  // "char(20)", "decimal(2)", "long" ...
};

// A property value: static text, optionally given by an expression evaluated per row.
struct Prop {
  QString value;
  QString expr;
};

struct ObjectDef {
  QString name;
  ObjType type = ObjType::Text;
  QString band = "detail";
  QString column;  // column objects: the column's name
  // Every other property by its lower-case Describe name: "x", "y", "width", "height",
  // "text", "tag", "visible", "format", "alignment", "border", "color", "background.color",
  // "background.mode", "font.face", "font.height", "font.weight", "font.italic",
  // "font.underline", "expression", "action", "edit.limit", "edit.codetable", "ddlb.required",
  // "dddw.name", "dddw.displaycolumn", "dddw.datacolumn", "checkbox.on", "checkbox.off",
  // "checkbox.text", "radiobuttons.columns", "x1", "y1", "x2", "y2", "row_in_detail", ...
  std::map<QString, Prop> props;
  EditStyle edit = EditStyle::Edit;
  std::vector<CodeEntry> codes;  // code table / drop-down list values / radio buttons

  // builder
  ObjectDef& at(int x, int y, int w, int h);
  ObjectDef& set(const QString& key, const QString& value, const QString& expr = QString());
  ObjectDef& font(const QString& face, int height = -9, int weight = 400);
  ObjectDef& color(long c, const QString& expr = QString());
  ObjectDef& background(long c, const QString& expr = QString());
  ObjectDef& format(const QString& f, const QString& expr = QString());
  ObjectDef& align(int a);  // 0 left, 1 right, 2 center, 3 justify
  ObjectDef& border(int b);
  ObjectDef& visible(bool on, const QString& expr = QString());
  ObjectDef& tag(const QString& t);
  ObjectDef& limit(int n);                               // edit with a length limit
  ObjectDef& codeTable(std::vector<CodeEntry> entries);  // edit with a code table
  ObjectDef& ddlb(std::vector<CodeEntry> entries, bool required = false);
  ObjectDef& dddw(const QString& dwName, const QString& displayCol, const QString& dataCol);
  ObjectDef& checkBox(const QString& on, const QString& off, const QString& text = QString());
  ObjectDef& radio(std::vector<CodeEntry> entries, int columns);
  ObjectDef& action(const QString& a);
  ObjectDef& tab(int order) {
    return set("tabsequence", QString::number(order));
  }  // > 0: editable  // buttons: "pagenext", "pageprior", "print", "preview", "" (user)

  // Readers with defaults.
  QString get(const QString& key, const QString& def = QString()) const;
  QString expr(const QString& key) const;
  int getInt(const QString& key, int def = 0) const;
  bool hasCodeTable() const;
};

struct BandDef {
  QString name;  // "header", "detail", "summary", "footer", "header.1", "trailer.1"
  int height = 0;
  long color = kTransparent;
  QString heightExpr;  // detail height given per row
};

struct GroupDef {
  QStringList by;  // column names
  bool newPage = false;
};

struct ArgDef {
  QString name;
  ColType type = ColType::Char;
};

class Definition {
 public:
  QString name;
  Style style = Style::Grid;
  int units = 0;
  int rowsPerDetail = 1;
  QString select;
  std::vector<ArgDef> args;
  std::deque<ColumnDef> columns;
  std::vector<BandDef> bands;     // header, detail, summary, footer and group bands
  std::vector<GroupDef> groups;   // level 1 first
  std::deque<ObjectDef> objects;  // in definition order
  QString updateTable;            // empty: not updatable
  QString sort, filter;           // initial criteria
  long color = rgb(255, 255, 255);
  QString printer;      // set with Modify("DataWindow.printer=...")
  int rowsPerPage = 0;  // freeform: 1 shows one row per page (page()/pageCount())
  // print margins in layout units (left, top, right, bottom); unset: the job's own
  std::optional<QMargins> printMargins;

  // builder
  void arg(const QString& n, ColType t) { args.push_back({n, t}); }
  ColumnDef& column(const QString& n, ColType t, int size = 0);
  BandDef& band(const QString& n, int height, long color = kTransparent);
  GroupDef& group(const QStringList& by, bool newPage = false, int headerHeight = 0, int trailerHeight = 0);
  ObjectDef& text(const QString& n, const QString& band, const QString& text);
  ObjectDef& field(const QString& column, const QString& band = "detail");  // a column object
  ObjectDef& compute(const QString& n, const QString& band, const QString& expr);
  ObjectDef& button(const QString& n, const QString& band, const QString& text, const QString& action);
  ObjectDef& object(const QString& n, ObjType t, const QString& band);  // line, rectangle, bitmap ...

  // lookups (case-insensitive); -1 / null when absent
  int columnIndex(const QString& n) const;  // 0-based
  const ObjectDef* findObject(const QString& n) const;
  ObjectDef* findObject(const QString& n);
  const ObjectDef* columnObject(int col) const;  // the column object showing column col
  const BandDef* findBand(const QString& n) const;
  BandDef* findBand(const QString& n);
  int bandHeight(const QString& n) const;  // 0 when absent
  // Adds what every shown definition has: the four main bands, column names in the SELECT.
  void complete();
  QString syntax() const;  // DataWindow.Syntax
};

using DefinitionBuilder = std::function<void(Definition&)>;
void registerDefinition(const QString& name, DefinitionBuilder build);
bool isDefinitionRegistered(const QString& name);
// A fresh copy of a registered definition, or null.
std::shared_ptr<Definition> createDefinition(const QString& name);
// The registered definition as built once (bands and column names completed), shared by
// every DataWindow that shows it unchanged; null when the name is unknown.
std::shared_ptr<const Definition> sharedDefinition(const QString& name);

struct RegisterDefinition {
  RegisterDefinition(const char* name, DefinitionBuilder build) {
    registerDefinition(QString::fromUtf8(name), std::move(build));
  }
};

// A typed value as a quoted literal for a filter or find: Quote("O'Hara") -> 'O~'Hara'.
// Typed text never changes an expression's shape.
QString Quote(const QString& typed);

// ============================================================================
// Buffers and operations
// ============================================================================

enum class Buffer { Primary, Filter, Delete };
enum class ItemStatus { NotModified = 0, DataModified = 1, New = 2, NewModified = 3 };

class Store;  // row storage (column vectors)
class Expr;   // parsed expression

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
  // matches is an error. All or nothing (a savepoint of its own); 1 ok, -1 error with
  // SQLCode/SQLErrText of the transaction. Does not COMMIT.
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
  // Display text of a column at a row: the code table's or drop-down's display value for the
  // stored value (the raw value when none matches); other columns give the raw value.
  QString LookUpDisplay(int col, long row) const;
  QString displayText(int col, long row) const;  // as shown: format applied
  // Height of detail row r in layout units.
  int rowHeight(long row) const;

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
  virtual void notifyItemChanged(long /*row*/, const QString& /*column*/) {}
  virtual void notifyScroll(long /*row*/) {}
  virtual void notifyLayoutChanged() {}  // Modify changed texts or properties
  virtual void takeEditorText() {}       // an open editor's changed text becomes the edit text

 private:
  std::vector<unsigned>& buf(Buffer b);
  const std::vector<unsigned>& buf(Buffer b) const;
  int colIndex(const QString& name) const;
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
  QString modifyOne(const QString& req);
  // The state a definition starts with: no rows, its own filter and sort.
  void startAfresh();
  // The definition to change: the shared one is copied first.
  Definition& ownDefinition();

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
  mutable std::map<QString, std::shared_ptr<const Expr>> exprCache_;
  std::map<QString, std::unique_ptr<DataWindow>> children_;
  std::map<QString, QString> dwProps_;
};

// ============================================================================
// The view: a widget bound to a DataWindow
// ============================================================================

class DataWindowView;
class DataWindowModel;

class DataWindowControl : public QWidget, public DataWindow {
  Q_OBJECT
 public:
  explicit DataWindowControl(QWidget* parent = nullptr, const QString& name = QString());
  ~DataWindowControl() override;

  DataWindowView* view() const { return view_; }
  // The table view of grid/tabular styles (null for none) and its model.
  QAbstractItemView* itemView() const;
  DataWindowModel* model() const;

  // Fires the click path as a user's click (row 0 for a header or empty space).
  void click(long row, const QString& objectName);
  void doubleClick(long row, const QString& objectName);
  // Enter in the list (also while a cell is being edited): the enterKey signal, then the
  // handler; when it returns 0 (or there is none) the list's own handling follows: the
  // edit is accepted and the next row becomes current.
  void pressEnter();
  using EnterKeyHandler = std::function<int()>;
  void setEnterKeyHandler(EnterKeyHandler h) { enterHandler_ = std::move(h); }
  // Runs a built-in button action ("pagenext", "pageprior", "print", "preview").
  long buttonAction(const QString& action);

 signals:
  void clicked(long row, const QString& objectName);
  void doubleClicked(long row, const QString& objectName);
  void itemChanged(long row, const QString& column);
  void rowFocusChanged(long row);
  void enterKey();
  void buttonClicked(long row, const QString& objectName);
  void mouseMove(long row, const QString& objectName);

 protected:
  void notifyDefinitionChanged() override;
  void notifyDefinitionReset() override;
  void notifyRowsReset() override;
  void notifyRowChanged(long row) override;
  void notifyRowFocusChanged(long row) override;
  void notifyItemChanged(long row, const QString& column) override;
  void notifyScroll(long row) override;
  void notifyLayoutChanged() override;
  void takeEditorText() override;

 private:
  DataWindowView* view_ = nullptr;
  EnterKeyHandler enterHandler_;
};

// The model of grid/tabular views: one row per data row, one column per visible detail
// object; data is read on demand (nothing per row is built).
class DataWindowModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DataWindowModel(DataWindow* dw, QObject* parent = nullptr);
  int rowCount(const QModelIndex& p = QModelIndex()) const override;
  int columnCount(const QModelIndex& p = QModelIndex()) const override;
  QVariant data(const QModelIndex& i, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& i) const override;
  bool setData(const QModelIndex& i, const QVariant& v, int role) override;
  void rebuild();  // after a definition switch or a Modify of the layout
  void rowsReset();
  void rowChanged(long row);
  const ObjectDef* objectAt(int section) const;
  int sectionOf(const QString& objectName) const;

 signals:
  // A typed value was refused and stays pending in its cell (the view edits it again).
  void editRefused(const QModelIndex& index);

 private:
  DataWindow* dw_;
  int rows_ = 0;
  std::vector<QString> objects_;  // detail objects shown as columns
};

// ============================================================================
// Printing
// ============================================================================

// The printer for the next print job ("" = the default printer).
void setCurrentPrinter(const QString& name);
QString currentPrinter();
// Tests and headless runs: print jobs go to this PDF file instead of a printer ("" = off).
void setPrintToPdf(const QString& path);
// A print job: job number > 0, or -1 when no printer can be opened.
long PrintOpen(const QString& jobName = QString());
long PrintDataWindow(long job, DataWindow& dw);  // 1 ok, -1 failed
long PrintClose(long job);
long PrintCancel(long job);
// Prints a DataWindow alone (its own job); to a PDF file when path is given.
long Print(DataWindow& dw, const QString& pdfPath = QString());

}  // namespace rt::dw
