// The bindfs folder the file tests copy onto goes with the process that mounted it, however that
// process ends: killed alone (bindfs ends with it), or killed together with bindfs, as a time
// limit kills a whole group; a child it forked ends with it and does not keep it mounted. Run as
// root and as another user: each mounts in its own way.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "support/child.h"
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

// A process living on the machine (zombies left out), as /proc shows it.
struct Process {
  pid_t pid = 0, parent = 0, session = 0;
  QByteArray command;  // its arguments, each followed by a space
};

std::vector<Process> processes() {
  std::vector<Process> all;
  for (const QString& name : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const pid_t pid = pid_t(name.toInt(&number));
    QFile stat("/proc/" + name + "/stat");
    if (!number || !stat.open(QIODevice::ReadOnly)) continue;  // not a process, or ended meanwhile
    const QByteArray line = stat.readAll();
    // after the name: state, parent, group, session
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 4 || fields[0] == "Z" || fields[0] == "X") continue;
    Process p{pid, pid_t(fields[1].toInt()), pid_t(fields[3].toInt()), {}};
    QFile arguments("/proc/" + name + "/cmdline");
    if (arguments.open(QIODevice::ReadOnly)) p.command = arguments.readAll().replace('\0', ' ');
    all.push_back(p);
  }
  return all;
}

// This process's descendants among `all`.
std::set<pid_t> descendants(const std::vector<Process>& all) {
  std::set<pid_t> mine = {::getpid()};
  for (bool grew = true; grew;) {
    grew = false;
    for (const Process& p : all)
      if (!mine.count(p.pid) && mine.count(p.parent)) {
        mine.insert(p.pid);
        grew = true;
      }
  }
  mine.erase(::getpid());
  return mine;
}

// The processes of a case: this process's descendants but those of `before`, and every process
// whose command names the case's `folder` (bindfs, the watcher in a session of its own, what
// they run).
std::vector<Process> ofTheCase(const std::set<pid_t>& before, const QString& folder) {
  const std::vector<Process> all = processes();
  const std::set<pid_t> mine = descendants(all);
  const QByteArray named = QFile::encodeName(folder);
  std::vector<Process> out;
  for (const Process& p : all)
    if (p.pid != ::getpid() && ((mine.count(p.pid) && !before.count(p.pid)) || p.command.contains(named)))
      out.push_back(p);
  return out;
}

std::string described(const std::vector<Process>& list) {
  std::string out;
  for (const Process& p : list) out += "\n  " + std::to_string(p.pid) + ": " + p.command.toStdString();
  return out;
}

// While it lives this process is a child subreaper: what its children leave when they end
// becomes its child, to be looked at and reaped, instead of init's.
class Subreaper {
 public:
  Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  Subreaper(const Subreaper&) = delete;
  Subreaper& operator=(const Subreaper&) = delete;
};

volatile std::sig_atomic_t g_orphaned = 0;

}  // namespace

