// The parser: text into a tree, column names resolved against the definition, computed
// fields expanded in place, calls checked against the table of built-ins.
#include <QHash>
#include <set>

#include "rt/dw/expr_p.h"

namespace rt::dw::detail {

namespace {

// Bounds that keep parsing and evaluation off the end of the stack: nesting of the text
// (parentheses, calls, unary signs) and the height of the tree (a long chain a + b + ...).
constexpr int kMaxNesting = 400;
// sealed refuses any tree higher than this; eval recurses once for each level.
constexpr int kMaxHeight = 1000;

// One token: its kind, its source text (for Str, the unescaped text) and, for Num, the parsed
// value.
struct Tok {
  enum K { End, Num, Str, Id, Sym } k = End;
  QString s;
  Value num;
};

// A recursive-descent parser with one method per precedence level, from orExpr (loosest) down to
// primary. tok_ always holds the current lookahead, and next() replaces it. fail throws a QString
// that only run catches. stack_ is shared with the sub-parsers that expand computed fields, and
// depth_ is handed on to them, so cycles and nesting are tracked across expansions.
class Parser {
 public:
  Parser(const QString& t, const Definition& d, std::set<QString>& stack, int depth = 0)
      : src_(t), def_(d), stack_(stack), depth_(depth) {}
  // Reads the first token, parses one whole expression and requires the text to end there. Any
  // failure comes back as null with the message in err.
  std::unique_ptr<Node> run(QString* err) {
    try {
      next();
      auto n = orExpr();
      // Trailing input such as "a b" is an error and is not ignored.
      if (tok_.k != Tok::End) fail("unexpected '" + tok_.s + "'");
      return n;
    } catch (const QString& e) {
      if (err) *err = e;
      return nullptr;
    }
  }

 private:
  // Throwing unwinds every active Nest, so depth_ is restored on the way out.
  [[noreturn]] void fail(const QString& m) { throw QString("expression error: " + m + " in \"" + src_ + "\""); }

  // One level of nesting for as long as it lives.
  struct Nest {
    // Counted at each orExpr entry and for each not, ^ and unary sign, so parentheses, arguments
    // and case branches all add a level.
    explicit Nest(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxNesting) p_.fail("nested too deeply");
    }
    ~Nest() { --p_.depth_; }
    Parser& p_;
  };
  // Works out a node's height from its children; a tree too high is refused.
  std::unique_ptr<Node> sealed(std::unique_ptr<Node> n) {
    // Height is one more than the highest child, and leaves keep the default of 1. A left chain of
    // about a thousand additions is refused even though it nests no parentheses.
    int h = 0;
    for (const auto& k : n->kids) h = std::max(h, k->height);
    n->height = h + 1;
    if (n->height > kMaxHeight) fail("too long");
    return n;
  }

