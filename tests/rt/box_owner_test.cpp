// Which window a box or file dialog belongs to: the window of the action that shows it (the
// window its click or key landed in), whatever window the window manager has made active.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>
#include <vector>

#include "rt/ui.h"
#include "rt/window.h"
#include "support/dialog_deadline.h"
#include "support/driver.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"

namespace {

QString nameOf(QWidget* dialog) {
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) return box->text();
  return dialog->windowTitle();
}

// Closes a box or file dialog as its cancel button does.
void cancel(QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }

// Runs `action` from an event loop, as the program's loop runs a click's action; returns once
// the action has returned.
void fromTheLoop(const std::function<void()>& action) {
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&] {
    action();
    loop.quit();
  });
  loop.exec();
}

// A click of the left button on the control (its middle, or `at` in it), as a person's comes:
// through the window system, into the window it is in.
void clickThroughTheWindowSystem(QWidget* control, std::optional<QPoint> at = std::nullopt) {
  QWidget* window = control->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    control->mapTo(window, at.value_or(control->rect().center())));
}
// A key pressed and let go through the window system, on the window: its focus widget gets it.
void keyThroughTheWindowSystem(QWidget* window, Qt::Key key) { QTest::keyClick(window->windowHandle(), key); }

// A window manager that lags behind the program: the moment a dialog is answered it leaves
// another window of the program active, and keeps it active until the next dialog is up; held
// from the start, it has not yet made active the window the first click or key lands in.
class LaggingManager : public QObject {
 public:
  struct Step {
    QString dialog;                        // a box's text, a file dialog's title
    std::function<void(QWidget*)> answer;  // answers it (the dialog closes)
  };
  struct Seen {
    QString dialog;
    QPointer<QWidget> owner;            // the widget it was made for
    QPointer<QWindow> transientFor;     // the window the window manager is told it belongs to
    QPointer<QWidget> activeWhenShown;  // the active window as it came
  };
  // `holdAfterLast`: the manager lags after the last dialog too
  LaggingManager(QWidget* other, std::vector<Step> steps, bool holdAfterLast = false)
      : other_(other), steps_(std::move(steps)), holdAfterLast_(holdAfterLast) {
    qApp->installEventFilter(this);
  }
  ~LaggingManager() override { qApp->removeEventFilter(this); }
  std::vector<Seen> seen;
  // the other window active now, and kept active until the first dialog is up
  void holdFromTheStart() {
    holding_ = true;
    QApplication::setActiveWindow(other_);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !w->isWindow()) return false;
    if (e->type() == QEvent::Show && (qobject_cast<QMessageBox*>(w) || qobject_cast<QFileDialog*>(w))) {
      holding_ = false;  // the next dialog is up
      seen.push_back({nameOf(w), w->parentWidget(), w->windowHandle() ? w->windowHandle()->transientParent() : nullptr,
                      QApplication::activeWindow()});
      QTimer::singleShot(0, w, [this, w] { answer(w); });
    } else if (holding_ && ((e->type() == QEvent::WindowActivate && w != other_) ||
                            (e->type() == QEvent::WindowDeactivate && w == other_))) {
      // the program asked for another window: this manager has not got there yet
      QTimer::singleShot(0, this, [this] {
        if (holding_ && other_) QApplication::setActiveWindow(other_);
      });
    }
    return false;
  }

 private:
  void answer(QWidget* dialog) {
    const size_t at = seen.size() - 1;
    if (at >= steps_.size() || steps_[at].dialog != nameOf(dialog)) {
      ADD_FAILURE() << "unexpected dialog " << nameOf(dialog).toStdString();
      return cancel(dialog);
    }
    steps_[at].answer(dialog);
    if ((at + 1 == steps_.size() && !holdAfterLast_) || !other_) return;
    // what the dialog's closing asked of the window system is handled first: the manager's
    // choice is the last word before the program goes on
    QCoreApplication::processEvents();
    holding_ = true;
    QApplication::setActiveWindow(other_);
  }
  QPointer<QWidget> other_;
  std::vector<Step> steps_;
  bool holdAfterLast_;
  bool holding_ = false;
};

