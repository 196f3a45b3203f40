#pragma once
// The settings file (toll.ini): sections and keys without case, keys may hold blanks,
// values kept verbatim, a write changes one line and leaves the rest of the file as it was.
#include <QString>

namespace rt {

QString ProfileString(const QString& file, const QString& section, const QString& key, const QString& defaultValue);
int ProfileInt(const QString& file, const QString& section, const QString& key, int defaultValue);
// Whether a value can be stored as one line: no line break (CR, LF) and no NUL.
bool isProfileValue(const QString& value);
// Returns 1 when written, -1 when the file could not be written or a section, key or value
// would change the file's structure (see isProfileValue); nothing is written then.
int SetProfileString(const QString& file, const QString& section, const QString& key, const QString& value);

}  // namespace rt
