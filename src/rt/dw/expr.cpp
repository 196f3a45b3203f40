#include "rt/dw/expr.h"

#include <QHash>
#include <climits>
#include <cmath>
#include <set>

#include "rt/dw/store.h"

namespace rt::dw {

enum class Op {
  Lit,
  Col,
  Compute,
  Neg,
  Not,
  Add,
  Sub,
  Mul,
  Div,
  Pow,
  And,
  Or,
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  In,
  Between,
  Like,
  Func,
  Agg
};

enum class Fn {
  If,
  Case,
  Mod,
  Abs,
  Round,
  Truncate,
  Int,
  Ceiling,
  GetRow,
  CurrentRow,
  Rgb,
  Page,
  PageCount,
  RowHeight,
  LookUpDisplay,
  Real,
  Integer,
  Long,
  Dec,
  Number,
  String,
  Len,
  Left,
  Right,
  Mid,
  Pos,
  Trim,
  LeftTrim,
  RightTrim,
  Upper,
  Lower,
  IsNull,
  IsNumber,
  IsDate,
  Date,
  DateTime,
  Time,
  Today,
  Now,
  Year,
  Month,
  Day,
  Hour,
  Minute,
  Second,
  DaysAfter,
  RelativeDate,
  GetText,
  Fill,
  Space,
  Char,
  Asc,
  Min2,
  Max2,
  RowCount,
  Bitmap,
  Describe,
  IsNoDate
};
enum class AggFn { Sum, Count, Avg, Max, Min, CumulativeSum, First, Last };

struct Node {
  Op op = Op::Lit;
  Value lit;
  int col = -1;
  Fn fn = Fn::If;
  AggFn agg = AggFn::Sum;
  int groupLevel = 0;    // 0: for all
  bool hasElse = false;  // case() with an else branch
  int height = 1;        // levels of the tree below and including this node
  QString name;
  std::vector<std::unique_ptr<Node>> kids;
  // aggregate cache: per row values for the generation it was built for
  mutable const DataWindow* cacheDw = nullptr;
  mutable uint64_t cacheGen = ~0ull;
  mutable std::vector<Value> cache;
};

Expr::~Expr() = default;

QString quoteLiteral(const QString& typed) {
  QString out;
  out.reserve(typed.size() + 4);
  for (QChar c : typed) {
    if (c == '~' || c == '\'' || c == '"') out += '~';
    out += c;
  }
  return out;
}

QString Quote(const QString& typed) { return "'" + quoteLiteral(typed) + "'"; }

bool truthy(const Value& v) {
  if (v.isNull()) return false;
  if (v.isNumber()) return v.toDouble() != 0;
  if (v.isString()) {
    QString s = v.toString().trimmed().toLower();
    return s == "true" || s == "yes" || s == "1";
  }
  return true;
}

// ---------------------------------------------------------------------------
// Parser
// ---------------------------------------------------------------------------
namespace {

// Bounds that keep parsing and evaluation off the end of the stack: nesting of the text
// (parentheses, calls, unary signs) and the height of the tree (a long chain a + b + ...).
constexpr int kMaxNesting = 400;
constexpr int kMaxHeight = 1000;

struct Tok {
  enum K { End, Num, Str, Id, Sym } k = End;
  QString s;
  Value num;
};

class Parser {
 public:
  Parser(const QString& t, const Definition& d, std::set<QString>& stack, int depth = 0)
      : src_(t), def_(d), stack_(stack), depth_(depth) {}
  std::unique_ptr<Node> run(QString* err) {
    try {
      next();
      auto n = orExpr();
      if (tok_.k != Tok::End) fail("unexpected '" + tok_.s + "'");
      return n;
    } catch (const QString& e) {
      if (err) *err = e;
      return nullptr;
    }
  }

 private:
  [[noreturn]] void fail(const QString& m) { throw QString("expression error: " + m + " in \"" + src_ + "\""); }

  // One level of nesting for as long as it lives.
  struct Nest {
    explicit Nest(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxNesting) p_.fail("nested too deeply");
    }
    ~Nest() { --p_.depth_; }
    Parser& p_;
  };
  // Works out a node's height from its children; a tree too high is refused.
  std::unique_ptr<Node> sealed(std::unique_ptr<Node> n) {
    int h = 0;
    for (const auto& k : n->kids) h = std::max(h, k->height);
    n->height = h + 1;
    if (n->height > kMaxHeight) fail("too long");
    return n;
  }

  void next() {
    while (i_ < src_.size() && src_[i_].isSpace()) ++i_;
    tok_ = Tok();
    if (i_ >= src_.size()) return;
    QChar c = src_[i_];
    if (c.isDigit() || (c == '.' && i_ + 1 < src_.size() && src_[i_ + 1].isDigit())) {
      int s = i_;
      while (i_ < src_.size() && (src_[i_].isDigit() || src_[i_] == '.')) ++i_;
      if (i_ < src_.size() && (src_[i_] == 'e' || src_[i_] == 'E') && i_ + 1 < src_.size() &&
          (src_[i_ + 1].isDigit() || src_[i_ + 1] == '-' || src_[i_ + 1] == '+')) {
        i_ += 2;
        while (i_ < src_.size() && src_[i_].isDigit()) ++i_;
      }
      QString t = src_.mid(s, i_ - s);
      tok_.k = Tok::Num;
      tok_.s = t;
      bool isInt = !t.contains('.') && !t.contains('e') && !t.contains('E');
      bool ok = false;
      long long v = isInt ? t.toLongLong(&ok) : 0;
      if (isInt && ok) tok_.num = Value(v);
      else if (auto d = Decimal::parse(t)) tok_.num = Value(*d);
      else fail("bad number " + t);
      return;
    }
    if (c == '\'' || c == '"') {
      QChar q = c;
      ++i_;
      QString out;
      while (true) {
        if (i_ >= src_.size()) fail("unterminated text");
        QChar d = src_[i_];
        if (d == '~' && i_ + 1 < src_.size()) {
          QChar e = src_[i_ + 1];
          if (e == 't') out += '\t';
          else if (e == 'r') out += '\r';
          else if (e == 'n') out += '\n';
          else out += e;
          i_ += 2;
          continue;
        }
        if (d == q) {
          ++i_;
          break;
        }
        out += d;
        ++i_;
      }
      tok_.k = Tok::Str;
      tok_.s = out;
      return;
    }
    if (c.isLetter() || c == '_' || c == '#' || c.unicode() > 127) {
      int s = i_;
      ++i_;
      while (i_ < src_.size() && (src_[i_].isLetterOrNumber() || src_[i_] == '_' || src_[i_] == '$' ||
                                  src_[i_] == '#' || src_[i_] == '%' || src_[i_].unicode() > 127))
        ++i_;
      tok_.k = Tok::Id;
      tok_.s = src_.mid(s, i_ - s);
      return;
    }
    static const char* two[] = {"<>", "<=", ">=", "!="};
    for (const char* t : two) {
      if (src_.mid(i_, 2) == QLatin1String(t)) {
        tok_.k = Tok::Sym;
        tok_.s = QString::fromLatin1(t);
        i_ += 2;
        return;
      }
    }
    if (QString("+-*/^=<>(),").contains(c)) {
      tok_.k = Tok::Sym;
      tok_.s = c;
      ++i_;
      return;
    }
    fail(QString("unexpected character '") + c + "'");
  }
  bool isSym(const char* s) const { return tok_.k == Tok::Sym && tok_.s == QLatin1String(s); }
  bool isWord(const char* w) const {
    return tok_.k == Tok::Id && tok_.s.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
  }
  void expect(const char* s) {
    if (!isSym(s)) fail(QString("expected '") + s + "'");
    next();
  }
  static std::unique_ptr<Node> make(Op op) {
    auto n = std::make_unique<Node>();
    n->op = op;
    return n;
  }
  std::unique_ptr<Node> bin(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
    auto n = make(op);
    n->kids.push_back(std::move(a));
    n->kids.push_back(std::move(b));
    return sealed(std::move(n));
  }