// The box's button with this text, clicked.
std::function<void(QWidget*)> press(const QString& button) {
  return [button](QWidget* dialog) {
    for (QAbstractButton* b : static_cast<QMessageBox*>(dialog)->buttons()) {
      if (b->text() == button) return b->click();
    }
    ADD_FAILURE() << "no button " << button.toStdString() << " on " << nameOf(dialog).toStdString();
    cancel(dialog);
  };
}
std::function<void(QWidget*)> choose(const QString& file) {
  return [file](QWidget* dialog) {
    auto* d = static_cast<QFileDialog*>(dialog);
    d->selectFile(file);
    static_cast<QDialog*>(d)->accept();  // as the dialog's own button does
  };
}

class BoxOwners : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    g_lev = "9";
    testsupport::restoreQtUi();  // the program's own boxes and file dialogs
    ui = nullptr;
  }
  void TearDown() override {
    rt::setModalHandler(nullptr);
    testsupport::closeAllWindows();
    StartFolder::TearDown();
  }
  // Opens the settings hub, modal as the program shows it, and runs `use` while it is up.
  void inHub(const std::function<void(rt::Window* hub)>& use) {
    rt::setModalHandler([&](rt::Window* w) {
      if (w->className() == "w_setup") {
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return QApplication::activeModalWidget() == w; }, 10000));
        use(w);
      } else if (opened_) {
        opened_(w);
      }
    });
    rt::Open("w_setup");
  }
  // Runs `use` on a response window opened while the hub is up.
  void inResponse(const QString& name, const std::function<void(rt::Window*)>& use) {
    bool ran = false;
    opened_ = [&](rt::Window* w) {
      ran = true;
      use(w);
    };
    rt::Open(name);
    opened_ = nullptr;
    EXPECT_TRUE(ran) << "no " << name.toStdString();
  }
  std::function<void(rt::Window*)> opened_;
};

// Every road on which a dialog follows another in one action, started by a click or a key that
// lands in the window while the lagging window manager keeps the hub active: every dialog belongs
// to the window the click or key landed in, which is the active one once the last box is gone.
TEST_F(BoxOwners, EveryDialogOfAnActionBelongsToTheWindowItsClickOrKeyLandsIn) {
  testsupport::DialogDeadline deadline;
  const QString chosen = path("copy-of-points");
  ASSERT_TRUE(QFile::copy(path("data/points"), chosen));
  enum Start { Click, Key };
  struct Road {
    const char* what;
    const char* window;  // opened from the hub
    const char* button;
    Start start;  // a click on the button, or Space where the window has its focus
    std::vector<LaggingManager::Step> steps;
  };
  const std::vector<Road> roads = {
      {"a key's action, first in the window: a box after the folder dialog",
       "w_backup",
       "cb_1",
       Key,
       {{"请选择备份文件夹", cancel}, {"用户取消备份!", press("确定")}}},
      {"a box after the folder dialog",
       "w_backup",
       "cb_1",
       Click,
       {{"请选择备份文件夹", cancel}, {"用户取消备份!", press("确定")}}},
      {"a box after the open dialog",
       "w_backup",
       "cb_2",
       Click,
       {{"请选择已备份的文件", cancel}, {"用户取消恢复数据!", press("确定")}}},
      {"a box after a box",
       "w_backup",
       "cb_2",
       Click,
       {{"请选择已备份的文件", choose(chosen)},
        {"恢复数据将用所选文件替换当前的数据库文件，确定要恢复吗？", press("否(&N)")},
        {"用户取消恢复数据!", press("确定")}}},
      {"a box after the save dialog",
       "w_js",
       "cb_3",
       Click,
       {{"备份数据库文件文件", cancel}, {"用户取消备份!", press("确定")}}},
  };
  inHub([&](rt::Window* hub) {
    for (const Road& road : roads) {
      SCOPED_TRACE(road.what);
      auto drive = [&](rt::Window* window) {
        auto* button = window->findChild<QWidget*>(road.button);
        ASSERT_NE(button, nullptr);
        if (road.start == Key) {
          ASSERT_EQ(window->focusWidget(), button) << "the window opened with its focus elsewhere";
        }
        LaggingManager manager(hub, road.steps);
        manager.holdFromTheStart();
        ASSERT_EQ(QApplication::activeWindow(), hub);
        fromTheLoop([&] {
          if (road.start == Click) clickThroughTheWindowSystem(button);
          else keyThroughTheWindowSystem(window, Qt::Key_Space);
        });
        ASSERT_EQ(manager.seen.size(), road.steps.size()) << "not every dialog came";
        for (const LaggingManager::Seen& s : manager.seen) {
          SCOPED_TRACE(s.dialog.toStdString());
          ASSERT_EQ(s.activeWhenShown, hub) << "the window manager's lag was not in place";
          EXPECT_EQ(s.owner, window) << "made for another window";
          EXPECT_EQ(s.transientFor, window->windowHandle()) << "the window manager told of another window";
        }
        EXPECT_TRUE(testsupport::pumpUntil([&] { return QApplication::activeWindow() == window; }, 5000))
            << "another window is active once the box is gone";
      };
      if (QString(road.window) == "w_backup") {
        if (!rt::findWindow("w_backup")) testsupport::Driver(hub).click("cb_8");  // 数据备份/恢复
        rt::Window* backup = rt::findWindow("w_backup");
        ASSERT_NE(backup, nullptr);
        drive(backup);
      } else {
        inResponse(road.window, drive);
      }
    }
  });
  EXPECT_TRUE(deadline.closed.isEmpty()) << deadline.closed.join(", ").toStdString();
}

