#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include "rt/window.h"
#include "support/start_folder.h"

namespace {
struct Log {
  static QStringList& get() {
    static QStringList l;
    return l;
  }
};

class w_closes_in_open : public rt::Window {
 public:
  w_closes_in_open() : rt::Window("w_closes_in_open", rt::WindowKind::Popup) {}
  void onOpen() override {
    Close();
    Log::get() << "after close";  // the script goes on
  }
  void onClose() override { Log::get() << "close"; }
};

class w_reply : public rt::Window {
 public:
  w_reply() : rt::Window("w_reply", rt::WindowKind::Response) {}
  void onOpen() override { Log::get() << "parm " + rt::message().StringParm; }
};

class w_ticker : public rt::Window {
 public:
  w_ticker() : rt::Window("w_ticker", rt::WindowKind::Popup) {}
  void onOpen() override { Timer(0.01); }
  void onTimer() override {
    Timer(0);
    ++ticks;
    Close();
  }
  static inline int ticks = 0;
};

rt::RegisterWindow r1("w_closes_in_open", [] { return new w_closes_in_open; });
rt::RegisterWindow r2("w_reply", [] { return new w_reply; });
rt::RegisterWindow r3("w_ticker", [] { return new w_ticker; });
}  // namespace

TEST(Window, UnknownNameIsRefused) { EXPECT_EQ(rt::Open("w_nothing_here"), -1); }

TEST(Window, CloseInsideOpenEvent) {
  Log::get().clear();
  EXPECT_EQ(rt::Open("w_closes_in_open"), 1);
  EXPECT_EQ(Log::get(), QStringList({"close", "after close"}));
  EXPECT_EQ(rt::findWindow("w_closes_in_open"), nullptr);
}

TEST(Window, ResponseWindowReturnsAfterCloseWithReply) {
  Log::get().clear();
  rt::setModalHandler([](rt::Window* w) {
    EXPECT_TRUE(w->isVisible());
    w->CloseWithReturn("sell_ok");
  });
  EXPECT_EQ(rt::OpenWithParm("w_reply", "card_dj"), 1);
  rt::setModalHandler(nullptr);
  EXPECT_EQ(Log::get(), QStringList({"parm card_dj"}));
  EXPECT_EQ(rt::message().StringParm, "sell_ok");
  EXPECT_EQ(rt::findWindow("w_reply"), nullptr);
}

TEST(Window, OneInstancePerClassAndRunEndsWhenNoneLeft) {
  w_ticker::ticks = 0;
  ASSERT_EQ(rt::Open("w_ticker"), 1);
  rt::Window* first = rt::findWindow("w_ticker");
  ASSERT_EQ(rt::Open("w_ticker"), 1);
  EXPECT_EQ(rt::findWindow("w_ticker"), first);
  rt::runUntilNoWindow();  // returns once the ticker has closed itself
  EXPECT_EQ(w_ticker::ticks, 1);
  EXPECT_EQ(rt::openWindowCount(), 0);
}

namespace {
class w_answers_in_open : public rt::Window {
 public:
  w_answers_in_open() : rt::Window("w_answers_in_open", rt::WindowKind::Popup) {}
  void onOpen() override {
    Log::get() << "parm " + rt::message().StringParm;
    CloseWithReturn("insert_ok");
  }
};
rt::RegisterWindow r5("w_answers_in_open", [] { return new w_answers_in_open; });
}  // namespace

// A plain Open hands the opening window no parameter, whatever an earlier window left in the
// message object; a word left there for another window's timer is still there afterwards,
// unless the open event answered with a word of its own.
TEST(Window, PlainOpenHandsNoParameterOver) {
  Log::get().clear();
  rt::setModalHandler([](rt::Window* w) { w->Close(); });
  rt::message().StringParm = "000456";
  EXPECT_EQ(rt::Open("w_reply"), 1);
  EXPECT_EQ(rt::message().StringParm, "000456");
  EXPECT_EQ(rt::OpenWithParm("w_reply", "000123"), 1);
  rt::message().StringParm = "SET_OK";
  EXPECT_EQ(rt::Open("w_answers_in_open"), 1);
  rt::setModalHandler(nullptr);
  EXPECT_EQ(Log::get(), QStringList({"parm ", "parm 000123", "parm "}));
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
  rt::message() = rt::Message();
}

TEST(Functions, CalledByName) {
  EXPECT_EQ(rt::callFunction("f_not_there"), -9);
  rt::registerFunction("f_twice", [](const QString& s) { return s.toInt() * 2; });
  EXPECT_EQ(rt::callFunction("F_TWICE", "21"), 42);
  rt::registerFunction("f_twice", nullptr);
  EXPECT_FALSE(rt::isFunctionRegistered("f_twice"));
}

