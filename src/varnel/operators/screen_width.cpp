/*
 * Returns the fixed width when one is set, otherwise the primary screen's width, or 0 when there
 * is no primary screen.
 */
#include "varnel/operators/screen_width.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
std::optional<int>& fixedWidth() {
  static std::optional<int> w;
  return w;
}
}  // namespace

int screen_width() {
  if (fixedWidth()) return *fixedWidth();
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

void set_screen_width(std::optional<int> width) { fixedWidth() = width; }
