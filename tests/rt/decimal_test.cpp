// Decimal never wraps: numbers beyond its range are no numbers, arithmetic beyond it is an
// overflow, and any value formats correctly with any number of places.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "rt/decimal.h"
#include "rt/values.h"

using rt::Decimal;

namespace {
Decimal D(const char* s) {
  auto d = Decimal::parse(s);
  EXPECT_TRUE(d.has_value()) << s;
  return d.value_or(Decimal());
}
}  // namespace

TEST(DecimalRange, NumbersBeyondTheRangeAreNoNumbers) {
  // each of these once parsed as a different value
  for (const char* s : {"99999999999999999999", "15043347303473030374", "9223372036854775808", "-9223372036854775808",
                        "999999999999999999999999999999e18", "1e19", "1e1000000000", "123456789012345678901.5"}) {
    EXPECT_FALSE(Decimal::parse(s).has_value()) << s;
    EXPECT_FALSE(rt::IsNumber(s)) << s;
    EXPECT_EQ(rt::Long(s), 0) << s;
  }
  struct Case {
    const char* in;
    const char* out;
  } held[] = {
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775807", "-9223372036854775807"},
      {"9.223372036854775807e18", "9223372036854775807"},
      {"0.5e19", "5000000000000000000"},
      {"1e-30", "0"},                                     // below the last place: rounds to 0
      {"0.0000000000000000015", "0.000000000000000002"},  // 18 places, rounded once
      {"1.0000000000000000000000000000009", "1"},
      {"922337203685477580.75", "922337203685477581"},  // 19 digits do not hold a place here
      {"0.4449999999999999999999", "0.445"},            // digits beyond 18 places: one rounding
      {"-0.00", "0"},
      {"+3.5E+2", "350"},
  };
  for (auto& c : held) EXPECT_EQ(D(c.in).toString(), c.out) << c.in;
  for (const char* s : {"1e", "1e+", "e5", "1.5e2.5", "1e 5", "--1", "1-", "٣"})
    EXPECT_FALSE(Decimal::parse(QString::fromUtf8(s)).has_value()) << s;
}

TEST(DecimalRange, ArithmeticOverflowIsReportedNotWrapped) {
  const Decimal big = D("9e18");
  struct Case {
    const char* what;
    Decimal got;
    int sign;
  } cases[] = {
      {"9e18 + 9e18", big + big, 1},
      {"-9e18 - 9e18", -big - big, -1},
      {"9e18 * 10", big * Decimal(10), 1},
      {"9e18 * -9e18", big * -big, -1},
      {"9e18 / 1e-18", Decimal::divide(big, D("1e-18")), 1},
      {"-9e18 / 0.5", Decimal::divide(-big, D("0.5")), -1},
      {"most negative 64-bit mantissa", Decimal(LLONG_MIN), -1},
      {"fromMantissa(LLONG_MIN, 0)", Decimal::fromMantissa(LLONG_MIN, 0), -1},
      {"fromMantissa(1, -19)", Decimal::fromMantissa(1, -19), 1},
  };
  for (auto& c : cases) {
    EXPECT_TRUE(c.got.overflowed()) << c.what;
    // an overflow stays one, keeps its sign, and orders beyond every number
    EXPECT_TRUE((c.got + Decimal(1)).overflowed()) << c.what;
    EXPECT_TRUE((-c.got).overflowed()) << c.what;
    if (c.sign > 0) EXPECT_GT(c.got, big) << c.what;
    else EXPECT_LT(c.got, -big) << c.what;
    EXPECT_FALSE(rt::fitsAmount(c.got)) << c.what;
  }
  // values near the ends still work exactly
  EXPECT_EQ((D("9223372036854775806") + Decimal(1)).toString(), "9223372036854775807");
  EXPECT_EQ((-D("9223372036854775807")).toString(), "-9223372036854775807");
  EXPECT_EQ(Decimal::fromMantissa(LLONG_MIN, 2).toString(), "-92233720368547758.1");  // one place dropped
  EXPECT_EQ(Decimal::fromMantissa(5, -2).toString(), "500");
  EXPECT_EQ((D("1.5") * D("1e17")).toString(), "150000000000000000");
  EXPECT_EQ(Decimal::divide(D("9e18"), D("3")).toString(), "3000000000000000000");
  EXPECT_EQ(Decimal::divide(D("1"), D("3")).toString(), "0.3333333333");
  EXPECT_EQ(Decimal::divide(D("-2"), D("3")).toString(), "-0.6666666667");
  EXPECT_EQ(Decimal::divide(D("1e-18"), D("1e18")).toString(), "0");
  // places dropped to make room round once, not digit by digit
  EXPECT_EQ((D("0.000000000000000001") * D("0.445")).toString(), "0");
  EXPECT_EQ((D("0.1") * D("0.000000000000000045")).toString(), "0.000000000000000005");
  EXPECT_EQ(Decimal::fromDouble(1e300).overflowed(), true);
  EXPECT_EQ(Decimal::fromDouble(-2.5, 0).toString(), "-3");
}