  std::unique_ptr<Node> orExpr() {
    Nest nest(*this);
    auto a = andExpr();
    while (isWord("or")) {
      next();
      a = bin(Op::Or, std::move(a), andExpr());
    }
    return a;
  }
  std::unique_ptr<Node> andExpr() {
    auto a = notExpr();
    while (isWord("and")) {
      next();
      a = bin(Op::And, std::move(a), notExpr());
    }
    return a;
  }
  std::unique_ptr<Node> notExpr() {
    if (isWord("not")) {
      Nest nest(*this);
      next();
      auto n = make(Op::Not);
      n->kids.push_back(notExpr());
      return sealed(std::move(n));
    }
    return cmpExpr();
  }
  std::unique_ptr<Node> cmpExpr() {
    auto a = addExpr();
    bool negate = false;
    if (isWord("not")) {  // not in / not like / not between
      negate = true;
      next();
      if (!isWord("in") && !isWord("like") && !isWord("between")) fail("expected in, like or between after not");
    }
    std::unique_ptr<Node> r;
    if (isSym("=")) {
      next();
      r = bin(Op::Eq, std::move(a), addExpr());
    } else if (isSym("<>") || isSym("!=")) {
      next();
      r = bin(Op::Ne, std::move(a), addExpr());
    } else if (isSym("<=")) {
      next();
      r = bin(Op::Le, std::move(a), addExpr());
    } else if (isSym(">=")) {
      next();
      r = bin(Op::Ge, std::move(a), addExpr());
    } else if (isSym("<")) {
      next();
      r = bin(Op::Lt, std::move(a), addExpr());
    } else if (isSym(">")) {
      next();
      r = bin(Op::Gt, std::move(a), addExpr());
    } else if (isWord("in")) {
      next();
      expect("(");
      r = make(Op::In);
      r->kids.push_back(std::move(a));
      while (true) {
        r->kids.push_back(addExpr());
        if (isSym(",")) {
          next();
          continue;
        }
        break;
      }
      expect(")");
      r = sealed(std::move(r));
    } else if (isWord("between")) {
      next();
      r = make(Op::Between);
      r->kids.push_back(std::move(a));
      r->kids.push_back(addExpr());
      if (!isWord("and")) fail("expected and in between");
      next();
      r->kids.push_back(addExpr());
      r = sealed(std::move(r));
    } else if (isWord("like")) {
      next();
      r = bin(Op::Like, std::move(a), addExpr());
    } else {
      if (negate) fail("bad not");
      return a;
    }
    if (negate) {
      auto n = make(Op::Not);
      n->kids.push_back(std::move(r));
      return sealed(std::move(n));
    }
    return r;
  }
  std::unique_ptr<Node> addExpr() {
    auto a = mulExpr();
    while (isSym("+") || isSym("-")) {
      Op op = isSym("+") ? Op::Add : Op::Sub;
      next();
      a = bin(op, std::move(a), mulExpr());
    }
    return a;
  }
  std::unique_ptr<Node> mulExpr() {
    auto a = powExpr();
    while (isSym("*") || isSym("/")) {
      Op op = isSym("*") ? Op::Mul : Op::Div;
      next();
      a = bin(op, std::move(a), powExpr());
    }
    return a;
  }
  std::unique_ptr<Node> powExpr() {
    auto a = unary();
    if (isSym("^")) {
      Nest nest(*this);
      next();
      return bin(Op::Pow, std::move(a), powExpr());
    }
    return a;
  }
  std::unique_ptr<Node> unary() {
    if (isSym("-") || isSym("+")) {
      Nest nest(*this);
      const bool minus = isSym("-");
      next();
      if (!minus) return unary();
      auto n = make(Op::Neg);
      n->kids.push_back(unary());
      return sealed(std::move(n));
    }
    return primary();
  }

  std::unique_ptr<Node> primary() {
    if (tok_.k == Tok::Num) {
      auto n = make(Op::Lit);
      n->lit = tok_.num;
      next();
      return n;
    }
    if (tok_.k == Tok::Str) {
      auto n = make(Op::Lit);
      n->lit = Value(tok_.s);
      next();
      return n;
    }
    if (isSym("(")) {
      next();
      auto n = orExpr();
      expect(")");
      return n;
    }
    if (tok_.k != Tok::Id) fail(tok_.k == Tok::End ? QString("unexpected end") : "unexpected '" + tok_.s + "'");
    QString id = tok_.s;
    next();
    if (isSym("(")) return call(id);
    return reference(id);
  }

