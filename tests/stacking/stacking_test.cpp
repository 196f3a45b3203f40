// Windows opened over a modal window stay in front of it, through their own message boxes:
// looked at on a real X server under a window manager, in the stacking the manager reports.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

#include "rt/functions.h"
#include "rt/ui.h"
#include "rt/window.h"
#include "support/driver.h"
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

// Real message boxes, each answered once the window manager has put it on screen; the folder
// and file dialogs are cancelled.
class ShownBoxes : public rt::Ui {
 public:
  std::unique_ptr<rt::Ui> qt;
  QStringList shown;
  int messageBox(const QString& title, const QString& text, rt::Icon icon, rt::Buttons buttons, int def) override {
    shown << title + "|" + text;
    auto* answer = new QTimer;
    QObject::connect(answer, &QTimer::timeout, [answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || !stacking().contains(box->winId())) return;
      answer->stop();
      answer->deleteLater();
      box->buttons().value(0)->click();
    });
    answer->start(50);
    return qt->messageBox(title, text, icon, buttons, def);
  }
  rt::FileDialogResult saveFileName(const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  rt::FileDialogResult openFileName(const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  int folderName(const QString&, QString&) override { return 0; }
  int run(const QString&, const QStringList&) override { return 1; }
  int openDocument(const QString&) override { return 1; }
  void beep(int) override {}
  void wait(int ms) override { rt::Pause(ms); }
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

  QWidget desk;  // the main window the hub is opened from
  desk.setWindowTitle("main");
  desk.resize(900, 700);
  desk.show();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return stacking().contains(desk.winId()); }, 10000));

  bool ran = false;
  rt::setModalHandler([&](rt::Window* hub) {
    if (hub->className() != "w_setup") return;
    ran = true;
    ASSERT_TRUE(testsupport::pumpUntil([&] { return stacking().contains(hub->winId()); }, 10000));
    testsupport::Driver(hub).click("cb_8");  // 数据备份/恢复
    rt::Window* backup = rt::findWindow("w_backup");
    ASSERT_NE(backup, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return stacking().contains(backup->winId()); }, 10000));
    auto inFront = [&] {
      const QList<WId> s = settled();
      return s.indexOf(backup->winId()) > s.indexOf(hub->winId());
    };
    EXPECT_TRUE(inFront()) << "opened behind the hub";
    struct Try {
      const char* button;
      QString box;
    } tries[] = {{"cb_1", "备份数据库|用户取消备份!"},
                 {"cb_2", "恢复数据库|用户取消恢复数据!"},
                 {"cb_1", "备份数据库|用户取消备份!"}};
    for (const Try& t : tries) {
      SCOPED_TRACE(t.button);
      boxes->shown.clear();
      testsupport::Driver(backup).click(t.button);
      EXPECT_EQ(boxes->shown, QStringList{t.box});
      EXPECT_TRUE(inFront()) << "behind the hub after its box";
    }
    backup->Close();
    hub->Close();
  });
  rt::Open("w_setup", &desk);
  EXPECT_TRUE(ran);
  rt::setUi(std::move(scripted));
}
