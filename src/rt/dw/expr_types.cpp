// Result types of expressions, worked out from the tree alone (a computed field's coltype).
#include "rt/dw/expr_p.h"

namespace rt::dw::detail {

// Unknown on either side wins. Only two Longs stay Long; any other pair of known types gives
// Number, e.g. Long with Number, or Text with Long.
RType numericType(RType a, RType b) {
  if (a == RType::Unknown || b == RType::Unknown) return RType::Unknown;
  return a == RType::Long && b == RType::Long ? RType::Long : RType::Number;
}

// Returns the first type that is not Unknown, e.g. {Unknown, Text, Long} gives Text. An empty list
// or an all-Unknown list gives Unknown.
RType firstKnown(std::initializer_list<RType> ts) {
  for (RType t : ts)
    if (t != RType::Unknown) return t;
  return RType::Unknown;
}

RType ArgTypes::operator()(size_t i) const {
  // An index past the call's last child gives Unknown instead of failing, so a function can ask
  // for an optional argument without checking how many were given.
  return i < call.kids.size() ? resultType(*call.kids[i], def) : RType::Unknown;
}

namespace {

RType literalType(const Value& v) {
  if (v.isString()) return RType::Text;
  // Checked before the general number test, so that an integer literal comes out as Long rather
  // than Number.
  if (std::holds_alternative<long long>(v.raw())) return RType::Long;
  if (v.isNumber()) return RType::Number;
  if (std::holds_alternative<Date>(v.raw())) return RType::Date;
  if (std::holds_alternative<DateTime>(v.raw())) return RType::DateTime;
  if (std::holds_alternative<Time>(v.raw())) return RType::Time;
  return RType::Unknown;
}

RType columnType(const Definition& d, int col) {
  // A negative or too-large column index gives Unknown rather than reading out of range.
  if (col < 0 || col >= int(d.columns.size())) return RType::Unknown;
  switch (d.columns[size_t(col)].type) {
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
  // Reached only for a column type that the switch does not list.
  return RType::Unknown;
}

RType aggregateType(AggFn agg, RType arg) {
  switch (agg) {
    case AggFn::Count:
      return RType::Long;
    case AggFn::Avg:
      return RType::Number;
    case AggFn::Sum:
    case AggFn::CumulativeSum:
      // A sum of Longs stays Long. A sum over any other type, Unknown included, is Number.
      return arg == RType::Long ? RType::Long : RType::Number;
    default:
      // Every other aggregate keeps its argument's type.
      return arg;
  }
}

}  // namespace

RType resultType(const Node& n, const Definition& d) {
  const ArgTypes kid{n, d};
  switch (n.op) {
    case Op::Lit:
      return literalType(n.lit);
    case Op::Col:
      return columnType(d, n.col);
    case Op::Compute:
      return kid(0);
    case Op::Neg:
      // Unlike numericType, an Unknown operand gives Number here, not Unknown.
      return kid(0) == RType::Long ? RType::Long : RType::Number;
    case Op::Add: {
      RType a = kid(0), b = kid(1);
      // Text on either side makes the result Text, even when the other side is Unknown.
      if (a == RType::Text || b == RType::Text) return RType::Text;
      return numericType(a, b);
    }
    case Op::Sub:
    case Op::Mul:
      return numericType(kid(0), kid(1));
    case Op::Div:
    case Op::Pow:
      // Always Number, even for two Longs, since e.g. 7 / 2 is not whole.
      return RType::Number;
    case Op::Agg:
      return aggregateType(n.agg, kid(0));
    case Op::Func:
      // The function itself types its result from the node and the lazy argument accessor, so it
      // evaluates only the argument types it needs.
      return n.fn->type(n, kid);
    default:  // not, and, or, comparisons, in, between, like
      // Logical and comparison results are typed as Long.
      return RType::Long;
  }
}

}  // namespace rt::dw::detail
