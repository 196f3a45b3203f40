#pragma once
// The station's row of xtcs as the run holds it: xt_name, g_xtrq, g_srtx, g_limt_qiyou,
// g_limt_chaiyou and g_hkbz. A read of the row that failed leaves it unread: until a read
// succeeds, what those globals hold decides nothing.
#include "rt/sql.h"

namespace station_row {

// Reads the row into the globals, the card input mode too unless `withCardInput` is false
// (the main window's refresh leaves it as the start read it). Row: the globals hold the row.
// None: xtcs has no row; the globals keep their values. Failed: they keep their values and
// sqlca tells why; a failed read of every column leaves the row unread until one succeeds.
rt::Found read(bool withCardInput = true);
// No read of the row has failed since the last one that succeeded.
bool isRead();
// The row read, read again first when it is unread; a read that fails is told (busy) unless
// `tell` is false. True when the globals can be relied on.
bool ready(bool tell = true);

}  // namespace station_row
