#pragma once
// Helpers of the spreadsheet writer tests: hex bytes, record walking, temporary files.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <ostream>
#include <vector>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace xlstest {

// "09 08 10 00" -> bytes (blanks and commas ignored).
QByteArray hex(const char* text);
// Bytes as "09 08 10 00".
QString dump(const QByteArray& bytes);

struct Record {
  quint16 id = 0;
  QByteArray body;
};
// Splits a stream of records at their headers.
std::vector<Record> records(const QByteArray& stream);
// The records with this identifier.
std::vector<Record> only(const std::vector<Record>& all, quint16 id);

// Reads the stream "Workbook" of a compound file back through /usr/bin/python3 and olefile.
QByteArray workbookStream(const QString& path);

// Runs tests/xls/<script> with /usr/bin/python3 and the arguments; returns stdout, and the
// exit code in *rc.
QByteArray runPython(const QString& script, const QStringList& args, int* rc = nullptr, QByteArray* err = nullptr);

}  // namespace xlstest
