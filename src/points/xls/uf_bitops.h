#pragma once
// Bit operations on 32-bit unsigned numbers, used by the sheet password hash.
#include <QtGlobal>

// Shifts by 0 to 31; a negative count gives 0, a count of 32 or more gives 0.
quint32 uf_bitshl(quint32 al_val, qint16 ai_bitcount);
// Shifts by 0 to 31; a count of 32 or more gives 0; a negative count is a caller's fault.
quint32 uf_bitshr(quint32 al_val, qint16 ai_bitcount);
quint32 uf_bitand(quint32 al_val1, quint32 al_val2);
quint32 uf_bitor(quint32 al_val1, quint32 al_val2);
// Bits 0 to 15 only.
quint32 uf_bitxor(quint32 al_val1, quint32 al_val2);