// A pause of the action that runs the event loop meanwhile, as the program's waits do.
void pauseInLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Where the action's window holds and where it ends: through a pause of the action, for a window
// the action opens, for a box over a box; not for the next action, however soon it comes.
class ActionWindows : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    testsupport::restoreQtUi();
    ui = nullptr;
    for (QWidget* w : {&a, &b, &opened}) w->resize(300, 200);
    a.setWindowTitle("甲");
    b.setWindowTitle("乙");
    a.show();
    b.show();
    settle(&a);
  }
  // `w` made the active window through the window system, once what showing the windows asked
  // of it is done
  static void settle(QWidget* w) {
    testsupport::pumpUntil([] { return false; }, 50);
    w->activateWindow();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return QApplication::activeWindow() == w; }, 10000));
  }
  // The owners of the boxes the action showed, answered with 确定; the lagging window manager
  // leaves 乙 active after each but the last.
  std::vector<LaggingManager::Seen> run(const QStringList& boxes, const std::function<void()>& action) {
    std::vector<LaggingManager::Step> steps;
    for (const QString& text : boxes) steps.push_back({text, press("确定")});
    LaggingManager manager(&b, steps);
    fromTheLoop(action);
    EXPECT_EQ(manager.seen.size(), steps.size()) << "not every box came";
    return manager.seen;
  }
  testsupport::DialogDeadline deadline;
  QWidget a, b, opened;
};

