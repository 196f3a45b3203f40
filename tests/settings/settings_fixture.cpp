#include "settings/settings_fixture.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

namespace settings_test {

OtherStation::OtherStation(const QString& file) {
  t.DBParm = file.isEmpty() ? rt::sqlca().DBParm : "ConnectString='DBQ=" + file + "'";
  EXPECT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
}

bool OtherStation::hold() {
  held_.emplace(t);
  return held_->open() && t.Exec("update xtcs set name = name") == 0;
}

void SettingsFolder::breakSettingsFile() {
  QFile::remove(path("toll.ini"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("toll.ini"));
}

QByteArray SettingsFolder::bytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::uintmax_t SettingsFolder::fileId(const QString& file) {
  struct stat st {};
  return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? std::uintmax_t(st.st_ino) : 0;
}

}  // namespace settings_test