  // Skips whitespace and reads one token; at the end of the text, tok_ stays End.
  void next() {
    while (i_ < src_.size() && src_[i_].isSpace()) ++i_;
    tok_ = Tok();
    if (i_ >= src_.size()) return;
    QChar c = src_[i_];
    // A number starts with a digit, or a dot followed by a digit. Digits and dots are taken
    // greedily, so "1.2.3" becomes one token, which Decimal::parse must then accept or reject.
    if (c.isDigit() || (c == '.' && i_ + 1 < src_.size() && src_[i_ + 1].isDigit())) {
      int s = i_;
      while (i_ < src_.size() && (src_[i_].isDigit() || src_[i_] == '.')) ++i_;
      // An exponent is taken only when the e is followed by a digit or sign; in "2e", the e is
      // left to start an identifier.
      if (i_ < src_.size() && (src_[i_] == 'e' || src_[i_] == 'E') && i_ + 1 < src_.size() &&
          (src_[i_ + 1].isDigit() || src_[i_ + 1] == '-' || src_[i_ + 1] == '+')) {
        i_ += 2;
        while (i_ < src_.size() && src_[i_].isDigit()) ++i_;
      }
      QString t = src_.mid(s, i_ - s);
      tok_.k = Tok::Num;
      tok_.s = t;
      // Only plain digit strings become whole numbers: "12" is a long and "12.0" is a decimal. A
      // digit string too large for toLongLong is tried as a decimal.
      bool isInt = !t.contains('.') && !t.contains('e') && !t.contains('E');
      bool ok = false;
      long long v = isInt ? t.toLongLong(&ok) : 0;
      if (isInt && ok) tok_.num = Value(v);
      else if (auto d = Decimal::parse(t)) tok_.num = Value(*d);
      else fail("bad number " + t);
      return;
    }
    // Text may be quoted with ' or ", and it ends only at the same quote it opened with.
    if (c == '\'' || c == '"') {
      QChar q = c;
      ++i_;
      QString out;
      while (true) {
        if (i_ >= src_.size()) fail("unterminated text");
        QChar d = src_[i_];
        // ~t, ~r and ~n give control characters, and ~ before any other character gives that
        // character, so ~' embeds a quote. A ~ at the very end is taken literally, and the text
        // then fails as unterminated.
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
    // Identifiers start with a letter, _, # or any non-ASCII character, and after that may also
    // hold $ and %; #3 is read here and resolved as a column position.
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
    // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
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
  // Keywords are not separate tokens; they are Id tokens matched without case wherever the grammar
  // expects them.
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
    // not binds looser than comparisons, so not a = b is not (a = b).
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
    // In "x not in (...)", the not comes after the left operand; the in, like or between node
    // built below is then wrapped in a Not node.
    if (isWord("not")) {  // not in / not like / not between
      negate = true;
      next();
      if (!isWord("in") && !isWord("like") && !isWord("between")) fail("expected in, like or between after not");
    }
    std::unique_ptr<Node> r;
    if (isSym("=")) {
      next();
      // Comparisons do not chain. After one, cmpExpr returns, so in a = b = c the second "=" is
      // left over and run reports it.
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
      // The subject is kid 0 and the listed values follow; addExpr runs at least once, so the list
      // is never empty.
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
      // The and of between is taken here, which is why the bounds are parsed at the addExpr level.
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
    // + and - share one level and associate to the left: a - b - c is (a - b) - c.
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
    // ^ recurses on its right side, so 2 ^ 3 ^ 2 is 2 ^ (3 ^ 2). Its left operand comes from
    // unary, so -2 ^ 2 is (-2) ^ 2.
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
      // A leading + adds no node, and each - adds a Neg; every sign counts as one nesting level.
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
    // Parentheses make no node of their own; only the grouping of the tree inside them remains.
    if (isSym("(")) {
      next();
      auto n = orExpr();
      expect(")");
      return n;
    }
    if (tok_.k != Tok::Id) fail(tok_.k == Tok::End ? QString("unexpected end") : "unexpected '" + tok_.s + "'");
    QString id = tok_.s;
    next();
    // An identifier directly followed by "(" is a call; anything else is a name.
    if (isSym("(")) return call(id);
    return reference(id);
  }

  // Names resolve in this order: true/false, #N by position, a column name, a Column object naming
  // a column, then a Compute object expanded in place. Anything else fails.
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
      // #1 is the first column and is stored as index 0; #0, or a number past the column count,
      // fails.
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
      // stack_ holds the lower-case names of the fields being expanded on the current path.
      // Meeting one again is a cycle. Erasing the name afterwards lets the same field appear side
      // by side, as in c + c.
      if (stack_.count(low)) fail("computed field " + id + " refers to itself");
      stack_.insert(low);
      // The sub-parser starts from the current depth_, so its nesting counts on top of the place
      // where the field is used.
      Parser sub(o->get("expression"), def_, stack_, depth_);
      QString err;
      auto body = sub.run(&err);
      stack_.erase(low);
      // The sub-parser's message names the field's own expression and is rethrown as it is, to
      // this parser's run.
      if (!body) throw err;
      // The field's body becomes the only child of a Compute node, which is where eval applies its
      // depth cap.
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
    // case is taken before any arguments are parsed, because its when, then and else words are not
    // comma-separated arguments.
    if (f == "case") return caseExpr();
    std::vector<std::unique_ptr<Node>> args;
    int level = 0;
    if (!isSym(")")) {
      while (true) {
        args.push_back(orExpr());
        // A for clause may follow any argument of an aggregate-like name; only the level of the
        // last one is kept.
        if (aggLike && isWord("for")) level = forClause();
        if (isSym(",")) {
          next();
          continue;
        }
        break;
      }
    }
    expect(")");
    // sum, count, avg, cumulativesum, first and last are always aggregates. max and min are
    // aggregates only with one argument; otherwise they are looked up as built-ins. So max(x for
    // group 1) is Agg Max at level 1, while max(a, b) is a built-in call.
    if (aggLike && (aggs.contains(f) || (args.size() == 1))) {
      auto n = make(Op::Agg);
      if (f == "max") n->agg = AggFn::Max;
      else if (f == "min") n->agg = AggFn::Min;
      else n->agg = aggs.value(f);
      // sum(a, b) fails here and is not tried as a built-in.
      if (args.size() != 1) fail(id + " needs one argument");
      // The level must name an existing group; for all and for page always give 0.
      if (level < 0 || level > int(def_.groups.size())) fail("no group " + QString::number(level));
      n->groupLevel = level;
      n->kids = std::move(args);
      return sealed(std::move(n));
    }
    // f is already lower case, as findBuiltin expects.
    const Builtin* fn = findBuiltin(f);
    if (!fn) fail("unknown function " + id);
    int n = int(args.size());
    if (n < fn->minArgs || n > fn->maxArgs) fail("wrong number of arguments to " + id);
    auto node = make(Op::Func);
    node->fn = fn;
    node->name = f;
    node->kids = std::move(args);
    // The first argument must itself be a column reference, not an expression that contains one.
    if (fn->columnArg && node->kids[0]->op != Op::Col) fail(id + " needs a column");
    return sealed(std::move(node));
  }

  // for all | for group N | for page [distinct]: the group level (0: all rows)
  int forClause() {
    // Skips the word for.
    next();
    int level = 0;
    if (isWord("all")) {
      next();
    } else if (isWord("group")) {
      next();
      if (tok_.k != Tok::Num) fail("expected group level");
      // Group takes a number token; call checks its range.
      level = int(tok_.num.toLong());
      next();
    } else if (isWord("page")) {
      next();
    } else fail("expected all, group or page after for");
    // distinct is accepted and has no effect on the level.
    if (isWord("distinct")) next();
    return level;
  }

  // case( x when a then r [when b, c then s] [else t] )
  std::unique_ptr<Node> caseExpr() {
    // Kid 0 is the subject. Each when adds a pair: an In node holding only its values, then the
    // result. An else result comes last and is flagged by hasElse. For example, case(x when 1, 2
    // then 'a' else 'b') gives the kids x, In(1, 2), 'a', 'b'.
    auto n = make(Op::Func);
    n->fn = findBuiltin("case");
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
      // Every value list must be followed by then.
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
  // The position of the next unread character in src_.
  int i_ = 0;
  Tok tok_;
};

}  // namespace

// Each top-level parse starts with an empty set of fields being expanded and a nesting depth of
// zero.
std::unique_ptr<Node> parseTree(const QString& text, const Definition& def, QString* err) {
  std::set<QString> stack;
  Parser p(text, def, stack);
  return p.run(err);
}

}  // namespace rt::dw::detail
