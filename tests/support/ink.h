#pragma once
// How a control's text stands out from what it is drawn on, read from the pixels of grabs of its
// window: the pixels that change when the text is taken away are the text's, and what they show
// without it is its ground.
#include <QColor>
#include <QWidget>

namespace testsupport {

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double contrast(QRgb a, QRgb b);

struct Ink {
  int pixels = 0;    // pixels the text covers
  QRgb ink = 0;      // the text's pixel that stands out most (its full colour)
  QRgb ground = 0;   // what lies under that pixel without the text
  double ratio = 0;  // the contrast of the two
};

// The control's text as drawn now: labels, buttons, check boxes, edits (one line, many lines,
// dates) and drop-down lists.
Ink inkOf(QWidget* control);

}  // namespace testsupport
