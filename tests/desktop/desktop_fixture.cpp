/*
 * Prepares each desktop test on top of the start folder: it applies the runtime's desktop setup,
 * copies the image folder from beside the delivered database and the help pages, and logs in as
 * operator 9999 at level 9. with() drives a window opened either modally, caught in the modal
 * handler, or modelessly, found after Open returns. It stops the window's timer, wraps it in a
 * Driver, runs the body and then closes every window.
 */
#include "desktop/desktop_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "rt/controls.h"
#include "support/driver.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"

namespace desktop_test {

namespace {
// Copies only the top-level files, and QFile::copy does not overwrite a target that already
// exists.
void copyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  QDir src(from);
  for (const QString& f : src.entryList(QDir::Files)) QFile::copy(src.filePath(f), to + "/" + f);
}
}  // namespace

void Desktop::SetUp() {
  StartFolder::SetUp();
  rt::setUpDesktop();  // the program's font and language
  copyFolder(QFileInfo(testsupport::deliveredDb()).dir().absolutePath() + "/../image", path("image"));
  copyFolder(testsupport::sourceDir() + "/resources/help", path("help"));
  g_oprid = "9999";
  g_name = "系统管理员";
  g_lev = "9";
}

void Desktop::TearDown() {
  rt::clearKeyState();
  StartFolder::TearDown();
}

class main* Desktop::openMain() {
  EXPECT_EQ(rt::Open("main"), 1);
  auto* w = qobject_cast<class main*>(rt::findWindow("main"));
  if (w) w->Timer(0);
  return w;
}

void Desktop::with(const QString& name, const char* parm, const std::function<void(rt::Window*)>& f,
                   const std::function<void(rt::Window*)>& opened) {
  g_hkbz = "0";  // a swiped card, as the accrual and redemption windows open with it
  vg_cardno = "000123";
  bool ran = false;
  rt::setModalHandler([&](rt::Window* w) {
    // Any other window, or a second one of that class, goes to opened and returns at once, so it
    // closes.
    if (w->className() != name || ran) {
      if (opened) opened(w);
      return;
    }
    ran = true;
    w->Timer(0);
    testsupport::Driver d(w);
    f(w);
  });
  if (parm) rt::OpenWithParm(name, QString::fromUtf8(parm));
  else rt::Open(name);
  rt::setModalHandler(nullptr);
  // A modeless window never reaches the handler, so it is looked up and driven here instead.
  if (!ran) {
    rt::Window* w = rt::findWindow(name);
    ASSERT_NE(w, nullptr) << name.toStdString() << " did not open";
    w->Timer(0);
    testsupport::Driver d(w);
    f(w);
  }
  testsupport::closeAllWindows();
}

}  // namespace desktop_test
