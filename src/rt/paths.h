#pragma once
// Paths written the original way ("image\\lt_button.gif", "data\\points", "TOLL.INI").
#include <QString>

namespace rt {

// The process's working folder (the original's GetCurrentDirectory).
QString currentDirectory();
bool setCurrentDirectory(const QString& dir);

// Maps a path with '\' separators to a native path. A relative path resolves against the
// working folder; each part that does not exist as written is matched without case.
QString nativePath(const QString& path);

// Joins the original's way: dir + "\\" + name, then native.
QString joinPath(const QString& dir, const QString& name);

}  // namespace rt