  std::unique_ptr<Node> reference(const QString& id) {
    QString low = id.toLower();
    if (low == "true" || low == "false") {
      auto n = make(Op::Lit);
      n->lit = Value(low == "true");
      return n;
    }
    if (id.startsWith('#')) {
      bool ok = false;
      int k = id.mid(1).toInt(&ok);
      if (!ok || k < 1 || k > int(def_.columns.size())) fail("no column " + id);
      auto n = make(Op::Col);
      n->col = k - 1;
      return n;
    }
    int c = def_.columnIndex(id);
    if (c >= 0) {
      auto n = make(Op::Col);
      n->col = c;
      return n;
    }
    const ObjectDef* o = def_.findObject(id);
    if (o && o->type == ObjType::Column && (c = def_.columnIndex(o->column)) >= 0) {
      auto n = make(Op::Col);
      n->col = c;
      return n;
    }
    if (o && o->type == ObjType::Compute) {
      if (stack_.count(low)) fail("computed field " + id + " refers to itself");
      stack_.insert(low);
      Parser sub(o->get("expression"), def_, stack_, depth_);
      QString err;
      auto body = sub.run(&err);
      stack_.erase(low);
      if (!body) throw err;
      auto n = make(Op::Compute);
      n->name = o->name;
      n->kids.push_back(std::move(body));
      return sealed(std::move(n));
    }
    fail("unknown name " + id);
  }

  std::unique_ptr<Node> call(const QString& id) {
    QString f = id.toLower();
    next();  // (
    static const QHash<QString, AggFn> aggs = {{"sum", AggFn::Sum},     {"count", AggFn::Count},
                                               {"avg", AggFn::Avg},     {"cumulativesum", AggFn::CumulativeSum},
                                               {"first", AggFn::First}, {"last", AggFn::Last}};
    // max/min with one argument and a "for" clause are aggregates; with two they compare
    bool aggLike = aggs.contains(f) || f == "max" || f == "min";
    if (f == "case") return caseExpr();
    std::vector<std::unique_ptr<Node>> args;
    int level = 0;
    bool hadFor = false;
    if (!isSym(")")) {
      while (true) {
        args.push_back(orExpr());
        if (aggLike && isWord("for")) {
          next();
          hadFor = true;
          if (isWord("all")) {
            next();
            level = 0;
          } else if (isWord("group")) {
            next();
            if (tok_.k != Tok::Num) fail("expected group level");
            level = int(tok_.num.toLong());
            next();
          } else if (isWord("page")) {
            next();
            level = 0;
          } else fail("expected all, group or page after for");
          if (isWord("distinct")) next();
        }
        if (isSym(",")) {
          next();
          continue;
        }
        break;
      }
    }
    expect(")");
    if (aggLike && (aggs.contains(f) || (args.size() == 1))) {
      auto n = make(Op::Agg);
      if (f == "max") n->agg = AggFn::Max;
      else if (f == "min") n->agg = AggFn::Min;
      else n->agg = aggs.value(f);
      if (args.size() != 1) fail(id + " needs one argument");
      if (level < 0 || level > int(def_.groups.size())) fail("no group " + QString::number(level));
      n->groupLevel = level;
      n->kids = std::move(args);
      (void)hadFor;
      return sealed(std::move(n));
    }
    static const QHash<QString, std::pair<Fn, std::pair<int, int>>> fns = {
        {"if", {Fn::If, {3, 3}}},
        {"mod", {Fn::Mod, {2, 2}}},
        {"abs", {Fn::Abs, {1, 1}}},
        {"round", {Fn::Round, {2, 2}}},
        {"truncate", {Fn::Truncate, {2, 2}}},
        {"int", {Fn::Int, {1, 1}}},
        {"ceiling", {Fn::Ceiling, {1, 1}}},
        {"getrow", {Fn::GetRow, {0, 0}}},
        {"currentrow", {Fn::CurrentRow, {0, 0}}},
        {"rgb", {Fn::Rgb, {3, 3}}},
        {"page", {Fn::Page, {0, 0}}},
        {"pagecount", {Fn::PageCount, {0, 0}}},
        {"rowheight", {Fn::RowHeight, {0, 0}}},
        {"lookupdisplay", {Fn::LookUpDisplay, {1, 1}}},
        {"real", {Fn::Real, {1, 1}}},
        {"integer", {Fn::Integer, {1, 1}}},
        {"long", {Fn::Long, {1, 1}}},
        {"dec", {Fn::Dec, {1, 1}}},
        {"number", {Fn::Number, {1, 1}}},
        {"double", {Fn::Real, {1, 1}}},
        {"string", {Fn::String, {1, 2}}},
        {"len", {Fn::Len, {1, 1}}},
        {"left", {Fn::Left, {2, 2}}},
        {"right", {Fn::Right, {2, 2}}},
        {"mid", {Fn::Mid, {2, 3}}},
        {"pos", {Fn::Pos, {2, 3}}},
        {"trim", {Fn::Trim, {1, 1}}},
        {"lefttrim", {Fn::LeftTrim, {1, 1}}},
        {"righttrim", {Fn::RightTrim, {1, 1}}},
        {"upper", {Fn::Upper, {1, 1}}},
        {"lower", {Fn::Lower, {1, 1}}},
        {"isnull", {Fn::IsNull, {1, 1}}},
        {"isnumber", {Fn::IsNumber, {1, 1}}},
        {"isdate", {Fn::IsDate, {1, 1}}},
        {"date", {Fn::Date, {1, 3}}},
        {"datetime", {Fn::DateTime, {1, 2}}},
        {"time", {Fn::Time, {1, 3}}},
        {"today", {Fn::Today, {0, 0}}},
        {"now", {Fn::Now, {0, 0}}},
        {"year", {Fn::Year, {1, 1}}},
        {"month", {Fn::Month, {1, 1}}},
        {"day", {Fn::Day, {1, 1}}},
        {"hour", {Fn::Hour, {1, 1}}},
        {"minute", {Fn::Minute, {1, 1}}},
        {"second", {Fn::Second, {1, 1}}},
        {"daysafter", {Fn::DaysAfter, {2, 2}}},
        {"relativedate", {Fn::RelativeDate, {2, 2}}},
        {"gettext", {Fn::GetText, {0, 0}}},
        {"fill", {Fn::Fill, {2, 2}}},
        {"space", {Fn::Space, {1, 1}}},
        {"char", {Fn::Char, {1, 1}}},
        {"asc", {Fn::Asc, {1, 1}}},
        {"max", {Fn::Max2, {2, 2}}},
        {"min", {Fn::Min2, {2, 2}}},
        {"rowcount", {Fn::RowCount, {0, 0}}},
        {"bitmap", {Fn::Bitmap, {1, 1}}},
        {"describe", {Fn::Describe, {1, 1}}},
        {"isnodate", {Fn::IsNoDate, {1, 1}}}};
    auto it = fns.find(f);
    if (it == fns.end()) fail("unknown function " + id);
    auto sig = it.value();
    int n = int(args.size());
    if (n < sig.second.first || n > sig.second.second) fail("wrong number of arguments to " + id);
    auto node = make(Op::Func);
    node->fn = sig.first;
    node->name = f;
    node->kids = std::move(args);
    if (node->fn == Fn::LookUpDisplay && node->kids[0]->op != Op::Col) fail("LookUpDisplay needs a column");
    return sealed(std::move(node));
  }

