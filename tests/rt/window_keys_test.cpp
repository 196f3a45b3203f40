// The key policy a window states, and the focus a picture shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "rt/controls.h"
#include "rt/window.h"

namespace {

class w_keys : public rt::Window {
 public:
  rt::SingleLineEdit *a, *b, *c;
  bool takeKey = false;  // what c's first test answers
  rt::PictureButton *ok, *quit;
  rt::CommandButton* only;
  QStringList log;

  w_keys() : rt::Window("w_keys", rt::WindowKind::Popup) {
    a = rt::create<rt::SingleLineEdit>(this, "a", {0, 0, 400, 80});
    b = rt::create<rt::SingleLineEdit>(this, "b", {0, 100, 400, 80});
    ok = rt::create<rt::PictureButton>(this, "ok", {0, 200, 200, 80});
    quit = rt::create<rt::PictureButton>(this, "quit", {300, 200, 200, 80});
    only = rt::create<rt::CommandButton>(this, "only", "x", {0, 300, 200, 80});
    c = rt::create<rt::SingleLineEdit>(this, "c", {0, 400, 400, 80});
    setTabOrder(a, b);
    setTabOrder(b, ok);
    connect(a, &rt::SingleLineEdit::modified, this, [this] {
      log << "modified";
      if (a->text() == "back") placeFocus(ok);  // a handler puts the focus on purpose
    });
    connect(c, &rt::SingleLineEdit::modified, this, [this] { log << "c modified"; });
    connect(ok, &rt::PictureButton::clicked, this, [this] { log << "ok"; });
    connect(only, &QPushButton::clicked, this, [this] { log << "only clicked"; });
    using namespace rt::vk;
    enterMovesOn({a, b});
    escCloses();
    arrowsMove(ok, {Right, Down}, quit);
    arrowsMove(quit, {Left}, ok);
    enterClicks({ok});
    onKeyAt(quit, Enter, [this] { log << "quit"; });
    onKeyAt(only, Enter, [this] { log << "only"; });
    ownKeysOnly({only});
    onKeysFirst(c, {Enter, Right}, [this] {
      log << "first";
      return takeKey;
    });
    onKeyRelease(c, [this] { log << "released"; });
  }
  // a change still in an edit is reported when the window goes: not into the log gone before
  ~w_keys() override {
    for (QWidget* e : {a, b, c}) disconnect(e, nullptr, this, nullptr);
  }
};

struct KeyPolicy : ::testing::Test {
  w_keys* w = nullptr;
  void SetUp() override {
    w = new w_keys;
    w->show();
    QApplication::setActiveWindow(w);
  }
  void TearDown() override { delete w; }
};

TEST_F(KeyPolicy, EnterMovesOnAfterTheEditsOwnEnter) {
  w->a->setFocus();
  QTest::keyClicks(w->a, "12");
  QTest::keyClick(w->a, Qt::Key_Return);
  EXPECT_EQ(w->log, QStringList({"modified"}));  // the change is reported first
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), w->b);
  QTest::keyClick(w->b, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), w->ok);
}

TEST_F(KeyPolicy, AFocusPutByTheEditsOwnEnterStays) {
  w->a->setFocus();
  QTest::keyClicks(w->a, "back");
  QTest::keyClick(w->a, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), w->ok);
  // the next Enter moves on again
  w->a->setFocus();
  QTest::keyClicks(w->a, "1");
  QTest::keyClick(w->a, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), w->b);
}

TEST_F(KeyPolicy, AFirstTestRunsBeforeTheEditAndMayLetTheKeyOn) {
  w->c->setFocus();
  QTest::keyClicks(w->c, "ab");
  w->c->setCursorPosition(0);
  w->log.clear();
  // let on: the edit moves its cursor and reports its change after the test
  QTest::keyClick(w->c, Qt::Key_Right);
  EXPECT_EQ(w->c->cursorPosition(), 1);
  QTest::keyClick(w->c, Qt::Key_Return);
  EXPECT_EQ(w->log, QStringList({"first", "released", "first", "c modified", "released"}));
  // taken: the edit sees neither key
  w->takeKey = true;
  w->log.clear();
  QTest::keyClicks(w->c, "x");
  w->log.clear();
  QTest::keyClick(w->c, Qt::Key_Right);
  QTest::keyClick(w->c, Qt::Key_Return);
  EXPECT_EQ(w->c->cursorPosition(), 2);
  EXPECT_EQ(w->log, QStringList({"first", "released", "first", "released"}));
  // other keys are the edit's own, and their release is seen too
  QTest::keyClick(w->c, Qt::Key_Left);
  EXPECT_EQ(w->c->cursorPosition(), 1);
  EXPECT_EQ(w->log.last(), "released");
}

TEST_F(KeyPolicy, ArrowsMoveAndEnterOnAPictureIsItsClick) {
  const struct {
    rt::PictureButton* from;
    Qt::Key key;
    const char* focusAfter;
  } cases[] = {
      {w->ok, Qt::Key_Right, "quit"},
      {w->ok, Qt::Key_Down, "quit"},
      {w->quit, Qt::Key_Left, "ok"},
      {w->ok, Qt::Key_Up, "ok"},  // a key the picture has no rule for leaves the focus
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from->objectName().toStdString() + " " + std::to_string(c.key));
    c.from->setFocus();
    QTest::keyClick(c.from, c.key);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.focusAfter);
  }
  EXPECT_TRUE(w->log.isEmpty());
  QTest::keyClick(w->ok, Qt::Key_Return);
  QTest::keyClick(w->quit, Qt::Key_Enter);
  EXPECT_EQ(w->log, QStringList({"ok", "quit"}));
  // a disabled picture takes no keys
  w->ok->setEnabled(false);
  QTest::keyClick(w->ok, Qt::Key_Return);
  EXPECT_EQ(w->log, QStringList({"ok", "quit"}));
}

TEST_F(KeyPolicy, OwnKeysOnlyAndEscCloses) {
  w->only->setFocus();
  QTest::keyClick(w->only, Qt::Key_Space);  // a key with no rule does nothing here
  QTest::keyClick(w->only, Qt::Key_Return);
  EXPECT_EQ(w->log, QStringList({"only"}));
  EXPECT_FALSE(w->isClosing());
  QTest::keyClick(w->b, Qt::Key_Escape);  // from any control of the window
  EXPECT_TRUE(w->isClosing());
}

// A focused picture draws its focus frame: Tab on a panel of pictures is seen.
TEST(PictureFocus, TheFocusedPictureIsDrawnDifferently) {
  rt::Window w("w_focus", rt::WindowKind::Popup);
  auto* p = rt::create<rt::PictureButton>(&w, "p", {0, 0, 400, 120});
  auto* q = rt::create<rt::PictureButton>(&w, "q", {0, 200, 400, 120});
  w.show();
  QApplication::setActiveWindow(&w);
  q->setFocus();
  const QImage unfocused = p->grab().toImage();
  p->setFocus();
  ASSERT_TRUE(p->hasFocus());
  const QImage focused = p->grab().toImage();
  EXPECT_NE(unfocused, focused);
  q->setFocus();
  EXPECT_EQ(p->grab().toImage(), unfocused);  // and gone when the focus leaves
}

}  // namespace
