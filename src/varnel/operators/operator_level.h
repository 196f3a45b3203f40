#pragma once
// Operator levels (oper.lev) and states (oper.flag), with the default rights string
// of each level.
#include <QString>

namespace operator_level {

inline const QString administrator = QStringLiteral("9");
inline const QString supervisor = QStringLiteral("0");
inline const QString operator_ = QStringLiteral("8");
inline const QString query_clerk = QStringLiteral("1");

// The default rights string of a level; a null string for any other code.
QString default_prems(const QString& lev);
// The level code of a level name as the editor's list shows it; null when unknown.
QString code_of_name(const QString& name);

}  // namespace operator_level

namespace operator_state {

inline const QString active = QStringLiteral("0");
inline const QString closed = QStringLiteral("1");
inline const QString retired = QStringLiteral("2");

}  // namespace operator_state
