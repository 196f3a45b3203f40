#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "accrual_fixture.h"
#include "rt/controls.h"
#include "varnel/accrual/w_sellcard_manage.h"
#include "rt/paths.h"
#include "support/disk_full.h"
#include "support/driver.h"
#include "support/held_from.h"
#include "support/other_station.h"

using accrual_test::Accrual;

namespace {
// Stand-ins for the side windows of other subsystems: they record their opening and may
// hand back a word.
QStringList& opened() {
  static QStringList o;
  return o;
}
QString& replyWord() {
  static QString w;
  return w;
}
class StandIn : public rt::Window {
 public:
  explicit StandIn(const QString& n) : rt::Window(n, rt::WindowKind::Response) {}
  void onOpen() override {
    opened() << className();
    if (!replyWord().isNull()) CloseWithReturn(replyWord());
    else Close();
  }
};
void standIns() {
  for (const char* n : {"w_setjfsp", "w_setyuangong", "w_setautopoints", "w_reprint", "w_setupprt"}) {
    QString name = QString::fromUtf8(n);
    // a real window of that name is used when it is built in
    if (!rt::isWindowRegistered(name)) rt::registerWindow(name, [name] { return new StandIn(name); });
  }
}
// Opens the accrual window on card 000123 and runs f in it; every side window opened
// meanwhile is recorded, and a built-in one hands back the reply word as a stand-in does.
void openRecording(const std::function<void(w_addvalue*)>& f) {
  vg_cardno = "000123";
  rt::setModalHandler([&](rt::Window* win) {
    if (win->className() != "w_addvalue") {
      opened() << win->className();
      if (!replyWord().isNull()) rt::message().StringParm = replyWord();
      return;
    }
    f(static_cast<w_addvalue*>(win));
  });
  rt::Open("w_addvalue");
  rt::setModalHandler(nullptr);
}
}  // namespace

TEST_F(Accrual, SideWindowsAndTheirReplyWords) {
  standIns();
  opened().clear();
  replyWord() = "SET_OK";
  openRecording([&](w_addvalue* w) {
    w->Timer(0);
    w->p_3->click();
    w->p_5->click();
    w->cb_1->click();
    EXPECT_EQ(opened(), QStringList({"w_setjfsp", "w_setyuangong", "w_reprint"}));
    sql("insert into jfsp (id, jfsp, petrolprice) values (1, '92号汽油', 6)");
    rt::message().StringParm = "SET_OK";
    w->onTimer();  // the word left behind rebuilds the lists
    EXPECT_EQ(w->ddlb_2->count(), 3);
    // the hidden entries open the conversion-rule editor
    replyWord() = QString();
    w->p_7_clicked();  // hidden: no click reaches them
    w->st_19_clicked();
    EXPECT_EQ(opened().mid(3), QStringList({"w_setautopoints", "w_setautopoints"}));
  });
  EXPECT_EQ(opened().size(), 5);
}

TEST_F(Accrual, PrintSwitchAndHiddenConversionSwitch) {
  standIns();
  opened().clear();
  replyWord() = QString();
  openRecording([&](w_addvalue* w) {
    w->cbx_1->click();  // ticks
    EXPECT_EQ(flag("PRINT", "PRINT_FLAG"), "1");
    EXPECT_FALSE(w->cb_1->isHidden());
    w->cbx_1->click();  // clears
    EXPECT_EQ(flag("PRINT", "PRINT_FLAG"), "0");
    EXPECT_TRUE(w->cb_1->isHidden());
    w->cbx_1->click();
    EXPECT_EQ(opened(), QStringList({"w_setupprt", "w_setupprt"}));
    // the hidden switch only relabels and records itself
    w->cbx_2->setVisible(true);
    w->cbx_2->click();
    EXPECT_EQ(flag("SHOW", "AutoPoints"), "1");
    EXPECT_EQ(w->st_9->text(), "交易金额");
    w->cbx_2->click();
    EXPECT_EQ(flag("SHOW", "AutoPoints"), "0");
    EXPECT_EQ(w->st_9->text(), "本次积分");
    EXPECT_EQ(w->st_unit->text(), "分");
    EXPECT_EQ(opened().last(), "w_setautopoints");
    w->p_1->click();
    EXPECT_TRUE(w->isClosing());
  });
  // the next opening starts from the file
  rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", "0");
  open("000123", [&](w_addvalue* w) { EXPECT_FALSE(w->cbx_1->isChecked()); });
}

