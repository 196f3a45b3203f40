#include "points/export/n_dwr_colors.h"

#include <climits>

#include "platform/winapi/winapi.h"
#include "points/xls/n_xls_workbook.h"

quint32 n_dwr_colors::getsyscolor(quint32 index) {
  if (index > quint32(INT_MAX)) return 0;
  return quint32(winapi::GetSysColor(int(index)));
}

qint32 n_dwr_colors::of_get_color(qint32 al_color) const {
  if (al_color <= 16777215 || al_color == 536870912) return al_color;
  quint32 n;
  if (al_color == 67108864)
    n = 15;
  else if (al_color == 268435456)
    n = 12;
  else
    n = quint32(al_color) - 134217728u;  // wraps for values below 0x8000000
  qint32 c = qint32(getsyscolor(n));
  return c < 0 ? 0 : c;
}

qint16 n_dwr_colors::of_get_custom_color_index(qint32 al_color) {
  switch (al_color) {
    case 536870912: return 65;
    case 0: return 8;
    case 16777215: return 9;
    case 255: return 10;
    case 16711680: return 12;
    case 65280: return 11;
    default: break;
  }
  quint32 p = of_find_key(quint32(al_color));
  if (p >= 1) return qint16(64 - qint32(p));
  if (of_get_keys_count() > 55) return -1;
  p = of_add_key(quint32(al_color));
  // Remainders take the dividend's sign, as the writer is told (it refuses negatives).
  int red = al_color % 256;
  int green = (al_color / 256) % 256;
  int blue = (al_color / 65536) % 256;
  const int index = 64 - int(p);
  if (invo_writer) invo_writer->of_set_custom_color(index, red, green, blue);
  return qint16(index);
}
