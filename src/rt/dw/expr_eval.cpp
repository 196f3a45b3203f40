// Evaluation of a parsed tree at a row: operators, comparisons and aggregates; calls go
// to the table of built-ins.
#include <cmath>
#include <optional>

#include "rt/dw/expr_p.h"
#include "rt/dw/store.h"

namespace rt::dw::detail {

// Coerces one text side before ordering the two values. If the other side is date-like and the
// text parses as a valid date-time, the parsed date is compared instead; the same happens with a
// number against a text that parses as a Decimal. Otherwise both go to Value::compare unchanged.
// Example: 10 against "9.5" compares 10 with decimal 9.5, so 10 sorts after it.
int cmpValues(const Value& a, const Value& b) {
  // a date compared with a text reads the text as a date
  if (a.isDateLike() && b.isString()) {
    // A text that is no valid date leaves the chain, and the plain compare at the end runs.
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

// Without a data window there are no rows, so group ranges and aggregates see zero rows.
long rowCountOf(const EvalContext& c) { return c.dw ? c.dw->RowCount() : 0; }

namespace {

bool isText(const Value& v) { return v.isString(); }

// Text of a column item or a text literal without building a QString.
bool textView(const Node& n, const EvalContext& c, QAnyStringView* out, bool* isNull) {
  // Returns true only when the text can be read without evaluating: a text literal, or a Text-kind
  // column with a current physical row. On false the caller must evaluate the node in full.
  if (n.op == Op::Lit && n.lit.isString()) {
    *out = QStringView(std::get<QString>(n.lit.raw()));
    *isNull = false;
    return true;
  }
  // A phys of ~0u means there is no current physical row, so no cell can be read.
  if (n.op == Op::Col && c.dw && c.phys != ~0u) {
    const Store& s = c.dw->store();
    // Columns of other kinds return false, so their comparisons go through cmpValues with its
    // number and date rules.
    if (s.kind(n.col) != Kind::Text) return false;
    *isNull = s.isNull(c.phys, n.col);
    // For a null cell, out is left untouched; callers check isNull first.
    if (!*isNull) *out = s.text(c.phys, n.col);
    return true;
  }
  return false;
}

// text + text, or text + number when the text is no number: the joined text (null beyond
// the longest text); nothing when the sum is a number.
std::optional<Value> concat(const Value& a, const Value& b) {
  // With no text on either side, the sum is purely arithmetic.
  if (!isText(a) && !isText(b)) return std::nullopt;
  const Value& t = isText(a) ? a : b;
  // When only one side is text and that text parses as a decimal, nothing is returned, so arith
  // adds numerically: 1 + "2" gives 3, 1 + "a" gives "1a". Two texts always join, so "1" + "2"
  // gives "12".
  if (!(isText(a) && isText(b)) && Decimal::parse(t.toString())) return std::nullopt;
  QString x = isText(a) ? a.toString() : String(a), y = isText(b) ? b.toString() : String(b);
  // A joined length above kMaxText gives null, not text.
  if (x.size() + y.size() > kMaxText) return Value();
  return Value(x + y);
}

// arith sends Pow elsewhere, so only the four basic operators reach here. A zero divisor gives
// null rather than an infinity.
Value arithDouble(Op op, double p, double q) {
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

// Whole numbers stay whole while they fit in 64 bits.
std::optional<Value> arithWhole(Op op, long long p, long long q) {
  long long r = 0;
  // of starts true, so Div and any other operator report overflow and send the caller on to
  // decimals.
  bool of = true;
  if (op == Op::Add) of = __builtin_add_overflow(p, q, &r);
  else if (op == Op::Sub) of = __builtin_sub_overflow(p, q, &r);
  else if (op == Op::Mul) of = __builtin_mul_overflow(p, q, &r);
  // Overflow, e.g. 9223372036854775807 + 1, returns nothing, and arith retries the sum as
  // decimals.
  if (of) return std::nullopt;
  return Value(r);
}

// Exact decimals; null when the result has none (division by zero), nothing when it is
// beyond what a decimal holds.
std::optional<Value> arithDecimal(Op op, const Decimal& p, const Decimal& q) {
  Decimal r;
  if (op == Op::Add) r = p + q;
  else if (op == Op::Sub) r = p - q;
  else if (op == Op::Mul) r = p * q;
  else if (op == Op::Div) {
    bool ok = true;
    r = Decimal::divide(p, q, &ok);
    // Decimal::divide clears ok when there is no result, such as with a zero divisor; that gives
    // null.
    if (!ok) return Value();
  } else return Value();
  // An overflowed decimal returns nothing, and arith then falls back to a double.
  if (r.overflowed()) return std::nullopt;
  return Value(r);
}

// Null in gives null out. The order of the steps matters. Add first tries joining text, and
// date-like operands are then refused. Texts are read as decimals. Pow always uses double, and any
// double operand makes the whole operation double. Two whole numbers use checked 64-bit math
// except for division. Everything else uses exact decimals.
Value arith(Op op, const Value& a, const Value& b) {
  if (a.isNull() || b.isNull()) return Value();
  if (op == Op::Add)
    if (auto joined = concat(a, b)) return *joined;
  // A date-like operand still present after the joining check gives null; this evaluator does no
  // date arithmetic.
  if (a.isDateLike() || b.isDateLike()) return Value();
  // Numbers pass through as they are; any other value is parsed from its text as a Decimal, and
  // failure makes the whole operation null.
  auto num = [](const Value& v) -> std::optional<Value> {
    if (v.isNumber()) return v;
    if (auto d = Decimal::parse(v.toString())) return Value(*d);
    return std::nullopt;
  };
  auto x = num(a), y = num(b);
  if (!x || !y) return Value();
  bool dbl = std::holds_alternative<double>(x->raw()) || std::holds_alternative<double>(y->raw());
  // Pow is handled before the double and whole-number paths, so even 2 ^ 3 goes through std::pow
  // and gives a double.
  if (op == Op::Pow) return Value(std::pow(x->toDouble(), y->toDouble()));
  if (dbl) return arithDouble(op, x->toDouble(), y->toDouble());
  bool ints = std::holds_alternative<long long>(x->raw()) && std::holds_alternative<long long>(y->raw());
  // Division is kept out of whole-number math so that 7 / 2 gives decimal 3.5 through
  // arithDecimal, not 3.
  if (ints && op != Op::Div)
    if (auto r = arithWhole(op, x->toLong(), y->toLong())) return *r;
  if (auto r = arithDecimal(op, x->toDecimal(), y->toDecimal())) return *r;
  // beyond what a decimal holds the result is the nearest double
  return arithDouble(op, x->toDouble(), y->toDouble());
}

// A greedy wildcard match with one backtrack point. star remembers the last % seen, and mark is
// the text position that % started covering. On a mismatch, the % takes one more character and
// matching resumes after it. Example: "abcd" against "a%d" matches a, sets star=1 and mark=1,
// fails on b and c, and then matches d at si=3.
bool likeMatch(QStringView s, QStringView p) {
  // % any run, _ one character; without case
  size_t si = 0, pi = 0, star = size_t(-1), mark = 0;
  while (si < size_t(s.size())) {
    // Each character is lowered before comparing, so case is ignored; _ accepts any single
    // character.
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

// Any comparison with a null side gives null, not false. The sign of k is then mapped to the
// operator.
Value cmpNode(const Node& n, EvalContext& c) {
  const Node& l = *n.kids[0];
  const Node& r = *n.kids[1];
  int k;
  QAnyStringView lv, rv;
  bool ln = false, rn = false;
  // The fast path needs both sides to be direct text; if either is not, both sides are evaluated
  // as Values and ordered by cmpValues.
  if (textView(l, c, &lv, &ln) && textView(r, c, &rv, &rn)) {
    if (ln || rn) return Value();
    // On this path, 'ABC' = 'abc' is true.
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

// Rows [first, last] of the group of the given level around row r (level 0: all rows).
std::pair<long, long> groupRange(const EvalContext& c, int level, long r) {
  long n = rowCountOf(c);
  // Level 0, or a row outside 1..n, covers all rows.
  if (level <= 0 || r < 1 || r > n) return {1, n};
  // Walks back to the nearest row that starts a group at this level (or row 1), then forward until
  // the next row starts one (or row n). Example: with group starts at 1, 4 and 8 and n=10, r=5
  // gives {4, 7}.
  long first = r;
  while (first > 1 && !c.dw->isGroupStart(first, level)) --first;
  long last = r;
  while (last < n && !c.dw->isGroupStart(last + 1, level)) ++last;
  return {first, last};
}

// The argument of an aggregate at row r.
Value argAtRow(const Node& n, const EvalContext& c, long r) {
  // A copy of the context at row r with depth one deeper, so nested aggregates and computed fields
  // count toward eval's depth cap.
  EvalContext sub = c;
  sub.row = r;
  // Column reads use the store's physical index for row r, not r itself.
  sub.phys = unsigned(c.dw->physicalRow(r));
  sub.depth = c.depth + 1;
  return eval(*n.kids[0], sub);
}

// cumulativeSum: the running sums are kept per row for the data's generation.
Value cumulativeSum(const Node& n, EvalContext& c) {
  long rows = rowCountOf(c);
  // The cache is rebuilt when the data window, its generation or its row count differs from the
  // one it was built for. Otherwise each row reads its stored sum, so a whole column costs one
  // pass. The cache fields are mutable because the node is const.
  if (n.cacheDw != c.dw || n.cacheGen != c.dw->generation() || long(n.cache.size()) != rows) {
    n.cache.assign(size_t(rows), Value());
    Value run;
    long groupStart = 1;
    for (long r = 1; r <= rows; ++r) {
      // A new group at groupLevel (other than the first row) resets the running total to null.
      if (n.groupLevel > 0 && r != groupStart && c.dw->isGroupStart(r, n.groupLevel)) {
        run = Value();
        groupStart = r;
      }
      Value v = argAtRow(n, c, r);
      // The first non-null value is added to 0 through arith, so it gets the same coercion as
      // later additions; text "5" becomes 5.
      if (!v.isNull()) run = run.isNull() ? arith(Op::Add, Value(0), v) : arith(Op::Add, run, v);
      // Rows before any non-null value show 0, never null.
      n.cache[size_t(r - 1)] = run.isNull() ? Value(0) : run;
    }
    n.cacheDw = c.dw;
    n.cacheGen = c.dw->generation();
  }
  // A row below 1 reads the last row, which is the grand total; a row past the end is clamped to
  // the last row.
  long r = c.row < 1 ? rows : std::min(c.row, rows);
  return r < 1 ? Value(0) : n.cache[size_t(r - 1)];
}

Value aggregate(const Node& n, EvalContext& c) {
  if (!c.dw) return Value();
  if (n.agg == AggFn::CumulativeSum) return cumulativeSum(n, c);
  // With no current row, the range is taken around row 1.
  auto [first, last] = groupRange(c, n.groupLevel, c.row < 1 ? 1 : c.row);
  Value acc;
  long count = 0;
  for (long r = first; r <= last; ++r) {
    Value v = argAtRow(n, c, r);
    // First and Last return the argument at the ends of the range even when it is null. With an
    // empty range they fall to the final switch and give null.
    if (n.agg == AggFn::First && r == first) return v;
    if (n.agg == AggFn::Last && r == last) return v;
    // Nulls are neither counted nor combined, so Count counts non-null values only.
    if (v.isNull()) continue;
    ++count;
    switch (n.agg) {
      case AggFn::Sum:
      case AggFn::Avg:
        // Sum and Avg start from the first value itself and add through arith, so whole numbers
        // stay whole until they overflow.
        acc = acc.isNull() ? v : arith(Op::Add, acc, v);
        break;
      case AggFn::Max:
        // Max and Min order by cmpValues, so a text that reads as a number competes numerically.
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
      // A sum over no non-null values is 0, not null.
      return acc.isNull() ? Value(0) : acc;
    case AggFn::Avg:
      // Whole-number sums are divided as decimals, so an average of 1 and 2 is exactly 1.5.
      return count == 0 ? Value() : arith(Op::Div, acc, Value((long long)count));
    default:
      return acc;
  }
}

// and / or with nulls: false and anything is false, true or anything is true.
Value logic(const Node& n, EvalContext& c) {
  const bool isAnd = n.op == Op::And;
  Value a = eval(*n.kids[0], c);
  // Short-circuit: And stops at a non-null false and Or stops at a true, without evaluating the
  // right side.
  if (isAnd ? (!a.isNull() && !truthy(a)) : truthy(a)) return Value(!isAnd);
  Value b = eval(*n.kids[1], c);
  if (isAnd ? (!b.isNull() && !truthy(b)) : truthy(b)) return Value(!isAnd);
  // When no side is decisive, a null makes the result null: true and null is null, and false or
  // null is null.
  if (a.isNull() || b.isNull()) return Value();
  return Value(isAnd);
}

// in, between and like.
Value membership(const Node& n, EvalContext& c) {
  Value x = eval(*n.kids[0], c);
  if (n.op == Op::In) {
    // A null subject gives null; null list items are skipped at 278, so x in (null) is false.
    if (x.isNull()) return Value();
    for (size_t i = 1; i < n.kids.size(); ++i) {
      Value w = eval(*n.kids[i], c);
      if (!w.isNull() && cmpValues(x, w) == 0) return Value(true);
    }
    return Value(false);
  }
  if (n.op == Op::Between) {
    Value lo = eval(*n.kids[1], c), hi = eval(*n.kids[2], c);
    if (x.isNull() || lo.isNull() || hi.isNull()) return Value();
    // Both ends are inclusive, and the order comes from cmpValues.
    return Value(cmpValues(x, lo) >= 0 && cmpValues(x, hi) <= 0);
  }
  Value p = eval(*n.kids[1], c);
  if (x.isNull() || p.isNull()) return Value();
  // Numbers and other values are matched by their text form.
  return Value(likeMatch(x.toString(), p.toString()));
}

}  // namespace

Value eval(const Node& n, EvalContext& c) {
  switch (n.op) {
    case Op::Lit:
      return n.lit;
    case Op::Col:
      // Reading a column needs a data window and a current physical row; otherwise the result is
      // null.
      return (c.dw && c.phys != ~0u) ? c.dw->store().get(c.phys, n.col) : Value();
    case Op::Compute: {
      // Computed fields nested more than 64 deep give null; argAtRow also adds to depth.
      if (c.depth > 64) return Value();
      EvalContext sub = c;
      sub.depth = c.depth + 1;
      return eval(*n.kids[0], sub);
    }
    case Op::Neg: {
      Value a = eval(*n.kids[0], c);
      // Negation is 0 - a, so it follows arith's rules: -null is null, -"5" is -5, and -"a" is
      // null.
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
    case Op::And:
    case Op::Or:
      return logic(n, c);
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
      return cmpNode(n, c);
    case Op::In:
    case Op::Between:
    case Op::Like:
      return membership(n, c);
    case Op::Func:
      return n.fn->eval(n, c);
    case Op::Agg:
      return aggregate(n, c);
  }
  // Reached only when op holds a value outside the listed enumerators.
  return Value();
}

}  // namespace rt::dw::detail