// A switch the settings file does not take (a full disk) says so under "错误", naming the file,
// and shows again what the file holds; nothing else follows from the click.
TEST_F(Accrual, SwitchesTheSettingsFileDidNotTakeShowWhatItHolds) {
  standIns();
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    const char* held;
  } cases[] = {
      {"print switch, off in the file", "PRINT", "PRINT_FLAG", "0"},
      {"print switch, on in the file", "PRINT", "PRINT_FLAG", "1"},
      {"conversion switch, off in the file", "SHOW", "AutoPoints", "0"},
      {"conversion switch, on in the file", "SHOW", "AutoPoints", "1"},
  };
  const QString text = "设置没有保存：无法写入配置文件 " + rt::nativePath(ini_file) + "！";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opened().clear();
    rt::SetProfileString(ini_file, c.section, c.key, c.held);
    const bool on = QString(c.held) == "1";
    openRecording([&](w_addvalue* w) {
      rt::CheckBox* box = QString(c.key) == "PRINT_FLAG" ? w->cbx_1 : w->cbx_2;
      box->setVisible(true);
      box->setChecked(on);
      w->cb_1->setVisible(on && box == w->cbx_1);
      ui->expect("错误", text);
      {
        testsupport::DiskFull full;
        testsupport::Driver(w).click(box->objectName());
      }
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      EXPECT_EQ(box->isChecked(), on);
      if (box == w->cbx_1) EXPECT_EQ(w->cb_1->isHidden(), !on);
      else EXPECT_EQ(w->st_9->text(), on ? "交易金额" : "本次积分");
      EXPECT_TRUE(opened().isEmpty());
      w->p_1->click();
    });
    EXPECT_EQ(flag(c.section, c.key), c.held);
  }
}

// ---- the manual top-up window ----

namespace {
class Manual : public Accrual {
 protected:
  // Opens the window; `onAccrual` runs for each accrual window it opens, `f` while it is open.
  void openManual(const std::function<void(w_addvalue*)>& onAccrual, const std::function<void(w_sellcard_manage*)>& f) {
    rt::setModalHandler([&](rt::Window* w) {
      if (w->className() == "w_addvalue") onAccrual(static_cast<w_addvalue*>(w));
      else if (w->className() == "w_sellcard_manage") f(static_cast<w_sellcard_manage*>(w));
    });
    rt::Open("w_sellcard_manage");
    rt::setModalHandler(nullptr);
  }
  void type(w_sellcard_manage* w, const QString& t) { testsupport::Driver(w).enter("sle_1", t); }
  QStringList fields(w_sellcard_manage* w) {
    QStringList out;
    for (auto* e : {w->sle_1, w->sle_2, w->sle_3, w->sle_4, w->sle_5, w->sle_7, w->sle_8, w->sle_9}) out << e->text();
    return out;
  }
};
}  // namespace

TEST_F(Manual, OnlyAdministrators) {
  for (const char* lev : {"0", "8", "1"}) {
    g_lev = lev;
    ui->expect("提示", "非主管不能直接充值!");
    bool shown = false;
    openManual([&](w_addvalue*) { shown = true; }, [&](w_sellcard_manage*) { shown = true; });
    EXPECT_FALSE(shown) << lev;
  }
}

TEST_F(Manual, LooksUpAndHandsOver) {
  addCard("000301", "汽油卡", "2");
  sql("update sell_user set dw = '运输队', bm = '车队', scye = 100.5, ye = 230 where id = '000123'");
  QStringList accrualCards;
  // the opening's own accrual window: the start value 999999 is no card
  ui->expect("提示", "卡号不存在!");
  openManual(
      [&](w_addvalue* a) { accrualCards << a->sle_1->text(); },
      [&](w_sellcard_manage* w) {
        EXPECT_EQ(w->windowTitle(), "磁卡充值1");
        EXPECT_EQ(w->cardno_flag, "");
        struct Case {
          QString typed, title, text;
        } refusals[] = {
            {"12345", "错误!", "卡号必须为六位!"},
            {"1234567", "错误!", "卡号必须为六位!"},
            {"12345王", "错误!", "卡号必须为数字!"},
            {"000301", "提示", "卡状态错!"},
        };
        for (const Case& c : refusals) {
          ui->expect(c.title, c.text);
          type(w, c.typed);
          EXPECT_EQ(w->cardno_flag, "0");
        }
        type(w, "000123");
        EXPECT_EQ(fields(w), QStringList({"000123", "王五", "运输队", "车队", "100.5", "230", "2026-12-01", "0"}));
        EXPECT_EQ(w->cardno_flag, "1");
        EXPECT_EQ(vg_cardno, "000123");
        // a refusal after a good lookup keeps the fields, OK then only empties them
        ui->expect("提示", "卡号不存在! 请重新输入!");
        type(w, "999998");
        EXPECT_EQ(fields(w), QStringList(8, ""));
        testsupport::Driver(w).click("cb_1");
        // a good lookup, then OK opens the accrual window for it
        type(w, "000123");
        testsupport::Driver(w).click("cb_1");
        EXPECT_EQ(fields(w), QStringList(8, ""));
        EXPECT_EQ(w->cardno_flag, "1");
        // "insert_ok" standing when the accrual window closes gives the success box
        rt::message().StringParm = "insert_ok";
        vg_cardno = "000123";
        ui->expect("提示", "充值成功! 按回车继续!");
        testsupport::Driver(w).click("cb_1");
        testsupport::Driver(w).click("cb_2");
        EXPECT_TRUE(w->isClosing());
      });
  // OK twice with the card number
  EXPECT_EQ(accrualCards, QStringList({"000123", "000123"}));
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
}

