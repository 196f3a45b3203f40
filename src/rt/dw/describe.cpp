// Describe, Modify and the DataWindow.Syntax text.
#include "rt/dw/buffers.h"
#include "rt/dw/expr.h"

namespace rt::dw {

namespace {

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
  QStringList lines;
  QString proc = style == Style::Grid       ? "1"
                 : style == Style::Label    ? "2"
                 : style == Style::Graph    ? "3"
                 : style == Style::Crosstab ? "4"
                                            : "0";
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
    table << (i == 0 ? "table(" + l : " " + l);
  }
  QString tail = QString(" retrieve=\"%1\"").arg(esc(select));
  if (!updateTable.isEmpty()) tail += QString(" update=\"%1\" updatewhere=0 updatekeyinplace=no").arg(updateTable);
  if (!args.empty()) {
    QStringList as;
    for (auto& a : args) {
      bool num =
          a.type != ColType::Char && a.type != ColType::Date && a.type != ColType::DateTime && a.type != ColType::Time;
      as << QString("(\"%1\", %2)").arg(a.name, num ? "number" : "string");
    }
    tail += " arguments=(" + as.join(", ") + ")";
  }
  if (!sort.isEmpty()) tail += QString(" sort=\"%1\"").arg(esc(sort));
  table << (columns.empty() ? "table(" + tail + " )" : tail + " )");
  lines << table;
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
      int id = columnIndex(o.column) + 1;
      l += QString("id=%1 ").arg(id);
    }
    for (auto& [k, p] : o.props) {
      if (k == "row_in_detail") continue;
      QString v = p.expr.isEmpty() ? p.value : p.value + "\t" + p.expr;
      l += k + "=\"" + esc(v) + "\" ";
    }
    if (!o.codes.empty()) {
      QStringList vs;
      for (auto& e : o.codes) vs << e.display + "\t" + e.data;
      l += "values=\"" + esc(vs.join("/") + "/") + "\" ";
    }
    l += ")";
    lines << l;
  }
  return lines.join("\r\n");
}

// ---------------------------------------------------------------------------
QString DataWindow::Describe(const QString& request) const {
  QStringList reqs = splitRequests(request);
  if (reqs.isEmpty()) return QString();
  QStringList out;
  for (const QString& r : reqs) out << describeOne(r);
  return out.join("\n");
}

