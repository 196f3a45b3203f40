/*
 * Test helpers that turn spaced hex text into bytes and back, split a stream of BIFF records into
 * id and body pairs, and run the Python reader scripts kept in tests/xls through /usr/bin/python3.
 * workbookStream has read_stream.py copy the compound file's "Workbook" stream into a temporary
 * file and returns its bytes, which records and only then pick apart.
 */
#include "xls/xls_test_util.h"

#include <QProcess>
#include <QTemporaryFile>

namespace xlstest {

QByteArray hex(const char* text) {
  QByteArray clean;
  for (const char* p = text; *p; ++p)
    if (isxdigit(static_cast<unsigned char>(*p))) clean.append(*p);
  return QByteArray::fromHex(clean);
}

QString dump(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')).toUpper(); }

std::vector<Record> records(const QByteArray& s) {
  std::vector<Record> out;
  qsizetype pos = 0;
  // Each header is four bytes, a 16-bit id and a 16-bit body length, both little-endian; the walk
  // stops when fewer than four bytes remain, and a length running past the end gives a short body
  // because mid stops at the end.
  while (pos + 4 <= s.size()) {
    quint16 id = quint16(quint8(s[pos]) | (quint8(s[pos + 1]) << 8));
    quint16 len = quint16(quint8(s[pos + 2]) | (quint8(s[pos + 3]) << 8));
    out.push_back({id, s.mid(pos + 4, len)});
    pos += 4 + len;
  }
  return out;
}

std::vector<Record> only(const std::vector<Record>& all, quint16 id) {
  std::vector<Record> out;
  for (const Record& r : all)
    if (r.id == id) out.push_back(r);
  return out;
}

QByteArray runPython(const QString& script, const QStringList& args, int* rc, QByteArray* err) {
  QProcess p;
  QStringList all{QStringLiteral(POINTS_SOURCE_DIR "/tests/xls/") + script};
  all += args;
  p.start(QStringLiteral("/usr/bin/python3"), all);
  // Waits up to five minutes for the reader; a process that crashed reports rc -1 rather than its
  // exit code.
  p.waitForFinished(300000);
  if (rc) *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  if (err) *err = p.readAllStandardError();
  return p.readAllStandardOutput();
}

QByteArray workbookStream(const QString& path) {
  QTemporaryFile out;
  out.open();
  int rc = 0;
  runPython(QStringLiteral("read_stream.py"), {path, QStringLiteral("Workbook"), out.fileName()}, &rc);
  // An empty array on failure, which callers test with isEmpty.
  if (rc != 0) return QByteArray();
  out.seek(0);
  return out.readAll();
}

}  // namespace xlstest