  // case( x when a then r [when b, c then s] [else t] )
  std::unique_ptr<Node> caseExpr() {
    auto n = make(Op::Func);
    n->fn = Fn::Case;
    n->kids.push_back(orExpr());
    // kids: x, then pairs (value-list node, result), optional else marked by name "else"
    while (isWord("when")) {
      next();
      auto list = make(Op::In);  // values only; subject is kid 0 of the case
      while (true) {
        list->kids.push_back(addExpr());
        if (isSym(",")) {
          next();
          continue;
        }
        break;
      }
      if (!isWord("then")) fail("expected then");
      next();
      n->kids.push_back(sealed(std::move(list)));
      n->kids.push_back(orExpr());
    }
    if (isWord("else")) {
      next();
      n->hasElse = true;
      n->kids.push_back(orExpr());
    }
    expect(")");
    return sealed(std::move(n));
  }

  QString src_;
  const Definition& def_;
  std::set<QString>& stack_;
  int depth_ = 0;
  int i_ = 0;
  Tok tok_;
};

}  // namespace

std::shared_ptr<const Expr> Expr::parse(const QString& text, const Definition& def, QString* error) {
  std::set<QString> stack;
  Parser p(text, def, stack);
  auto root = p.run(error);
  if (!root) return nullptr;
  auto e = std::shared_ptr<Expr>(new Expr());
  e->text_ = text;
  e->root_ = std::move(root);
  return e;
}

