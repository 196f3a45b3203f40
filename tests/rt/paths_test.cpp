/*
 * Checks that rt::nativePath turns backslash paths of any letter case into the existing file's
 * path below the working folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "rt/paths.h"

TEST(Paths, BackslashesAndCaseResolveBelowTheWorkingFolder) {
  QTemporaryDir d;
  QDir(d.path()).mkpath("image");
  QFile f(d.path() + "/image/lt_Button.gif");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QString old = QDir::currentPath();
  QDir::setCurrent(d.path());
  EXPECT_EQ(rt::nativePath("IMAGE\\LT_BUTTON.GIF"), QDir(d.path()).canonicalPath() + "/image/lt_Button.gif");
  EXPECT_EQ(rt::nativePath("data\\points"), QDir(d.path()).canonicalPath() + "/data/points");
  // Restores the process-wide working folder so later tests see the old one.
  QDir::setCurrent(old);
}
