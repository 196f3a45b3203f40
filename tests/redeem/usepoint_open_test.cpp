// Opening of the redemption window: print setting, right, goods list, card lookup.
#include <gtest/gtest.h>

#include "redeem_fixture.h"
#include "varnel/card/card.h"
#include "support/fixture_helpers.h"
#include "varnel/redeem/w_usepoint.h"
#include "support/driver.h"

using redeemtest::RedeemFolder;

namespace {
// Fixture on RedeemFolder whose tests open w_usepoint through drive and read its controls inside
// the callback, while the window is still up.
class UsepointOpen : public RedeemFolder {
 protected:
  // Opens the window and keeps what the test wants to see while it is open.
  struct Seen {
    // False when the window is already closing by the time the callback runs, which is how a
    // refused opening shows up.
    bool open = false;
    QStringList items;
    QString sle_10, sle_1, sle_9, sle_8, sle_4, sle_17, sle_11, sle_khrq;
    // birthday starts true, so a test reads false only if the callback ran and found both p_4 and
    // p_6 hidden.
    bool entryEnabled = false, timer = false, lunar = false, cbx = false, cb_1 = false, birthday = true;
    QString vg;
  };
  // A given parm is handed to drive as the opening parameter; nullptr opens with none. Fields keep
  // their defaults if the callback never runs.
  Seen open(const QString* parm = nullptr) {
    Seen s;
    drive<w_usepoint>(
        "w_usepoint",
        [&](w_usepoint* w) {
          s.open = !w->isClosing();
          // Text is 1-based here, so the loop runs from 1 up to and including count.
          for (int i = 1; i <= w->ddlb_1->count(); ++i) s.items << w->ddlb_1->Text(i);
          s.sle_10 = w->sle_10->text();
          s.sle_1 = w->sle_1->text();
          s.sle_9 = w->sle_9->text();
          s.sle_8 = w->sle_8->text();
          s.sle_4 = w->sle_4->text();
          s.sle_17 = w->sle_17->text();
          s.sle_11 = w->sle_11->text();
          s.sle_khrq = w->sle_khrq->text();
          // True only when the OK picture, the goods list and the points field are all enabled; an
          // expired card leaves them disabled.
          s.entryEnabled = w->p_2->isEnabled() && w->ddlb_1->isEnabled() && w->sle_10->isEnabled();
          s.timer = w->timerActive();
          s.lunar = !w->st_srlx->isHidden();
          s.cbx = w->cbx_1->isChecked();
          s.cb_1 = !w->cb_1->isHidden();
          s.birthday = !w->p_4->isHidden() || !w->p_6->isHidden();
          // Read after the window's opening logic has run, so tests can see whether a lookup
          // emptied vg_cardno.
          s.vg = vg_cardno;
        },
        parm);
    return s;
  }
};
}  // namespace