// ---------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------
namespace {

Value eval(const Node& n, EvalContext& c);

bool isText(const Value& v) { return v.isString(); }

int cmpValues(const Value& a, const Value& b) {
  // a date compared with a text reads the text as a date
  if (a.isDateLike() && b.isString()) {
    DateTime d = parseDateTime(b.toString());
    if (d.isValid()) return Value::compare(a, Value(d));
  } else if (b.isDateLike() && a.isString()) {
    DateTime d = parseDateTime(a.toString());
    if (d.isValid()) return Value::compare(Value(d), b);
  } else if (a.isNumber() && b.isString()) {
    if (auto d = Decimal::parse(b.toString())) return Value::compare(a, Value(*d));
  } else if (b.isNumber() && a.isString()) {
    if (auto d = Decimal::parse(a.toString())) return Value::compare(Value(*d), b);
  }
  return Value::compare(a, b);
}

// Text of a column item or a text literal without building a QString.
bool textView(const Node& n, const EvalContext& c, QAnyStringView* out, bool* isNull) {
  if (n.op == Op::Lit && n.lit.isString()) {
    *out = QStringView(std::get<QString>(n.lit.raw()));
    *isNull = false;
    return true;
  }
  if (n.op == Op::Col && c.dw && c.phys != ~0u) {
    const Store& s = c.dw->store();
    if (s.kind(n.col) != Kind::Text) return false;
    *isNull = s.isNull(c.phys, n.col);
    if (!*isNull) *out = s.text(c.phys, n.col);
    return true;
  }
  return false;
}

Value arith(Op op, const Value& a, const Value& b) {
  if (a.isNull() || b.isNull()) return Value();
  if (op == Op::Add && (isText(a) || isText(b))) {
    // text + text, or text + number when the text is no number: concatenation, bounded
    const Value& t = isText(a) ? a : b;
    if ((isText(a) && isText(b)) || !Decimal::parse(t.toString())) {
      QString x = isText(a) ? a.toString() : String(a), y = isText(b) ? b.toString() : String(b);
      if (x.size() + y.size() > kMaxText) return Value();
      return Value(x + y);
    }
  }
  if (a.isDateLike() || b.isDateLike()) return Value();
  auto num = [](const Value& v) -> std::optional<Value> {
    if (v.isNumber()) return v;
    if (auto d = Decimal::parse(v.toString())) return Value(*d);
    return std::nullopt;
  };
  auto x = num(a), y = num(b);
  if (!x || !y) return Value();
  bool dbl = std::holds_alternative<double>(x->raw()) || std::holds_alternative<double>(y->raw());
  if (op == Op::Pow) return Value(std::pow(x->toDouble(), y->toDouble()));
  if (dbl) {
    double p = x->toDouble(), q = y->toDouble();
    switch (op) {
      case Op::Add:
        return Value(p + q);
      case Op::Sub:
        return Value(p - q);
      case Op::Mul:
        return Value(p * q);
      case Op::Div:
        return q == 0 ? Value() : Value(p / q);
      default:
        return Value();
    }
  }
  bool ints = std::holds_alternative<long long>(x->raw()) && std::holds_alternative<long long>(y->raw());
  if (ints && op != Op::Div) {
    long long p = x->toLong(), q = y->toLong(), r = 0;
    bool of = false;
    switch (op) {
      case Op::Add:
        of = __builtin_add_overflow(p, q, &r);
        break;
      case Op::Sub:
        of = __builtin_sub_overflow(p, q, &r);
        break;
      case Op::Mul:
        of = __builtin_mul_overflow(p, q, &r);
        break;
      default:
        break;
    }
    if (!of) return Value(r);
  }
  Decimal p = x->toDecimal(), q = y->toDecimal();
  Decimal r;
  switch (op) {
    case Op::Add:
      r = p + q;
      break;
    case Op::Sub:
      r = p - q;
      break;
    case Op::Mul:
      r = p * q;
      break;
    case Op::Div: {
      bool ok = true;
      r = Decimal::divide(p, q, &ok);
      if (!ok) return Value();
      break;
    }
    default:
      return Value();
  }
  // beyond what a decimal holds the result is the nearest double
  if (r.overflowed()) return arith(op, Value(x->toDouble()), Value(y->toDouble()));
  return Value(r);
}

bool likeMatch(QStringView s, QStringView p) {
  // % any run, _ one character; without case
  size_t si = 0, pi = 0, star = size_t(-1), mark = 0;
  while (si < size_t(s.size())) {
    if (pi < size_t(p.size()) && (p[pi] == '_' || p[pi].toLower() == s[si].toLower())) {
      ++si;
      ++pi;
    } else if (pi < size_t(p.size()) && p[pi] == '%') {
      star = pi++;
      mark = si;
    } else if (star != size_t(-1)) {
      pi = star + 1;
      si = ++mark;
    } else return false;
  }
  while (pi < size_t(p.size()) && p[pi] == '%') ++pi;
  return pi == size_t(p.size());
}

Value cmpNode(const Node& n, EvalContext& c) {
  const Node& l = *n.kids[0];
  const Node& r = *n.kids[1];
  int k;
  QAnyStringView lv, rv;
  bool ln = false, rn = false;
  if (textView(l, c, &lv, &ln) && textView(r, c, &rv, &rn)) {
    if (ln || rn) return Value();
    k = QAnyStringView::compare(lv, rv, Qt::CaseInsensitive);
  } else {
    Value a = eval(l, c), b = eval(r, c);
    if (a.isNull() || b.isNull()) return Value();
    k = cmpValues(a, b);
  }
  switch (n.op) {
    case Op::Eq:
      return Value(k == 0);
    case Op::Ne:
      return Value(k != 0);
    case Op::Lt:
      return Value(k < 0);
    case Op::Le:
      return Value(k <= 0);
    case Op::Gt:
      return Value(k > 0);
    case Op::Ge:
      return Value(k >= 0);
    default:
      return Value();
  }
}

long rowCountOf(const EvalContext& c) { return c.dw ? c.dw->RowCount() : 0; }

// Rows [first, last] of the group of the given level around row r (level 0: all rows).
std::pair<long, long> groupRange(const EvalContext& c, int level, long r) {
  long n = rowCountOf(c);
  if (level <= 0 || r < 1 || r > n) return {1, n};
  long first = r;
  while (first > 1 && !c.dw->isGroupStart(first, level)) --first;
  long last = r;
  while (last < n && !c.dw->isGroupStart(last + 1, level)) ++last;
  return {first, last};
}

Value aggregate(const Node& n, EvalContext& c) {
  if (!c.dw) return Value();
  long rows = rowCountOf(c);
  const Node& arg = *n.kids[0];
  // cumulative and group sums are kept per row for the data's generation
  if (n.agg == AggFn::CumulativeSum) {
    if (n.cacheDw != c.dw || n.cacheGen != c.dw->generation() || long(n.cache.size()) != rows) {
      n.cache.assign(size_t(rows), Value());
      Value run;
      long groupStart = 1;
      for (long r = 1; r <= rows; ++r) {
        if (n.groupLevel > 0 && r != groupStart && c.dw->isGroupStart(r, n.groupLevel)) {
          run = Value();
          groupStart = r;
        }
        EvalContext sub = c;
        sub.row = r;
        sub.phys = unsigned(c.dw->physicalRow(r));
        sub.depth = c.depth + 1;
        Value v = eval(arg, sub);
        if (!v.isNull()) run = run.isNull() ? arith(Op::Add, Value(0), v) : arith(Op::Add, run, v);
        n.cache[size_t(r - 1)] = run.isNull() ? Value(0) : run;
      }
      n.cacheDw = c.dw;
      n.cacheGen = c.dw->generation();
    }
    long r = c.row < 1 ? rows : std::min(c.row, rows);
    return r < 1 ? Value(0) : n.cache[size_t(r - 1)];
  }
  auto [first, last] = groupRange(c, n.groupLevel, c.row < 1 ? 1 : c.row);
  Value acc;
  long count = 0;
  for (long r = first; r <= last; ++r) {
    EvalContext sub = c;
    sub.row = r;
    sub.phys = unsigned(c.dw->physicalRow(r));
    sub.depth = c.depth + 1;
    Value v = eval(arg, sub);
    if (n.agg == AggFn::First && r == first) return v;
    if (n.agg == AggFn::Last && r == last) return v;
    if (v.isNull()) continue;
    ++count;
    switch (n.agg) {
      case AggFn::Sum:
      case AggFn::Avg:
        acc = acc.isNull() ? v : arith(Op::Add, acc, v);
        break;
      case AggFn::Max:
        if (acc.isNull() || cmpValues(v, acc) > 0) acc = v;
        break;
      case AggFn::Min:
        if (acc.isNull() || cmpValues(v, acc) < 0) acc = v;
        break;
      default:
        break;
    }
  }
  switch (n.agg) {
    case AggFn::Count:
      return Value((long long)count);
    case AggFn::Sum:
      return acc.isNull() ? Value(0) : acc;
    case AggFn::Avg:
      return count == 0 ? Value() : arith(Op::Div, acc, Value((long long)count));
    default:
      return acc;
  }
}

Value func(const Node& n, EvalContext& c) {
  auto arg = [&](int i) { return eval(*n.kids[size_t(i)], c); };
  // a text function of one argument: null stays null
  auto textOf = [](const Value& a, QString (*f)(const QString&)) { return a.isNull() ? a : Value(f(a.toString())); };
  switch (n.fn) {
    case Fn::If:
      return truthy(arg(0)) ? arg(1) : arg(2);
    case Fn::Case: {
      // kids: the subject, then (values, result) pairs, then the else result when given
      Value x = arg(0);
      size_t pairsEnd = n.kids.size() - (n.hasElse ? 1 : 0);
      for (size_t i = 1; i + 1 < pairsEnd; i += 2) {
        for (auto& v : n.kids[i]->kids) {
          Value w = eval(*v, c);
          if (!x.isNull() && !w.isNull() && cmpValues(x, w) == 0) return eval(*n.kids[i + 1], c);
        }
      }
      return n.hasElse ? eval(*n.kids.back(), c) : Value();
    }
    case Fn::Mod: {
      Value a = arg(0), b = arg(1);
      if (a.isNull() || b.isNull()) return Value();
      if (std::holds_alternative<long long>(a.raw()) && std::holds_alternative<long long>(b.raw())) {
        if (b.toLong() == 0) return Value();
        if (b.toLong() == -1) return Value(0);  // also for the most negative value, whose quotient overflows
        return Value(a.toLong() % b.toLong());
      }
      double q = b.toDouble();
      if (q == 0) return Value();
      return Value(std::fmod(a.toDouble(), q));
    }
    case Fn::Abs: {
      Value a = arg(0);
      if (a.isNull()) return a;
      if (std::holds_alternative<long long>(a.raw()))
        return a.toLong() == LLONG_MIN ? Value(-double(LLONG_MIN)) : Value(std::llabs(a.toLong()));
      if (std::holds_alternative<double>(a.raw())) return Value(std::fabs(a.toDouble()));
      Decimal d = a.toDecimal();
      return Value(d < Decimal(0) ? -d : d);
    }
    case Fn::Round:
    case Fn::Truncate: {
      Value a = arg(0), p = arg(1);
      if (a.isNull() || p.isNull()) return Value();
      Decimal d = a.toDecimal();
      int places = int(p.toLong());
      return Value(n.fn == Fn::Round ? d.round(places) : d.truncate(places));
    }
    case Fn::Int:
    case Fn::Ceiling: {
      Value a = arg(0);
      if (a.isNull()) return a;
      if (std::holds_alternative<long long>(a.raw())) return a;
      if (std::holds_alternative<Decimal>(a.raw())) {
        // exact for every decimal: the whole part, one step down (int) or up (ceiling) when a
        // fraction was dropped
        const Decimal d = std::get<Decimal>(a.raw()), w = d.truncate(0);
        if (w == d) return Value(w.toLongLong());
        return Value(w.toLongLong() + (n.fn == Fn::Int ? (d < Decimal(0) ? -1 : 0) : (d > Decimal(0) ? 1 : 0)));
      }
      const double v = n.fn == Fn::Int ? std::floor(a.toDouble()) : std::ceil(a.toDouble());
      if (std::isnan(v)) return Value();
      // a whole number beyond 64 bits stays a double
      if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return Value(v);
      return Value((long long)v);
    }
    case Fn::GetRow:
      return Value((long long)c.row);
    case Fn::CurrentRow:
      return Value((long long)(c.dw ? c.dw->GetRow() : 0));
    case Fn::RowCount:
      return Value((long long)rowCountOf(c));
    case Fn::Rgb: {
      Value r = arg(0), g = arg(1), b = arg(2);
      if (r.isNull() || g.isNull() || b.isNull()) return Value();
      return Value((long long)rgb(int(r.toLong()), int(g.toLong()), int(b.toLong())));
    }
    case Fn::Page: {
      if (c.page > 0) return Value((long long)c.page);
      return Value((long long)(c.dw ? c.dw->pageOfRow(c.row) : 1));
    }
    case Fn::PageCount: {
      if (c.pageCount > 0) return Value((long long)c.pageCount);
      return Value((long long)(c.dw ? c.dw->pageCount() : 1));
    }
    case Fn::RowHeight:
      return Value((long long)(c.dw ? c.dw->rowHeight(c.row) : 0));
    case Fn::LookUpDisplay:
      return c.dw ? Value(c.dw->LookUpDisplay(n.kids[0]->col + 1, c.row)) : Value();
    case Fn::Real:
    case Fn::Number: {
      Value a = arg(0);
      if (a.isNull()) return a;
      if (a.isNumber()) return Value(a.toDouble());
      if (!IsNumber(a.toString())) return Value(0.0);
      return Value(Real(a.toString()));
    }
    case Fn::Integer:
    case Fn::Long: {
      Value a = arg(0);
      if (a.isNull()) return a;
      if (a.isNumber()) return Value(a.toDecimal().truncate(0).toLongLong());
      return Value(Long(a.toString()));
    }
    case Fn::Dec: {
      Value a = arg(0);
      if (a.isNull()) return a;
      return Value(a.isNumber() ? a.toDecimal() : Dec(a.toString()));
    }
    case Fn::String: {
      Value a = arg(0);
      if (a.isNull()) return a;
      return Value(n.kids.size() > 1 ? String(a, arg(1).toString()) : String(a));
    }
    case Fn::Len: {
      Value a = arg(0);
      return a.isNull() ? a : Value(Len(a.toString()));
    }
    case Fn::Left: {
      Value a = arg(0), k = arg(1);
      return a.isNull() || k.isNull() ? Value() : Value(Left(a.toString(), k.toLong()));
    }
    case Fn::Right: {
      Value a = arg(0), k = arg(1);
      return a.isNull() || k.isNull() ? Value() : Value(Right(a.toString(), k.toLong()));
    }
    case Fn::Mid: {
      Value a = arg(0), s = arg(1);
      if (a.isNull() || s.isNull()) return Value();
      long long len = n.kids.size() > 2 ? arg(2).toLong() : -1;
      return Value(Mid(a.toString(), s.toLong(), len));
    }
    case Fn::Pos: {
      Value a = arg(0), f = arg(1);
      if (a.isNull() || f.isNull()) return Value();
      return Value(Pos(a.toString(), f.toString(), n.kids.size() > 2 ? arg(2).toLong() : 1));
    }
    case Fn::Trim:
      return textOf(arg(0), Trim);
    case Fn::LeftTrim:
      return textOf(arg(0), LeftTrim);
    case Fn::RightTrim:
      return textOf(arg(0), RightTrim);
    case Fn::Upper:
      return textOf(arg(0), Upper);
    case Fn::Lower:
      return textOf(arg(0), Lower);
    case Fn::IsNull:
      return Value(arg(0).isNull());
    case Fn::IsNoDate: {  // null, unreadable, or one of the "no date" values
      Value a = arg(0);
      if (a.isNull()) return Value(true);
      return Value(isNoDate(a.isDateLike() ? a.toDate() : parseDate(a.toString())));
    }
    case Fn::IsNumber: {
      Value a = arg(0);
      return Value(!a.isNull() && (a.isNumber() || IsNumber(a.toString())));
    }
    case Fn::IsDate: {
      Value a = arg(0);
      return Value(!a.isNull() && (a.isDateLike() || IsDate(a.toString())));
    }
    case Fn::Date: {
      if (n.kids.size() == 3) {
        Date d(int(arg(0).toLong()), int(arg(1).toLong()), int(arg(2).toLong()));
        return Value(d);
      }
      Value a = arg(0);
      if (a.isNull()) return a;
      Date d = a.isDateLike() ? a.toDate() : parseDate(a.toString());
      return Value(d);
    }
    case Fn::DateTime: {
      Value a = arg(0);
      if (a.isNull()) return a;
      if (n.kids.size() == 2) return Value(DateTime(a.toDate(), arg(1).toTime()));
      return Value(a.isDateLike() ? a.toDateTime() : parseDateTime(a.toString()));
    }
    case Fn::Time: {
      if (n.kids.size() == 3) return Value(Time(int(arg(0).toLong()), int(arg(1).toLong()), int(arg(2).toLong())));
      Value a = arg(0);
      if (a.isNull()) return a;
      return Value(a.isDateLike() ? a.toTime() : parseTime(a.toString()));
    }
    case Fn::Today:
      return Value(Today());
    case Fn::Now:
      return Value(Now().time());
    case Fn::Year:
    case Fn::Month:
    case Fn::Day: {
      Value a = arg(0);
      Date d = a.isDateLike() ? a.toDate() : parseDate(a.toString());
      if (!d.isValid()) return Value();
      return Value((long long)(n.fn == Fn::Year ? d.year() : n.fn == Fn::Month ? d.month() : d.day()));
    }
    case Fn::Hour:
    case Fn::Minute:
    case Fn::Second: {
      Value a = arg(0);
      Time t = a.isDateLike() ? a.toTime() : parseTime(a.toString());
      if (!t.isValid()) return Value();
      return Value((long long)(n.fn == Fn::Hour ? t.hour() : n.fn == Fn::Minute ? t.minute() : t.second()));
    }
    case Fn::DaysAfter: {
      Value a = arg(0), b = arg(1);
      Date x = a.isDateLike() ? a.toDate() : parseDate(a.toString());
      Date y = b.isDateLike() ? b.toDate() : parseDate(b.toString());
      if (!x.isValid() || !y.isValid()) return Value();
      return Value(DaysAfter(x, y));
    }
    case Fn::RelativeDate: {
      Value a = arg(0);
      Date x = a.isDateLike() ? a.toDate() : parseDate(a.toString());
      if (!x.isValid()) return Value();
      return Value(RelativeDate(x, arg(1).toLong()));
    }
    case Fn::GetText:
      return c.editText ? Value(*c.editText) : (c.dw ? Value(c.dw->GetText()) : Value(QString()));
    case Fn::Fill:
      return Value(Fill(arg(0).toString(), arg(1).toLong()));
    case Fn::Space:
      return Value(Space(arg(0).toLong()));
    case Fn::Char:
      return Value(QString(QChar(char16_t(arg(0).toLong()))));
    case Fn::Asc: {
      QString s = arg(0).toString();
      return s.isEmpty() ? Value(0) : Value((long long)s[0].unicode());
    }
    case Fn::Max2:
    case Fn::Min2: {
      Value a = arg(0), b = arg(1);
      if (a.isNull() || b.isNull()) return Value();
      int k = cmpValues(a, b);
      return (n.fn == Fn::Max2) == (k >= 0) ? a : b;
    }
    case Fn::Bitmap:
      return arg(0);
    case Fn::Describe:
      return c.dw ? Value(c.dw->Describe(arg(0).toString())) : Value();
  }
  return Value();
}

Value eval(const Node& n, EvalContext& c) {
  switch (n.op) {
    case Op::Lit:
      return n.lit;
    case Op::Col:
      return (c.dw && c.phys != ~0u) ? c.dw->store().get(c.phys, n.col) : Value();
    case Op::Compute: {
      if (c.depth > 64) return Value();
      EvalContext sub = c;
      sub.depth = c.depth + 1;
      return eval(*n.kids[0], sub);
    }
    case Op::Neg: {
      Value a = eval(*n.kids[0], c);
      return arith(Op::Sub, Value(0), a);
    }
    case Op::Not: {
      Value a = eval(*n.kids[0], c);
      if (a.isNull()) return Value();
      return Value(!truthy(a));
    }
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Pow:
      return arith(n.op, eval(*n.kids[0], c), eval(*n.kids[1], c));
    case Op::And: {
      Value a = eval(*n.kids[0], c);
      if (!a.isNull() && !truthy(a)) return Value(false);
      Value b = eval(*n.kids[1], c);
      if (!b.isNull() && !truthy(b)) return Value(false);
      if (a.isNull() || b.isNull()) return Value();
      return Value(true);
    }
    case Op::Or: {
      Value a = eval(*n.kids[0], c);
      if (truthy(a)) return Value(true);
      Value b = eval(*n.kids[1], c);
      if (truthy(b)) return Value(true);
      if (a.isNull() || b.isNull()) return Value();
      return Value(false);
    }
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
      return cmpNode(n, c);
    case Op::In: {
      Value x = eval(*n.kids[0], c);
      if (x.isNull()) return Value();
      for (size_t i = 1; i < n.kids.size(); ++i) {
        Value w = eval(*n.kids[i], c);
        if (!w.isNull() && cmpValues(x, w) == 0) return Value(true);
      }
      return Value(false);
    }
    case Op::Between: {
      Value x = eval(*n.kids[0], c), lo = eval(*n.kids[1], c), hi = eval(*n.kids[2], c);
      if (x.isNull() || lo.isNull() || hi.isNull()) return Value();
      return Value(cmpValues(x, lo) >= 0 && cmpValues(x, hi) <= 0);
    }
    case Op::Like: {
      Value x = eval(*n.kids[0], c), p = eval(*n.kids[1], c);
      if (x.isNull() || p.isNull()) return Value();
      return Value(likeMatch(x.toString(), p.toString()));
    }
    case Op::Func:
      return func(n, c);
    case Op::Agg:
      return aggregate(n, c);
  }
  return Value();
}

}  // namespace

