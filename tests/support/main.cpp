#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "rt/controls.h"
#include "rt/ui.h"
#include "support/fake_printers.h"
#include "support/key_strokes.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  rt::useChineseDates();
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  rt::installKeyTracker();
  // no test prints on the machine's printers
  testsupport::installFakePrinters(QDir::tempPath());
  testsupport::recordKeyStrokes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
