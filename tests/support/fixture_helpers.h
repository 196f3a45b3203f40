#pragma once
// Small pieces the subsystem fixtures share: the logged-in operator and stand-in windows.
#include <QString>
#include <QStringList>
#include <initializer_list>

#include "rt/values.h"

namespace testsupport {

// Operator 0001 (李四, password "1", flag "0") with this level and rights, committed, and
// logged in: g_oprid and g_lev set, g_name too when withName.
void loginOperator(const QString& lev, const rt::Value& prems, bool withName);

// Registers a stand-in under each window name: opened, it adds its name to `log`
// ("name|StringParm" when withParm) and closes.
void registerStandIns(std::initializer_list<const char*> names, QStringList& log, bool withParm);

}  // namespace testsupport
