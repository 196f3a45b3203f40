#pragma once
// The desktop's programs for the kinds of file the program shows, as the desktop's own lookup
// (`xdg-mime query default`) names them. The lookup may take seconds: it runs as a process of
// its own while the windows go on, and its answer is kept for the run.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QProcess;

namespace rt {

class DesktopViewers : public QObject {
 public:
  ~DesktopViewers() override;
  // Starts the lookup for a kind of file (a MIME type) unless its answer is known or coming.
  void lookUp(const QString& mime);
  // Whether the desktop has a program for the kind. An answer still coming is waited for (5 s
  // at most) with the windows' timers and paints going on; the operator's keys and clicks wait.
  bool hasViewer(const QString& mime);

 private:
  void answer(const QString& mime, bool found);
  QHash<QString, bool> known_;
  QHash<QString, QPointer<QProcess>> coming_;
};

}  // namespace rt
