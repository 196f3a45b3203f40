#pragma once
// Exact decimal number: integer mantissa and a count of places after the point.
// Amounts (points, balances, money) are never binary floating point.
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace rt {

class Decimal {
 public:
  Decimal() = default;
  Decimal(int v) : m_(v), s_(0) {}
  Decimal(long v) : m_(v), s_(0) {}
  Decimal(long long v) : m_(v), s_(0) {}
  static Decimal fromMantissa(long long mantissa, int scale);
  // Parses "12", "-0.01", "+3.5", " 1e2"; nullopt when the text is no number.
  static std::optional<Decimal> parse(const QString& text);
  static Decimal fromDouble(double v, int places = 10);

  long long mantissa() const { return m_; }
  int scale() const { return s_; }
  bool isZero() const { return m_ == 0; }

  // Rounds half away from zero to the given number of places.
  Decimal round(int places) const;
  Decimal truncate(int places) const;
  double toDouble() const;
  long long toLongLong() const;  // truncates toward zero
  // Plain text without trailing zeros after the point ("-0.01", "12").
  QString toString() const;
  // Text with exactly `places` places (rounded).
  QString toString(int places) const;

  Decimal operator-() const { return fromMantissa(-m_, s_); }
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
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
  }

 private:
  static int compare(const Decimal& a, const Decimal& b);
  Decimal normalized() const;
  long long m_ = 0;
  int s_ = 0;
};

}  // namespace rt
