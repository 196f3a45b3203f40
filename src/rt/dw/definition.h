#pragma once
// DataWindow definitions: style, SELECT, columns, bands, groups and objects, registered by
// name in the folder of the subsystem that owns them.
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
#include <QColor>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rt::dw {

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

// Colours as 0x00BBGGRR.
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

}  // namespace rt::dw
