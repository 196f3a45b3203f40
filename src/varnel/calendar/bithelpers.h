#pragma once
// Numbers as texts of binary digits, and bitwise AND/OR worked on those texts.
// The lunar table's bit fields are read with these.
#include <QString>

// Binary text of a number; 0 and 1 come out with two characters ("00", "01").
QString of_dectobin(long al_num);
// of_dectobin fitted to al_len characters (leading "0" added, or leading digits dropped).
QString of_dectobin_fixlen(long al_num, long al_len);
// Value of a binary text; "" gives 0.
long of_bintodec(const QString& as_num);
// A binary text fitted to al_len characters.
QString of_bintofixlen(const QString& as_num, long al_len);
long of_bitand(long al_first, long al_last);
long of_bitor(long al_first, long al_last);
