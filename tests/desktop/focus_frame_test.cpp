// The control with the focus shows it: a button, picture, drop-down list or grid (empty too) with
// the focus has a frame 2 px wide along its edge whose colour stands out from the ground around
// it by 3:1 at least, on the blue windows too, and has none without the focus; a grid's current
// cell has a frame that stands out from the cell. Looked at in the pixels of grabs of the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTableView>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

#include "desktop/desktop_fixture.h"
#include "rt/controls.h"
#include "rt/dw/view.h"
#include "rt/window.h"
#include "support/driver.h"
#include "support/ink.h"

namespace {

constexpr int kWidth = 2;

using testsupport::contrast;

struct Edge {
  bool oneColour = true;  // the control's outer 2 px are of one colour
  QRgb colour = 0;
  double worst = 21;  // the lowest contrast of that colour against a pixel of the ground around
};

QImage grabOf(QWidget* top) {
  const QImage img = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(img.size(), top->size());
  return img;
}

Edge edgeOf(QWidget* c) {
  QWidget* top = c->window();
  const QImage img = grabOf(top);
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

// The outer 2 px of a rectangle of the window, where they lie within `within`: of one colour,
// and how that colour stands out from what the same pixels show in another grab.
Edge ringOf(const QImage& img, const QRect& at, const QImage& other, const QRect& within) {
  Edge e;
  e.colour = img.pixel((at & within).center().x(), at.top() + 1);
  const QRect inside = at.adjusted(kWidth, kWidth, -kWidth, -kWidth);
  for (int y = at.top(); y <= at.bottom(); ++y) {
    for (int x = at.left(); x <= at.right(); ++x) {
      const QPoint p(x, y);
      if (inside.contains(p) || !within.contains(p)) continue;
      if (img.pixel(p) != e.colour) e.oneColour = false;
      e.worst = std::min(e.worst, contrast(e.colour, other.pixel(p)));
    }
  }
  return e;
}

bool isButton(QWidget* w) { return qobject_cast<QAbstractButton*>(w) || qobject_cast<rt::PictureButton*>(w); }

// A window and the way the operator tabs through it.
struct Tour {
  const char* window;
  std::function<void(testsupport::Driver&)> keys;  // what the operator typed to get there
  int tabs;                                        // then Tab so often, each stop looked at
};

class FocusShown : public desktop_test::Desktop {};

}  // namespace

TEST_F(FocusShown, AFocusedButtonHasAFrameThatStandsOut) {
  const Tour cases[] = {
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
  for (const Tour& c : cases) {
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

TEST_F(FocusShown, AFocusedDropDownOrGridHasAFrameThatStandsOut) {
  const Tour cases[] = {
      {"w_query", [](testsupport::Driver&) {}, 10},  // a drop-down list and an empty grid
      {"w_prems", [](testsupport::Driver&) {}, 4},
      {"w_sethkq", [](testsupport::Driver&) {}, 5},  // coloured drop-down lists, the first one types in
      // 新增 twice: a grid with rows (Tab moves between its cells)
      {"w_setjfsp",
       [](testsupport::Driver& d) {
         d.press("cb_2", Qt::Key_Space);
         d.press("cb_2", Qt::Key_Space);
       },
       3},
  };
  int lists = 0, grids = 0, emptyGrids = 0;
  for (const Tour& c : cases) {
    SCOPED_TRACE(c.window);
    std::unique_ptr<rt::Window> w(rt::createWindow(c.window));
    ASSERT_NE(w, nullptr);
    testsupport::Driver d(w.get());
    c.keys(d);
    QWidget* framed = nullptr;  // the control looked at last, and its frame's colour
    QRgb frame = 0;
    for (int i = 0; i < c.tabs; ++i) {
      if (i > 0) d.key(Qt::Key_Tab);
      QWidget* f = QApplication::focusWidget();
      ASSERT_NE(f, nullptr);
      // a drop-down one types in has the focus in its edit; a grid's cell editor is the grid's
      QWidget* control = f;
      for (QWidget* p = f; p && p != w.get(); p = p->parentWidget())
        if (qobject_cast<rt::DropDownList*>(p) || qobject_cast<QTableView*>(p)) control = p;
      if (framed && framed != control) {
        SCOPED_TRACE(framed->objectName().toStdString() + " without the focus");
        const Edge e = edgeOf(framed);
        EXPECT_FALSE(e.oneColour && e.colour == frame) << "the frame stays";
        framed = nullptr;
      }
      auto* grid = qobject_cast<QTableView*>(control);
      if (!qobject_cast<rt::DropDownList*>(control) && !grid) continue;
      SCOPED_TRACE(control->parentWidget()->objectName().toStdString() + "/" + control->objectName().toStdString());
      if (framed != control) {
        lists += grid ? 0 : 1;
        grids += grid ? 1 : 0;
        emptyGrids += grid && grid->model()->rowCount() == 0 ? 1 : 0;
      }
      const Edge e = edgeOf(control);
      EXPECT_TRUE(e.oneColour) << "no frame along the edge";
      EXPECT_GE(e.worst, 3.0) << "the frame is lost on its ground";
      framed = control;
      frame = e.colour;
    }
  }
  EXPECT_GE(lists, 3);
  EXPECT_GE(grids, 2);
  EXPECT_GE(emptyGrids, 1);
}

TEST_F(FocusShown, TheGridsCurrentCellHasAFrame) {
  std::unique_ptr<rt::Window> w(rt::createWindow("w_setjfsp"));
  ASSERT_NE(w, nullptr);
  testsupport::Driver d(w.get());
  d.press("cb_2", Qt::Key_Space);  // 新增 twice: the list has the focus in its second row
  d.press("cb_2", Qt::Key_Space);
  auto* grid = qobject_cast<QTableView*>(QApplication::focusWidget());
  ASSERT_NE(grid, nullptr);
  ASSERT_GE(grid->model()->rowCount(), 2);
  // the cells along the list's edge lie under the list's own frame there
  const QRect list = QRect(grid->mapTo(w.get(), QPoint(0, 0)), grid->size()).adjusted(kWidth, kWidth, -kWidth, -kWidth);
  auto cellAt = [&](const QModelIndex& i) {
    const QRect r = grid->visualRect(i);
    return QRect(grid->viewport()->mapTo(w.get(), r.topLeft()), r.size());
  };
  const QModelIndex first = grid->currentIndex();
  ASSERT_TRUE(first.isValid());
  const QImage before = grabOf(w.get());
  d.key(Qt::Key_Up);
  const QModelIndex next = grid->currentIndex();
  ASSERT_EQ(next.row(), first.row() - 1);
  const QImage after = grabOf(w.get());
  // the current cell is framed; the cell the operator left is not
  for (const auto& [img, other, cell] : {std::tuple(before, after, first), std::tuple(after, before, next)}) {
    SCOPED_TRACE(cell.row());
    const QRect at = cellAt(cell);
    ASSERT_GE(std::min(at.width(), at.height()), 3 * kWidth);
    const Edge e = ringOf(img, at, other, list);
    EXPECT_TRUE(e.oneColour) << "no frame along the cell's edge";
    EXPECT_GE(e.worst, 3.0) << "the frame does not stand out from the cell";
  }
}

TEST_F(FocusShown, TheQuerysResultShowsTheFocusWithRows) {
  sql("insert into sell_user (id, name, bz) values ('000123', '王五', 0), ('000124', '赵六', 0)");
  const Tour cases[] = {
      // all customers: a list of rows
      {"w_query", [](testsupport::Driver& d) { d.click("rb_3"); }, 0},
      // one customer found by the card number: a form of one row
      {"w_query",
       [](testsupport::Driver& d) {
         d.click("rb_1");
         d.type("sle_1", "000123");
         d.key(Qt::Key_Return);  // on to the find picture
         d.key(Qt::Key_Return);  // which finds the card
       },
       0},
  };
  for (const Tour& c : cases) {
    std::unique_ptr<rt::Window> w(rt::createWindow(c.window));
    ASSERT_NE(w, nullptr);
    testsupport::Driver d(w.get());
    c.keys(d);
    auto* dw = w->findChild<rt::dw::DataWindowControl*>("dw_1");
    ASSERT_NE(dw, nullptr);
    SCOPED_TRACE(dw->DataObject().toStdString());
    ASSERT_GE(dw->RowCount(), 1);
    for (int i = 0; i < 12 && !dw->isAncestorOf(QApplication::focusWidget()); ++i) d.key(Qt::Key_Tab);
    ASSERT_TRUE(dw->isAncestorOf(QApplication::focusWidget())) << "Tab does not reach the result";
    const Edge e = edgeOf(dw);
    EXPECT_TRUE(e.oneColour) << "no frame along the edge";
    EXPECT_GE(e.worst, 3.0) << "the frame is lost on its ground";
    d.key(Qt::Key_Tab);
    ASSERT_FALSE(dw->isAncestorOf(QApplication::focusWidget()));
    const Edge after = edgeOf(dw);
    EXPECT_FALSE(after.oneColour && after.colour == e.colour) << "the frame stays";
  }
}
