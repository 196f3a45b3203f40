// Describe, Modify and the DataWindow.Syntax text.
#include "rt/dw/buffers.h"
#include "rt/dw/expr.h"

namespace rt::dw {

namespace {

// Gives the keyword syntax() writes before each object and the answer to Describe's "type"; "text"
// covers values outside the enumerators.
QString typeName(ObjType t) {
  switch (t) {
    case ObjType::Column:
      return "column";
    case ObjType::Compute:
      return "compute";
    case ObjType::Text:
      return "text";
    case ObjType::Datawindow:
      return "datawindow";
    case ObjType::Bitmap:
      return "bitmap";
    case ObjType::Button:
      return "button";
    case ObjType::Graph:
      return "graph";
    case ObjType::GroupBox:
      return "groupbox";
    case ObjType::Line:
      return "line";
    case ObjType::Ole:
      return "ole";
    case ObjType::Ellipse:
      return "ellipse";
    case ObjType::Rectangle:
      return "rectangle";
    case ObjType::Report:
      return "report";
    case ObjType::RoundRectangle:
      return "roundrectangle";
    case ObjType::TableBlob:
      return "tableblob";
  }
  return "text";
}

// Quoting of a text inside the syntax and of text answers: ~ and " escaped.
QString esc(const QString& s) {
  QString o;
  for (QChar c : s) {
    if (c == '"') o += "~\"";
    else if (c == '~') o += "~~";
    else if (c == '\r') o += "~r";
    else if (c == '\n') o += "~n";
    else if (c == '\t') o += "~t";
    else o += c;
  }
  return o;
}

// Defaults of object properties that are not set.
QString defaultOf(const ObjectDef& o, const QString& key) {
  // Keys with no entry give a null QString, which describeAny answers as "!". "format" defaults to
  // "[general]" only on column and compute objects; other types get null there too.
  static const std::map<QString, QString> common = {{"x", "0"},
                                                    {"y", "0"},
                                                    {"width", "0"},
                                                    {"height", "0"},
                                                    {"visible", "1"},
                                                    {"alignment", "0"},
                                                    {"border", "0"},
                                                    {"color", "0"},
                                                    {"background.color", "536870912"},
                                                    {"background.mode", "1"},
                                                    {"font.face", "Tahoma"},
                                                    {"font.height", "-9"},
                                                    {"font.weight", "400"},
                                                    {"font.italic", "0"},
                                                    {"font.underline", "0"},
                                                    {"font.strikethrough", "0"},
                                                    {"font.charset", "134"},
                                                    {"font.family", "2"},
                                                    {"font.pitch", "2"},
                                                    {"pointer", "Arrow!"},
                                                    {"moveable", "0"},
                                                    {"resizeable", "0"},
                                                    {"slideleft", "no"},
                                                    {"slideup", "no"},
                                                    {"row_in_detail", "1"}};
  auto it = common.find(key);
  if (it != common.end()) return it->second;
  if (key == "format" && (o.type == ObjType::Column || o.type == ObjType::Compute)) return "[general]";
  return QString();
}

// DataWindow.Processing: the style as a number.
QString processing(Style style) {
  return style == Style::Grid       ? "1"
         : style == Style::Label    ? "2"
         : style == Style::Graph    ? "3"
         : style == Style::Crosstab ? "4"
                                    : "0";
}

// The keys whose plain value Modify requires to be an integer.
bool isGeometry(const QString& k) {
  return k == "x" || k == "y" || k == "width" || k == "height" || k == "x1" || k == "y1" || k == "x2" || k == "y2";
}

// Reads one quoted or bare value from s at i (Modify); ~ escapes resolved.
QString readValue(const QString& s, int& i) {
  QString out;
  if (i < s.size() && (s[i] == '\'' || s[i] == '"')) {
    QChar q = s[i++];
    while (i < s.size() && s[i] != q) {
      if (s[i] == '~' && i + 1 < s.size()) {
        QChar e = s[i + 1];
        out += e == 't' ? QChar('\t') : e == 'r' ? QChar('\r') : e == 'n' ? QChar('\n') : e;
        i += 2;
        continue;
      }
      out += s[i++];
    }
    ++i;
    return out;
  }
  while (i < s.size() && !s[i].isSpace()) out += s[i++];
  return out;
}

// Splits a request list at blanks outside quotes and parentheses.
QStringList splitRequests(const QString& s) {
  QStringList out;
  QString cur;
  int depth = 0;
  QChar quote;
  for (int i = 0; i < s.size(); ++i) {
    QChar c = s[i];
    if (!quote.isNull()) {
      cur += c;
      if (c == '~' && i + 1 < s.size()) cur += s[++i];
      else if (c == quote) quote = QChar();
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c.isSpace() && depth == 0) {
      if (!cur.isEmpty()) out << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (!cur.isEmpty()) out << cur;
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
QString Definition::syntax() const {
  // Lines are joined with CRLF: the release line, the datawindow line with fixed print values, the
  // main bands, the table block, one group line per level, then one line per object.
  QStringList lines;
  QString proc = processing(style);
  lines << "release 9;";
  lines << QString(
               "datawindow(units=%1 timer_interval=0 color=%2 processing=%3 print.documentname=\"\" "
               "print.orientation=0 print.margin.left=110 print.margin.right=110 print.margin.top=96 "
               "print.margin.bottom=96 print.paper.source=0 print.paper.size=0 print.prompt=no "
               "rows_per_detail=%4 )")
               .arg(units)
               .arg(color)
               .arg(proc)
               .arg(rowsPerDetail);
  // Missing bands are skipped; group bands appear in the group lines instead.
  for (const char* b : {"header", "summary", "footer", "detail"})
    if (const BandDef* bd = findBand(b))
      lines << QString("%1(height=%2 color=\"%3\" )").arg(b).arg(bd->height).arg(bd->color);
  QStringList table;
  for (size_t i = 0; i < columns.size(); ++i) {
    const ColumnDef& c = columns[i];
    QString l = QString("column=(type=%1 updatewhereclause=yes ").arg(c.coltypeText());
    if (c.isKey) l += "key=yes ";
    l += QString("name=%1 dbname=\"%2\" ").arg(c.name, esc(c.dbName));
    if (!c.validation.isEmpty())
      l += QString("validation=\"%1\" validationmsg=\"%2\" ").arg(esc(c.validation), esc(c.validationMsg));
    l += ")";
    // The first column opens "table(" and later ones are indented; the tail closes the block, or
    // opens and closes it when there are no columns.
    table << (i == 0 ? "table(" + l : " " + l);
  }
  QString tail = QString(" retrieve=\"%1\"").arg(esc(select));
  if (!updateTable.isEmpty()) tail += QString(" update=\"%1\" updatewhere=0 updatekeyinplace=no").arg(updateTable);
  if (!args.empty()) {
    QStringList as;
    for (auto& a : args) {
      // Char, Date, DateTime and Time arguments are written as string, every other ColType as
      // number.
      bool num =
          a.type != ColType::Char && a.type != ColType::Date && a.type != ColType::DateTime && a.type != ColType::Time;
      as << QString("(\"%1\", %2)").arg(a.name, num ? "number" : "string");
    }
    tail += " arguments=(" + as.join(", ") + ")";
  }
  if (!sort.isEmpty()) tail += QString(" sort=\"%1\"").arg(esc(sort));
  table << (columns.empty() ? "table(" + tail + " )" : tail + " )");
  lines << table;
  // Heights come from the header.N and trailer.N bands (0 when absent); both group colours are
  // written as kTransparent whatever the bands hold.
  for (size_t g = 0; g < groups.size(); ++g) {
    QStringList by;
    for (auto& c : groups[g].by) by << "\"" + c + "\"";
    int level = int(g) + 1;
    lines << QString(
                 "group(level=%1 header.height=%2 trailer.height=%3 by=(%4 ) newpage=%5 header.color=\"%6\" "
                 "trailer.color=\"%7\" )")
                 .arg(level)
                 .arg(bandHeight(QString("header.%1").arg(level)))
                 .arg(bandHeight(QString("trailer.%1").arg(level)))
                 .arg(by.join(" "), groups[g].newPage ? "yes" : "no")
                 .arg(kTransparent)
                 .arg(kTransparent);
  }
  for (const ObjectDef& o : objects) {
    // name= and row_in_detail= come first: readers take the first of each on the line
    QString l = typeName(o.type) + "(name=" + o.name + " ";
    if (o.type == ObjType::Column) l += "row_in_detail=" + o.get("row_in_detail", "1") + " ";
    l += "band=" + o.band + " ";
    if (o.type == ObjType::Column) {
      // id is the 1-based column position, which Describe's "#n" names use.
      int id = columnIndex(o.column) + 1;
      l += QString("id=%1 ").arg(id);
    }
    for (auto& [k, p] : o.props) {
      if (k == "row_in_detail") continue;
      // A property with an expression is written as value, tab, expression in one quoted text, the
      // same form setAny accepts.
      QString v = p.expr.isEmpty() ? p.value : p.value + "\t" + p.expr;
      l += k + "=\"" + esc(v) + "\" ";
    }
    if (!o.codes.empty()) {
      QStringList vs;
      for (auto& e : o.codes) vs << e.display + "\t" + e.data;
      // Example: entries {"A","1"} and {"B","2"} give A<TAB>1/B<TAB>2/, and esc turns each tab
      // into ~t.
      l += "values=\"" + esc(vs.join("/") + "/") + "\" ";
    }
    l += ")";
    lines << l;
  }
  return lines.join("\r\n");
}

// ---------------------------------------------------------------------------
// The properties Describe reads and Modify sets, one row each: the name (a name ending in
// '.' covers every property below it), how Describe answers it and how Modify sets it. A
// null reader or setter leaves the property to the general rule of its kind.
struct Properties {
  // The tables describeOne and modifyOne consult before their general fallbacks.
  struct OfDataWindow {
    const char* name;
    QString (*describe)(const DataWindow&);
    QString (*modify)(DataWindow&, const QString& prop, const QString& value);  // "" ok, else an error text
  };
  struct OfColumn {
    const char* name;
    QString (*describe)(const ColumnDef&, int col);
    void (*modify)(DataWindow&, ColumnDef&, const QString& value);
  };
  struct OfObject {
    const char* name;
    QString (*describe)(const DataWindow&, const ObjectDef&, const QString& prop);
    QString (*modify)(DataWindow&, ObjectDef&, const QString& prop, const QString& value);
  };

  // Rows are scanned in order and the first match wins; a name ending in '.' matches by prefix, so
  // "print." covers "print.orientation".
  template <class Row, size_t N>
  static const Row* find(const Row (&rows)[N], const QString& prop) {
    for (const Row& r : rows) {
      const QLatin1StringView name(r.name);
      if (name.endsWith('.') ? prop.startsWith(name) : prop == name) return &r;
    }
    return nullptr;
  }

  // The value is stored verbatim in dwProps_, where describeDataWindow finds it for a property
  // without a reader.
  static QString keep(DataWindow& dw, const QString& prop, const QString& value) {
    dw.dwProps_[prop] = value;
    return QString();
  }
  // Built from the group count, not from which bands exist. Example: with two groups the answer
  // lists header, header.1, header.2, detail, trailer.2, trailer.1, summary, footer,
  // tab-separated.
  static QString bands(const Definition& d) {
    QStringList n{"header"};
    for (size_t g = 1; g <= d.groups.size(); ++g) n << QString("header.%1").arg(g);
    n << "detail";
    for (size_t g = d.groups.size(); g >= 1; --g) n << QString("trailer.%1").arg(g);
    n << "summary"
      << "footer";
    return n.join("\t");
  }
  // Unset text answers "?".
  static QString orUnset(const QString& v) { return v.isEmpty() ? "?" : v; }
  static QString yesNo(bool on) { return on ? "yes" : "no"; }
  static bool isYes(const QString& v) { return v.compare("yes", Qt::CaseInsensitive) == 0; }

  // clang-format off
  static constexpr OfDataWindow kDataWindow[] = {
      {"syntax", [](const DataWindow& dw) { return dw.def_->syntax(); }, nullptr},
      {"processing", [](const DataWindow& dw) { return processing(dw.def_->style); }, nullptr},
      {"units", [](const DataWindow& dw) { return QString::number(dw.def_->units); }, nullptr},
      {"rows_per_detail", [](const DataWindow& dw) { return QString::number(dw.def_->rowsPerDetail); }, nullptr},
      {"column.count", [](const DataWindow& dw) { return QString::number(dw.def_->columns.size()); }, nullptr},
      {"objects", [](const DataWindow& dw) {
         // Object names in definition order, tab-separated.
         QStringList n;
         for (auto& o : dw.def_->objects) n << o.name;
         return n.join("\t"); }, nullptr},
      {"bands", [](const DataWindow& dw) { return bands(*dw.def_); }, nullptr},
      {"table.select", [](const DataWindow& dw) { return dw.sqlSelect_; },
       [](DataWindow& dw, const QString&, const QString& v) { return dw.SetSQLSelect(v) == 1 ? QString() : "Invalid SELECT"; }},
      {"table.updatetable", [](const DataWindow& dw) { return orUnset(dw.def_->updateTable); }, nullptr},
      {"table.filter", [](const DataWindow& dw) { return orUnset(dw.filter_); }, nullptr},
      {"table.sort", [](const DataWindow& dw) { return orUnset(dw.sortSpec_); }, nullptr},
      {"printer", [](const DataWindow& dw) { return dw.def_->printer; },
       [](DataWindow& dw, const QString&, const QString& v) { dw.ownDefinition().printer = v; return QString(); }},
      {"color", [](const DataWindow& dw) { return QString::number(dw.def_->color); },
       [](DataWindow& dw, const QString&, const QString& v) { dw.ownDefinition().color = v.toLong(); return QString(); }},
      {"type", [](const DataWindow&) { return QString("datawindow"); }, nullptr},
      {"firstrowonpage", [](const DataWindow& dw) { return QString::number(dw.topRow_); }, nullptr},
      // kept as given and answered back
      {"crosstab.staticmode", nullptr, keep},
      {"print.", nullptr, keep},
      {"readonly", nullptr, keep},
      {"selected", nullptr, keep},
  };

  // Only key, update, validation, validationmsg and initial have setters; a change to validation
  // also clears exprCache_.
  static constexpr OfColumn kColumn[] = {
      {"name", [](const ColumnDef& cd, int) { return cd.name; }, nullptr},
      {"id", [](const ColumnDef&, int col) { return QString::number(col + 1); }, nullptr},
      {"coltype", [](const ColumnDef& cd, int) { return cd.coltypeText(); }, nullptr},
      {"dbname", [](const ColumnDef& cd, int) { return cd.dbName; }, nullptr},
      {"key", [](const ColumnDef& cd, int) { return yesNo(cd.isKey); },
       [](DataWindow&, ColumnDef& cd, const QString& v) { cd.isKey = isYes(v); }},
      {"update", [](const ColumnDef& cd, int) { return yesNo(cd.updatable); },
       [](DataWindow&, ColumnDef& cd, const QString& v) { cd.updatable = isYes(v); }},
      {"validation", [](const ColumnDef& cd, int) { return orUnset(cd.validation); },
       [](DataWindow& dw, ColumnDef& cd, const QString& v) { cd.validation = v; dw.exprCache_.clear(); }},
      {"validationmsg", [](const ColumnDef& cd, int) { return orUnset(cd.validationMsg); },
       [](DataWindow&, ColumnDef& cd, const QString& v) { cd.validationMsg = v; }},
      {"initial", [](const ColumnDef& cd, int) { return orUnset(cd.initial); },
       [](DataWindow&, ColumnDef& cd, const QString& v) { cd.initial = v; }},
  };
  // clang-format on

  static QString readOnly(DataWindow&, ObjectDef&, const QString& prop, const QString&) {
    // Nothing is changed; the text is Modify's error answer.
    return "Property " + prop + " cannot be modified";
  }
  // A property set as text alone: no expression after a tab.
  static QString plain(DataWindow& dw, ObjectDef& o, const QString& prop, const QString& value) {
    // Any expression stored earlier with the property is dropped, and gen_ is incremented.
    o.props[prop] = Prop{value, QString()};
    ++dw.gen_;
    return QString();
  }
  // The text is parsed against the definition before anything changes; on a parse error the
  // parser's message is returned and the property is left as it was.
  static QString setExpression(DataWindow& dw, ObjectDef& o, const QString& prop, const QString& value) {
    QString err;
    if (!Expr::parse(value, *dw.def_, &err)) return err;
    dw.exprCache_.clear();
    return plain(dw, o, prop, value);
  }
  // Any other property: "value" or "value<TAB>expression"; positions must be numbers.
  static QString setAny(DataWindow& dw, ObjectDef& o, const QString& prop, const QString& value) {
    int tab = value.indexOf('\t');
    if (tab >= 0) {
      QString expr = value.mid(tab + 1);
      QString err;
      if (!dw.compile(expr, &err)) return err;
      o.props[prop] = Prop{value.left(tab), expr};
      ++dw.gen_;
      return QString();
    }
    if (isGeometry(prop)) {
      bool ok = false;
      value.toInt(&ok);
      if (!ok) return "Invalid value for " + prop;
    }
    return plain(dw, o, prop, value);
  }
  // Any other property: its value, its default, or "default<TAB>expr" in quotes.
  static QString describeAny(const ObjectDef& o, const QString& prop) {
    auto it = o.props.find(prop);
    QString value, expr;
    if (it != o.props.end()) {
      value = it->second.value;
      expr = it->second.expr;
    } else {
      value = defaultOf(o, prop);
      if (value.isNull()) return "!";
    }
    if (expr.isEmpty()) return value;
    // quotes inside come back escaped, so that evaluate("<expr>", r) reads the same text
    expr.replace("~", "~~").replace("\"", "~\"");
    return "\"" + value + "\t" + expr + "\"";
  }
  // A stored coltype wins, then the compiled expression's own type; only when neither gives one is
  // the expression evaluated on row 1 (row 0 with no rows). Strings map to char(255), Date,
  // DateTime and Time to their names, integers to long and any other value to number.
  static QString coltype(const DataWindow& dw, const ObjectDef& o) {
    if (o.type != ObjType::Compute) return "!";
    QString t = o.get("coltype");
    if (!t.isEmpty()) return t;
    // from the expression itself: a null or missing first row must not change the type
    auto e = dw.compile(o.get("expression"));
    if (e && !(t = e->coltype(*dw.def_)).isEmpty()) return t;
    Value v = dw.Evaluate(o.get("expression"), dw.RowCount() > 0 ? 1 : 0);
    if (v.isString()) return "char(255)";
    if (std::holds_alternative<Date>(v.raw())) return "date";
    if (std::holds_alternative<DateTime>(v.raw())) return "datetime";
    if (std::holds_alternative<Time>(v.raw())) return "time";
    if (std::holds_alternative<long long>(v.raw())) return "long";
    return "number";
  }
  // Only text, button and groupbox objects answer; quotes come back as ~" and the whole text is
  // quoted only when it holds a line break.
  static QString text(const ObjectDef& o) {
    if (o.type != ObjType::Text && o.type != ObjType::Button && o.type != ObjType::GroupBox) return "!";
    QString t = o.get("text");
    QString e = t;
    e.replace("\"", "~\"");
    if (t.contains('\r') || t.contains('\n')) return "\"" + e + "\"";
    return e;
  }
  static QString editStyle(EditStyle s) {
    switch (s) {
      case EditStyle::DropDownList:
        return "ddlb";
      case EditStyle::DropDownDW:
        return "dddw";
      case EditStyle::CheckBox:
        return "checkbox";
      case EditStyle::RadioButtons:
        return "radiobuttons";
      default:
        return "edit";
    }
  }
  // A property of an edit style: "!" on other objects than columns, "?" on columns of
  // another edit style.
  static QString ofStyle(const ObjectDef& o, EditStyle s, const QString& prop, const QString& def) {
    if (o.type != ObjType::Column) return "!";
    return o.edit == s ? o.get(prop, def) : "?";
  }
  static bool isCol(const ObjectDef& o) { return o.type == ObjType::Column; }

  using D = const DataWindow&;
  using O = const ObjectDef&;
  using P = const QString&;
  // clang-format off
  static constexpr OfObject kObject[] = {
      {"type", [](D, O o, P) { return typeName(o.type); }, readOnly},
      {"band", [](D, O o, P) { return o.band; }, readOnly},
      {"name", [](D, O o, P) { return o.name; }, readOnly},
      {"id", [](D, O, P) { return QString("!"); }, readOnly},
      {"coltype", [](D dw, O o, P) { return coltype(dw, o); }, readOnly},
      {"text", [](D, O o, P) { return text(o); }, plain},
      {"tag", [](D, O o, P) {
         // Unlike describeAny, a tag never set answers "?", not "!".
         auto it = o.props.find("tag");
         return it == o.props.end() ? QString("?") : it->second.value; }, plain},
      {"expression", [](D, O o, P) { return o.type == ObjType::Compute ? o.get("expression") : "!"; }, setExpression},
      {"edit.codetable", [](D, O o, P) {
         // A drop-down list column answers "no" even with entries; only the Edit style with the
         // flag answers "yes".
         if (!isCol(o)) return QString("!");
         return yesNo(o.edit == EditStyle::Edit && o.get("edit.codetable") == "yes"); }, nullptr},
      {"edit.limit", [](D, O o, P p) { return ofStyle(o, EditStyle::Edit, p, "0"); }, nullptr},
      {"checkbox.", [](D, O o, P p) { return ofStyle(o, EditStyle::CheckBox, p, QString()); }, nullptr},
      {"dddw.", [](D, O o, P p) { return ofStyle(o, EditStyle::DropDownDW, p, QString()); }, nullptr},
      {"ddlb.", [](D, O o, P p) { return ofStyle(o, EditStyle::DropDownList, p, "no"); }, nullptr},
      {"radiobuttons.columns", [](D, O o, P p) {
         // Columns of another edit style answer "0"; radio-button columns default to 1.
         if (!isCol(o)) return QString("!");
         return o.edit == EditStyle::RadioButtons ? o.get(p, "1") : "0"; }, nullptr},
      {"edit.style", [](D, O o, P) { return isCol(o) ? editStyle(o.edit) : "!"; }, nullptr},
      {"values", [](D, O o, P) {
         // Empty text when the column has no entries.
         if (!isCol(o)) return QString("!");
         QStringList vs;
         for (auto& e : o.codes) vs << e.display + "\t" + e.data;
         return vs.isEmpty() ? QString() : vs.join("/") + "/"; }, nullptr},
      {"format", [](D, O o, P p) {
         // Only column and compute objects have a format.
         return isCol(o) || o.type == ObjType::Compute ? describeAny(o, p) : "!"; }, nullptr},
  };
  // clang-format on
};

// ---------------------------------------------------------------------------
QString DataWindow::Describe(const QString& request) const {
  // Each request is answered on its own and the answers are joined with newlines. Example:
  // "DataWindow.Units id.Name" gives "0\nid" for a definition with units 0 and a column id.
  QStringList reqs = splitRequests(request);
  if (reqs.isEmpty()) return QString();
  QStringList out;
  for (const QString& r : reqs) out << describeOne(r);
  return out.join("\n");
}

// req keeps its case; 9 is the length of the "evaluate(" prefix describeOne checked. The
// expression must be quoted; the row is the text after the commas up to the last ')'. Example:
// evaluate('count(id for all)', 0) evaluates on row 0. A bad row or an expression that does not
// compile answers "!", a null result empty text.
QString DataWindow::describeEvaluate(const QString& req) const {
  int i = 9;  // after "evaluate("
  while (i < req.size() && req[i].isSpace()) ++i;
  if (i >= req.size() || (req[i] != '\'' && req[i] != '"')) return "!";
  QString expr = readValue(req, i);
  while (i < req.size() && (req[i].isSpace() || req[i] == ',')) ++i;
  int close = req.lastIndexOf(')');
  if (close < i) return "!";
  bool ok = false;
  long row = req.mid(i, close - i).trimmed().toLong(&ok);
  if (!ok) return "!";
  QString err;
  if (!compile(expr, &err)) return "!";
  Value v = Evaluate(expr, row);
  return v.isNull() ? QString() : String(v);
}

// Looks in the table first, then in values kept by keep, then in band properties.
QString DataWindow::describeDataWindow(const QString& prop) const {
  const auto* row = Properties::find(Properties::kDataWindow, prop);
  if (row && row->describe) return row->describe(*this);
  auto it = dwProps_.find(prop);
  if (it != dwProps_.end()) return it->second;
  // band properties: DataWindow.<band>.height / .color, with header.N / trailer.N
  int last = prop.lastIndexOf('.');
  // The band name is everything before the last dot, e.g. "header.1.height" names band "header.1"
  // and property "height".
  const BandDef* b = last > 0 ? def_->findBand(prop.left(last)) : nullptr;
  if (!b) return "!";
  QString what = prop.mid(last + 1);
  if (what == "height") return QString::number(b->height);
  if (what == "color") return QString::number(b->color);
  if (what == "height.autosize") return "no";
  return "!";
}

// The object and the column a request names ("#3", a column object's, another object's or
// a column's name); col -1 when no column.
template <class Def, class Obj>
static void resolve(Def& d, const QString& name, Obj*& o, int& col) {
  o = nullptr;
  col = -1;
  if (name.startsWith('#')) {
    bool ok = false;
    int n = name.mid(1).toInt(&ok);
    if (ok && n >= 1 && n <= int(d.columns.size())) col = n - 1;
    // columnObject has only a const overload, so the cast lets Modify's non-const instance get a
    // writable object.
    if (col >= 0) o = const_cast<Obj*>(d.columnObject(col));
    return;
  }
  o = d.findObject(name);
  col = o ? (o->type == ObjType::Column ? d.columnIndex(o->column) : -1) : d.columnIndex(name);
}

QString DataWindow::describeOne(const QString& reqIn) const {
  // a control without an object has no syntax: the export reads "" as an empty report
  if (!def_) return reqIn.trimmed().compare("datawindow.syntax", Qt::CaseInsensitive) == 0 ? QString() : QString("!");
  // Order matters: evaluate(...), then DataWindow, then objects and columns.
  QString req = reqIn.trimmed();
  if (req.toLower().startsWith("evaluate(")) return describeEvaluate(req);
  int dot = req.indexOf('.');
  if (dot < 0) return "!";
  QString name = req.left(dot);
  // Only the property is lower-cased; name lookups are case-insensitive anyway.
  QString prop = req.mid(dot + 1).toLower();
  if (name.compare("datawindow", Qt::CaseInsensitive) == 0) return describeDataWindow(prop);
  const ObjectDef* o = nullptr;
  int col = -1;
  resolve(*def_, name, o, col);
  if (!o && col < 0) return "!";
  // Column properties take precedence over object properties of the same name, such as name and
  // id; a column shown by no object answers only those, plus type "column" and visible "0".
  if (col >= 0) {
    if (const auto* row = Properties::find(Properties::kColumn, prop))
      return row->describe(def_->columns[size_t(col)], col);
    if (!o) return prop == "type" ? "column" : prop == "visible" ? "0" : "!";
  }
  if (const auto* row = Properties::find(Properties::kObject, prop)) return row->describe(*this, *o, prop);
  return Properties::describeAny(*o, prop);
}

// ---------------------------------------------------------------------------
QString DataWindow::Modify(const QString& request) {
  // Requests are applied in order and the first error is returned at once; requests before it stay
  // applied and notifyLayoutChanged is called only when every request succeeds.
  if (!def_) return "no DataWindow object";
  for (const QString& r : splitRequests(request)) {
    QString e = modifyOne(r);
    if (!e.isEmpty()) return e;
  }
  notifyLayoutChanged();
  return QString();
}

// Example: "detail.height='72~tif(a>1,100,72)'" compiles the expression first, then stores height
// 72 and the expression. A value without a tab is taken whole, since left(-1) returns the entire
// string, and text that is not a number becomes 0.
QString DataWindow::modifyDataWindow(const QString& prop, const QString& value) {
  const auto* row = Properties::find(Properties::kDataWindow, prop);
  if (row && row->modify) return row->modify(*this, prop, value);
  int last = prop.lastIndexOf('.');
  BandDef* b = last > 0 ? ownDefinition().findBand(prop.left(last)) : nullptr;
  QString what = prop.mid(last + 1);
  if (b && what == "height") {
    int tab = value.indexOf('\t');
    QString expr = tab >= 0 ? value.mid(tab + 1) : QString();
    QString err;
    if (tab >= 0 && !compile(expr, &err)) return err;
    b->height = value.left(tab).toInt();
    b->heightExpr = expr;
    return QString();
  }
  if (b && what == "color") {
    b->color = value.toLong();
    return QString();
  }
  // Also reached for properties that have a reader but no setter, such as DataWindow.units.
  return "Unknown property DataWindow." + prop;
}

QString DataWindow::modifyOne(const QString& reqIn) {
  // The request changes the definition ownDefinition returns, not def_ directly.
  Definition& d = ownDefinition();
  QString req = reqIn.trimmed();
  int eq = req.indexOf('=');
  if (eq < 0) return "Line 1 Column 1: incorrect syntax.";
  QString lhs = req.left(eq).trimmed();
  int i = eq + 1;
  while (i < req.size() && req[i].isSpace()) ++i;
  // Only the first bare or quoted value after '=' is read; anything after it in the request is
  // ignored.
  QString value = readValue(req, i);
  int dot = lhs.indexOf('.');
  if (dot < 0) return "Unknown property " + lhs;
  QString name = lhs.left(dot);
  QString prop = lhs.mid(dot + 1).toLower();
  if (name.compare("datawindow", Qt::CaseInsensitive) == 0) return modifyDataWindow(prop, value);
  ObjectDef* o = nullptr;
  int col = -1;
  resolve(d, name, o, col);
  const auto* colRow = Properties::find(Properties::kColumn, prop);
  // Without an object (a bare column name or a "#n" no object shows) only column setters apply; a
  // column property with a setter goes to the column even when an object exists. Example:
  // "lev.Initial='1'" sets the initial value of column lev.
  if (!o || (colRow && colRow->modify)) {
    if (col < 0 || !colRow || !colRow->modify) return "Unknown object " + name;
    colRow->modify(*this, d.columns[size_t(col)], value);
    return QString();
  }
  const auto* row = Properties::find(Properties::kObject, prop);
  // Properties without a table setter fall to setAny.
  return (row && row->modify ? row->modify : Properties::setAny)(*this, *o, prop, value);
}

}  // namespace rt::dw
