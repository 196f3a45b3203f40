#pragma once
// The header row of the calendar's card lists.
#include "rt/dw/definition.h"

// The header texts "<column>_t" of a grid list side by side, 9 units apart from x = 9, in the
// order of `cols` (each with name, header and width); returns the x after the last one.
template <class Cols>
int gridHeaders(rt::dw::Definition& d, const Cols& cols) {
  int x = 9;
  for (const auto& c : cols) {
    d.text(QString::fromUtf8(c.name) + "_t", "header", QString::fromUtf8(c.header))
        .at(x, 8, c.width, 64)
        .align(2)
        .border(6);
    x += c.width + 9;
  }
  return x;
}
