// The main window's frame and controls, and a picture of it (POINTS_SCREENSHOT=<file>.png).
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "mainwin/mainwin_fixture.h"

using namespace mainwin_test;

namespace {
// The images drawn at build time, beside the delivered database.
void copyImages(const QString& to) {
  // The image folder sits one level above the folder that holds the delivered database.
  // QDir::Files lists only plain files, so subfolders are not copied. QFile::copy leaves any file
  // already present at the target in place.
  QDir from(QFileInfo(testsupport::deliveredDb()).dir().absolutePath() + "/../image");
  // mkpath also creates missing parent folders, so the copies can land in a fresh test folder.
  QDir().mkpath(to);
  for (const QString& f : from.entryList(QDir::Files)) QFile::copy(from.filePath(f), to + "/" + f);
}
}  // namespace

// Checks the fixed frame size, that controls stay inside the window, the top-to-bottom order of
// the entry column, the stacking of the background, and whether the window can be grabbed. The
// journal rows and the customer give the list and captions some content.
TEST_F(MainWin, LayoutKeepsTheDesignPlaces) {
  // The images are copied before the window opens, so the picture buttons have files under the
  // start folder when they first load.
  copyImages(path("image"));
  // The arguments are time, code, operator, points, flag, fuel amount and discount. This row is a
  // code 2 grant; the third row below has flag 1.
  addLsz("2026-12-12 08:00:00", 2, "系统管理员", "12.5", 0, "250", "1.5");
  addLsz("2026-12-12 09:10:00", 1, "系统管理员", "-20");
  addLsz("2026-12-12 09:30:00", 7, "系统管理员", "-3", 1);
  addCustomer("000001", 0, "88.5", "120", "1980-12-12 00:00:00", "2026-12-12 00:00:00");
  class main* w = openMain();
  EXPECT_EQ(w->windowTitle(), " :::::: rovAROzazezo v2.9 :::::: ");
  // the design's width with its frame fits a 1024-wide screen
  EXPECT_EQ(w->size(), QSize(1016, rt::Window::unitsToPixelsY(2932)));
  // Equal minimum and maximum sizes fix the size, so neither the user nor the layout can change
  // it.
  EXPECT_EQ(w->minimumSize(), w->maximumSize());  // the user cannot resize it
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);

  // every control but the background lies inside the window
  const QRect area = w->rect();
  // Only direct children are checked. Controls nested inside another control are placed in their
  // parent's coordinates, which rect() does not describe.
  for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // p_1 and unnamed children are skipped. The streamed name identifies any control that
    // overflows the window.
    if (c == w->p_1 || c->objectName().isEmpty()) continue;
    EXPECT_TRUE(area.contains(c->geometry())) << c->objectName().toStdString();
  }
  // the entry column from top to bottom, right of the list
  rt::PictureButton* column[] = {w->p_4, w->p_2, w->p_3, w->p_5, w->p_8, w->p_6, w->p_7};
  // Each adjacent pair is compared, so the y values must strictly increase in array order. The
  // streamed i names the pair that failed.
  for (int i = 1; i < 7; ++i) EXPECT_LT(column[i - 1]->y(), column[i]->y()) << i;
  EXPECT_GT(w->p_4->x(), w->dw_1->geometry().right());
  EXPECT_LT(w->st_1->geometry().bottom(), w->st_6->y());
  // With +2, st_6's bottom may reach at most one pixel into the list. For example, with dw_1 at y
  // 100, st_6's bottom may be 101 but not 102.
  EXPECT_LT(w->st_6->geometry().bottom(), w->dw_1->y() + 2);
  EXPECT_LT(w->dw_1->geometry().bottom(), w->ddlb_1->y());
  // the background lies behind everything
  EXPECT_EQ(w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).first(), w->p_1);

  // grab renders the widget into a pixmap. A null pixmap means nothing was rendered.
  QPixmap shot = w->grab();
  EXPECT_FALSE(shot.isNull());
  // qgetenv returns an empty array when the variable is unset, so the picture is saved only on
  // request. The path is decoded with the local 8-bit encoding.
  QByteArray out = qgetenv("POINTS_SCREENSHOT");
  if (!out.isEmpty()) {
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(out)));
  }
}

