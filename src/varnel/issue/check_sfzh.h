#pragma once
// The resident identity number check: length, the birth date held in the number
// and, for the 18-character form, the check character (ISO 7064 MOD 11-2).
#include <QString>

// "1" when the number passes, else the message text for the operator.
QString check_sfzh(const QString& vs_sfzh);
