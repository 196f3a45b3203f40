#include "rt/decimal.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <tuple>

namespace rt {
namespace {
using i128 = __int128;

constexpr i128 kMax = LLONG_MAX;  // the mantissa's range is symmetric: -kMax .. kMax

// 10^n for 0 <= n <= 38 (the largest power an i128 holds).
i128 pow10(int n) {
  i128 r = 1;
  for (int k = 0; k < n && k < 38; ++k) r *= 10;
  return r;
}

i128 abs128(i128 v) { return v < 0 ? -v : v; }

// m / 10^k rounded half away from zero.
i128 dropPlaces(i128 m, int k) {
  if (k <= 0) return m;
  if (k > 38) return 0;
  i128 div = pow10(k);
  i128 q = m / div, r = m % div;
  if (r * 2 >= div) ++q;
  if (r * 2 <= -div) --q;
  return q;
}
}  // namespace

// Brings a wide mantissa into range: drops places (rounding once) until it fits in 64 bits
// with at most 18 places; a whole number that still does not fit is an overflow.
static Decimal fit(i128 m, int s) {
  if (s < 0) {
    // a negative scale multiplies; only 0 survives a shift beyond what the range holds
    if (m == 0) return Decimal();
    if (-s > 19) return Decimal::overflow(m < 0 ? -1 : 1);
    i128 f = pow10(-s);
    if (abs128(m) > kMax / f) return Decimal::overflow(m < 0 ? -1 : 1);
    m *= f;
    s = 0;
  }
  int drop = s > Decimal::kMaxScale ? s - Decimal::kMaxScale : 0;
  while (true) {
    i128 q = dropPlaces(m, drop);
    if (abs128(q) <= kMax) return Decimal::fromMantissa((long long)q, s - drop);
    if (s - drop <= 0) return Decimal::overflow(m < 0 ? -1 : 1);
    ++drop;
  }
}

Decimal::Decimal(long long v) {
  if (v == LLONG_MIN) *this = overflow(-1);
  else m_ = v;
}

Decimal Decimal::overflow(int sign) {
  Decimal d;
  d.ovf_ = sign < 0 ? -1 : 1;
  return d;
}

Decimal Decimal::fromMantissa(long long mantissa, int scale) {
  if (mantissa == LLONG_MIN || scale < 0 || scale > kMaxScale) return fit((i128)mantissa, scale);
  Decimal d;
  d.m_ = mantissa;
  d.s_ = scale;
  return d.normalized();
}

Decimal Decimal::normalized() const {
  Decimal d = *this;
  while (d.s_ > 0 && d.m_ % 10 == 0) {
    d.m_ /= 10;
    --d.s_;
  }
  return d;
}

namespace {
// The number in n characters; at(k) gives the k-th character's code.
template <class At>
std::optional<Decimal> parseChars(int n, At at) {
  int i = 0;
  bool neg = false;
  if (i < n && (at(i) == '+' || at(i) == '-')) {
    neg = at(i) == '-';
    ++i;
  }
  auto digitAt = [&](int k) { return k < n && at(k) >= '0' && at(k) <= '9'; };
  // significant digits (no leading zeros) and how many of them stand after the point
  std::string digits;
  long long frac = 0;
  bool point = false, any = false;
  for (; i < n; ++i) {
    if (digitAt(i)) {
      any = true;
      char c = char(at(i));
      if (!digits.empty() || c != '0') digits.push_back(c);
      if (point) ++frac;
    } else if (at(i) == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return std::nullopt;  // a lone sign or point is no number
  long long exp = 0;
  if (i < n && (at(i) == 'e' || at(i) == 'E')) {
    ++i;
    bool eneg = false;
    if (i < n && (at(i) == '+' || at(i) == '-')) {
      eneg = at(i) == '-';
      ++i;
    }
    if (!digitAt(i)) return std::nullopt;
    for (; digitAt(i); ++i)
      if (exp < 1000000) exp = exp * 10 + (at(i) - '0');
    if (eneg) exp = -exp;
  }
  if (i != n) return std::nullopt;
  if (digits.empty()) return Decimal();
  // value = digits * 10^-scale
  const long long len = (long long)digits.size();
  const long long scale = frac - exp;
  if (len - scale > 19) return std::nullopt;  // more than 19 digits before the point
  // Keep as many places as the mantissa holds, rounding the first dropped digit once.
  for (long long keep = std::clamp<long long>(scale, 0, Decimal::kMaxScale); keep >= 0; --keep) {
    const long long kept = len - (scale - keep);  // digits kept, counted from the left
    if (kept > 19) continue;
    i128 m = 0;
    for (long long k = 0; k < kept; ++k) m = m * 10 + (k < len ? digits[size_t(k)] - '0' : 0);
    if (kept >= 0 && kept < len && digits[size_t(kept)] >= '5') ++m;
    if (m > kMax) continue;
    return Decimal::fromMantissa((long long)(neg ? -m : m), int(keep));
  }
  return std::nullopt;
}
}  // namespace

std::optional<Decimal> Decimal::parse(const QString& text) {
  const QString t = text.trimmed();
  return parseChars(int(t.size()), [&](int k) { return unsigned(t[k].unicode()); });
}

std::optional<Decimal> Decimal::from15Digits(double v) {
  // The common case without text: v is the double nearest a number of at most 15 digits
  // with a few places (an amount as stored). Those digits are then v's 15-digit text.
  for (const auto& [limit, places, unit] : {std::tuple{1e7, 8, 1e8}, std::tuple{1e11, 4, 1e4}}) {
    if (!(std::fabs(v) < limit)) continue;
    const long long n = std::llround(v * unit);
    if (double(n) / unit == v) return fromMantissa(n, places);
  }
  // Written without any text object: std::to_chars gives the correctly rounded digits, as
  // QString::number(v, 'g', 15) does, except on an exact tie (16 digits ending in 5), which
  // the two round differently: such values take the text way.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16);
  if (r.ec != std::errc()) return parse(QString::number(v, 'g', 15));
  int sig = 0;
  char last = 0;
  for (const char* p = buf; p != r.ptr && *p != 'e'; ++p) {
    if (*p < '0' || *p > '9' || (sig == 0 && *p == '0')) continue;
    ++sig;
    last = *p;
  }
  if (sig == 16 && last == '5') return parse(QString::number(v, 'g', 15));
  r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  if (r.ec != std::errc()) return parse(QString::number(v, 'g', 15));
  return parseChars(int(r.ptr - buf), [&](int k) { return unsigned((unsigned char)buf[k]); });
}

Decimal Decimal::fromDouble(double v, int places) {
  if (std::isnan(v)) return Decimal();
  if (std::isinf(v) || std::fabs(v) >= 9.3e18) return overflow(v < 0 ? -1 : 1);
  places = std::clamp(places, 0, kMaxScale);
  double scaled = std::round(v * std::pow(10.0, places));
  return fit((i128)scaled, places);
}

Decimal Decimal::round(int places) const {
  if (places < 0) places = 0;
  if (ovf_ || s_ <= places) return *this;
  return fromMantissa((long long)dropPlaces(m_, s_ - places), places);
}

Decimal Decimal::truncate(int places) const {
  if (places < 0) places = 0;
  if (ovf_ || s_ <= places) return *this;
  return fromMantissa((long long)((i128)m_ / pow10(s_ - places)), places);
}

double Decimal::toDouble() const {
  if (ovf_) return ovf_ * HUGE_VAL;
  return (double)m_ / std::pow(10.0, s_);
}

long long Decimal::toLongLong() const {
  if (ovf_) return ovf_ > 0 ? LLONG_MAX : LLONG_MIN;
  return (long long)((i128)m_ / pow10(s_));
}

namespace {
// Digits of |m| with `places` of them after a point.
QString placed(long long m, int places) {
  QString digits = QString::number((unsigned long long)(m < 0 ? -(i128)m : (i128)m));
  if (places > 0) {
    if (digits.size() <= places) digits.prepend(QString(places - digits.size() + 1, '0'));
    digits.insert(digits.size() - places, '.');
  }
  return (m < 0 ? "-" : "") + digits;
}
const char* const kOverflowText = "溢出";
}  // namespace

QString Decimal::toString() const {
  if (ovf_) return QString::fromUtf8(kOverflowText);
  return placed(m_, s_);
}

QString Decimal::toString(int places) const {
  if (ovf_) return QString::fromUtf8(kOverflowText);
  if (places < 0) places = 0;
  Decimal r = round(places);
  QString s = placed(r.m_, r.s_);
  if (places > r.s_) s += (r.s_ == 0 ? "." : "") + QString(places - r.s_, '0');
  return s;
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
  if (a.ovf_ || b.ovf_) return a.ovf_ < b.ovf_ ? -1 : (a.ovf_ > b.ovf_ ? 1 : 0);
  int s = std::max(a.s_, b.s_);
  i128 x = (i128)a.m_ * pow10(s - a.s_), y = (i128)b.m_ * pow10(s - b.s_);
  return x < y ? -1 : (x > y ? 1 : 0);
}

Decimal Decimal::operator-() const {
  if (ovf_) return overflow(-ovf_);
  return fromMantissa(-m_, s_);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  if (a.ovf_ || b.ovf_) return Decimal::overflow(a.ovf_ ? a.ovf_ : b.ovf_);
  int s = std::max(a.s_, b.s_);
  return fit((i128)a.m_ * pow10(s - a.s_) + (i128)b.m_ * pow10(s - b.s_), s);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  if (a.ovf_ || b.ovf_) {
    int sa = a.ovf_ ? a.ovf_ : (a.m_ < 0 ? -1 : 1), sb = b.ovf_ ? b.ovf_ : (b.m_ < 0 ? -1 : 1);
    return Decimal::overflow(sa * sb);
  }
  return fit((i128)a.m_ * (i128)b.m_, a.s_ + b.s_);
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b, bool* ok) {
  if (!b.ovf_ && b.m_ == 0) {
    if (ok) *ok = false;
    return Decimal();
  }
  if (ok) *ok = true;
  if (a.ovf_ || b.ovf_) {
    int sa = a.ovf_ ? a.ovf_ : (a.m_ < 0 ? -1 : 1), sb = b.ovf_ ? b.ovf_ : (b.m_ < 0 ? -1 : 1);
    return overflow(sa * sb);
  }
  // a/b with 10 places: |ma| * 10^(places + sb - sa) / |mb|, worked digit by digit so that
  // nothing overflows, and rounded on the remainder.
  const int places = 10;
  int shift = places + b.s_ - a.s_;
  i128 num = abs128(a.m_), den = abs128(b.m_);
  if (shift < 0) den *= pow10(-shift);  // -shift <= 8: den stays far inside i128
  i128 q = num / den, r = num % den;
  const i128 tooBig = pow10(30);  // beyond any mantissa after dropping the 10 places
  for (int k = 0; k < shift; ++k) {
    q = q * 10 + (r * 10) / den;
    r = (r * 10) % den;
    if (q > tooBig) return overflow((a.m_ < 0) != (b.m_ < 0) ? -1 : 1);
  }
  if (r * 2 >= den) ++q;
  if ((a.m_ < 0) != (b.m_ < 0)) q = -q;
  return fit(q, places);
}

bool fitsAmount(const Decimal& d) {
  static const Decimal limit = Decimal::fromMantissa(999999999999999LL, 4);
  return !d.overflowed() && d <= limit && d >= -limit;
}

}  // namespace rt