TEST(Functions, TypedByWhatTheyTake) {
  // a typed name hands its object over as the registered body's type; a text-only function of
  // that name is not what a typed caller gets
  static constexpr rt::FunctionName<QObject> f_name{"f_objectname"};
  rt::registerFunction(f_name, [](QObject* o, const QString& suffix) { return (o->objectName() + suffix).size(); });
  QObject o;
  o.setObjectName("abc");
  EXPECT_EQ(rt::callFunction(f_name, &o, "de"), 5);
  EXPECT_EQ(rt::callFunction("f_objectname"), -9);
  rt::registerFunction("f_objectname", [](const QString&) { return 7; });
  EXPECT_EQ(rt::callFunction(f_name, &o), -9);
  EXPECT_EQ(rt::callFunction("F_OBJECTNAME"), 7);
  rt::registerFunction("f_objectname", nullptr);
}

namespace {
class w_owned : public rt::Window {
 public:
  w_owned() : rt::Window("w_owned", rt::WindowKind::Popup) {}
};
rt::RegisterWindow r4("w_owned", [] { return new w_owned; });
}  // namespace

TEST(Window, OpenedFromAResponseWindowTakesInputAndOutlivesIt) {
  QPointer<rt::Window> owned;
  rt::setModalHandler([&](rt::Window* w) {
    QApplication::setActiveWindow(w);
    // what the modal loop makes of it: the response window is the active modal widget
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    ASSERT_EQ(rt::Open("w_owned"), 1);
    owned = rt::findWindow("w_owned");
    ASSERT_TRUE(owned);
    if (QApplication::activeModalWidget() == w) {
      EXPECT_EQ(owned->parentWidget(), w);  // not blocked by the modal window
    }
    EXPECT_TRUE(owned->isWindow());
    w->Close();
  });
  rt::Open("w_reply");
  rt::setModalHandler(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(owned);  // still open, and still shown, after its owner closed
  EXPECT_EQ(owned->parentWidget(), nullptr);
  EXPECT_TRUE(owned->isVisible());
  owned->Close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
class w_owned_main : public rt::Window {
 public:
  w_owned_main() : rt::Window("w_owned_main", rt::WindowKind::Main) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName("sle_1");
    resize(200, 100);
  }
};
class w_owned_child : public rt::Window {
 public:
  w_owned_child() : rt::Window("w_owned_child", rt::WindowKind::Popup) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName("sle_1");
    resize(200, 100);
  }
};
rt::RegisterWindow r_owned_main("w_owned_main", [] { return new w_owned_main; });
rt::RegisterWindow r_owned_child("w_owned_child", [] { return new w_owned_child; });
}  // namespace

// Whatever its kind and whoever is named as its parent, a window opened from a modal window
// is stacked over it (its transient parent), is the active window and takes typed keys.
TEST(Window, OpenedFromAModalWindowComesUpInFront) {
  struct Case {
    const char* name;
    bool parentGiven;
  } cases[] = {{"w_owned_main", true}, {"w_owned_main", false}, {"w_owned_child", true}, {"w_owned_child", false}};
  QWidget other;  // a window outside the modal one, named as parent
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.parentGiven ? " with parent" : " without parent"));
    rt::setModalHandler([&](rt::Window* modal) {
      modal->setWindowModality(Qt::ApplicationModal);
      modal->show();
      ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
      ASSERT_EQ(QApplication::activeModalWidget(), modal);
      ASSERT_EQ(rt::Open(c.name, c.parentGiven ? static_cast<QWidget*>(modal) : nullptr), 1);
      QPointer<rt::Window> opened = rt::findWindow(c.name);
      ASSERT_TRUE(opened);
      ASSERT_TRUE(opened->windowHandle());
      EXPECT_EQ(opened->windowHandle()->transientParent(), modal->windowHandle());
      EXPECT_TRUE(testsupport::pumpUntil([&] { return QApplication::activeWindow() == opened; }, 5000))
          << "the active window is " << QApplication::activeWindow()->objectName().toStdString();
      auto* edit = opened->findChild<QLineEdit*>("sle_1");
      edit->setFocus();
      for (char ch : {'1', '2'}) QTest::keyClick(opened->windowHandle(), ch);  // through the window system
      EXPECT_EQ(edit->text(), "12");
      opened->Close();
      modal->Close();
    });
    rt::Open("w_reply");
    rt::setModalHandler(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // named parent outside a modal window: owned by the modal one all the same
  rt::setModalHandler([&](rt::Window* modal) {
    modal->setWindowModality(Qt::ApplicationModal);
    modal->show();
    ASSERT_EQ(rt::Open("w_owned_main", &other), 1);
    rt::Window* opened = rt::findWindow("w_owned_main");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->parentWidget(), modal);
    opened->Close();
    modal->Close();
  });
  rt::Open("w_reply");
  rt::setModalHandler(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
