// Definitions: the builder and the registry by name.
#include <QHash>
#include <QMutex>

#include "rt/dw/definition.h"

namespace rt::dw {

// Converts a 0x00BBGGRR value: the low byte is red, the next green, the next blue, and
// kTransparent maps to Qt::transparent instead of being split into bytes. Example: rgb(0, 128,
// 255) is 0xFF8000 and comes back as QColor(0, 128, 255).
QColor toQColor(long c) {
  if (c == kTransparent) return QColor(Qt::transparent);
  return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

QString ColumnDef::coltypeText() const {
  switch (type) {
    case ColType::Char:
      // A char column without a size reads as char(255), the same text the fallback after the
      // switch returns.
      return QString("char(%1)").arg(size > 0 ? size : 255);
    case ColType::Long:
      return "long";
    case ColType::Int:
      return "int";
    case ColType::Number:
      return "number";
    case ColType::Decimal:
      return QString("decimal(%1)").arg(size);
    case ColType::Date:
      return "date";
    case ColType::DateTime:
      return "datetime";
    case ColType::Time:
      return "time";
    case ColType::Timestamp:
      return "timestamp";
  }
  // Reached only for a type value outside the enumerators.
  return "char(255)";
}

// ---- objects ----
ObjectDef& ObjectDef::set(const QString& key, const QString& value, const QString& expr) {
  // Keys are lower-cased here and on every lookup, so "Font.Face" and "font.face" are one
  // property; setting a key again replaces both its value and its expression.
  props[key.toLower()] = Prop{value, expr};
  return *this;
}
ObjectDef& ObjectDef::at(int x, int y, int w, int h) {
  set("x", QString::number(x));
  set("y", QString::number(y));
  set("width", QString::number(w));
  return set("height", QString::number(h));
}
ObjectDef& ObjectDef::font(const QString& face, int height, int weight) {
  set("font.face", face);
  set("font.height", QString::number(height));
  return set("font.weight", QString::number(weight));
}
ObjectDef& ObjectDef::color(long c, const QString& expr) { return set("color", QString::number(c), expr); }
// Example: background(kTransparent) sets mode 1, while background(rgb(255, 255, 255)), or a
// transparent default with an expression, sets mode 2.
ObjectDef& ObjectDef::background(long c, const QString& expr) {
  // opaque when a colour can show: a transparent default with an expression is opaque too
  set("background.mode", c == kTransparent && expr.isEmpty() ? "1" : "2");
  return set("background.color", QString::number(c), expr);
}
ObjectDef& ObjectDef::format(const QString& f, const QString& expr) { return set("format", f, expr); }
ObjectDef& ObjectDef::align(int a) { return set("alignment", QString::number(a)); }
ObjectDef& ObjectDef::border(int b) { return set("border", QString::number(b)); }
ObjectDef& ObjectDef::visible(bool on, const QString& expr) { return set("visible", on ? "1" : "0", expr); }
ObjectDef& ObjectDef::tag(const QString& t) { return set("tag", t); }
ObjectDef& ObjectDef::limit(int n) { return set("edit.limit", QString::number(n)); }
// Sets the plain Edit style and the edit.codetable flag; hasCodeTable needs both together with at
// least one entry.
ObjectDef& ObjectDef::codeTable(std::vector<CodeEntry> entries) {
  edit = EditStyle::Edit;
  codes = std::move(entries);
  return set("edit.codetable", "yes");
}
// The required flag is kept as "yes" or "no" text, the form Describe answers.
ObjectDef& ObjectDef::ddlb(std::vector<CodeEntry> entries, bool required) {
  edit = EditStyle::DropDownList;
  codes = std::move(entries);
  return set("ddlb.required", required ? "yes" : "no");
}
// Only names are stored; codes stays as it was and does not decide whether the object has a code
// table.
ObjectDef& ObjectDef::dddw(const QString& dwName, const QString& displayCol, const QString& dataCol) {
  edit = EditStyle::DropDownDW;
  set("dddw.name", dwName);
  set("dddw.displaycolumn", displayCol);
  return set("dddw.datacolumn", dataCol);
}
ObjectDef& ObjectDef::checkBox(const QString& on, const QString& off, const QString& text) {
  edit = EditStyle::CheckBox;
  set("checkbox.on", on);
  set("checkbox.off", off);
  return set("checkbox.text", text);
}
ObjectDef& ObjectDef::radio(std::vector<CodeEntry> entries, int columns) {
  edit = EditStyle::RadioButtons;
  codes = std::move(entries);
  return set("radiobuttons.columns", QString::number(columns));
}
ObjectDef& ObjectDef::action(const QString& a) { return set("action", a); }

// The default applies only to a key never set; a key set to empty text returns empty text.
QString ObjectDef::get(const QString& key, const QString& def) const {
  auto it = props.find(key.toLower());
  return it == props.end() ? def : it->second.value;
}
QString ObjectDef::expr(const QString& key) const {
  auto it = props.find(key.toLower());
  return it == props.end() ? QString() : it->second.expr;
}
// The default also covers stored text that is not an integer, e.g. "12px" gives def.
int ObjectDef::getInt(const QString& key, int def) const {
  bool ok = false;
  int v = get(key).toInt(&ok);
  return ok ? v : def;
}
bool ObjectDef::hasCodeTable() const {
  if (edit == EditStyle::DropDownList || edit == EditStyle::RadioButtons) return !codes.empty();
  return edit == EditStyle::Edit && get("edit.codetable") == "yes" && !codes.empty();
}

// ---- definition ----
ColumnDef& Definition::column(const QString& n, ColType t, int size) {
  // dbName starts as the list name until db() changes it, and a decimal column given size 0 gets 2
  // places. columns is a deque, so the returned reference stays valid when later columns are
  // pushed back.
  ColumnDef c;
  c.name = n;
  c.dbName = n;
  c.type = t;
  c.size = size;
  if (t == ColType::Decimal && size == 0) c.size = 2;
  columns.push_back(c);
  return columns.back();
}

// A band whose name matches case-insensitively is updated in place instead of added twice; its
// heightExpr is left as it was. New bands are stored lower-case.
BandDef& Definition::band(const QString& n, int height, long color) {
  if (BandDef* b = findBand(n)) {
    b->height = height;
    b->color = color;
    return *b;
  }
  bands.push_back(BandDef{n.toLower(), height, color, QString()});
  return bands.back();
}

// The level is the group's 1-based position after the push, so the first group creates "header.1"
// and "trailer.1"; both bands are created even with height 0.
GroupDef& Definition::group(const QStringList& by, bool newPage, int headerHeight, int trailerHeight) {
  groups.push_back(GroupDef{by, newPage});
  int level = int(groups.size());
  band(QString("header.%1").arg(level), headerHeight);
  band(QString("trailer.%1").arg(level), trailerHeight);
  return groups.back();
}

// The band name is stored lower-case, the form syntax() writes out.
ObjectDef& Definition::object(const QString& n, ObjType t, const QString& band) {
  ObjectDef o;
  o.name = n;
  o.type = t;
  o.band = band.toLower();
  objects.push_back(o);
  return objects.back();
}

ObjectDef& Definition::text(const QString& n, const QString& band, const QString& text) {
  return object(n, ObjType::Text, band).set("text", text);
}

// The object takes its column's name, and its column field is what columnObject matches against.
ObjectDef& Definition::field(const QString& column, const QString& band) {
  ObjectDef& o = object(column, ObjType::Column, band);
  o.column = column;
  return o;
}

ObjectDef& Definition::compute(const QString& n, const QString& band, const QString& expr) {
  return object(n, ObjType::Compute, band).set("expression", expr);
}

ObjectDef& Definition::button(const QString& n, const QString& band, const QString& text, const QString& action) {
  return object(n, ObjType::Button, band).set("text", text).set("action", action);
}

// Adds only the main bands that are missing (detail 72 high, the rest 0), clamps rowsPerDetail to
// at least 1 and refills any emptied dbName.
void Definition::complete() {
  for (const char* b : {"header", "detail", "summary", "footer"})
    if (!findBand(b)) band(b, QString(b) == "detail" ? 72 : 0);
  if (rowsPerDetail < 1) rowsPerDetail = 1;
  for (auto& c : columns)
    if (c.dbName.isEmpty()) c.dbName = c.name;
}

// Linear and case-insensitive; the first match wins.
int Definition::columnIndex(const QString& n) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name.compare(n, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

const ObjectDef* Definition::findObject(const QString& n) const {
  for (auto& o : objects)
    if (o.name.compare(n, Qt::CaseInsensitive) == 0) return &o;
  return nullptr;
}
ObjectDef* Definition::findObject(const QString& n) {
  // Forwards to the const search so both overloads find the same object.
  return const_cast<ObjectDef*>(static_cast<const Definition*>(this)->findObject(n));
}

// Returns the first column object, in definition order, bound to column col's name; null for an
// index out of range or a column no object shows.
const ObjectDef* Definition::columnObject(int col) const {
  if (col < 0 || col >= int(columns.size())) return nullptr;
  for (auto& o : objects)
    if (o.type == ObjType::Column && o.column.compare(columns[size_t(col)].name, Qt::CaseInsensitive) == 0) return &o;
  return nullptr;
}

const BandDef* Definition::findBand(const QString& n) const {
  for (auto& b : bands)
    if (b.name.compare(n, Qt::CaseInsensitive) == 0) return &b;
  return nullptr;
}
BandDef* Definition::findBand(const QString& n) {
  return const_cast<BandDef*>(static_cast<const Definition*>(this)->findBand(n));
}

// Answers 0 both for a missing band and for a band of height 0.
int Definition::bandHeight(const QString& n) const {
  const BandDef* b = findBand(n);
  return b ? b->height : 0;
}

// ---- registry ----
namespace {
// builders holds the code per lower-case name, built caches each builder's raw result and shared
// caches completed copies; one mutex guards all three.
struct Registry {
  QMutex mutex;
  QHash<QString, DefinitionBuilder> builders;
  QHash<QString, std::shared_ptr<const Definition>> built;
  QHash<QString, std::shared_ptr<const Definition>> shared;  // completed, as DataWindows show them
};
Registry& registry() {
  // A function-local static is constructed on first use, so RegisterDefinition objects created
  // during static initialisation in any file find it ready.
  static Registry r;
  return r;
}

// The definition as its builder makes it, built once; null when the name is unknown.
std::shared_ptr<const Definition> built(const QString& name) {
  // The builder runs while the mutex is held, so a builder must not call back into these registry
  // functions: QMutex here is not recursive. A builder may rename the definition; an emptied name
  // is restored and a missing detail band is added.
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  QString key = name.toLower();
  auto it = r.built.find(key);
  if (it == r.built.end()) {
    auto b = r.builders.find(key);
    if (b == r.builders.end()) return nullptr;
    auto d = std::make_shared<Definition>();
    d->name = name;
    (*b)(*d);
    if (d->name.isEmpty()) d->name = name;
    if (!d->findBand("detail")) d->band("detail", 72);
    it = r.built.insert(key, d);
  }
  return *it;
}
}  // namespace

// Registering a name again replaces its builder and drops both caches, so the next lookup
// rebuilds; DataWindows already holding the old shared_ptr keep it.
void registerDefinition(const QString& name, DefinitionBuilder build) {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  r.builders.insert(name.toLower(), std::move(build));
  r.built.remove(name.toLower());
  r.shared.remove(name.toLower());
}

// Checks the builders only; nothing is built.
bool isDefinitionRegistered(const QString& name) {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  return r.builders.contains(name.toLower());
}

// The copy comes from the raw build, so complete() has not been applied to it.
std::shared_ptr<Definition> createDefinition(const QString& name) {
  auto d = built(name);
  // each DataWindow gets its own copy: Modify changes only that one
  return d ? std::make_shared<Definition>(*d) : nullptr;
}

std::shared_ptr<const Definition> sharedDefinition(const QString& name) {
  Registry& r = registry();
  {
    // The lock is released before createDefinition because built() takes the same mutex.
    QMutexLocker lock(&r.mutex);
    auto it = r.shared.find(name.toLower());
    if (it != r.shared.end()) return *it;
  }
  // Two callers missing the cache together may each build a copy; the later insert replaces the
  // earlier one in the hash, and each caller returns the copy it inserted.
  auto d = createDefinition(name);
  if (!d) return nullptr;
  d->complete();
  QMutexLocker lock(&r.mutex);
  return *r.shared.insert(name.toLower(), d);
}

}  // namespace rt::dw
