#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "rt/controls.h"
#include "rt/ui.h"
#include "support/seams.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  rt::useChineseDates();
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  rt::installKeyTracker();
  ::testing::InitGoogleTest(&argc, argv);
  testsupport::restoreSeamsAfterEachTest();
  return RUN_ALL_TESTS();
}
