#include "varnel/issue/check_sfzh.h"

#include <QDate>

#include "rt/values.h"

namespace {
// Weight of position i (1..17) is 2^(18-i) mod 11.
constexpr int wi[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
// Check character by remainder: (12 - r) mod 11, 10 written "X".
constexpr char a18[11] = {'1', '0', 'X', '9', '8', '7', '6', '5', '4', '3', '2'};

// A real Gregorian date from digits only.
bool validDate(const QString& y, const QString& m, const QString& d) {
  for (const QString* s : {&y, &m, &d})
    for (QChar c : *s)
      if (c < '0' || c > '9') return false;
  return QDate(y.toInt(), m.toInt(), d.toInt()).isValid() && y.toInt() > 0;
}
}  // namespace

QString check_sfzh(const QString& vs_sfzh) {
  const QString fs_sfzh = rt::Trim(vs_sfzh);
  const qsizetype n = fs_sfzh.size();
  if (n != 15 && n != 18) return QStringLiteral("身份证不是18位或者15位!");
  if (n == 18) {
    if (!validDate(fs_sfzh.mid(6, 4), fs_sfzh.mid(10, 2), fs_sfzh.mid(12, 2)))
      return QStringLiteral("18位身份证号出生日期非法!");
    long long fi_h = 0;  // wide: no wrap whatever the characters
    for (int i = 0; i < 17; ++i) {
      const QChar c = fs_sfzh.at(i);
      const int v = (c >= '0' && c <= '9') ? c.unicode() - '0' : 0;
      fi_h += (long long)v * wi[i];
    }
    const QChar ac18 = QChar::fromLatin1(a18[fi_h % 11]);
    if (fs_sfzh.at(17).toUpper() != ac18) return QStringLiteral("身份证校验码错误!");
    return QStringLiteral("1");
  }
  if (!validDate("19" + fs_sfzh.mid(6, 2), fs_sfzh.mid(8, 2), fs_sfzh.mid(10, 2)))
    return QStringLiteral("15位身份证号出生日期非法!");
  return QStringLiteral("1");
}