namespace {

enum class RType { Unknown, Text, Long, Number, Date, DateTime, Time };

RType resultType(const Node& n, const Definition& d) {
  auto kid = [&](size_t i) { return i < n.kids.size() ? resultType(*n.kids[i], d) : RType::Unknown; };
  auto numeric = [](RType a, RType b) {
    if (a == RType::Unknown || b == RType::Unknown) return RType::Unknown;
    return a == RType::Long && b == RType::Long ? RType::Long : RType::Number;
  };
  auto firstKnown = [](std::initializer_list<RType> ts) {
    for (RType t : ts)
      if (t != RType::Unknown) return t;
    return RType::Unknown;
  };
  switch (n.op) {
    case Op::Lit:
      if (n.lit.isString()) return RType::Text;
      if (std::holds_alternative<long long>(n.lit.raw())) return RType::Long;
      if (n.lit.isNumber()) return RType::Number;
      if (std::holds_alternative<Date>(n.lit.raw())) return RType::Date;
      if (std::holds_alternative<DateTime>(n.lit.raw())) return RType::DateTime;
      if (std::holds_alternative<Time>(n.lit.raw())) return RType::Time;
      return RType::Unknown;
    case Op::Col:
      if (n.col < 0 || n.col >= int(d.columns.size())) return RType::Unknown;
      switch (d.columns[size_t(n.col)].type) {
        case ColType::Char:
          return RType::Text;
        case ColType::Long:
        case ColType::Int:
          return RType::Long;
        case ColType::Number:
        case ColType::Decimal:
          return RType::Number;
        case ColType::Date:
          return RType::Date;
        case ColType::DateTime:
        case ColType::Timestamp:
          return RType::DateTime;
        case ColType::Time:
          return RType::Time;
      }
      return RType::Unknown;
    case Op::Compute:
      return kid(0);
    case Op::Neg:
      return kid(0) == RType::Long ? RType::Long : RType::Number;
    case Op::Add: {
      RType a = kid(0), b = kid(1);
      if (a == RType::Text || b == RType::Text) return RType::Text;
      return numeric(a, b);
    }
    case Op::Sub:
    case Op::Mul:
      return numeric(kid(0), kid(1));
    case Op::Div:
    case Op::Pow:
      return RType::Number;
    case Op::Not:
    case Op::And:
    case Op::Or:
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
    case Op::In:
    case Op::Between:
    case Op::Like:
      return RType::Long;
    case Op::Agg:
      switch (n.agg) {
        case AggFn::Count:
          return RType::Long;
        case AggFn::Avg:
          return RType::Number;
        case AggFn::Sum:
        case AggFn::CumulativeSum:
          return kid(0) == RType::Long ? RType::Long : RType::Number;
        default:
          return kid(0);
      }
    case Op::Func:
      break;
  }
  switch (n.fn) {
    case Fn::If:
      return firstKnown({kid(1), kid(2)});
    case Fn::Case: {
      // kids: subject, (values, result) pairs, else
      for (size_t i = 2; i < n.kids.size(); i += 2)
        if (RType t = kid(i); t != RType::Unknown) return t;
      return n.hasElse ? kid(n.kids.size() - 1) : RType::Unknown;
    }
    case Fn::Mod:
    case Fn::Min2:
    case Fn::Max2:
      return numeric(kid(0), kid(1)) == RType::Unknown ? firstKnown({kid(0), kid(1)}) : numeric(kid(0), kid(1));
    case Fn::Abs:
      return kid(0) == RType::Long ? RType::Long : RType::Number;
    case Fn::Round:
    case Fn::Truncate:
    case Fn::Real:
    case Fn::Number:
    case Fn::Dec:
      return RType::Number;
    case Fn::Int:
    case Fn::Ceiling:
    case Fn::GetRow:
    case Fn::CurrentRow:
    case Fn::Rgb:
    case Fn::Page:
    case Fn::PageCount:
    case Fn::RowHeight:
    case Fn::Integer:
    case Fn::Long:
    case Fn::Len:
    case Fn::Pos:
    case Fn::IsNull:
    case Fn::IsNumber:
    case Fn::IsDate:
    case Fn::IsNoDate:
    case Fn::Year:
    case Fn::Month:
    case Fn::Day:
    case Fn::Hour:
    case Fn::Minute:
    case Fn::Second:
    case Fn::DaysAfter:
    case Fn::Asc:
    case Fn::RowCount:
      return RType::Long;
    case Fn::LookUpDisplay:
    case Fn::String:
    case Fn::Left:
    case Fn::Right:
    case Fn::Mid:
    case Fn::Trim:
    case Fn::LeftTrim:
    case Fn::RightTrim:
    case Fn::Upper:
    case Fn::Lower:
    case Fn::GetText:
    case Fn::Fill:
    case Fn::Space:
    case Fn::Char:
    case Fn::Describe:
      return RType::Text;
    case Fn::Date:
    case Fn::RelativeDate:
    case Fn::Today:
      return RType::Date;
    case Fn::DateTime:
      return RType::DateTime;
    case Fn::Time:
    case Fn::Now:
      return RType::Time;
    case Fn::Bitmap:
      return kid(0);
  }
  return RType::Unknown;
}

}  // namespace

