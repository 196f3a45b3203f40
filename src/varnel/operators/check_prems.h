#pragma once
// Rights of the logged-in operator (g_oprid), by position 1..7 of oper.prems:
// 1 granted, 0 refused, -1 refused because no rights string is set (after a message),
// a digit 2..9 at the position comes back as that number.
#include <QString>

int check_prems(int in_point);
