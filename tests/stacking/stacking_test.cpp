// Windows opened over a modal window stay in front of it, through their own message boxes:
// looked at on a real X server under a window manager, in the stacking the manager reports.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <functional>
#include <memory>

#include "rt/functions.h"
#include "rt/ui.h"
#include "rt/window.h"
#include "support/dialog_deadline.h"
#include "support/scripted_ui.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"

namespace {

// The client windows bottom to top, as the window manager stacks them.
QList<WId> stacking() {
  QProcess p;
  p.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
  p.waitForFinished(10000);
  QList<WId> ids;
  static const QRegularExpression hex("0x[0-9a-fA-F]+");
  auto it = hex.globalMatch(QString::fromLatin1(p.readAllStandardOutput()));
  while (it.hasNext()) ids << WId(it.next().captured().toULongLong(nullptr, 16));
  return ids;
}

// The window a property of `window` (the root window when 0) names, or 0.
WId windowProperty(WId window, const QString& property) {
  QProcess p;
  p.start("xprop", window ? QStringList{"-id", QString::number(window), property} : QStringList{"-root", property});
  p.waitForFinished(10000);
  static const QRegularExpression id("window id # (0x[0-9a-fA-F]+)");
  const QRegularExpressionMatch m = id.match(QString::fromLatin1(p.readAllStandardOutput()));
  return m.hasMatch() ? WId(m.captured(1).toULongLong(nullptr, 16)) : 0;
}
WId activeWindow() { return windowProperty(0, "_NET_ACTIVE_WINDOW"); }

// How long the window manager and a real click or key may take, on a loaded machine.
constexpr int kWaitMs = 60000;

// Runs xdotool, at most kWaitMs: one of its --sync waits on the window manager.
void xdotool(const QStringList& arguments) {
  QProcess p;
  p.start("xdotool", arguments);
  if (p.waitForFinished(kWaitMs)) return;
  p.kill();
  p.waitForFinished(10000);
  ADD_FAILURE() << "xdotool " << arguments.join(' ').toStdString() << " did not end in " << kWaitMs / 1000 << " s";
}

// A key of the keyboard, on the window the window manager has made active first; one that misses
// (`press` false) stops there.
void realKey(WId window, const char* key, bool press = true) {
  xdotool({"windowactivate", "--sync", QString::number(window)});
  if (press) xdotool({"key", QString::fromLatin1(key)});
}

// A click of the mouse on the middle of the control, as the X server gets it from a mouse; one
// that misses (`press` false) only moves there. The pointer comes from the screen's corner: a
// move to where it is already never ends for xdotool's --sync until xdotool gives up.
void realClick(QWidget* w, bool press = true) {
  const QPoint at = w->mapTo(w->window(), w->rect().center());
  QStringList arguments = {"mousemove", "--sync", "0", "0"};
  arguments.append({"mousemove", "--sync", "--window", QString::number(w->window()->winId())});
  arguments << QString::number(at.x()) << QString::number(at.y());
  if (press) arguments.append({"click", "1"});
  xdotool(arguments);
}

// The boxes and file dialogs of a test, answered as a person answers them: with a real click or
// key once the window manager lists the dialog, and again every few seconds while that dialog is
// still up (a click that lands before the dialog takes it is lost). One still up at the deadline
// is closed from code and fails the test, named.
class RealAnswers {
 public:
  // gives `dialog` its click or key; with `press` false only moves there, as one that misses
  using Answer = std::function<void(QWidget* dialog, bool again, bool press)>;
  explicit RealAnswers(Answer answer) : answer_(std::move(answer)) {
    // POINTS_TEST_MISS_CLICKS=first|all: the first or every answer to a dialog misses (to try the above)
    const QByteArray miss = qgetenv("POINTS_TEST_MISS_CLICKS");
    missFirst_ = miss == "first" || miss == "all";
    missAgain_ = miss == "all";
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start(100);
  }
  // a dialog had to be closed from code: the test has failed
  bool gaveUp() const { return !deadline_.closed.isEmpty(); }

