// The interface images drawn at build time (target "images") into <build>/image.
#include <gtest/gtest.h>

#include <QFile>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QTextStream>
#include <map>
#include <string>

namespace {

// The list is read from the source tree, whose path the build supplies as POINTS_SOURCE_DIR.
const QString kList = QStringLiteral(POINTS_SOURCE_DIR "/resources/image/images.txt");

// file name -> size, from the image list
std::map<QString, QSize> listedImages() {
  // Parses lines of the form "name|width|height", skipping blank lines, lines starting with "#"
  // and lines with fewer than three fields. A size that is not a number becomes 0, and a name
  // listed twice keeps its last size. An unreadable file returns an empty map, which both tests
  // treat as fatal.
  std::map<QString, QSize> images;
  QFile f(kList);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return images;
  QTextStream in(&f);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QStringList fields = line.split('|');
    if (fields.size() < 3) continue;
    images[fields[0].trimmed()] = QSize(fields[1].trimmed().toInt(), fields[2].trimmed().toInt());
  }
  return images;
}

// Compares sizes as "w x h" text so a mismatch prints readably.
std::string sizeText(const QSize& s) { return std::to_string(s.width()) + " x " + std::to_string(s.height()); }

// Every picture file a window of the program loads from the image folder.
const QStringList kUsedByWindows = {
    "bgground.gif",    "button_exit.gif", "button_exit1.gif", "button_find.gif", "button_find1.gif", "button_set.gif",
    "button_set1.gif", "button_sms.gif",  "cake1.gif",        "ckgl.gif",        "ckgl_1.gif",       "clear.gif",
    "daochu.jpg",      "daochu_1.jpg",    "dcake.gif",        "ew_calendar.gif", "find.ico",         "flashbr.gif",
    "help.gif",        "help_font.gif",   "jfkff.gif",        "jfkff_1.gif",     "lcake.gif",        "loadingbg.jpg",
    "login.jpg",       "logo.ico",        "lt_button.gif",    "lt_button1.gif",  "lt_exit.gif",      "lt_exit1.gif",
    "set_user.gif",    "setup.gif",       "setup.ico",        "sms.ico",         "syjf.gif",         "syjf_1.gif",
    "tjjf.gif",        "tjjf_1.gif",      "toExcel1.gif",     "toExcel1_1.gif",  "toexcel1.gif",     "toexcel1_1.gif",
    "tongji.ico",      "xxcx.gif",        "xxcx_1.gif",       "统计.jpg",        "统计_1.jpg",
};

// Each name must appear in the list exactly as spelled, since map lookup is case-sensitive;
// "toExcel1.gif" and "toexcel1.gif" are therefore both checked.
TEST(Images, EveryPictureTheWindowsUseIsListed) {
  const auto listed = listedImages();
  ASSERT_FALSE(listed.empty()) << "cannot read " << kList.toStdString();
  for (const QString& name : kUsedByWindows)
    EXPECT_TRUE(listed.count(name)) << name.toStdString() << " is missing from " << kList.toStdString();
}

TEST(Images, EveryListedImageIsBuiltAndLoadsAtItsSize) {
  const auto listed = listedImages();
  ASSERT_FALSE(listed.empty()) << "cannot read " << kList.toStdString();
  for (const auto& [name, size] : listed) {
    // A relative path, so the test must run from the build directory that holds the built image
    // folder.
    const QString path = "image/" + name;
    if (!QFile::exists(path)) {
      // A missing file fails this image, and the loop goes on to report the rest.
      ADD_FAILURE() << path.toStdString() << " not found: build the target \"images\"";
      continue;
    }
    // Loaded the way the windows load it: by the name alone, whatever its suffix.
    const QPixmap pixmap(path);
    EXPECT_FALSE(pixmap.isNull()) << path.toStdString() << " does not load";
    EXPECT_EQ(sizeText(pixmap.size()), sizeText(size)) << path.toStdString();
  }
}

}  // namespace
