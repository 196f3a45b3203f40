#include "varnel/calendar/bithelpers.h"

#include <algorithm>

// Outside the numbers the callers pass: a negative number is written as 0, a length
// below 1 gives the empty text, any character but '1' counts as 0, and only the last
// 62 digits of a longer text are read.

QString of_dectobin(long al_num) {
  long n = al_num < 0 ? 0 : al_num;
  QString text;
  do {
    long h = n / 2;
    text.prepend(QChar(n - 2 * h == 1 ? '1' : '0'));
    n = h;
  } while (n >= 2);
  text.prepend(QChar(n == 1 ? '1' : '0'));
  return text;
}

QString of_bintofixlen(const QString& as_num, long al_len) {
  if (al_len < 1) return QString();
  if (as_num.size() >= al_len) return as_num.right(al_len);
  return QString(al_len - as_num.size(), QChar('0')) + as_num;
}

QString of_dectobin_fixlen(long al_num, long al_len) { return of_bintofixlen(of_dectobin(al_num), al_len); }

long of_bintodec(const QString& as_num) {
  const QString digits = as_num.size() > 62 ? as_num.right(62) : as_num;
  long sum = 0;
  for (QChar c : digits) sum = sum * 2 + (c == QChar('1') ? 1 : 0);
  return sum;
}

namespace {
long combine(long a, long b, bool both) {
  QString t1 = of_dectobin(a), t2 = of_dectobin(b);
  long n = both ? std::min(t1.size(), t2.size()) : std::max(t1.size(), t2.size());
  t1 = of_bintofixlen(t1, n);
  t2 = of_bintofixlen(t2, n);
  QString r(n, QChar('0'));
  for (long i = 0; i < n; ++i) {
    bool x = t1[i] == QChar('1'), y = t2[i] == QChar('1');
    if (both ? (x && y) : (x || y)) r[i] = QChar('1');
  }
  return of_bintodec(r);
}
}  // namespace

long of_bitand(long al_first, long al_last) { return combine(al_first, al_last, true); }
long of_bitor(long al_first, long al_last) { return combine(al_first, al_last, false); }
