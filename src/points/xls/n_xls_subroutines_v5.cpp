/*
 * Turns the line breaks of cell text into single LFs, packs numbers into little-endian bytes
 * chosen by a format letter, and packs hex text into bytes. A refused letter is told to the sink
 * as a message, and the call still returns bytes, so callers get output either way.
 */
#include "points/xls/n_xls_subroutines_v5.h"

QString n_xls_subroutines_v5::of_str2xls(const QString& as_str) const {
  // Null text and text without any CR come back unchanged, with no copy made.
  if (as_str.isNull()) return as_str;
  if (!as_str.contains(QChar(13))) return as_str;
  QString out;
  out.reserve(as_str.size());
  // A run of CRs followed by LF collapses into one LF; any other CR is one LF.
  const qsizetype n = as_str.size();
  for (qsizetype i = 0; i < n; ++i) {
    QChar c = as_str.at(i);
    if (c != QChar(13)) {
      out.append(c);
      continue;
    }
    qsizetype j = i;
    while (j < n && as_str.at(j) == QChar(13)) ++j;
    // E.g. "\r\r\n" gives one LF and skips past the LF; "\r\r" gives two LFs, because i is not
    // moved past a run that has no LF after it.
    if (j < n && as_str.at(j) == QChar(10)) {
      out.append(QChar(10));
      i = j;
    } else {
      out.append(QChar(10));
    }
  }
  return out;
}

void n_xls_subroutines_v5::tell(const QString& text) const { n_xls_tell(is_sink, QStringLiteral("错误"), text); }

QByteArray n_xls_subroutines_v5::of_pack(char ac_conv_type, double ad_val) const {
  QByteArray b;
  if (ac_conv_type != 'd') {
    tell(QStringLiteral("参数类型错误of_pack('") + QChar::fromLatin1(ac_conv_type) + QStringLiteral("',double)"));
    // After telling, returns the eight zero bytes a valid 'd' field would occupy.
    return QByteArray(8, '\0');
  }
  biff::put_d(b, ad_val);
  return b;
}

QByteArray n_xls_subroutines_v5::of_pack(char ac_conv_type, quint32 al_val) const {
  QByteArray b;
  switch (ac_conv_type) {
    case 'v':
      biff::put_v(b, al_val);
      break;
    case 'V':
      biff::put_V(b, al_val);
      break;
    case 'C':
    case 'c':
      biff::put_C(b, al_val);
      break;
    default:
      tell(QStringLiteral("非法的参数类型of_pack('") + QChar::fromLatin1(ac_conv_type) + QStringLiteral("', ulong)"));
      // An empty, non-null array, so the refused field adds no bytes.
      return QByteArray("", 0);
  }
  return b;
}

QByteArray n_xls_subroutines_v5::of_pack_hex(const QString& as_val) const {
  if (as_val.isEmpty()) return QByteArray();
  auto digit = [](QChar c) -> int {
    ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return 0;
  };
  QString s = as_val;
  // An odd count gets a 0 inserted before its last digit; e.g. "ABC" becomes "AB0C" and gives the
  // bytes 0xAB and 0x0C.
  if (s.size() % 2) s.insert(s.size() - 1, QChar('0'));
  QByteArray out;
  out.reserve(s.size() / 2);
  for (qsizetype i = 0; i + 1 < s.size(); i += 2) out.append(char(digit(s.at(i)) * 16 + digit(s.at(i + 1))));
  return out;
}
