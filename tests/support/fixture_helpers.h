#pragma once
// Small pieces the subsystem fixtures share: the logged-in operator and stand-in windows.
#include <QString>
#include <QStringList>
#include <initializer_list>

#include "rt/controls.h"
#include "rt/values.h"

namespace testsupport {

// Operator 0001 (李四, password "1", flag "0") with this level and rights, committed, and
// logged in: g_oprid and g_lev set, g_name too when withName.
void loginOperator(const QString& lev, const rt::Value& prems, bool withName);

// Types more than `limit` characters into the edit as the operator does: the text stops
// at `limit`. The edit is left empty and unchanged, so leaving it runs no check.
void expectTypingStopsAt(rt::SingleLineEdit* edit, int limit);

// Registers a stand-in under each window name: opened, it adds its name to `log`
// ("name|StringParm" when withParm) and closes.
void registerStandIns(std::initializer_list<const char*> names, QStringList& log, bool withParm);

}  // namespace testsupport
