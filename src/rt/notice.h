#pragma once
// What the operator is told: a box's title, text and icon. Layers below the windows (lists,
// the spreadsheet writer, the export) hand these to a sink their owner gives them; rules
// return them in their outcomes; the window shows them.
#include <QString>
#include <functional>

#include "rt/ui.h"

namespace rt {

struct Notice {
  QString title;
  QString text;
  Icon icon = Icon::Information;
};
using NoticeSink = std::function<void(const Notice&)>;

// Shows the notice in a box with OK.
void Show(const Notice& n);

}  // namespace rt