// Only the exact text "1" ticks cbx_1 and shows cb_1; empty, "0", " 1" and "11" leave both off.
TEST_F(UsepointOpen, PrintFlagOnlyExactOneTicksTheBoxAndShowsTheReprintButton) {
  g_hkbz = "1";
  const struct {
    const char* value;  // nullptr: key removed
    bool ticked;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {" 1", false}, {"11", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "<missing>");
    if (c.value) rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", c.value);
    else {
      // For the missing-key case the settings file is truncated to nothing, so no value from an
      // earlier case survives.
      QFile f(path("toll.ini"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    Seen s = open();
    EXPECT_TRUE(s.open);
    EXPECT_EQ(s.cbx, c.ticked);
    EXPECT_EQ(s.cb_1, c.ticked);
  }
}

// The operator has no right to use point cards, so the opening is refused after the prompt, no
// window remains, and vg_cardno keeps its value because no lookup ran.
TEST_F(UsepointOpen, OperatorWithoutTheRightIsRefusedBeforeAnythingIsRead) {
  sql("INSERT INTO oper (id, name, passwd, lev, flag, prems) VALUES ('0001', '王五', '1', '8', '0', '1011111')");
  g_oprid = "0001";
  g_lev = "8";
  addCard("000001", "100");
  vg_cardno = "000001";
  ui->expect("提示！", "该用户没有使用积分卡的权限！");
  Seen s = open();
  EXPECT_FALSE(s.open);
  EXPECT_EQ(rt::findWindow("w_usepoint"), nullptr);
  EXPECT_EQ(vg_cardno, "000001") << "no lookup ran";
}

TEST_F(UsepointOpen, GoodsAreListedByPointsAndTheCheapestIsSelected) {
  g_hkbz = "1";
  // With no goods the list is empty and the points field shows "0.00".
  Seen empty = open();
  EXPECT_TRUE(empty.items.isEmpty());
  EXPECT_EQ(empty.sle_10, "0.00");

  addGoods("毛巾", "5");
  addGoods("牙膏", "2");
  addGoods("机油", "9.5");
  // Goods priced 5, 2 and 9.5 are listed in ascending order of points (2, 5, 9.5). The first,
  // priced 2, is selected at quantity 1, so vs_points is 2 and the field shows "2.00".
  drive<w_usepoint>("w_usepoint", [&](w_usepoint* w) {
    EXPECT_EQ(w->ddlb_1->Text(1), "牙膏");
    EXPECT_EQ(w->ddlb_1->Text(2), "毛巾");
    EXPECT_EQ(w->ddlb_1->Text(3), "机油");
    EXPECT_EQ(w->ddlb_1->selectedIndex(), 1);
    EXPECT_EQ(w->ddlb_1->text(), "牙膏");
    EXPECT_EQ(w->vs_points, rt::Decimal(2));
    EXPECT_EQ(w->sle_10->text(), "2.00");
    EXPECT_EQ(w->sle_num->text(), "1");
    EXPECT_TRUE(w->timerActive()) << "waiting for a typed card";
    EXPECT_TRUE(w->p_4->isHidden());
    EXPECT_TRUE(w->p_6->isHidden());
  });
}

// A bad card text, an unknown number, and the states "1", "2", "3" and empty are refused before
// the window opens. Expired cards open with entry disabled and the timer stopped. Valid cards fill
// the fields and empty vg_cardno.
TEST_F(UsepointOpen, CardLookupOutcomes) {
  addGoods("牙膏", "2");
  addCard("000001", "100");
  addCard("000002", "100", "1");
  addCard("000003", "100", "2");
  addCard("000004", "100", "3");
  addCard("000005", "100", "");                          // null state
  // A valid value falling on the current day already counts as expired; one a day later passes and
  // shows its date in sle_17.
  addCard("000006", "100", "0", "2026-12-12 00:00:00");  // expires today
  addCard("000007", "100", "0", "2026-12-13 00:00:00");
  // These two earliest valid values are accepted and leave sle_17 blank.
  addCard("000008", "100", "0", "1900-01-01 00:00:00");
  addCard("000009", "100", "0", "1899-12-31 00:00:00");
  addCard("000010", "100", "0", "2025-01-01 00:00:00");
  const struct {
    const char* card;
    const char* title;  // nullptr: no box
    const char* text;
    bool open, timer, enabled;
    const char* sle_17;
  } cases[] = {
      {"FFFFFF", "错误!", "划卡、划卡器错误或卡号有误!", false, false, false, ""},
      {"000099", "提示", "卡号不存在!", false, false, false, ""},
      {"000002", "提示", "卡状态错!", false, false, false, ""},
      {"000003", "提示", "卡状态错!", false, false, false, ""},
      {"000004", "提示", "卡状态错!", false, false, false, ""},
      {"000005", "提示", "卡状态错!", false, false, false, ""},
      {"000006", "错误!", "该VIP卡已过期!", true, false, false, ""},
      {"000010", "错误!", "该VIP卡已过期!", true, false, false, ""},
      {"000007", nullptr, nullptr, true, true, true, "2026-12-13"},
      {"000001", nullptr, nullptr, true, true, true, ""},
      {"000008", nullptr, nullptr, true, true, true, ""},
      {"000009", nullptr, nullptr, true, true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    // Cleared on each case so that the empty check below sees only this opening's boxes.
    ui->shown.clear();
    vg_cardno = c.card;
    if (c.title) ui->expect(c.title, c.text);
    Seen s = open();
    EXPECT_EQ(s.open, c.open);
    EXPECT_TRUE(ui->allShown());
    if (!c.title) {
      EXPECT_TRUE(ui->shown.empty());
    }
    if (!c.open) continue;
    EXPECT_EQ(s.timer, c.timer);
    EXPECT_EQ(s.entryEnabled, c.enabled);
    EXPECT_EQ(s.sle_17, c.sle_17);
    if (c.enabled) {
      EXPECT_EQ(s.sle_1, c.card);
      EXPECT_EQ(s.sle_9, "100");
      EXPECT_EQ(s.sle_8, "500");
      EXPECT_EQ(s.sle_4, "40");
      EXPECT_EQ(s.sle_11, "2026-01-02");
      EXPECT_EQ(s.sle_khrq, "2020-03-04");
      EXPECT_EQ(s.vg, "") << "emptied after a good lookup";
    } else {
      // An expired card fills no card fields and leaves vg_cardno holding its number.
      EXPECT_EQ(s.sle_1, "") << "an expired card shows nothing";
      EXPECT_EQ(s.vg, c.card);
    }
  }
}

// A parameter of exactly six characters is looked up in either g_hkbz mode, replacing vg_cardno.
// Five, seven or zero characters leave vg_cardno as set and, in mode "1", show no card. "SET_OK"
// in mode "0" falls back to the swiped 000001.
TEST_F(UsepointOpen, ParameterOfSixCharactersIsLookedUpInEitherMode) {
  addCard("000001", "100");
  addCard("000002", "70");
  const struct {
    const char* hkbz;
    const char* parm;
    const char* shown;  // card shown, "" none
    const char* vgAfter;
  } cases[] = {
      {"0", "000002", "000002", ""},                                 // the parameter beats the swiped number
      {"1", "000002", "000002", ""},  {"1", "00002", "", "000001"},  // waits for typing; vg_cardno untouched
      {"1", "0000002", "", "000001"}, {"1", "", "", "000001"},
      {"0", "SET_OK", "000001", ""},  // a reply word left behind is no card number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hkbz) + "/" + c.parm);
    g_hkbz = c.hkbz;
    vg_cardno = "000001";
    // Kept in a named QString so the pointer handed to open stays valid for the whole call.
    const QString parm = c.parm;
    Seen s = open(&parm);
    EXPECT_TRUE(s.open);
    EXPECT_EQ(s.sle_1, c.shown);
    EXPECT_EQ(s.vg, c.vgAfter);
    EXPECT_TRUE(s.timer);
  }
}

TEST_F(UsepointOpen, LunarBirthdayMarker) {
  // st_srlx becomes visible only for the card whose birthday type is 农历.
  addCard("000001", "100", "0", "", "农历");
  addCard("000002", "100", "0", "", "公历");
  vg_cardno = "000001";
  EXPECT_TRUE(open().lunar);
  vg_cardno = "000002";
  EXPECT_FALSE(open().lunar);
}

TEST_F(UsepointOpen, SwipeDialogHandsTheCardOver) {
  addCard("004711", "88");
  // The reader presents the text creat_cardno builds from this number; vg_open_flag "w_post"
  // routes the read into w_usepoint.
  reader->cardText = creat_cardno("004711");
  vg_open_flag = "w_post";
  QString shown;
  // w_usepoint opens modally, so its fields are captured by the handler before control returns.
  rt::setModalHandler([&](rt::Window* w) {
    if (auto* u = qobject_cast<w_usepoint*>(w)) shown = u->sle_1->text() + "|" + u->sle_9->text();
  });
  ASSERT_EQ(rt::Open("w_readcard"), 1);
  // A single timer tick makes w_readcard read the card and open w_usepoint.
  rt::findWindow("w_readcard")->onTimer();
  // Reset so that no later modal window goes through this capture.
  rt::setModalHandler(nullptr);
  EXPECT_EQ(shown, "004711|88");
  EXPECT_EQ(vg_cardno, "");
}

// The swipe's card is the card debited, whatever an earlier window left in the message
// object: the customer detail view (opened with its card, closed with its exit picture) and
// a goods editor's reply that no open window took.
TEST_F(UsepointOpen, SwipeAfterOtherWindowsDebitsTheSwipedCard) {
  addCard("000123", "300");
  addCard("000456", "300");
  addGoods("雨伞", "50");
  const struct {
    const char* name;
    std::function<void()> before;
  } cases[] = {
      {"detail view of 000456", [] { testsupport::viewCustomerDetails("000456"); }},
      {"editor reply left", [] { rt::message().StringParm = "SET_OK"; }},
  };
  // Expected balance of 000123: each case spends 50 of 300, giving 250 and then 200, while 000456
  // stays at 300 throughout.
  int balance = 300;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    QString shown;
    testsupport::swipeCard(*reader, "w_post", "000123", [&](rt::Window* win) {
      auto* w = qobject_cast<w_usepoint*>(win);
      if (!w) return;
      shown = w->sle_1->text();
      // Answer 1 to the confirmation for the 50-point goods at quantity 1.
      ui->expect("提示", "请再次确认使用积分额:[50.00]分?", 1);
      testsupport::Driver(w).click("p_2");
      EXPECT_TRUE(w->isClosing());
    });
    EXPECT_EQ(shown, "000123");
    balance -= 50;
    EXPECT_EQ(scalar("SELECT ye FROM sell_user WHERE id = '000123'"), QString::number(balance));
    EXPECT_EQ(scalar("SELECT ye FROM sell_user WHERE id = '000456'"), "300");
    // Whatever before() left in StringParm is replaced by insert_ok after the commit.
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
  }
}