 private:
  static constexpr int kAgainMs = 5000;  // far past a click's way to the dialog and its closing
  void look() {
    QWidget* dialog = testsupport::dialogUp();
    if (!dialog) return;
    const bool again = dialog == answered_;
    if (again && last_.elapsed() < kAgainMs) return;
    if (!again && !stacking().contains(dialog->winId())) return;
    answered_ = dialog;
    answer_(dialog, again, !(again ? missAgain_ : missFirst_));
    last_.start();
  }
  Answer answer_;
  bool missFirst_ = false, missAgain_ = false;
  QPointer<QWidget> answered_;
  QElapsedTimer last_;
  QTimer timer_;
  testsupport::DialogDeadline deadline_;
};

// Real message boxes, answered by the test's RealAnswers; the folder and file dialogs are cancelled.
class ShownBoxes : public testsupport::ScriptedUi {
 public:
  std::unique_ptr<rt::Ui> qt;
  QStringList boxes;
  int messageBox(const QString& title, const QString& text, rt::Icon icon, rt::Buttons buttons, int def) override {
    boxes << title + "|" + text;
    return qt->messageBox(title, text, icon, buttons, def);
  }
};

class Stacking : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "this test runs on an X server (tests/stacking/under-wm)";
    StartFolder::SetUp();
    g_lev = "9";
  }
  void TearDown() override {
    rt::setModalHandler(nullptr);
    StartFolder::TearDown();
  }
  // Opens the desktop, from it the settings hub (modal) and from the hub 数据备份、恢复, all
  // by real clicks, and runs `use` while they are up.
  void inBackup(const std::function<void(rt::Window* hub, rt::Window* backup)>& use) {
    g_oprid = "9999";
    g_name = "系统管理员";
    ASSERT_EQ(rt::Open("main"), 1);
    rt::Window* desk = rt::findWindow("main");
    ASSERT_NE(desk, nullptr);
    desk->Timer(0);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return stacking().contains(desk->winId()); }, kWaitMs))
        << "the desktop never listed by the window manager";
    settled();
    bool ran = false;
    rt::setModalHandler([&](rt::Window* hub) {
      if (hub->className() != "w_setup") return;
      ran = true;
      ASSERT_TRUE(testsupport::pumpUntil([&] { return stacking().contains(hub->winId()); }, kWaitMs))
          << "the hub never listed by the window manager";
      settled();
      realClick(hub->findChild<QWidget*>("cb_8"));  // 数据备份/恢复
      ASSERT_TRUE(testsupport::pumpUntil([] { return rt::findWindow("w_backup") != nullptr; }, kWaitMs))
          << "no 数据备份、恢复 after a click on the hub's button";
      rt::Window* backup = rt::findWindow("w_backup");
      ASSERT_NE(backup, nullptr);
      ASSERT_TRUE(testsupport::pumpUntil([&] { return stacking().contains(backup->winId()); }, kWaitMs))
          << "数据备份、恢复 never listed by the window manager";
      use(hub, backup);
      backup->Close();
      hub->Close();
    });
    realClick(desk->findChild<QWidget*>("p_6"));  // 设置
    testsupport::pumpUntil([&] { return ran; }, kWaitMs);
    EXPECT_TRUE(ran) << "no hub after a click on the desktop's 设置";
  }
  // Waits until the window manager has stopped moving windows: two looks alike, apart.
  static QList<WId> settled() {
    QList<WId> last = stacking();
    testsupport::pumpUntil(
        [&] {
          testsupport::pumpUntil([] { return false; }, 300);
          const QList<WId> now = stacking();
          return std::exchange(last, now) == now;
        },
        10000);
    return last;
  }
};

}  // namespace

