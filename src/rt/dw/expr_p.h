#pragma once
// Inside the expression engine: the parsed tree, result types and the table of built-in
// functions that the parser, the type rules and the evaluator share.
#include <QString>
#include <initializer_list>
#include <memory>
#include <vector>

#include "rt/dw/expr.h"

namespace rt::dw::detail {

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
enum class AggFn { Sum, Count, Avg, Max, Min, CumulativeSum, First, Last };

// The type of a result, worked out from the expression alone.
enum class RType { Unknown, Text, Long, Number, Date, DateTime, Time };

struct Builtin;

struct Node {
  Op op = Op::Lit;
  Value lit;
  int col = -1;
  const Builtin* fn = nullptr;  // Func: the built-in called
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

// The types of a call's arguments, worked out on demand.
struct ArgTypes {
  const Node& call;
  const Definition& def;
  RType operator()(size_t i) const;
};

// One built-in function: its name (lower case), how many arguments it takes, the type of
// its result and its evaluation.
struct Builtin {
  const char* name;
  int minArgs, maxArgs;
  RType (*type)(const Node& call, const ArgTypes& arg);
  Value (*eval)(const Node& call, EvalContext& c);
  bool columnArg = false;  // the first argument must be a column
};

// The built-in of that (lower-case) name, or null.
const Builtin* findBuiltin(const QString& name);

// Parses text against a definition; null with a message in err.
std::unique_ptr<Node> parseTree(const QString& text, const Definition& def, QString* err);

Value eval(const Node& n, EvalContext& c);
inline Value evalArg(const Node& n, EvalContext& c, size_t i) { return eval(*n.kids[i], c); }
// Order of two values; a date against a text and a number against a text read the text.
int cmpValues(const Value& a, const Value& b);
long rowCountOf(const EvalContext& c);

RType resultType(const Node& n, const Definition& def);
// Long when both are, Number when both are numbers of some kind, else Unknown.
RType numericType(RType a, RType b);
RType firstKnown(std::initializer_list<RType> ts);

}  // namespace rt::dw::detail
