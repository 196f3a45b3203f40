#include "rt/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace rt {

QString currentDirectory() { return QDir::currentPath(); }

bool setCurrentDirectory(const QString& dir) { return QDir::setCurrent(nativePath(dir)); }

QString nativePath(const QString& pathIn) {
  QString path = pathIn;
  path.replace('\\', '/');
  if (path.isEmpty()) return path;
  // "C:/..." stays as written apart from the separators.
  bool absolute = path.startsWith('/');
  QString base = absolute ? QString("/") : QDir::currentPath();
  const QStringList parts = path.split('/', Qt::SkipEmptyParts);
  QString cur = base;
  for (int i = 0; i < parts.size(); ++i) {
    const QString& p = parts[i];
    QString candidate = cur.endsWith('/') ? cur + p : cur + "/" + p;
    if (p == "." || p == ".." || QFileInfo::exists(candidate)) {
      cur = candidate;
      continue;
    }
    // match without case among the folder's entries
    QDir d(cur);
    QString found;
    if (d.exists()) {
      for (const QString& e : d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (e.compare(p, Qt::CaseInsensitive) == 0) {
          found = e;
          break;
        }
      }
    }
    cur = cur.endsWith('/') ? cur + (found.isEmpty() ? p : found) : cur + "/" + (found.isEmpty() ? p : found);
  }
  return QDir::cleanPath(cur);
}

QString joinPath(const QString& dir, const QString& name) { return nativePath(dir + "\\" + name); }

bool replaceFileContent(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // the buffer is flushed here, so that a full disk is seen before the new file takes the
  // old one's place (the commit alone does not see a failure of its own last flush)
  if (f.write(bytes) != bytes.size() || !f.flush()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace rt
