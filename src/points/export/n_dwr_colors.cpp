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
  if (al_color == 67108864) n = 15;
  else if (al_color == 268435456) n = 12;
  else n = quint32(al_color) - 134217728u;  // wraps for values below 0x8000000
  qint32 c = qint32(getsyscolor(n));
  return c < 0 ? 0 : c;
}

namespace {
// The fixed colours and the palette entries they own; custom colours never take these.
struct FixedColour {
  qint32 rgb;
  qint16 index;
};
constexpr FixedColour kFixed[] = {{0, 8}, {16777215, 9}, {255, 10}, {65280, 11}, {16711680, 12}};
// Custom entries run from 63 down to the first entry above the fixed ones.
constexpr int kFirstCustomIndex = 63;
constexpr int kLastCustomIndex = 13;

int distance(qint32 a, qint32 b) {
  const int dr = (a & 0xFF) - (b & 0xFF);
  const int dg = ((a >> 8) & 0xFF) - ((b >> 8) & 0xFF);
  const int db = ((a >> 16) & 0xFF) - ((b >> 16) & 0xFF);
  return dr * dr + dg * dg + db * db;
}
}  // namespace

qint16 n_dwr_colors::of_get_custom_color_index(qint32 al_color) {
  if (al_color == 536870912) return 65;
  // A negative value (an expression answering -1) is no colour: the format keeps its own.
  if (al_color < 0 || al_color > 16777215) return -1;
  for (const FixedColour& f : kFixed)
    if (f.rgb == al_color) return f.index;
  quint32 p = of_find_key(quint32(al_color));
  if (p >= 1) return qint16(kFirstCustomIndex + 1 - qint32(p));
  const quint32 capacity = kFirstCustomIndex - kLastCustomIndex + 1;
  if (of_get_keys_count() >= capacity) {
    // Palette full: the nearest colour it already holds.
    qint16 best = kFixed[0].index;
    int best_distance = distance(al_color, kFixed[0].rgb);
    for (const FixedColour& f : kFixed)
      if (const int d = distance(al_color, f.rgb); d < best_distance) {
        best = f.index;
        best_distance = d;
      }
    for (quint32 i = 1; i <= capacity; ++i)
      if (const int d = distance(al_color, qint32(*of_get_key(i))); d < best_distance) {
        best = qint16(kFirstCustomIndex + 1 - qint32(i));
        best_distance = d;
      }
    return best;
  }
  p = of_add_key(quint32(al_color));
  const int index = kFirstCustomIndex + 1 - int(p);
  if (invo_writer)
    invo_writer->of_set_custom_color(index, al_color & 0xFF, (al_color >> 8) & 0xFF, (al_color >> 16) & 0xFF);
  return qint16(index);
}
