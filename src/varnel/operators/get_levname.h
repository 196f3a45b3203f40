#pragma once
// The name of a level code; "未知" for anything else, a null code included.
#include <QString>

QString get_levname(const QString& in_lev);