TEST_F(MainWin, TextsCarryTheirFacesSizesAndColours) {
  class main* w = openMain();
  const QColor blue(49, 118, 206), yellow(255, 255, 0), white(255, 255, 255), green(0, 255, 0);
  struct Case {
    QLabel* text;
    QString face;
    int pt;
    bool underline, bold;
    QColor ink, ground;
  } cases[] = {
      {w->st_1, "隶书", 28, false, false, yellow, blue},
      {w->st_2, "宋体", 12, false, false, green, blue},
      {w->st_3, "宋体", 12, false, false, green, blue},
      {w->st_5, "宋体", 12, false, false, green, blue},
      {w->st_4, "宋体", 12, false, false, white, blue},
      {w->st_10, "宋体", 12, false, false, white, blue},
      {w->st_11, "宋体", 12, false, true, yellow, blue},
      {w->st_6, "宋体", 11, false, false, blue, QColor(223, 233, 247)},
      {w->st_8, "新宋体", 11, false, false, QColor(0, 0, 0), QColor(185, 208, 238)},
      {w->st_9, "新宋体", 11, false, false, QColor(0, 0, 0), QColor(185, 208, 238)},
      {w->st_7, "Tahoma", 12, false, false, yellow, blue},
      {w->st_13, "Tahoma", 12, false, false, yellow, blue},
      {w->st_15, "Tahoma", 12, false, false, yellow, blue},
      {w->st_12, "Tahoma", 12, true, false, white, blue},
      {w->st_14, "Tahoma", 12, true, false, white, blue},
      {w->st_16, "Tahoma", 12, true, false, white, blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text->objectName().toStdString());
    // Polishing applies the style before font and palette are read, so the values are the ones
    // used for painting.
    c.text->ensurePolished();
    const QFont f = c.text->font();
    EXPECT_EQ(f.family(), c.face);
    EXPECT_EQ(f.pointSize(), c.pt);
    EXPECT_EQ(f.underline(), c.underline);
    if (c.text != w->st_12) {
      EXPECT_EQ(f.bold(), c.bold);  // the birthday line's weight follows the refill
    }
    EXPECT_EQ(c.text->palette().color(QPalette::WindowText), c.ink);
    // the ground as drawn
    QImage img = c.text->grab().toImage();
    // The top-right pixel of the grab is taken as the background, so the test relies on no glyph
    // reaching that corner.
    EXPECT_EQ(QColor(img.pixel(img.width() - 1, 0)), c.ground);
  }
}

TEST_F(MainWin, ScalingKeepsTheDesignOnItsOwnScreenAndShrinksOnASmallerOne) {
  class main* w = openMain();
  const QSize size = w->size();
  const QRect list = w->dw_1->geometry();
  // Every screen here is at least 1024 wide. The design size is kept even where the height is only
  // 768.
  for (QSize screen : {QSize(1024, 768), QSize(1366, 768), QSize(1024, 1280)}) {
    EXPECT_EQ(w->rsize_control(screen.width(), screen.height()), 0);
    EXPECT_EQ(w->size(), size);
    EXPECT_TRUE(w->isVisible());
  }
  EXPECT_EQ(w->rsize_control(800, 600), 0);  // 0.78125
  // Positions and sizes scale with truncation toward zero, as int() does.
  EXPECT_EQ(w->dw_1->width(), int(list.width() * 0.78125));
  EXPECT_EQ(w->dw_1->x(), int(list.x() * 0.78125));
  // 12 × 0.78125 = 9.375, which truncates to 9.
  EXPECT_EQ(w->st_3->font().pointSize(), 9);  // 12 points
  // For example, a width of 1016 gives 793.75, which is truncated to 793.
  EXPECT_EQ(w->width(), int(size.width() * 0.78125));
  EXPECT_TRUE(w->isVisible());
}
