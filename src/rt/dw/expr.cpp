// The expression object: parsing, evaluation and typing by the engine's parts, and the
// part of a filter that SQLite can answer.
#include "rt/dw/expr.h"

#include <algorithm>
#include <set>

#include "rt/dw/expr_p.h"

namespace rt::dw {

using detail::Node;
using detail::Op;
using detail::RType;

Expr::~Expr() = default;

// Puts a tilde before each tilde, single quote and double quote, so a~"b becomes a~~~"b; reserve
// only sizes the first allocation, and the text still grows when more than four characters are
// escaped.
QString quoteLiteral(const QString& typed) {
  QString out;
  out.reserve(typed.size() + 4);
  for (QChar c : typed) {
    if (c == '~' || c == '\'' || c == '"') out += '~';
    out += c;
  }
  return out;
}

// The escaped text wrapped in single quotes: O'Brien gives 'O~'Brien'.
QString Quote(const QString& typed) { return "'" + quoteLiteral(typed) + "'"; }

// Text is trimmed and lowercased before the match, so " Yes " is true while "2" and "0" are false;
// a value that is neither null, number nor string counts as true.
bool truthy(const Value& v) {
  if (v.isNull()) return false;
  if (v.isNumber()) return v.toDouble() != 0;
  if (v.isString()) {
    QString s = v.toString().trimmed().toLower();
    return s == "true" || s == "yes" || s == "1";
  }
  return true;
}

// Error text is left to parseTree; on success the Expr keeps the source text and owns the tree.
// new is used because the constructor is private, which std::make_shared cannot reach.
std::shared_ptr<const Expr> Expr::parse(const QString& text, const Definition& def, QString* error) {
  auto root = detail::parseTree(text, def, error);
  if (!root) return nullptr;
  auto e = std::shared_ptr<Expr>(new Expr());
  e->text_ = text;
  e->root_ = std::move(root);
  return e;
}

// An Expr without a tree and a result type of RType::Unknown both give an empty text.
QString Expr::coltype(const Definition& def) const {
  if (!root_) return QString();
  switch (detail::resultType(*root_, def)) {
    case RType::Text:
      return "char(255)";
    case RType::Long:
      return "long";
    case RType::Number:
      return "number";
    case RType::Date:
      return "date";
    case RType::DateTime:
      return "datetime";
    case RType::Time:
      return "time";
    case RType::Unknown:
      break;
  }
  return QString();
}

// Both rely on root_ being set, as parse does for each Expr it returns; evalBool goes through
// truthy, so a text result of "yes" passes a filter.
Value Expr::eval(EvalContext& ctx) const { return detail::eval(*root_, ctx); }
bool Expr::evalBool(EvalContext& ctx) const { return truthy(detail::eval(*root_, ctx)); }
int Expr::plainColumn() const { return root_ && root_->op == Op::Col ? root_->col : -1; }

namespace {
// Adds each column the tree reads once, in first-seen order, and gives false as soon as a computed
// field, an aggregate or a function outside the set below is met, so today, now, getrow, page,
// gettext and rowcount all make it false.
bool rowInputsOf(const Node& n, std::vector<int>& cols) {
  // functions whose value follows from their arguments alone
  static const std::set<QString> pure = {
      "if",           "case",  "mod",    "abs",      "round",   "truncate", "int",      "ceiling",
      "rgb",          "real",  "double", "number",   "integer", "long",     "dec",      "string",
      "len",          "left",  "right",  "mid",      "pos",     "trim",     "lefttrim", "righttrim",
      "upper",        "lower", "isnull", "isnumber", "isdate",  "isnodate", "date",     "datetime",
      "time",         "year",  "month",  "day",      "hour",    "minute",   "second",   "daysafter",
      "relativedate", "fill",  "space",  "char",     "asc",     "max",      "min",      "lookupdisplay"};
  switch (n.op) {
    case Op::Col:
      if (std::find(cols.begin(), cols.end(), n.col) == cols.end()) cols.push_back(n.col);
      break;
    case Op::Compute:
    case Op::Agg:
      return false;
    case Op::Func:
      // A call whose function entry is missing counts as not pure.
      if (!n.fn || !pure.count(QString::fromLatin1(n.fn->name))) return false;
      break;
    default:
      break;
  }
  // The first child that fails ends the walk; whatever was gathered so far is dropped by
  // rowInputs.
  for (const auto& k : n.kids)
    if (!rowInputsOf(*k, cols)) return false;
  return true;
}
}  // namespace

// Collects into a local vector so cols keeps its old content whenever false is returned; for if(b
// > 0, upper(a), b), with a as column 0 and b as column 1, found is {1, 0} and cols becomes {0,
// 1}.
bool Expr::rowInputs(std::vector<int>* cols) const {
  std::vector<int> found;
  if (!root_ || !rowInputsOf(*root_, found)) return false;
  std::sort(found.begin(), found.end());
  *cols = std::move(found);
  return true;
}

namespace {
// A text compares equal in the list (without regard to case) only to itself when no
// character of it has another case form or is the folded form of another character.
bool caseless(const QString& s) {
  for (QChar c : s) {
    if (c.isSurrogate() || c.unicode() == 0xDF) return false;  // 0xDF: the fold of U+1E9E
    // A character that upper, lower or case folding changes could make a different text compare
    // equal when case is ignored, so it rules the text out; digits, spaces and punctuation pass.
    if (c.toUpper() != c || c.toLower() != c || c.toCaseFolded() != c) return false;
  }
  return true;
}

// Below 'A' no character has a case form or is the fold of one, so comparing without
// regard to case orders a text against it as SQLite's BINARY and NOCASE do.
bool belowLetters(const QString& s) {
  for (QChar c : s)
    if (c.unicode() >= 0x41) return false;
  return true;
}

// Gives a SQLite condition implied by the filter tree, or "" when nothing can be said; a call
// returning "" adds nothing to args, and parameters are appended in the order their ? marks
// appear.
QString narrowNode(const detail::Node& n, const std::function<QString(int)>& textColumn, Args& args) {
  switch (n.op) {
    case Op::And: {
      Args la, ra;
      QString l = narrowNode(*n.kids[0], textColumn, la), r = narrowNode(*n.kids[1], textColumn, ra);
      // Dropping one side of an AND only loosens the condition, so either side alone is enough.
      if (l.isEmpty() && r.isEmpty()) return QString();
      // la goes in before ra so the bound values follow the left-to-right order of the ? marks.
      args.insert(args.end(), la.begin(), la.end());
      args.insert(args.end(), ra.begin(), ra.end());
      if (l.isEmpty()) return r;
      if (r.isEmpty()) return l;
      return "(" + l + " AND " + r + ")";
    }
    case Op::Or: {
      Args la, ra;
      QString l = narrowNode(*n.kids[0], textColumn, la), r = narrowNode(*n.kids[1], textColumn, ra);
      // Dropping one side of an OR would shut out rows the other side lets through, so both sides
      // are needed.
      if (l.isEmpty() || r.isEmpty()) return QString();
      args.insert(args.end(), la.begin(), la.end());
      args.insert(args.end(), ra.begin(), ra.end());
      return "(" + l + " OR " + r + ")";
    }
    case Op::Eq:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: {
      const Node* col = n.kids[0].get();
      const Node* lit = n.kids[1].get();
      Op op = n.op;
      // A column on the right is moved to the left and the comparison mirrored: 'M' < name becomes
      // name > 'M'; = stays as it is.
      if (col->op != Op::Col) {
        std::swap(col, lit);
        if (op == Op::Lt) op = Op::Gt;
        else if (op == Op::Gt) op = Op::Lt;
        else if (op == Op::Le) op = Op::Ge;
        else if (op == Op::Ge) op = Op::Le;
      }
      if (col->op != Op::Col || lit->op != Op::Lit || !lit->lit.isString()) return QString();
      const QString text = lit->lit.toString();
      // Equality needs a text that equals only itself without regard to case, and an ordering
      // needs a text wholly below 'A': code >= '100' passes, name < 'K' gives "".
      if (op == Op::Eq ? !caseless(text) : !belowLetters(text)) return QString();
      const QString sql = textColumn(col->col);
      // An empty SQL text means the column is not one SQLite compares as the list does.
      if (sql.isEmpty()) return QString();
      const char* sym = op == Op::Eq   ? " = ?"
                        : op == Op::Lt ? " < ?"
                        : op == Op::Le ? " <= ?"
                        : op == Op::Gt ? " > ?"
                                       : " >= ?";
      args.push_back(Value(text));
      return sql + sym;
    }
    default:
      return QString();
  }
}
}  // namespace

// Works on a local list and appends it only when a condition came back, after whatever args
// already holds.
QString Expr::narrowingSql(const std::function<QString(int)>& textColumn, Args& args) const {
  if (!root_) return QString();
  Args out;
  QString sql = narrowNode(*root_, textColumn, out);
  if (!sql.isEmpty()) args.insert(args.end(), out.begin(), out.end());
  return sql;
}

}  // namespace rt::dw
