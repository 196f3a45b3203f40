#include "desktop/desktop_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "rt/controls.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"

namespace desktop_test {

namespace {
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

}  // namespace desktop_test
