#pragma once
// Helpers shared by the export field, colour and string tests.
#include <QString>
#include <optional>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace dwrtest {
using Str = std::optional<QString>;
inline Str S(const char* s) { return QString::fromUtf8(s); }
inline Str S(const QString& s) { return s; }
inline const std::nullopt_t N = std::nullopt;
// A one-character string of the given code.
inline QString C(char16_t code) { return QString(QChar(code)); }
}  // namespace dwrtest
