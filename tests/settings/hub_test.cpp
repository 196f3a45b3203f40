// The settings hub: buttons by operator level and the [SETUP] switch, the windows they
// open, and the way out that makes the main window reload.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWindow>

#include "settings/settings_fixture.h"
#include "varnel/settings/w_setup.h"

using settings_test::SettingsFolder;

namespace {
class Hub : public SettingsFolder {
 protected:
  // Enabled state of cb_3, cb_4, cb_7 and whether the other nine are all enabled.
  QString states(const QString& lev) {
    g_lev = lev;
    QString out;
    drive<w_setup>("w_setup", [&](w_setup* w) {
      out = QString("%1%2%3").arg(w->cb_3->isEnabled()).arg(w->cb_4->isEnabled()).arg(w->cb_7->isEnabled());
      bool rest = true;
      for (auto* b : {w->cb_2, w->cb_1, w->cb_8, w->cb_9, w->cb_10, w->cb_6, w->cb_11, w->cb_12, w->cb_13})
        rest = rest && b->isEnabled();
      out += rest ? "+" : "-";
    });
    return out;
  }
};
}  // namespace

TEST_F(Hub, ButtonsByLevelAndSwitch) {
  struct Case {
    QString lev;
    std::optional<QString> flag;  // nullopt: no [SETUP] section
    QString expected;             // cb_3 cb_4 cb_7, then the other nine
  } cases[] = {
      {"9", QString("U"), "111+"}, {"9", std::nullopt, "101+"}, {"9", QString("u"), "101+"},
      {"9", QString("1"), "101+"}, {"9", QString(""), "101+"},  {"0", QString("U"), "000+"},
      {"8", QString("U"), "000+"}, {"1", QString("U"), "000+"}, {"1", std::nullopt, "000+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.lev + " " + c.flag.value_or("<none>")).toStdString());
    QFile::remove(path("toll.ini"));
    if (c.flag) setKey("SETUP", "FLAG", *c.flag);
    EXPECT_EQ(states(c.lev), c.expected);
  }
  EXPECT_TRUE(ui->shown.empty());
}

TEST_F(Hub, EachButtonOpensItsWindowAndTheHubStays) {
  g_lev = "9";
  g_oprid = "9999";
  setKey("SETUP", "FLAG", "U");
  ui->setLenient(true);
  const std::pair<const char*, const char*> buttons[] = {
      {"cb_2", "w_sethkq"},       {"cb_4", "w_updxtcs"},      {"cb_3", "w_magopr"},    {"cb_1", "w_chgpwd"},
      {"cb_7", "w_setzkcs"},      {"cb_8", "w_backup"},       {"cb_9", "w_setjfsp"},   {"cb_10", "w_setjfdhsp"},
      {"cb_6", "w_setcardclass"}, {"cb_11", "w_setcarclass"}, {"cb_12", "w_setupprt"}, {"cb_13", "w_setyuangong"},
  };
  QStringList modal;
  rt::Window* hub = nullptr;
  // one handler for the hub and for the dialogs its buttons open
  rt::setModalHandler([&](rt::Window* opened) {
    if (opened->className() != "w_setup") {
      modal << opened->className();
      EXPECT_EQ(opened->parentWidget(), hub) << "a dialog of the hub is stacked over it";
      return;
    }
    auto* w = static_cast<w_setup*>(opened);
    hub = w;
    // what the modal loop makes of it
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return QApplication::activeModalWidget() == w; }, 5000));
    for (const auto& [button, window] : buttons) {
      SCOPED_TRACE(button);
      const QString name = QString::fromUtf8(window);
      w->findChild<QPushButton*>(button)->click();
      EXPECT_TRUE(modal.contains(name) || rt::findWindow(name) != nullptr);
      if (QPointer<rt::Window> plain = rt::findWindow(name)) {
        // in front of the hub, which stays open: stacked over it, active, taking input
        ASSERT_TRUE(plain->windowHandle());
        EXPECT_EQ(plain->windowHandle()->transientParent(), w->windowHandle());
        EXPECT_TRUE(testsupport::pumpUntil([&] { return QApplication::activeWindow() == plain; }, 5000));
        plain->Close();
      }
      EXPECT_FALSE(w->isClosing());
      EXPECT_TRUE(w->findChild<QPushButton*>(button)->isEnabled());
    }
  });
  rt::Open("w_setup");
  rt::setModalHandler(nullptr);
  EXPECT_TRUE(modal.contains("w_setupprt"));
  EXPECT_TRUE(modal.contains("w_sethkq"));
}

TEST_F(Hub, ExitHandsBackTheReloadWordTheCloseBoxDoesNot) {
  g_lev = "9";
  drive<w_setup>("w_setup", [](w_setup* w) { w->p_2->click(); });
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
  rt::message().StringParm.clear();
  drive<w_setup>("w_setup", [](w_setup* w) { w->close(); });
  EXPECT_EQ(rt::message().StringParm, "");
}