TEST(DecimalRange, FormatsWithAnyNumberOfPlaces) {
  EXPECT_EQ(D("9e18").toString(25), "9000000000000000000." + QString(25, '0'));
  EXPECT_EQ(D("-0.5").toString(40), "-0.5" + QString(39, '0'));
  EXPECT_EQ(D("9223372036854775807").toString(0), "9223372036854775807");
  EXPECT_EQ(D("1.25").toString(-3), "1");
  EXPECT_EQ(D("0.000000000000000001").toString(3), "0.000");
  EXPECT_EQ(rt::formatNumber(D("9e18"), "#,##0." + QString(30, '0')), "9,000,000,000,000,000,000." + QString(30, '0'));
  EXPECT_EQ(rt::formatNumber(D("9e18"), "0%"), "溢出");  // a percent that does not fit
  EXPECT_EQ(rt::formatNumber(D("-9e18") - D("9e18"), "0.00"), "溢出");
}

TEST(DecimalRange, AmountsAColumnHolds) {
  for (const char* s : {"99999999999.9999", "-99999999999.9999", "0", "0.0001"}) EXPECT_TRUE(rt::fitsAmount(D(s))) << s;
  for (const char* s : {"100000000000", "-100000000000", "9e18", "99999999999999999999e-2"})
    if (auto d = Decimal::parse(s)) {
      EXPECT_FALSE(rt::fitsAmount(*d)) << s;
    }
}

TEST(Strings, SpaceAndFillAreBounded) {
  EXPECT_EQ(rt::Space(3), "   ");
  EXPECT_EQ(rt::Space(2000000000), "");
  EXPECT_EQ(rt::Fill("ab", 3000000000LL), "");
  EXPECT_EQ(rt::Fill("ab", rt::kMaxText).size(), rt::kMaxText);
}

// A stored REAL is read as the decimal its 15-digit text gives; the direct reading must give
// the same number as the text round trip for every kind of stored value.
TEST(DecimalFromReal, SameAsTheFifteenDigitText) {
  auto viaText = [](double v) { return Decimal::parse(QString::number(v, 'g', 15)); };
  auto check = [&](double v) {
    auto a = Decimal::from15Digits(v), b = viaText(v);
    ASSERT_EQ(a.has_value(), b.has_value()) << v;
    if (!a) return;
    EXPECT_EQ(a->mantissa(), b->mantissa()) << v;
    EXPECT_EQ(a->scale(), b->scale()) << v;
    EXPECT_EQ(a->overflowed(), b->overflowed()) << v;
  };
  const double fixed[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.1,
                          -0.1,
                          0.3,
                          12.3456,
                          -12.3456,
                          99999999999.9999,
                          -99999999999.9999,
                          0.0001,
                          -0.0001,
                          0.00005,
                          1e-5,
                          1e-18,
                          1e-19,
                          1e-20,
                          1e-300,
                          5e-324,
                          123456789012345.5,
                          1234567890123456.0,
                          9.2233720368547e18,
                          9.3e18,
                          -9.3e18,
                          1e19,
                          1e20,
                          1e300,
                          1.7976931348623157e308,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(),
                          0.1 + 0.2,
                          1.0 / 3,
                          2.0 / 3};
  for (double v : fixed) check(v);
  // 4-place amounts and whole numbers stored as REAL, both signs
  for (long long m = -2000000; m <= 2000000; m += 7) {
    check(double(m) / 10000);
    check(double(m));
    check(double(m) * 1000003 / 10000);
  }
  // arbitrary doubles over the whole range: ties, huge and tiny values
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  for (int k = 0; k < 300000; ++k) {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    double v;
    std::memcpy(&v, &s, sizeof v);
    check(v);
    check(std::ldexp(double(s >> 11), int(s % 120) - 80));
    // values with up to 8 places on both sides of the short ways' bounds (1e7, 1e11)
    const long long m = (long long)(s % 2000000000000000ull) - 1000000000000000ll;
    check(double(m) / 1e8);
    check(double(m) / 1e4);
    check(double(m) / 1e5);
    check(double(m % 100000000000ll) / 1e4 + 1e7);
  }
  for (double v : {9999999.99999999, 10000000.0, 9999999.999999999, 99999999999.9999, 100000000000.0, 99999999999.99995,
                   0.12345678, 0.123456789, 0.00000001, 0.000000015})
    for (double sign : {1.0, -1.0}) check(sign * v);
}