QString DataWindow::describeOne(const QString& reqIn) const {
  // a control without an object has no syntax: the export reads "" as an empty report
  if (!def_) return reqIn.trimmed().compare("datawindow.syntax", Qt::CaseInsensitive) == 0 ? QString() : QString("!");
  const Definition& d = *def_;
  QString req = reqIn.trimmed();
  QString low = req.toLower();

  // evaluate('expr', row)
  if (low.startsWith("evaluate(")) {
    int i = 9;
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

  int dot = req.indexOf('.');
  if (dot < 0) return "!";
  QString name = req.left(dot);
  QString prop = low.mid(dot + 1);

  if (name.compare("datawindow", Qt::CaseInsensitive) == 0) {
    if (prop == "syntax") return d.syntax();
    if (prop == "processing")
      return d.style == Style::Grid       ? "1"
             : d.style == Style::Label    ? "2"
             : d.style == Style::Graph    ? "3"
             : d.style == Style::Crosstab ? "4"
                                          : "0";
    if (prop == "units") return QString::number(d.units);
    if (prop == "rows_per_detail") return QString::number(d.rowsPerDetail);
    if (prop == "column.count") return QString::number(d.columns.size());
    if (prop == "objects") {
      QStringList n;
      for (auto& o : d.objects) n << o.name;
      return n.join("\t");
    }
    if (prop == "bands") {
      QStringList n{"header"};
      for (size_t g = 1; g <= d.groups.size(); ++g) n << QString("header.%1").arg(g);
      n << "detail";
      for (size_t g = d.groups.size(); g >= 1; --g) n << QString("trailer.%1").arg(g);
      n << "summary"
        << "footer";
      return n.join("\t");
    }
    if (prop == "table.select") return sqlSelect_;
    if (prop == "table.updatetable") return d.updateTable.isEmpty() ? "?" : d.updateTable;
    if (prop == "table.filter") return filter_.isEmpty() ? "?" : filter_;
    if (prop == "table.sort") return sortSpec_.isEmpty() ? "?" : sortSpec_;
    if (prop == "printer") return d.printer;
    if (prop == "color") return QString::number(d.color);
    if (prop == "type") return "datawindow";
    if (prop == "firstrowonpage") return QString::number(topRow_);
    auto it = dwProps_.find(prop);
    if (it != dwProps_.end()) return it->second;
    // band properties: DataWindow.<band>.height / .color, with header.N / trailer.N
    int last = prop.lastIndexOf('.');
    if (last > 0) {
      QString band = prop.left(last), what = prop.mid(last + 1);
      const BandDef* b = d.findBand(band);
      if (b) {
        if (what == "height") return QString::number(b->height);
        if (what == "color") return QString::number(b->color);
        if (what == "height.autosize") return "no";
      }
    }
    return "!";
  }

  // #n.prop: column n
  const ObjectDef* o = nullptr;
  int col = -1;
  if (name.startsWith('#')) {
    bool ok = false;
    int n = name.mid(1).toInt(&ok);
    if (!ok || n < 1 || n > columnCount()) return "!";
    col = n - 1;
    o = d.columnObject(col);
  } else {
    o = d.findObject(name);
    if (o && o->type == ObjType::Column) col = d.columnIndex(o->column);
    if (!o) col = d.columnIndex(name);
  }
  if (!o && col < 0) return "!";
  const ColumnDef* cd = col >= 0 ? &d.columns[size_t(col)] : nullptr;

  // column properties
  if (cd) {
    if (prop == "name") return cd->name;
    if (prop == "id") return QString::number(col + 1);
    if (prop == "coltype") return cd->coltypeText();
    if (prop == "dbname") return cd->dbName;
    if (prop == "key") return cd->isKey ? "yes" : "no";
    if (prop == "update") return cd->updatable ? "yes" : "no";
    if (prop == "validation") return cd->validation.isEmpty() ? "?" : cd->validation;
    if (prop == "validationmsg") return cd->validationMsg.isEmpty() ? "?" : cd->validationMsg;
    if (prop == "initial") return cd->initial.isEmpty() ? "?" : cd->initial;
    if (!o) {
      if (prop == "type") return "column";
      if (prop == "visible") return "0";
      return "!";
    }
  }
  if (prop == "type") return typeName(o->type);
  if (prop == "band") return o->band;
  if (prop == "name") return o->name;
  if (prop == "id") return "!";
  if (prop == "coltype") {
    if (o->type != ObjType::Compute) return "!";
    QString t = o->get("coltype");
    if (!t.isEmpty()) return t;
    // from the expression itself: a null or missing first row must not change the type
    auto e = compile(o->get("expression"));
    if (e && !(t = e->coltype(d)).isEmpty()) return t;
    Value v = Evaluate(o->get("expression"), RowCount() > 0 ? 1 : 0);
    if (v.isString()) return "char(255)";
    if (std::holds_alternative<Date>(v.raw())) return "date";
    if (std::holds_alternative<DateTime>(v.raw())) return "datetime";
    if (std::holds_alternative<Time>(v.raw())) return "time";
    if (std::holds_alternative<long long>(v.raw())) return "long";
    return "number";
  }
  if (prop == "text") {
    if (o->type != ObjType::Text && o->type != ObjType::Button && o->type != ObjType::GroupBox) return "!";
    QString t = o->get("text");
    QString e = t;
    e.replace("\"", "~\"");
    if (t.contains('\r') || t.contains('\n')) return "\"" + e + "\"";
    return e;
  }
  if (prop == "tag") {
    auto it = o->props.find("tag");
    return it == o->props.end() ? "?" : it->second.value;
  }
  if (prop == "expression") return o->type == ObjType::Compute ? o->get("expression") : "!";
  bool isCol = o->type == ObjType::Column;
  if (prop == "edit.codetable") {
    if (!isCol) return "!";
    return o->edit == EditStyle::Edit && o->get("edit.codetable") == "yes" ? "yes" : "no";
  }
  if (prop == "edit.limit") return isCol ? (o->edit == EditStyle::Edit ? o->get("edit.limit", "0") : "?") : "!";
  if (prop.startsWith("checkbox.")) {
    if (!isCol) return "!";
    if (o->edit != EditStyle::CheckBox) return "?";
    return o->get(prop);
  }
  if (prop.startsWith("dddw.")) {
    if (!isCol) return "!";
    if (o->edit != EditStyle::DropDownDW) return "?";
    return o->get(prop);
  }
  if (prop.startsWith("ddlb.")) {
    if (!isCol) return "!";
    if (o->edit != EditStyle::DropDownList) return "?";
    return o->get(prop, "no");
  }
  if (prop == "radiobuttons.columns") {
    if (!isCol) return "!";
    return o->edit == EditStyle::RadioButtons ? o->get(prop, "1") : "0";
  }
  if (prop == "edit.style") {
    if (!isCol) return "!";
    switch (o->edit) {
      case EditStyle::Edit:
        return "edit";
      case EditStyle::DropDownList:
        return "ddlb";
      case EditStyle::DropDownDW:
        return "dddw";
      case EditStyle::CheckBox:
        return "checkbox";
      case EditStyle::RadioButtons:
        return "radiobuttons";
    }
  }
  if (prop == "values") {
    if (!isCol) return "!";
    QStringList vs;
    for (auto& e : o->codes) vs << e.display + "\t" + e.data;
    return vs.isEmpty() ? QString() : vs.join("/") + "/";
  }
  if (prop == "format" && !(isCol || o->type == ObjType::Compute)) return "!";
  // properties that may carry an expression
  auto it = o->props.find(prop);
  QString value, expr;
  if (it != o->props.end()) {
    value = it->second.value;
    expr = it->second.expr;
  } else {
    value = defaultOf(*o, prop);
    if (value.isNull()) return "!";
  }
  if (!expr.isEmpty()) {
    // quotes inside come back escaped, so that evaluate("<expr>", r) reads the same text
    QString e = expr;
    e.replace("~", "~~").replace("\"", "~\"");
    return "\"" + value + "\t" + e + "\"";
  }
  return value;
}

// ---------------------------------------------------------------------------
QString DataWindow::Modify(const QString& request) {
  if (!def_) return "no DataWindow object";
  for (const QString& r : splitRequests(request)) {
    QString e = modifyOne(r);
    if (!e.isEmpty()) return e;
  }
  notifyLayoutChanged();
  return QString();
}

QString DataWindow::modifyOne(const QString& reqIn) {
  Definition& d = ownDefinition();
  QString req = reqIn.trimmed();
  int eq = req.indexOf('=');
  if (eq < 0) return "Line 1 Column 1: incorrect syntax.";
  QString lhs = req.left(eq).trimmed();
  int i = eq + 1;
  while (i < req.size() && req[i].isSpace()) ++i;
  QString value = readValue(req, i);
  int dot = lhs.indexOf('.');
  if (dot < 0) return "Unknown property " + lhs;
  QString name = lhs.left(dot);
  QString prop = lhs.mid(dot + 1).toLower();

  if (name.compare("datawindow", Qt::CaseInsensitive) == 0) {
    if (prop == "printer") {
      d.printer = value;
      return QString();
    }
    if (prop == "table.select") return SetSQLSelect(value) == 1 ? QString() : "Invalid SELECT";
    if (prop == "color") {
      d.color = value.toLong();
      return QString();
    }
    if (prop == "crosstab.staticmode" || prop.startsWith("print.") || prop == "readonly" || prop == "selected") {
      dwProps_[prop] = value;
      return QString();
    }
    int last = prop.lastIndexOf('.');
    if (last > 0) {
      BandDef* b = d.findBand(prop.left(last));
      QString what = prop.mid(last + 1);
      if (b && what == "height") {
        int tab = value.indexOf('\t');
        if (tab >= 0) {
          QString err;
          if (!compile(value.mid(tab + 1), &err)) return err;
          b->height = value.left(tab).toInt();
          b->heightExpr = value.mid(tab + 1);
        } else {
          b->height = value.toInt();
          b->heightExpr.clear();
        }
        return QString();
      }
      if (b && what == "color") {
        b->color = value.toLong();
        return QString();
      }
    }
    return "Unknown property DataWindow." + prop;
  }

  ObjectDef* o = nullptr;
  int col = -1;
  if (name.startsWith('#')) {
    bool ok = false;
    int n = name.mid(1).toInt(&ok);
    if (ok && n >= 1 && n <= int(d.columns.size())) col = n - 1;
    if (col >= 0) o = const_cast<ObjectDef*>(d.columnObject(col));
  } else {
    o = d.findObject(name);
    col = o ? (o->type == ObjType::Column ? d.columnIndex(o->column) : -1) : d.columnIndex(name);
  }
  static const QStringList columnProps = {"validation", "validationmsg", "initial", "update", "key"};
  if (!o || columnProps.contains(prop)) {
    if (col >= 0) {
      ColumnDef& cd = d.columns[size_t(col)];
      if (prop == "validation") {
        cd.validation = value;
        exprCache_.clear();
        return QString();
      }
      if (prop == "validationmsg") {
        cd.validationMsg = value;
        return QString();
      }
      if (prop == "initial") {
        cd.initial = value;
        return QString();
      }
      if (prop == "update") {
        cd.updatable = value.compare("yes", Qt::CaseInsensitive) == 0;
        return QString();
      }
      if (prop == "key") {
        cd.isKey = value.compare("yes", Qt::CaseInsensitive) == 0;
        return QString();
      }
    }
    return "Unknown object " + name;
  }
  static const QStringList readOnly = {"type", "band", "name", "id", "coltype"};
  if (readOnly.contains(prop)) return "Property " + prop + " cannot be modified";
  if (prop == "text" || prop == "tag" || prop == "expression") {
    if (prop == "expression") {
      QString err;
      if (!Expr::parse(value, d, &err)) return err;
      exprCache_.clear();
    }
    o->props[prop] = Prop{value, QString()};
    ++gen_;
    return QString();
  }
  int tab = value.indexOf('\t');
  if (tab >= 0) {
    QString expr = value.mid(tab + 1);
    QString err;
    if (!compile(expr, &err)) return err;
    o->props[prop] = Prop{value.left(tab), expr};
  } else {
    if (isGeometry(prop)) {
      bool ok = false;
      value.toInt(&ok);
      if (!ok) return "Invalid value for " + prop;
    }
    o->props[prop] = Prop{value, QString()};
  }
  ++gen_;
  return QString();
}

}  // namespace rt::dw
