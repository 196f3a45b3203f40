/*
 * Tells whether the desktop names a default program for a MIME type by running `xdg-mime query
 * default` as a child process, and keeps each verdict in known_ for the run. lookUp starts at most
 * one process per type and parks it in coming_. answer() moves the verdict into known_ and
 * discards the process. hasViewer runs a local event loop until the process ends, fails to start
 * or times out; a timed-out lookup counts as no viewer and is killed.
 */
#include "rt/viewers.h"

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace rt {

namespace {
// After this wait, hasViewer records the type as having no viewer.
constexpr int kLongestWait = 5000;  // ms an unanswered lookup is waited for

// A lookup no longer wanted ends and goes once it has ended.
void drop(QProcess* p) {
  // No late finished or error signal can reach answer() after this.
  p->disconnect();
  p->setParent(nullptr);
  if (p->state() == QProcess::NotRunning) {
    p->deleteLater();
    return;
  }
  // A running process is deleted only when its finished signal comes, once kill has ended it.
  QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
  p->kill();
}
}  // namespace

DesktopViewers::~DesktopViewers() {
  for (const QPointer<QProcess>& p : std::as_const(coming_))
    if (p) drop(p);
}

void DesktopViewers::lookUp(const QString& mime) {
  if (known_.contains(mime) || coming_.value(mime)) return;
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  // Without xdg-mime the answer is "no viewer" at once, with no process started.
  if (xdgMime.isEmpty()) {
    known_.insert(mime, false);
    return;
  }
  auto* p = new QProcess(this);
  coming_.insert(mime, p);
  connect(p, &QProcess::finished, this, [this, p, mime](int code, QProcess::ExitStatus status) {
    // Found only on a normal exit with code 0 and some non-blank output.
    answer(mime, status == QProcess::NormalExit && code == 0 && !p->readAllStandardOutput().trimmed().isEmpty());
  });
  connect(p, &QProcess::errorOccurred, this, [this, mime](QProcess::ProcessError e) {
    // A process that fails to start emits no finished, so only that error answers here.
    if (e == QProcess::FailedToStart) answer(mime, false);
  });
  p->start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mime});
}

void DesktopViewers::answer(const QString& mime, bool found) {
  known_.insert(mime, found);
  if (QProcess* p = coming_.take(mime)) {
    p->disconnect(this);
    p->deleteLater();
  }
}

bool DesktopViewers::hasViewer(const QString& mime) {
  lookUp(mime);
  if (QPointer<QProcess> p = coming_.value(mime)) {
    QEventLoop loop;
    connect(p, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kLongestWait, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // If answer() already ran, coming_ no longer holds the process, so only an unanswered lookup
    // is taken here.
    if (QProcess* late = coming_.take(mime)) {  // no answer in time: none for the run
      known_.insert(mime, false);
      drop(late);
    }
  }
  return known_.value(mime, false);
}

}  // namespace rt
