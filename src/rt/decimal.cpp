#include "rt/decimal.h"

#include <cmath>
#include <cstdlib>

namespace rt {
namespace {
using i128 = __int128;

i128 pow10(int n) {
  i128 r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// Brings a wide mantissa back into 64 bits, dropping places (rounded) as needed.
Decimal fit(i128 m, int s) {
  const i128 lim = (i128)9000000000000000000LL;
  while ((m > lim || m < -lim) && s > 0) {
    i128 q = m / 10, r = m % 10;
    if (r >= 5) ++q;
    if (r <= -5) --q;
    m = q;
    --s;
  }
  while (s > 18) {
    i128 q = m / 10, r = m % 10;
    if (r >= 5) ++q;
    if (r <= -5) --q;
    m = q;
    --s;
  }
  return Decimal::fromMantissa((long long)m, s);
}
}  // namespace

Decimal Decimal::fromMantissa(long long mantissa, int scale) {
  Decimal d;
  d.m_ = mantissa;
  d.s_ = scale < 0 ? 0 : scale;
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

std::optional<Decimal> Decimal::parse(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  int i = 0;
  bool neg = false;
  if (t[i] == '+' || t[i] == '-') {
    neg = t[i] == '-';
    ++i;
  }
  i128 m = 0;
  int scale = 0, digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    QChar c = t[i];
    if (c.isDigit() && c.unicode() < 128) {
      if (digits < 30) {
        m = m * 10 + (c.unicode() - '0');
        if (point) ++scale;
        if (m != 0) ++digits;
      } else if (!point) {
        return std::nullopt;  // too large
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  int exp = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    bool ok = false;
    exp = t.mid(i + 1).toInt(&ok);
    if (!ok || exp > 18 || exp < -18) return std::nullopt;
    i = t.size();
  }
  if (i != t.size()) return std::nullopt;
  // A lone sign or point is no number.
  bool anyDigit = false;
  for (QChar c : t)
    if (c.isDigit()) anyDigit = true;
  if (!anyDigit) return std::nullopt;
  if (neg) m = -m;
  scale -= exp;
  if (scale < 0) {
    m *= pow10(-scale);
    scale = 0;
  }
  return fit(m, scale);
}

Decimal Decimal::fromDouble(double v, int places) {
  if (!std::isfinite(v)) return Decimal();
  double scaled = std::round(v * std::pow(10.0, places));
  return fit((i128)scaled, places);
}

Decimal Decimal::round(int places) const {
  if (places < 0) places = 0;
  if (s_ <= places) return *this;
  i128 div = pow10(s_ - places);
  i128 q = (i128)m_ / div, r = (i128)m_ % div;
  if (r * 2 >= div) ++q;
  if (r * 2 <= -div) --q;
  return fromMantissa((long long)q, places);
}

Decimal Decimal::truncate(int places) const {
  if (places < 0) places = 0;
  if (s_ <= places) return *this;
  return fromMantissa((long long)((i128)m_ / pow10(s_ - places)), places);
}

double Decimal::toDouble() const { return (double)m_ / std::pow(10.0, s_); }

long long Decimal::toLongLong() const { return (long long)((i128)m_ / pow10(s_)); }

QString Decimal::toString() const {
  QString digits = QString::number(std::llabs(m_));
  if (s_ > 0) {
    while (digits.size() <= s_) digits.prepend('0');
    digits.insert(digits.size() - s_, '.');
  }
  return (m_ < 0 ? "-" : "") + digits;
}

QString Decimal::toString(int places) const {
  Decimal r = round(places);
  i128 m = (i128)r.m_ * pow10(places - r.s_);
  bool neg = m < 0;
  if (neg) m = -m;
  QString digits = QString::number((qulonglong)m);
  if (places > 0) {
    while (digits.size() <= places) digits.prepend('0');
    digits.insert(digits.size() - places, '.');
  }
  return (neg ? "-" : "") + digits;
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
  int s = std::max(a.s_, b.s_);
  i128 x = (i128)a.m_ * pow10(s - a.s_), y = (i128)b.m_ * pow10(s - b.s_);
  return x < y ? -1 : (x > y ? 1 : 0);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  int s = std::max(a.s_, b.s_);
  return fit((i128)a.m_ * pow10(s - a.s_) + (i128)b.m_ * pow10(s - b.s_), s);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  return fit((i128)a.m_ * (i128)b.m_, a.s_ + b.s_);
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b, bool* ok) {
  if (b.m_ == 0) {
    if (ok) *ok = false;
    return Decimal();
  }
  if (ok) *ok = true;
  // a/b with 10 places: (ma * 10^(10+1+sb-sa)) / mb, then round the extra place.
  const int places = 10;
  int shift = places + 1 + b.s_ - a.s_;
  i128 num = (i128)a.m_;
  i128 den = (i128)b.m_;
  if (shift >= 0)
    num *= pow10(shift);
  else
    den *= pow10(-shift);
  i128 q = num / den;
  i128 r = q % 10;
  q /= 10;
  if (r >= 5) ++q;
  if (r <= -5) --q;
  return fit(q, places);
}

}  // namespace rt
