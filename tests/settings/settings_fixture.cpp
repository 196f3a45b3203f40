#include "settings/settings_fixture.h"

#include <QDir>
#include <QFile>

namespace settings_test {

void SettingsFolder::breakSettingsFile() {
  QFile::remove(path("toll.ini"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("toll.ini"));
}

}  // namespace settings_test