TEST_F(Stacking, AWindowOverTheModalHubStaysInFrontThroughItsBoxes) {
  auto* boxes = new ShownBoxes;
  std::unique_ptr<rt::Ui> scripted = rt::setUi(nullptr);
  boxes->qt = rt::setUi(std::unique_ptr<rt::Ui>(boxes));
  RealAnswers answers([](QWidget* dialog, bool, bool press) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) realClick(box->buttons().value(0), press);
  });

  inBackup([&](rt::Window* hub, rt::Window* backup) {
    auto inFront = [&] {
      const QList<WId> s = settled();
      return s.indexOf(backup->winId()) > s.indexOf(hub->winId());
    };
    EXPECT_TRUE(inFront()) << "opened behind the hub";
    // the window manager is told whose window it is
    QProcess props;
    props.start("xprop", {"-id", QString::number(backup->winId()), "WM_TRANSIENT_FOR"});
    props.waitForFinished(10000);
    EXPECT_TRUE(props.readAllStandardOutput().contains(QByteArray::number(qulonglong(hub->winId()), 16)))
        << "not a window of the hub";
    struct Try {
      const char* button;
      QString box;
    } tries[] = {{"cb_1", "备份数据库|用户取消备份!"},
                 {"cb_2", "恢复数据库|用户取消恢复数据!"},
                 {"cb_1", "备份数据库|用户取消备份!"}};
    for (const Try& t : tries) {
      SCOPED_TRACE(t.button);
      boxes->boxes.clear();
      realClick(backup->findChild<QWidget*>(t.button));
      EXPECT_TRUE(testsupport::pumpUntil(
          [&] { return !boxes->boxes.isEmpty() && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
          kWaitMs))
          << "no box came and went";
      if (answers.gaveUp()) return;  // the boxes after would wait as long
      EXPECT_EQ(boxes->boxes, QStringList{t.box});
      EXPECT_TRUE(inFront()) << "behind the hub after its box";
      // the hub made the active window again, as the window manager may make it after a box
      xdotool({"windowactivate", "--sync", QString::number(hub->winId())});
      EXPECT_TRUE(inFront()) << "behind the hub once the hub is active";
    }
  });
  rt::setUi(std::move(scripted));
}

// The boxes after the real file dialogs of 数据备份、恢复 (both cancelled) belong to that window,
// and once Enter has closed one it is the active window again, not the hub behind.
TEST_F(Stacking, BoxesAfterTheFileDialogsBelongToTheBackupWindow) {
  std::unique_ptr<rt::Ui> scripted = rt::setUi(nullptr);
  struct Shown {
    QString text;
    WId transientFor;
  };
  QList<Shown> boxes;
  // Esc for a file dialog, Enter for a box
  RealAnswers answers([&](QWidget* dialog, bool again, bool press) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (box && !again) boxes << Shown{box->text(), windowProperty(box->winId(), "WM_TRANSIENT_FOR")};
    realKey(dialog->winId(), box ? "Return" : "Escape", press);
  });
  inBackup([&](rt::Window*, rt::Window* backup) {
    const struct {
      const char* button;
      QString box;
    } tries[] = {{"cb_1", "用户取消备份!"}, {"cb_2", "用户取消恢复数据!"}};
    for (const auto& t : tries) {
      SCOPED_TRACE(t.button);
      boxes.clear();
      realClick(backup->findChild<QWidget*>(t.button));
      EXPECT_TRUE(testsupport::pumpUntil(
          [&] { return !boxes.isEmpty() && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, kWaitMs))
          << "no box came and went";
      if (answers.gaveUp()) return;  // the dialogs after would wait as long
      ASSERT_EQ(boxes.size(), 1);
      EXPECT_EQ(boxes[0].text, t.box);
      EXPECT_EQ(boxes[0].transientFor, backup->winId()) << "the box is no window of 数据备份、恢复";
      settled();
      EXPECT_TRUE(testsupport::pumpUntil([&] { return activeWindow() == backup->winId(); }, kWaitMs))
          << "another window is active after the box";
    }
  });
  rt::setUi(std::move(scripted));
}
