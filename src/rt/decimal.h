#pragma once
// Exact decimal number: integer mantissa and a count of places after the point.
// Amounts (points, balances, money) are never binary floating point.
//
// A Decimal holds a 64-bit mantissa (at most 9223372036854775807 in size) and
// 0 to 18 places. Arithmetic that needs more places drops them (rounded); a
// result too large for the mantissa is never wrapped: it is an overflow, which
// keeps its sign, compares beyond every number, stays an overflow through
// further arithmetic and is refused when bound to a statement.
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace rt {

class Decimal {
 public:
  static constexpr int kMaxScale = 18;

  Decimal() = default;
  Decimal(int v) : m_(v) {}
  Decimal(long v) : Decimal((long long)v) {}
  Decimal(long long v);
  // A mantissa too large for the range (the most negative 64-bit value) is dropped to fewer
  // places or becomes an overflow; a negative scale multiplies.
  static Decimal fromMantissa(long long mantissa, int scale);
  // Parses "12", "-0.01", "+3.5", " 1e2"; nullopt when the text is no number or a number
  // this type cannot hold (more than 19 digits before the point).
  static std::optional<Decimal> parse(const QString& text);
  static Decimal fromDouble(double v, int places = 10);
  // v written to 15 significant digits, read back exactly (how stored REAL amounts are
  // read); nullopt where that text is no number this type holds (inf, nan, too large).
  static std::optional<Decimal> from15Digits(double v);
  static Decimal overflow(int sign);

  long long mantissa() const { return m_; }
  int scale() const { return s_; }
  bool isZero() const { return ovf_ == 0 && m_ == 0; }
  bool overflowed() const { return ovf_ != 0; }

  // Rounds half away from zero to the given number of places.
  Decimal round(int places) const;
  Decimal truncate(int places) const;
  double toDouble() const;
  long long toLongLong() const;  // truncates toward zero; an overflow gives the nearest end
  // Plain text without trailing zeros after the point ("-0.01", "12").
  QString toString() const;
  // Text with exactly `places` places (rounded).
  QString toString(int places) const;

  Decimal operator-() const;
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  // Division keeps 10 places, rounded; division by zero gives zero and sets *ok false.
  static Decimal divide(const Decimal& a, const Decimal& b, bool* ok = nullptr);
  friend Decimal operator/(const Decimal& a, const Decimal& b) { return divide(a, b); }
  Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
  Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
  friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    int c = compare(a, b);
    return c < 0 ? std::strong_ordering::less : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
  }

 private:
  static int compare(const Decimal& a, const Decimal& b);
  Decimal normalized() const;
  long long m_ = 0;
  int s_ = 0;
  int ovf_ = 0;  // +1 / -1: an overflow of that sign
};

// Largest amount a currency column holds exactly (11 digits before the point, 4 after).
// Windows refuse typed amounts beyond it before anything is written.
bool fitsAmount(const Decimal& d);

}  // namespace rt
