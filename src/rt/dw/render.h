#pragma once
// Drawing of a definition's objects with QPainter, shared by the freeform view and print.
#include <QPainter>
#include <QRectF>

#include "rt/dw/buffers.h"

namespace rt::dw {

// Layout units to device units for a device of the given resolution.
struct Scale {
  double sx = 7.0 / 32.0;  // device units per layout unit across (96 dpi screen)
  double sy = 0.25;        // down
  static Scale forDpi(double dpiX, double dpiY) { return Scale{7.0 / 32.0 * dpiX / 96.0, 0.25 * dpiY / 96.0}; }
};

// Value of an object's property at a row: the expression when one is given, else the value.
QString propAt(const DataWindow& dw, const ObjectDef& o, const QString& key, long row, long page = 0,
               long pageCount = 0);
// The text an object shows at a row ("" for objects without text).
QString objectText(const DataWindow& dw, const ObjectDef& o, long row, long page = 0, long pageCount = 0);
bool objectVisible(const DataWindow& dw, const ObjectDef& o, long row);
QFont objectFont(const ObjectDef& o, const DataWindow& dw, long row, double dpiY);
// Draws every object of a band for a row with its top-left at origin (device units); a
// printed band leaves out the buttons, which only act on the screen.
void drawBand(QPainter& p, const DataWindow& dw, const QString& band, long row, QPointF origin, const Scale& s,
              double dpiY, long page = 0, long pageCount = 0, bool printed = false);
// The object of a band at a point (device units relative to the band's origin), or null.
const ObjectDef* objectAt(const DataWindow& dw, const QString& band, QPointF pt, const Scale& s, long row);

}  // namespace rt::dw
