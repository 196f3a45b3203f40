/*
 * Drives the w_readcard dialog, which starts a timer when opened. At its tick it reads the card
 * through the fake reader, checks the stripe, stores the number in vg_cardno ("FFFFFF" on
 * refusal), opens the window that vg_open_flag names and closes itself. Follower windows stand in
 * for the windows a swipe opens and record the number they saw. Later tests feed extra ticks
 * during its boxes or during the read to show the dialog acts only once.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "card_fixture.h"
#include "rt/window.h"
#include "varnel/card/card.h"
#include "varnel/card/w_readcard.h"
#include "varnel/card/w_testcard.h"

using cardtest::CardFolder;

namespace {
// Stands in for the windows that follow a swipe; notes what it found in vg_cardno.
class Follower : public rt::Window {
 public:
  explicit Follower(const QString& name) : rt::Window(name, rt::WindowKind::Popup) {}
  // Records the number at open time, so a follower proves vg_cardno was set before it was opened.
  void onOpen() override { opened().push_back(className() + ":" + vg_cardno); }
  static QStringList& opened() {
    // One static list shared by all followers; SetUp clears it because it outlives each test.
    static QStringList o;
    return o;
  }
};

class Swipe : public CardFolder {
 protected:
  void SetUp() override {
    CardFolder::SetUp();
    for (const char* n : {"w_addvalue", "w_usepoint", "w_post"}) {
      const QString name = n;
      // Registered under the real names, so a swipe opens a Follower instead of the real window.
      rt::registerWindow(name, [name] { return new Follower(name); });
    }
    Follower::opened().clear();
    // "0" lets the dialog use the reader; the tests that set "1" show the other path.
    g_hkbz = "0";
    // A stripe for number 004711 that check_card accepts under the delivered settings.
    fake->cardText = creat_cardno("004711");
  }
  // Opens the dialog and gives it its tick.
  void swipe() {
    ASSERT_EQ(rt::Open("w_readcard"), 1);
    QPointer<rt::Window> w = rt::findWindow("w_readcard");
    ASSERT_TRUE(w);
    // Calls the tick directly instead of waiting for the timer.
    w->onTimer();
    EXPECT_EQ(rt::findWindow("w_readcard"), nullptr) << "the dialog closes itself";
  }
};
}  // namespace

TEST_F(Swipe, GoodCardOpensTheWindowTheFlagNames) {
  const struct {
    const char* flag;
    const char* opened;
  } cases[] = {
      {"w_addvalue", "w_addvalue:004711"},
      {"w_post", "w_usepoint:004711"},  // the redemption window, never w_post itself
      {"", nullptr},
      {"w_other", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    testsupport::closeAllWindows();
    Follower::opened().clear();
    fake->calls.clear();
    // An empty or unknown flag still reads the card and sets vg_cardno, but opens nothing.
    vg_open_flag = c.flag;
    // Preset so the test sees the swipe overwrite it.
    vg_cardno = "999999";
    swipe();
    EXPECT_EQ(vg_cardno, "004711");
    EXPECT_EQ(Follower::opened(), c.opened ? QStringList({c.opened}) : QStringList());
    EXPECT_EQ(fake->ops(), QStringList({"Init_com", "Rcard", "close_com"}));
    EXPECT_EQ(fake->calls[0].args, QStringList({"1,9600,N,8,1"}));
  }
  // The swipe leaves v_set holding the port string it used.
  EXPECT_EQ(v_set, "1,9600,N,8,1");
  EXPECT_TRUE(ui->shown.empty());
}

TEST_F(Swipe, ItsOwnTimerActsAfterAboutASecond) {
  vg_open_flag = "w_addvalue";
  ASSERT_EQ(rt::Open("w_readcard"), 1);
  ASSERT_NE(rt::findWindow("w_readcard"), nullptr);
  EXPECT_TRUE(rt::findWindow("w_readcard")->timerActive());
  // Runs the event loop until the dialog's own timer has acted and the dialog has closed. A single
  // Init_com then shows it acted once.
  EXPECT_TRUE(testsupport::pumpUntil([] { return rt::findWindow("w_readcard") == nullptr; }));
  EXPECT_EQ(Follower::opened(), QStringList({"w_addvalue:004711"}));
  EXPECT_EQ(fake->ops().count("Init_com"), 1);
}

TEST_F(Swipe, ReadTestIsReadEvenWhenNumbersAreTyped) {
  g_hkbz = "1";
  // With g_hkbz "1" and the w_testcard flag, the card is still read and checked.
  vg_open_flag = "w_testcard";
  sql("insert into sell_user (id, name, bz) values ('004711', '张三', 0)");
  QString shown;
  // Runs while w_testcard is modal and takes the name shown in its sle_2.
  rt::setModalHandler([&](rt::Window* w) { shown = static_cast<w_testcard*>(w)->sle_2->text(); });
  swipe();
  EXPECT_EQ(shown, "张三");
  EXPECT_EQ(vg_cardno, "004711");
}

TEST_F(Swipe, TypedNumbersModeReadsNothingAndRefuses) {
  g_hkbz = "1";
  vg_open_flag = "w_addvalue";
  // With g_hkbz "1" and any other flag, no reader call is made and the refusal box comes.
  ui->expect("错误!", "划卡、划卡器错误或卡号有误!");
  swipe();
  EXPECT_TRUE(fake->calls.empty());
  EXPECT_EQ(vg_cardno, "FFFFFF");
  EXPECT_TRUE(Follower::opened().isEmpty());
}

TEST_F(Swipe, RefusedCardsOpenNothing) {
  vg_open_flag = "w_addvalue";
  // a card of another shop
  setCard("SHOP_CODE", "9999999");
  ui->expect("错误！", "非本公司卡，不得使用！");
  swipe();
  EXPECT_EQ(vg_cardno, "FFFFFF");
  // a card with a wrong check value
  setCard("SHOP_CODE", "1000001");
  // Flips the second check digit, so only the check value is wrong.
  fake->cardText[35] = fake->cardText[35] == '0' ? '1' : '0';
  ui->expect("错误！", "卡校验错！");
  swipe();
  EXPECT_EQ(vg_cardno, "FFFFFF");
  // no reader family set: nothing read
  setCard("TYPE", "");
  fake->calls.clear();
  ui->expect("错误!", "划卡、划卡器错误或卡号有误!");
  swipe();
  EXPECT_TRUE(fake->calls.empty());
  EXPECT_EQ(vg_cardno, "FFFFFF");
  EXPECT_TRUE(Follower::opened().isEmpty());
}

TEST_F(Swipe, TextWithBlanksInFrontIsNeverHandedOverShifted) {
  // positions 14-19 of such a text are not the card number
  vg_open_flag = "w_addvalue";
  const QString stripe = fake->cardText;
  const struct {
    QString read;
    const char* title;
    const char* box;
  } cases[] = {
      {"  " + stripe, "错误!", "划卡、划卡器错误或卡号有误!"},
      {" " + stripe.left(36), "错误!", "划卡、划卡器错误或卡号有误!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read.toStdString());
    testsupport::closeAllWindows();
    // Two blanks before a full stripe, or one before a stripe missing its '?', keep the text near
    // 37 characters yet fail the shape check.
    fake->cardText = c.read;
    ui->shown.clear();
    ui->expect(c.title, c.box);
    swipe();
    EXPECT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(vg_cardno, "FFFFFF");
    EXPECT_TRUE(Follower::opened().isEmpty());
  }
}

TEST_F(Swipe, ActsOnceWhenTicksArriveDuringItsBoxes) {
  vg_open_flag = "w_addvalue";
  // Init_com returns 0, so the dialog shows the code box and then the refusal box.
  fake->initResult = 0;
  ASSERT_EQ(rt::Open("w_readcard"), 1);
  QPointer<rt::Window> w = rt::findWindow("w_readcard");
  int extraTicks = 0;
  // Each box fires an extra tick. The timer must already be stopped by then, and the extra tick
  // must add no reader call, box or follower.
  hookUi->whileShown = [&] {
    // the runtime keeps ticking while a box is up
    if (w) {
      EXPECT_FALSE(w->timerActive());
      w->onTimer();
      ++extraTicks;
    }
    testsupport::settle();
  };
  ui->expect("错误!", "错误返回值:0");
  ui->expect("错误!", "划卡、划卡器错误或卡号有误!");
  w->onTimer();
  EXPECT_GE(extraTicks, 1);
  EXPECT_EQ(fake->ops(), QStringList({"Init_com", "close_com"}));
  EXPECT_EQ(ui->shown.size(), 2u);
  EXPECT_EQ(vg_cardno, "FFFFFF");
  EXPECT_TRUE(Follower::opened().isEmpty());
  EXPECT_EQ(rt::findWindow("w_readcard"), nullptr);
}

TEST_F(Swipe, ActsOnceWhenATickArrivesDuringTheRead) {
  vg_open_flag = "w_addvalue";
  ASSERT_EQ(rt::Open("w_readcard"), 1);
  QPointer<rt::Window> w = rt::findWindow("w_readcard");
  // A tick arriving inside Rcard must not start a second read, so the ops list keeps one Init_com.
  fake->during = [&](const QString& op) {
    if (op == "Rcard" && w) w->onTimer();
  };
  w->onTimer();
  EXPECT_EQ(fake->ops(), QStringList({"Init_com", "Rcard", "close_com"}));
  EXPECT_EQ(Follower::opened(), QStringList({"w_addvalue:004711"}));
}

TEST_F(Swipe, ClosedBeforeItsTickReadsNothing) {
  vg_open_flag = "w_addvalue";
  vg_cardno = "123456";
  ASSERT_EQ(rt::Open("w_readcard"), 1);
  // Closed before its tick, the dialog makes no read and vg_cardno stays "123456".
  rt::findWindow("w_readcard")->Close();
  // gone, its tick can never come
  EXPECT_TRUE(testsupport::pumpUntil([] { return rt::findWindow("w_readcard") == nullptr; }));
  EXPECT_TRUE(fake->calls.empty());
  EXPECT_EQ(vg_cardno, "123456");
  EXPECT_TRUE(Follower::opened().isEmpty());
}

TEST_F(Swipe, MissingReaderLibraryClosesAndOpensNothing) {
  vg_open_flag = "w_addvalue";
  fake->unavailable = true;
  // Only the title is fixed; the text must name the reader library file.
  ui->expect("错误!");
  swipe();
  EXPECT_TRUE(ui->shown.back().text.contains("ICcard_dll.dll"));
  EXPECT_EQ(vg_cardno, "FFFFFF");
  EXPECT_TRUE(Follower::opened().isEmpty());
}

TEST_F(Swipe, SecondFamilyRoad) {
  // The second family reads with one readcard call, and w_post still opens w_usepoint.
  setCard("TYPE", reader_family2);
  vg_open_flag = "w_post";
  swipe();
  EXPECT_EQ(fake->ops(), QStringList({"readcard"}));
  EXPECT_EQ(Follower::opened(), QStringList({"w_usepoint:004711"}));
}
