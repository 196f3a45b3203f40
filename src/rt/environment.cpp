/*
 * Reports the primary screen's width in pixels, or 0 without a screen; a width fixed through
 * setScreenWidth wins over the screen.
 */
#include "rt/environment.h"

#include <QGuiApplication>
#include <QScreen>
#include <utility>

namespace rt {
namespace {
std::optional<int>& fixedWidth() {
  static std::optional<int> w;
  return w;
}
}  // namespace

int ScreenWidth() {
  if (fixedWidth()) return *fixedWidth();
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

// std::exchange stores the new width and returns the old one.
std::optional<int> setScreenWidth(std::optional<int> width) { return std::exchange(fixedWidth(), width); }

}  // namespace rt