TEST_F(Manual, EnterOnExitAndEscapeCloseWithoutAWord) {
  g_lev = QString();  // no level counts as passing
  for (int vk : {13, 27}) {
    rt::message().StringParm = "";
    vg_cardno = "000123";
    int accrual = 0;
    openManual([&](w_addvalue*) { ++accrual; },
               [&](w_sellcard_manage* w) {
                 if (vk == 13) QTest::keyClick(w->cb_2, Qt::Key_Return);
                 else QTest::keyClick(w->sle_1, Qt::Key_Escape);
                 EXPECT_TRUE(w->isClosing());
               });
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_EQ(accrual, 1);
  }
}

TEST_F(Manual, EnterInTheNumberFieldLooksUpThenActsAsOK) {
  QStringList accrualCards;
  ui->expect("提示", "卡号不存在!");  // the opening's accrual window for the start value
  openManual([&](w_addvalue* a) { accrualCards << a->sle_1->text(); },
             [&](w_sellcard_manage* w) {
               QApplication::setActiveWindow(w);
               w->sle_1->setFocus();
               QTest::keyClicks(w->sle_1, "000123");
               QTest::keyClick(w->sle_1, Qt::Key_Return);
               EXPECT_EQ(w->sle_1->text(), "");  // handed over, then emptied
               EXPECT_EQ(w->cardno_flag, "1");
             });
  EXPECT_EQ(accrualCards, QStringList({"000123"}));
}

// A number looked up while another station holds the database, the field left by Tab: the
// busy box alone, all eight fields stay as they were (the number just typed with the card shown
// before) and OK opens nothing; typed again once the station is done, the card is taken.
TEST_F(Manual, AHeldLookUpIsBusyAndHandsNothingOver) {
  testsupport::OtherStation other(path("data/points"));
  QStringList accrualCards;
  ui->expect("提示", "卡号不存在!");  // the opening's accrual window for the start value
  openManual([&](w_addvalue* a) { accrualCards << a->sle_1->text(); },
             [&](w_sellcard_manage* w) {
               type(w, "000123");
               ASSERT_EQ(w->cardno_flag, "1");
               QStringList kept = fields(w);
               ASSERT_EQ(kept[1], "王五");
               kept[0] = "000124";
               ui->shown.clear();
               {
                 testsupport::HeldFrom held(other, "from sell_user");
                 ui->expect("错误", rt::Transaction::busyText());
                 type(w, "000124");
                 EXPECT_TRUE(held.took());
                 EXPECT_EQ(held.waits(), 1);
                 other.release();
               }
               EXPECT_TRUE(ui->allShown());
               ASSERT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
               EXPECT_EQ(ui->shown[0].icon, rt::Icon::StopSign);
               EXPECT_EQ(w->cardno_flag, "0");
               EXPECT_EQ(fields(w), kept);
               EXPECT_EQ(testsupport::Driver(w).focused(), "sle_1");
               testsupport::Driver(w).click("cb_1");
               EXPECT_TRUE(accrualCards.isEmpty()) << "an accrual window opened on a card that was not read";
               type(w, "000123");
               EXPECT_EQ(w->cardno_flag, "1");
               testsupport::Driver(w).click("cb_1");
               EXPECT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
             });
  EXPECT_EQ(accrualCards, QStringList({"000123"}));
  EXPECT_EQ(committed("select count(*) from lsz"), "0");
}
