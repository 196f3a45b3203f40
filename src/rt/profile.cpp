/*
 * Reads and writes an INI-style settings file. readLines decodes the whole file into a list of
 * lines, and isSection and isKey each judge one line. ProfileString and ProfileInt scan for the
 * first matching key under a matching section. SetProfileString edits the line list and hands the
 * whole text to replaceFileContent. Section and key names match after trimming and without regard
 * to case, while values are read and written verbatim. Every call reads the file again, and
 * nothing is kept between calls.
 */
#include "rt/profile.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

#include "rt/paths.h"

namespace rt {
namespace {

// Reads the file as lines: UTF-8, or GB18030 when the bytes are no valid UTF-8.
bool readLines(const QString& path, QStringList& lines, QString* eol) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = f.readAll();
  // A UTF-8 byte-order mark is dropped so it does not become part of the first line.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) {
    QStringDecoder gb("GB18030");
    // Without a GB18030 codec, the UTF-8 result with its replacement characters is kept.
    if (gb.isValid()) text = gb.decode(bytes);
  }
  // A file with any CRLF counts as CRLF throughout, so a rewrite uses its ending.
  if (eol) *eol = text.contains("\r\n") ? "\r\n" : "\n";
  text.replace("\r\n", "\n");
  lines = text.split('\n');
  // A final newline gives an empty last entry: "a\nb\n" splits into three and keeps two, so a
  // rewrite adds no blank line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return true;
}

bool isSection(const QString& line, QString* name) {
  QString t = line.trimmed();
  if (!t.startsWith('[')) return false;
  // Text after ']' is ignored: "[Lane] ; x" names "Lane".
  int e = t.indexOf(']');
  if (e < 0) return false;
  if (name) *name = t.mid(1, e - 1).trimmed();
  return true;
}

bool isKey(const QString& line, const QString& key, QString* value) {
  QString t = line.trimmed();
  if (t.startsWith(';') || t.startsWith('#')) return false;
  int eq = t.indexOf('=');
  if (eq < 0) return false;
  if (t.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0) return false;
  // the value is kept verbatim: everything after the first '='
  if (value) {
    // The first '=' of the untrimmed line: "key = 5" yields " 5", blanks kept.
    int raw = line.indexOf('=');
    *value = line.mid(raw + 1);
  }
  return true;
}

}  // namespace

QString ProfileString(const QString& file, const QString& section, const QString& key, const QString& defaultValue) {
  QStringList lines;
  if (!readLines(nativePath(file), lines, nullptr)) return defaultValue;
  // Only lines after a matching header are searched, and this includes a repeated section later in
  // the file.
  bool in = false;
  for (const QString& l : lines) {
    QString name;
    if (isSection(l, &name)) {
      in = name.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
      continue;
    }
    QString v;
    // An empty value is returned as empty, not as the default.
    if (in && isKey(l, key, &v)) return v;
  }
  return defaultValue;
}

int ProfileInt(const QString& file, const QString& section, const QString& key, int defaultValue) {
  QString v = ProfileString(file, section, key, QString());
  bool ok = false;
  // " 42 " gives 42, and an absent key gives empty text, whose toInt fails, so the default is
  // returned.
  int n = v.trimmed().toInt(&ok);
  return ok ? n : defaultValue;
}

bool isProfileValue(const QString& value) {
  for (QChar c : value)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0)) return false;
  return true;
}

int SetProfileString(const QString& file, const QString& section, const QString& key, const QString& value) {
  // a line break would end the line early and start new keys or sections of its own
  if (!isProfileValue(value) || !isProfileValue(key) || !isProfileValue(section) || key.contains('=') ||
      section.contains(']'))
    return -1;
  QString path = nativePath(file);
  QStringList lines;
  QString eol = "\r\n";
  // A missing or unreadable file leaves the list empty and the ending CRLF, so a new file is made.
  readLines(path, lines, &eol);
  int sectionLine = -1, lastInSection = -1, keyLine = -1;
  bool in = false;
  for (int i = 0; i < lines.size(); ++i) {
    QString name;
    if (isSection(lines[i], &name)) {
      in = name.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
      if (in && sectionLine < 0) {
        sectionLine = i;
        lastInSection = i;
      }
      continue;
    }
    if (in && sectionLine >= 0) {
      // Blank lines are not counted, so a new key goes after the section's last entry and before
      // the gap that precedes the next header.
      if (!lines[i].trimmed().isEmpty()) lastInSection = i;
      if (keyLine < 0 && isKey(lines[i], key, nullptr)) keyLine = i;
    }
  }
  if (keyLine >= 0) {
    QString l = lines[keyLine];
    int eq = l.indexOf('=');
    // "Port = 80" set to "81" becomes "Port =81".
    lines[keyLine] = l.left(eq + 1) + value;
  } else if (sectionLine >= 0) {
    lines.insert(lastInSection + 1, key + "=" + value);
  } else {
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
    lines << "[" + section + "]" << key + "=" + value;
  }
  // The file is always written back as UTF-8, with a closing line ending.
  return replaceFileContent(path, (lines.join(eol) + eol).toUtf8()) ? 1 : -1;
}

}  // namespace rt
