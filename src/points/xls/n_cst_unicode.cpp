/*
 * Converts between QString text and blobs of UTF-16 little-endian code units, either directly or
 * by way of a named code page. The code-page routes call each winapi conversion twice: first with
 * no buffer, to learn the output length, then to fill a buffer of that length. A failed length
 * query gives an empty result. Bytes produced in the system code page are turned back into text
 * through fromAnsiBytes.
 */
#include "points/xls/n_cst_unicode.h"

#include <vector>

#include "platform/winapi/codepage.h"

namespace {

// Decodes system-code-page bytes into text. Empty input or a failed decode gives an empty, not
// null, string.
QString fromAnsiBytes(const std::string& bytes) {
  if (bytes.empty()) return QStringLiteral("");
  int n = winapi::MultiByteToWideChar(winapi::CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  if (n <= 0) return QStringLiteral("");
  std::vector<char16_t> units(static_cast<size_t>(n));
  winapi::MultiByteToWideChar(winapi::CP_ACP, 0, bytes.data(), int(bytes.size()), units.data(), n);
  return QString(reinterpret_cast<const QChar*>(units.data()), n);
}

}  // namespace

QByteArray n_cst_unicode::of_ansi2unicode(const QString& as_value) const {
  if (as_value.isEmpty()) return QByteArray("", 0);
  QByteArray out;
  // Two bytes per code unit, low byte first: 'A' (0x0041) becomes 41 00, and a surrogate pair
  // stays as its two units.
  out.resize(as_value.size() * 2);
  char* p = out.data();
  for (QChar c : as_value) {
    *p++ = char(c.unicode() & 0xFF);
    *p++ = char(c.unicode() >> 8);
  }
  return out;
}

QByteArray n_cst_unicode::of_ansi2unicode(const QString& as_value, quint32 ai_codepage) const {
  if (as_value.isEmpty()) return QByteArray("", 0);
  const auto* wide = reinterpret_cast<const char16_t*>(as_value.utf16());
  int inUnits = int(as_value.size());
  int nAnsi = winapi::WideCharToMultiByte(winapi::CP_ACP, 0, wide, inUnits, nullptr, 0, nullptr, nullptr);
  if (nAnsi <= 0) return QByteArray("", 0);
  std::string ansi(size_t(nAnsi), ' ');
  winapi::WideCharToMultiByte(winapi::CP_ACP, 0, wide, inUnits, ansi.data(), nAnsi, nullptr, nullptr);
  // Only the low 16 bits of ai_codepage are used as the code page.
  const unsigned cp = quint16(ai_codepage);
  int n = winapi::MultiByteToWideChar(cp, 0, ansi.data(), nAnsi, nullptr, 0);
  if (n <= 0) return QByteArray("", 0);
  std::vector<char16_t> units(size_t(n), u' ');
  winapi::MultiByteToWideChar(cp, 0, ansi.data(), nAnsi, units.data(), n);
  QByteArray out;
  out.reserve(n * 2);
  for (char16_t u : units) {
    out.append(char(u & 0xFF));
    out.append(char(u >> 8));
  }
  return out;
}

QString n_cst_unicode::of_unicode2ansi(const QByteArray& a_value, quint16 ai_codepage, QChar ac_default_char) const {
  // A null blob gives a null string, while an empty or one-byte blob gives an empty one.
  if (a_value.isNull()) return QString();
  // An odd last byte is dropped: a 5-byte blob gives 2 code units.
  const qsizetype units = a_value.size() / 2;
  if (units == 0) return QStringLiteral("");
  std::vector<char16_t> wide(static_cast<size_t>(units));
  const auto* b = reinterpret_cast<const unsigned char*>(a_value.constData());
  // Each unit is rebuilt from its low byte and then its high byte, so bytes 41 00 give 0x0041.
  for (qsizetype i = 0; i < units; ++i) wide[size_t(i)] = char16_t(b[2 * i] | (b[2 * i + 1] << 8));
  int n = winapi::WideCharToMultiByte(ai_codepage, 0, wide.data(), int(units), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return QStringLiteral("");
  std::string bytes(size_t(n), ' ');
  // The default character reaches the call as its byte in the system code page.
  std::string def =
      ac_default_char.unicode() < 0x80 ? std::string(1, char(ac_default_char.unicode())) : std::string("?");
  bool used = false;
  winapi::WideCharToMultiByte(ai_codepage, 0, wide.data(), int(units), bytes.data(), n, def.c_str(), &used);
  return fromAnsiBytes(bytes);
}

QString n_cst_unicode::of_unicode2ansi(const QByteArray& a_value, quint16 ai_codepage) const {
  return of_unicode2ansi(a_value, ai_codepage, QChar('?'));
}

QString n_cst_unicode::of_unicode2ansi(const QByteArray& a_value) const { return of_unicode2ansi(a_value, 0); }
