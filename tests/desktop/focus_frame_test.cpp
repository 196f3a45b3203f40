// The control with the focus shows it: a button or picture with the focus has a frame 2 px wide
// along its edge whose colour stands out from the ground around it by 3:1 at least, on the
// blue windows too. Looked at in the pixels of a grab of the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <cmath>
#include <functional>
#include <memory>

#include "desktop/desktop_fixture.h"
#include "rt/controls.h"
#include "rt/window.h"
#include "support/driver.h"

namespace {

constexpr int kWidth = 2;

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double contrast(QRgb a, QRgb b) {
  auto luminance = [](QRgb c) {
    auto lin = [](int v) {
      const double x = v / 255.0;
      return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Edge {
  bool oneColour = true;  // the control's outer 2 px are of one colour
  QRgb colour = 0;
  double worst = 21;  // the lowest contrast of that colour against a pixel of the ground around
};

Edge edgeOf(QWidget* c) {
  QWidget* top = c->window();
  const QImage img = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(img.size(), top->size());
  const QRect at(c->mapTo(top, QPoint(0, 0)), c->size());
  Edge e;
  e.colour = img.pixel(at.topLeft());
  const QRect inside = at.adjusted(kWidth, kWidth, -kWidth, -kWidth);
  const QRect around = at.adjusted(-kWidth, -kWidth, kWidth, kWidth) & img.rect();
  for (int y = around.top(); y <= around.bottom(); ++y) {
    for (int x = around.left(); x <= around.right(); ++x) {
      const QPoint p(x, y);
      if (!at.contains(p)) e.worst = std::min(e.worst, contrast(e.colour, img.pixel(p)));
      else if (!inside.contains(p) && img.pixel(p) != e.colour) e.oneColour = false;
    }
  }
  return e;
}

bool isButton(QWidget* w) { return qobject_cast<QAbstractButton*>(w) || qobject_cast<rt::PictureButton*>(w); }

class FocusShown : public desktop_test::Desktop {};

}  // namespace

TEST_F(FocusShown, AFocusedButtonHasAFrameThatStandsOut) {
  struct Case {
    const char* window;
    std::function<void(testsupport::Driver&)> keys;  // what the operator typed to get there
    int tabs;                                        // then Tab so often, each stop looked at
  } cases[] = {
      // Enter in the password leaves the focus on 确定
      {"w_login",
       [](testsupport::Driver& d) {
         d.type("sle_1", "9999");
         d.key(Qt::Key_Return);
         d.keys("9999");
         d.key(Qt::Key_Return);
         EXPECT_EQ(d.focused(), "cb_1");
       },
       1},
      {"w_setup", [](testsupport::Driver& d) { d.press("cb_2", Qt::Key_Tab); }, 14},
      {"w_manage", [](testsupport::Driver& d) { d.press("cb_2", Qt::Key_Tab); }, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    std::unique_ptr<rt::Window> w(rt::createWindow(c.window));
    ASSERT_NE(w, nullptr);
    testsupport::Driver d(w.get());
    c.keys(d);
    int looked = 0;
    for (int i = 0; i < c.tabs; ++i) {
      if (i > 0) d.key(Qt::Key_Tab);
      QWidget* f = QApplication::focusWidget();
      ASSERT_NE(f, nullptr);
      if (!isButton(f) || f->window() != w.get()) continue;
      SCOPED_TRACE(f->objectName().toStdString());
      ++looked;
      const Edge e = edgeOf(f);
      EXPECT_TRUE(e.oneColour) << "no frame along the edge";
      EXPECT_GE(e.worst, 3.0) << "the frame is lost on its ground";
    }
    EXPECT_GT(looked, 0);
  }
}
