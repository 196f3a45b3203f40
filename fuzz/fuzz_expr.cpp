// libFuzzer target: the DataWindow expression parser and evaluator, on a definition with
// a few columns and no data.
#include <QString>
#include <cstdint>

#include "rt/dw/expr.h"

using namespace rt::dw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Definition def = [] {
    Definition d;
    d.column("id", ColType::Long);
    d.column("name", ColType::Char, 10);
    d.column("fse", ColType::Decimal, 2);
    return d;
  }();
  QString error;
  auto e = Expr::parse(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)), def, &error);
  if (!e) return 0;
  EvalContext c;
  e->eval(c);
  e->coltype(def);
  return 0;
}