QString Expr::coltype(const Definition& def) const {
  if (!root_) return QString();
  switch (resultType(*root_, def)) {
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

Value Expr::eval(EvalContext& ctx) const { return rt::dw::eval(*root_, ctx); }
int Expr::plainColumn() const { return root_ && root_->op == Op::Col ? root_->col : -1; }

namespace {
// A text compares equal in the list (without regard to case) only to itself when no
// character of it has another case form or is the folded form of another character.
bool caseless(const QString& s) {
  for (QChar c : s) {
    if (c.isSurrogate() || c.unicode() == 0xDF) return false;  // 0xDF: the fold of U+1E9E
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

QString narrowNode(const Node& n, const std::function<QString(int)>& textColumn, Args& args) {
  switch (n.op) {
    case Op::And: {
      Args la, ra;
      QString l = narrowNode(*n.kids[0], textColumn, la), r = narrowNode(*n.kids[1], textColumn, ra);
      if (l.isEmpty() && r.isEmpty()) return QString();
      args.insert(args.end(), la.begin(), la.end());
      args.insert(args.end(), ra.begin(), ra.end());
      if (l.isEmpty()) return r;
      if (r.isEmpty()) return l;
      return "(" + l + " AND " + r + ")";
    }
    case Op::Or: {
      Args la, ra;
      QString l = narrowNode(*n.kids[0], textColumn, la), r = narrowNode(*n.kids[1], textColumn, ra);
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
      if (col->op != Op::Col) {
        std::swap(col, lit);
        if (op == Op::Lt) op = Op::Gt;
        else if (op == Op::Gt) op = Op::Lt;
        else if (op == Op::Le) op = Op::Ge;
        else if (op == Op::Ge) op = Op::Le;
      }
      if (col->op != Op::Col || lit->op != Op::Lit || !lit->lit.isString()) return QString();
      const QString text = lit->lit.toString();
      if (op == Op::Eq ? !caseless(text) : !belowLetters(text)) return QString();
      const QString sql = textColumn(col->col);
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

QString Expr::narrowingSql(const std::function<QString(int)>& textColumn, Args& args) const {
  if (!root_) return QString();
  Args out;
  QString sql = narrowNode(*root_, textColumn, out);
  if (!sql.isEmpty()) args.insert(args.end(), out.begin(), out.end());
  return sql;
}
bool Expr::evalBool(EvalContext& ctx) const { return truthy(rt::dw::eval(*root_, ctx)); }

}  // namespace rt::dw
