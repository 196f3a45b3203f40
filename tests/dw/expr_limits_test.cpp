// The expression engine at its limits: every expression gives a defined value or a clear
// parse error; none crashes, hangs or allocates without bound.
#include <gtest/gtest.h>

#include <climits>

#include "rt/dw/expr.h"

using namespace rt::dw;

namespace {
struct Outcome {
  bool parsed = false;
  QString error;
  rt::Value value;
};
Outcome run(const QString& text) {
  static const Definition def;
  Outcome o;
  auto e = Expr::parse(text, def, &o.error);
  o.parsed = e != nullptr;
  if (e) {
    EvalContext c;
    o.value = e->eval(c);
  }
  return o;
}
QString shown(const rt::Value& v) { return v.isNull() ? "<null>" : rt::String(v); }
}  // namespace

TEST(ExprLimits, ArithmeticAtTheEndsOfTheRange) {
  struct Case {
    const char* expr;
    const char* result;
  } cases[] = {
      {"mod(-9223372036854775807 - 1, -1)", "0"},  // once SIGFPE
      {"mod(-7, -1)", "0"},
      {"mod(7, -2)", "1"},
      {"int(10.0^300)", "1e+300"},  // stays a double beyond 64 bits
      {"int(0 - 10.0^300) < 0", "1"},
      {"ceiling(10.0^19)", "1e+19"},
      {"int(9223372036854775807)", "9223372036854775807"},
      {"int(-2.5)", "-3"},
      {"ceiling(-2.5)", "-2"},
      {"int(99999999999999999.5)", "99999999999999999"},  // exact, no detour through double
      {"ceiling(99999999999999999.5)", "100000000000000000"},
      {"abs(-9223372036854775807 - 1)", "9.22337203685478e+18"},
      {"-(-9223372036854775807 - 1)", "9.22337203685478e+18"},
      {"9000000000000000000.5 * 10", "9e+19"},  // beyond a decimal: the nearest double
      {"9223372036854775807 + 1", "9.22337203685478e+18"},
      {"dec('9e18') + dec('9e18')", "1.8e+19"},
  };
  for (auto& c : cases) {
    Outcome o = run(c.expr);
    ASSERT_TRUE(o.parsed) << c.expr << " " << o.error.toStdString();
    EXPECT_EQ(shown(o.value), c.result) << c.expr;
  }
  // infinity and NaN have no whole part
  EXPECT_TRUE(run("int(0.0^-1 - 0.0^-1)").value.isNull());
  // a number the engine cannot hold is refused when the text is read
  Outcome big = run("mod(-9223372036854775808, -1)");
  EXPECT_FALSE(big.parsed);
  EXPECT_TRUE(big.error.contains("bad number")) << big.error.toStdString();
}

TEST(ExprLimits, DeepAndLongTextsAreRefusedClearly) {
  struct Case {
    QString expr;
    const char* message;
  } cases[] = {
      {QString(3000, '(') + "1" + QString(3000, ')'), "nested too deeply"},
      {"1" + QString(" + 1").repeated(10000), "too long"},
      {QString("-").repeated(5000) + "1", "nested too deeply"},
      {QString("not ").repeated(5000) + "1", "nested too deeply"},
      {QString("2^").repeated(5000) + "1", "nested too deeply"},
      {QString("abs(").repeated(3000) + "1" + QString(3000, ')'), "nested too deeply"},
  };
  for (auto& c : cases) {
    Outcome o = run(c.expr);
    EXPECT_FALSE(o.parsed) << c.expr.left(20).toStdString();
    EXPECT_TRUE(o.error.contains(c.message)) << o.error.left(60).toStdString();
  }
  // what real expressions need still works
  EXPECT_EQ(shown(run(QString(50, '(') + "1" + QString(50, ')')).value), "1");
  EXPECT_EQ(shown(run("1" + QString(" + 1").repeated(500)).value), "501");
  EXPECT_EQ(shown(run(QString("- ").repeated(20) + "1").value), "1");
}

TEST(ExprLimits, TextsAreBounded) {
  for (const char* expr :
       {"space(2000000000)", "fill('ab', 3000000000)", "len(space(2000000000))", "space(-5)", "fill('', 10)"}) {
    Outcome o = run(expr);
    ASSERT_TRUE(o.parsed) << expr;
    EXPECT_TRUE(shown(o.value) == "" || shown(o.value) == "0") << expr;
  }
  EXPECT_EQ(shown(run("len(fill('ab', 1000001))").value), "1000001");
  // concatenation stops at the same bound
  EXPECT_TRUE(run("fill('a', 1000000) + fill('b', 1000000)").value.isNull());
  EXPECT_EQ(shown(run("len(fill('a', 1000) + fill('b', 1000))").value), "2000");
}