// The process is killed while a child it forked lives. The child ends with it, and the folder
// goes also while the child lives on for a moment after it (the child notes whether it did).
// Then nothing of the case runs: not the process, its child, bindfs, nor the watcher, which
// runs in a session of its own. This test is a child subreaper meanwhile: what the process
// leaves becomes its child, to be seen (a zombie counts as gone) and reaped.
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
    const Subreaper subreaper;
    const std::set<pid_t> before = descendants(processes());
    std::set<pid_t> seen;  // every process of the case seen, to be reaped
    auto look = [&] {
      const std::vector<Process> now = ofTheCase(before, dir.path());
      for (const Process& p : now) seen.insert(p.pid);
      return now;
    };
    {
      testsupport::Station station;
      station.start("BindfsFolderProcess.MountsAndIsKilled", kFolderVar, dir.path() + "|" + c.how);
      const std::optional<QString> said = station.waitFor(QString());
      ASSERT_TRUE(said) << "the process said nothing";
      if (said->startsWith("cannot ")) GTEST_SKIP() << said->mid(7).toStdString();
      ASSERT_TRUE(said->startsWith("mounted ")) << said->toStdString();
      const pid_t child = pid_t(said->mid(8).toInt());
      EXPECT_TRUE(listed(mnt));
      const std::vector<Process> running = look();
      bool childRuns = false, watcherRuns = false;
      for (const Process& p : running) {
        childRuns |= p.pid == child && p.parent == pid_t(station.process.processId());
        watcherRuns |= p.session == p.pid && p.command.contains(QFile::encodeName(mnt));
      }
      EXPECT_TRUE(childRuns) << "the process's child is not running:" << described(running);
      // root has bindfs unmount as it ends; another user has a watcher
      EXPECT_TRUE(watcherRuns || ::geteuid() == 0) << "no watcher found:" << described(running);
      station.process.write("end\n");
      station.process.waitForBytesWritten(30000);
      EXPECT_EQ(station.finish(), -1) << "the process was not killed";
    }
    // the child waits at most 20 s for the folder to go
    const QDeadlineTimer deadline(40000);
    bool mounted = true;
    std::vector<Process> left;
    while (true) {
      mounted = listed(mnt);
      left = look();
      if ((!mounted && left.empty()) || deadline.hasExpired()) break;
      QThread::msleep(20);
    }
    EXPECT_FALSE(mounted) << "the folder is still mounted";
    EXPECT_TRUE(left.empty()) << "processes of the test still run:" << described(left);
    QFile note(dir.path() + "/child");
    const std::string noted = note.open(QIODevice::ReadOnly) ? note.readAll().toStdString() : std::string();
    EXPECT_FALSE(noted.empty()) << "the child noted nothing: it got no death signal";
    EXPECT_NE(noted, "stayed")
        << "the folder stayed while the child lived on: it held the process's line to the watcher";
    // what still runs is ended; every remain is reaped
    for (const Process& p : left) ::kill(p.pid, SIGKILL);
    const QDeadlineTimer killed(10000);
    while (!look().empty() && !killed.hasExpired()) QThread::msleep(20);
    for (const pid_t pid : seen) ::waitpid(pid, nullptr, WNOHANG);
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

// The side of the process that mounts: mounts `src` of the folder on `mnt`, forks a child and
// says so, then, told to end, is killed, alone or with its bindfs. The child ends with it (its
// death signal caught), and notes in the file `child` whether the folder went within 20 s while
// it lived on. Skipped unless started by the test above.
TEST(BindfsFolderProcess, MountsAndIsKilled) {
  const QStringList parm = testsupport::stationParm(kFolderVar).split('|');
  if (parm.size() != 2) GTEST_SKIP() << "run by BindfsFolder's test only";
  testsupport::BindfsFolder folder(parm[0] + "/src", parm[0] + "/mnt");
  if (!folder.mounted()) {
    testsupport::say("cannot " + folder.why);
    return;
  }
  const QByteArray mnt = QFile::encodeName(parm[0] + "/mnt"), note = QFile::encodeName(parm[0] + "/child");
  const pid_t parent = ::getpid();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGTERM, [](int) { g_orphaned = 1; });
    testsupport::dieWithParent(parent, SIGTERM);
    for (int waited = 0; !g_orphaned && waited < 120000; waited += 10) ::usleep(10000);
    if (!g_orphaned) ::_exit(1);
    bool went = false;
    for (int waited = 0; !(went = !testsupport::fuseMountOn(mnt.constData())) && waited < 20000; waited += 10)
      ::usleep(10000);
    const int fd = ::open(note.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) (void)!::write(fd, went ? "went" : "stayed", went ? 4 : 6);
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  testsupport::say("mounted " + QString::number(child));
  std::string line;
  std::getline(std::cin, line);
  if (parm[1] == "together") ::kill(pid_t(folder.pid()), SIGKILL);
  ::raise(SIGKILL);
}
