#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include "rt/controls.h"
#include "rt/ui.h"
#include "support/seams.h"

int main(int argc, char** argv) {
  // the marks of copies go to a folder of this test program's own, shared with the stations it
  // starts (they are this program run again)
  std::optional<QTemporaryDir> state;
  if (qEnvironmentVariableIsEmpty("POINTS_TEST_STATE")) {
    state.emplace(QDir::tempPath() + "/points-test-state-XXXXXX");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state->path()));
    qputenv("POINTS_TEST_STATE", "1");
  }
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  rt::useChineseDates();
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  rt::installKeyTracker();
  ::testing::InitGoogleTest(&argc, argv);
  testsupport::restoreSeamsAfterEachTest();
  return RUN_ALL_TESTS();
}
