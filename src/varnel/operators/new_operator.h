#pragma once
// The steps the operator windows share on an operator's code and on adding an operator;
// each shows its own message when it refuses or fails.
#include <QString>
#include <optional>

// An operator code has exactly four characters; true when this one does.
bool check_operator_code(const QString& code);
// A code for a new operator: four characters and no operator row with it yet.
bool check_new_operator_code(const QString& code);

enum class operator_added { added, exists, failed };
// Writes a new active operator row dated today, after checking again, in the same unit of
// work, that no row has its code; a null prems is written as NULL. The outcome is told after
// the unit has ended.
operator_added add_operator(const QString& code, const QString& name, const QString& passwd, const QString& lev,
                            const std::optional<QString>& prems);
