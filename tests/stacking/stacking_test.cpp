// Windows opened over a modal window stay in front of it, through their own message boxes:
// looked at on a real X server under a window manager, in the stacking the manager reports.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

#include "rt/functions.h"
#include "rt/ui.h"
#include "rt/window.h"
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

// A key of the keyboard, on the window the window manager has made active first.
void realKey(WId window, const char* key) {
  QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(window)});
  QProcess::execute("xdotool", {"key", QString::fromLatin1(key)});
}

// A click of the mouse on the middle of the control, as the X server gets it from a mouse.
void realClick(QWidget* w) {
  const QPoint at = w->mapTo(w->window(), w->rect().center());
  QProcess::execute("xdotool", {"mousemove", "--sync", "--window", QString::number(w->window()->winId()),
                                QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// Real message boxes, each answered with a click of the mouse once the window manager has put
// it on screen; the folder and file dialogs are cancelled.
class ShownBoxes : public testsupport::ScriptedUi {
 public:
  std::unique_ptr<rt::Ui> qt;
  QStringList boxes;
  int messageBox(const QString& title, const QString& text, rt::Icon icon, rt::Buttons buttons, int def) override {
    boxes << title + "|" + text;
    auto* answer = new QTimer;
    QObject::connect(answer, &QTimer::timeout, [answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || !stacking().contains(box->winId())) return;
      answer->stop();
      answer->deleteLater();
      realClick(box->buttons().value(0));
    });
    answer->start(50);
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
    ASSERT_TRUE(testsupport::pumpUntil([&] { return stacking().contains(desk->winId()); }, 10000));
    settled();
    bool ran = false;
    rt::setModalHandler([&](rt::Window* hub) {
      if (hub->className() != "w_setup") return;
      ran = true;
      ASSERT_TRUE(testsupport::pumpUntil([&] { return stacking().contains(hub->winId()); }, 10000));
      settled();
      realClick(hub->findChild<QWidget*>("cb_8"));  // 数据备份/恢复
      ASSERT_TRUE(testsupport::pumpUntil([] { return rt::findWindow("w_backup") != nullptr; }, 20000));
      rt::Window* backup = rt::findWindow("w_backup");
      ASSERT_NE(backup, nullptr);
      ASSERT_TRUE(testsupport::pumpUntil([&] { return stacking().contains(backup->winId()); }, 10000));
      use(hub, backup);
      backup->Close();
      hub->Close();
    });
    realClick(desk->findChild<QWidget*>("p_6"));  // 设置
    testsupport::pumpUntil([&] { return ran; }, 20000);
    EXPECT_TRUE(ran);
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
          20000));
      EXPECT_EQ(boxes->boxes, QStringList{t.box});
      EXPECT_TRUE(inFront()) << "behind the hub after its box";
      // the hub made the active window again, as the window manager may make it after a box
      QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(hub->winId())});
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
  QPointer<QWidget> answered;
  QTimer answer;
  // each dialog, once the window manager shows it: Esc for a file dialog, Enter for a box
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    const bool fileDialog = qobject_cast<QFileDialog*>(dialog);
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!dialog || dialog == answered || !dialog->isVisible() || !(fileDialog || box) ||
        !stacking().contains(dialog->winId()))
      return;
    answered = dialog;
    if (box) boxes << Shown{box->text(), windowProperty(box->winId(), "WM_TRANSIENT_FOR")};
    realKey(dialog->winId(), box ? "Return" : "Escape");
  });
  answer.start(100);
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
          [&] { return !boxes.isEmpty() && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 20000));
      ASSERT_EQ(boxes.size(), 1);
      EXPECT_EQ(boxes[0].text, t.box);
      EXPECT_EQ(boxes[0].transientFor, backup->winId()) << "the box is no window of 数据备份、恢复";
      settled();
      EXPECT_TRUE(testsupport::pumpUntil([&] { return activeWindow() == backup->winId(); }, 3000))
          << "another window is active after the box";
    }
  });
  rt::setUi(std::move(scripted));
}
