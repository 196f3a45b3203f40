#pragma once
// The checks on an operator code typed into the operator windows; each shows its own
// message when it refuses.
#include <QString>

// An operator code has exactly four characters; true when this one does.
bool check_operator_code(const QString& code);
// A code for a new operator: four characters and no operator row with it yet.
bool check_new_operator_code(const QString& code);
