#pragma once
// Paths written with backslashes, as the settings file holds them ("image\\lt_button.gif", "data\\points", "TOLL.INI").
#include <QByteArray>
#include <QString>

namespace rt {

// The process's working folder (the start folder).
QString currentDirectory();
bool setCurrentDirectory(const QString& dir);

// Maps a path with '\' separators to a native path. A relative path resolves against the
// working folder; each part that does not exist as written is matched without case.
QString nativePath(const QString& path);

// Joins with a backslash: dir + "\\" + name, then native.
QString joinPath(const QString& dir, const QString& name);

// Replaces the file with `bytes` in one step: the old content stays whole unless every byte of
// the new one reached the disk. False when the file could not be made or written.
bool replaceFileContent(const QString& path, const QByteArray& bytes);

}  // namespace rt