// A pause between two boxes: in a loop of its own, or handling the events itself (as a long
// export does) with a timer firing meanwhile; the action goes on through both.
TEST_F(ActionWindows, HoldThroughAPauseOfTheAction) {
  const struct {
    const char* what;
    std::function<void()> pause;
  } pauses[] = {{"a loop of its own", [] { pauseInLoop(50); }},
                {"events handled by the action, a timer firing", [] {
                   QTimer tick;
                   int ticks = 0;
                   QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
                   tick.start(1);
                   QElapsedTimer t;
                   t.start();
                   while (ticks < 3 && !t.hasExpired(10000)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                   EXPECT_GE(ticks, 3) << "the timer never fired";
                 }}};
  for (const auto& p : pauses) {
    SCOPED_TRACE(p.what);
    settle(&a);
    const auto seen = run({"一", "二"}, [&] {
      rt::MessageBox("甲", "一");
      p.pause();
      rt::MessageBox("甲", "二");
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].activeWhenShown, &b) << "the window manager's lag was not in place";
    EXPECT_EQ(seen[1].owner, &a);
  }
}

TEST_F(ActionWindows, AWindowTheActionOpensOwnsTheBoxOverIt) {
  const auto seen = run({"一", "二"}, [&] {
    rt::MessageBox("甲", "一");
    opened.show();
    rt::MessageBox("甲", "二");
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].owner, &a);
  EXPECT_EQ(seen[1].owner, &opened);
}

// A click that lands in a window starts its action there, whichever window is active: a click in
// the window itself, or in a list of it that has dropped down. The action keeps that window through
// a loop it runs (a response window's) and an action that starts in that loop.
TEST_F(ActionWindows, AClickStartsItsActionInTheWindowItLandsIn) {
  QWidget other;  // the window the lagging window manager keeps active
  other.resize(300, 200);
  other.setWindowTitle("丁");
  other.show();
  QPushButton inA("一", &a), inB("二", &b);
  QComboBox list(&a);
  list.addItems({"一", "二"});
  list.setGeometry(0, 60, 120, 30);
  for (QWidget* w : std::initializer_list<QWidget*>{&inA, &inB, &list}) w->show();
  QObject::connect(&inB, &QPushButton::clicked, [] { rt::MessageBox("乙", "二"); });
  auto action = [&] {
    rt::MessageBox("甲", "一");
    QEventLoop inner;
    QTimer::singleShot(0, &inner, [&] {
      clickThroughTheWindowSystem(&inB);
      inner.quit();
    });
    inner.exec();
    rt::MessageBox("甲", "三");
  };
  QObject::connect(&inA, &QPushButton::clicked, action);
  QObject::connect(&list, qOverload<int>(&QComboBox::activated), action);
  const struct {
    const char* what;
    std::function<void()> click;
  } clicks[] = {{"on a button of the window", [&] { clickThroughTheWindowSystem(&inA); }},
                {"on an item of a list of the window, dropped down", [&] {
                   list.showPopup();
                   QAbstractItemView* items = list.view();
                   const QRect item = items->visualRect(items->model()->index(1, 0));
                   clickThroughTheWindowSystem(items->viewport(), item.intersected(items->viewport()->rect()).center());
                 }}};
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.what);
    settle(&a);
    std::vector<LaggingManager::Step> steps;
    for (const char* text : {"一", "二", "三"}) steps.push_back({text, press("确定")});
    LaggingManager manager(&other, steps);
    manager.holdFromTheStart();
    fromTheLoop(click.click);
    ASSERT_EQ(manager.seen.size(), 3u) << "not every box came";
    QWidget* owners[] = {&a, &b, &a};
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(manager.seen[i].dialog.toStdString());
      // (before 三, 乙 may be active still from its own box)
      EXPECT_NE(manager.seen[i].activeWhenShown, owners[i]) << "the window manager's lag was not in place";
      EXPECT_EQ(manager.seen[i].owner, owners[i]);
    }
  }
}

// Closes the box up once the loop runs on, telling `seen` which widget it was made for.
void closeWhenUp(const std::function<void(QWidget* owner)>& seen) {
  QTimer::singleShot(0, [seen] {
    QWidget* up = testsupport::dialogUp();
    if (!up) return ADD_FAILURE() << "no box up";
    if (seen) seen(up->parentWidget());
    cancel(up);
  });
}

// A box shown while another is up (a timer's) comes over that box, whatever window is active.
TEST_F(ActionWindows, ABoxWhileABoxIsUpComesOverIt) {
  bool overFirst = false;
  // a timer that fires while 一 is up, with 乙 made active
  auto timer = [&] {
    QPointer<QWidget> first = testsupport::dialogUp(), ownerOfSecond;
    QApplication::setActiveWindow(&b);
    closeWhenUp([&](QWidget* owner) { ownerOfSecond = owner; });
    rt::MessageBox("乙", "二");
    overFirst = first && ownerOfSecond == first;
    closeWhenUp(nullptr);
  };
  fromTheLoop([&] {
    QTimer::singleShot(0, timer);
    rt::MessageBox("甲", "一");
  });
  EXPECT_TRUE(overFirst) << "not over the box up";
}

