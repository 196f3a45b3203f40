// The bindfs folder the file tests copy onto goes with the process that mounted it, however that
// process ends: killed alone (bindfs ends with it), or killed together with bindfs, as a time
// limit kills a whole group. Run as root and as another user: each mounts in its own way.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <iostream>
#include <string>

#include "support/no_unnamed_files.h"
#include "support/station.h"

namespace {

const char* kFolderVar = "POINTS_BINDFS_FOLDER";  // folder|how

// Whether the mount table of this process lists a mount on `folder`.
bool listed(const QString& folder) {
  QFile table("/proc/self/mountinfo");
  if (!table.open(QIODevice::ReadOnly)) return false;
  const QByteArray path = QFile::encodeName(QDir(folder).absolutePath());
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() > 4 && fields[4] == path) return true;
  }
  return false;
}

// Unmounts what a failed case left, so that its folder can go.
void clearAway(const QString& folder) {
  if (!listed(folder)) return;
  if (::geteuid() == 0) ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
  else QProcess::execute(QStandardPaths::findExecutable("fusermount3"), {"-u", "-z", folder});
}

}  // namespace

TEST(BindfsFolder, GoesWithTheProcessThatMountedItHoweverItIsKilled) {
  const struct {
    const char* how;
    const char* what;
  } cases[] = {
      {"alone", "the process killed alone"},
      {"together", "the process and its bindfs killed at once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("src") && QDir(dir.path()).mkdir("mnt"));
    const QString mnt = dir.path() + "/mnt";
    {
      testsupport::Station station;
      station.start("BindfsFolderProcess.MountsAndIsKilled", kFolderVar, dir.path() + "|" + c.how);
      const std::optional<QString> said = station.waitFor(QString());
      ASSERT_TRUE(said) << "the process said nothing";
      if (said->startsWith("cannot ")) GTEST_SKIP() << said->mid(7).toStdString();
      ASSERT_EQ(said->toStdString(), "mounted");
      EXPECT_TRUE(listed(mnt));
      station.process.write("end\n");
      station.process.waitForBytesWritten(30000);
      EXPECT_EQ(station.finish(), -1) << "the process was not killed";
    }
    const QDeadlineTimer deadline(10000);
    while (listed(mnt) && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_FALSE(listed(mnt)) << "the folder is still mounted";
    clearAway(mnt);
  }
}

// A mount that cannot be made is told at once, as bindfs ends, with what it said: a test on FUSE
// skips at once where it cannot mount.
TEST(BindfsFolder, AMountThatFailsIsToldAtOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir("src"));
  testsupport::BindfsFolder folder(dir.path() + "/src", dir.path() + "/none");  // no folder to mount on
  EXPECT_FALSE(folder.mounted());
  if (!folder.why.startsWith("bindfs could not mount")) GTEST_SKIP() << folder.why.toStdString();
  EXPECT_TRUE(folder.bindfsEnded) << "told only once the wait for the mount ran out";
  EXPECT_TRUE(folder.why.contains("none': No such file or directory")) << folder.why.toStdString();
}

// The side of the process that mounts: mounts `src` of the folder on `mnt` and says so, then,
// told to end, is killed, alone or with its bindfs. Skipped unless started by the test above.
TEST(BindfsFolderProcess, MountsAndIsKilled) {
  const QStringList parm = testsupport::stationParm(kFolderVar).split('|');
  if (parm.size() != 2) GTEST_SKIP() << "run by BindfsFolder's test only";
  testsupport::BindfsFolder folder(parm[0] + "/src", parm[0] + "/mnt");
  if (!folder.mounted()) {
    testsupport::say("cannot " + folder.why);
    return;
  }
  testsupport::say("mounted");
  std::string line;
  std::getline(std::cin, line);
  if (parm[1] == "together") ::kill(pid_t(folder.pid()), SIGKILL);
  ::raise(SIGKILL);
}
