// libFuzzer target: Decimal parse, arithmetic and formatting.
// The input is up to three texts separated by '|': two numbers and a number format.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "rt/decimal.h"
#include "rt/values.h"

using rt::Decimal;

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}

// What every number must satisfy, whatever its origin.
void invariants(const Decimal& d) {
  check(d.scale() >= 0 && d.scale() <= Decimal::kMaxScale);
  check(d.overflowed() || d.mantissa() != INT64_MIN);
  check(-(-d) == d);
  if (d.overflowed()) return;
  auto back = Decimal::parse(d.toString());
  check(back && *back == d);
  for (int places : {0, 2, 4, 25}) {
    QString s = d.toString(places);
    int dot = s.indexOf('.');
    check(places == 0 ? dot < 0 : s.size() - dot - 1 == places);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QStringList parts = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)).split('|');
  auto a = Decimal::parse(parts.value(0)), b = Decimal::parse(parts.value(1));
  check(rt::IsNumber(parts.value(0)) == a.has_value());
  if (!a) return 0;
  invariants(*a);
  rt::formatNumber(*a, parts.value(2).left(200));
  if (!b) return 0;
  invariants(*b);
  const Decimal sum = *a + *b, diff = *a - *b, prod = *a * *b;
  bool ok = true;
  const Decimal quot = Decimal::divide(*a, *b, &ok);
  for (const Decimal& r : {sum, diff, prod, quot}) invariants(r);
  // the order of the operands does not matter; a sum is ordered like its operands
  check(sum == *b + *a && prod == *b * *a);
  if (!sum.overflowed() && sum.scale() == std::max(a->scale(), b->scale()))
    check((*b > Decimal(0)) == (sum > *a) || b->isZero());
  check(ok == !b->isZero());
  return 0;
}