// A window whose activation by the window system starts an action that shows a box.
class ActsOnActivation : public QWidget {
 public:
  bool armed = false;
  QPointer<QWidget> boxOwner, activeThen;
  bool boxShown = false;
  std::function<void()> done;
  // The next action: a box, answered; `done` once it has closed.
  void showBox() {
    closeWhenUp([this](QWidget* owner) {
      boxShown = true;
      boxOwner = owner;
    });
    activeThen = QApplication::activeWindow();
    rt::MessageBox("丙", "三");
    if (done) done();
  }

 protected:
  bool event(QEvent* e) override {
    if (armed && e->type() == QEvent::WindowActivate && e->spontaneous()) {
      armed = false;
      showBox();
    }
    return QWidget::event(e);
  }
};

// The next action's first box belongs to the window active when it comes: the window of the
// action before is forgotten once that action has returned, also when the window system starts
// the next one in the same pass of the event loop (its event waiting as the action returns).
TEST_F(ActionWindows, EndWithTheAction) {
  ActsOnActivation c;
  c.resize(300, 200);
  c.setWindowTitle("丙");
  c.show();
  settle(&a);
  QPushButton inA("一", &a);
  inA.show();
  enum Start { Queued, WindowSystem, WindowSystemSamePass };
  struct Case {
    const char* what;
    Start start;
    bool afterAClick;  // the first action a click's on 甲
  } cases[] = {{"a later action from a queued call", Queued, false},
               {"a later action the window system starts", WindowSystem, false},
               {"an action the window system starts as the action returns", WindowSystemSamePass, false},
               {"after a click's action, a queued call", Queued, true},
               {"after a click's action, an action the window system starts", WindowSystem, true},
               {"an action the window system starts as a click's action returns", WindowSystemSamePass, true}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    settle(&a);
    c.boxOwner = c.activeThen = nullptr;
    c.boxShown = false;
    std::vector<LaggingManager::Step> steps;
    for (const char* text : {"一", "二"}) steps.push_back({text, press("确定")});
    // lagging after the last box too: 乙 stays active while the next action comes
    std::optional<LaggingManager> manager(std::in_place, &b, steps, true);
    std::vector<LaggingManager::Seen> seen;
    QEventLoop loop;
    auto first = [&] {
      rt::MessageBox("甲", "一");
      rt::MessageBox("甲", "二");
      seen = manager->seen;
      manager.reset();
      auto next = [&] {
        c.armed = true;
        c.activateWindow();  // comes through the loop
      };
      switch (t.start) {
        case Queued:
          QMetaObject::invokeMethod(
              &c, [&] { c.showBox(); }, Qt::QueuedConnection);
          break;
        case WindowSystem:
          QTimer::singleShot(50, next);
          break;
        case WindowSystemSamePass:
          next();
          break;
      }
    };
    // the first action: a click's, a queued call's, or a timer's
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, first);
    const QMetaObject::Connection click = QObject::connect(&inA, &QPushButton::clicked, first);
    c.done = [&] { loop.quit(); };
    QTimer::singleShot(0, &loop, [&] {
      // the window system has an event waiting as the action runs: both are handled in one pass
      a.activateWindow();
      if (t.afterAClick) clickThroughTheWindowSystem(&inA);
      else if (t.start == Queued) QMetaObject::invokeMethod(&loop, first, Qt::QueuedConnection);
      else timer.start();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(click);
    ASSERT_EQ(seen.size(), 2u) << "not every box came";
    EXPECT_EQ(seen[1].owner, &a);
    EXPECT_TRUE(c.boxShown) << "no box of the next action";
    // the window active as it came (丙 when the window system started it by activating it),
    // never 甲 for being the window of the action before
    if (t.start != Queued) {
      EXPECT_EQ(c.activeThen, &c);
    }
    EXPECT_EQ(c.boxOwner, c.activeThen);
  }
}

}  // namespace
