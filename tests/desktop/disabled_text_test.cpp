// The disabled texts, labels and fields of the program's windows read: the export's percentage
// on its grey window, the greyed fields of the blue windows, the buttons an operator without
// the right sees. Each one's text stands out from its ground by 3:1 at least in a grab of the
// window, and is drawn in another colour than when enabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "desktop/desktop_fixture.h"
#include "points/export/w_dwr_service_progress.h"
#include "rt/controls.h"
#include "rt/window.h"
#include "support/driver.h"
#include "support/ink.h"
#include "varnel/query/w_query.h"

namespace {

using testsupport::contrast;
using testsupport::Ink;
using testsupport::inkOf;

class DisabledText : public desktop_test::Desktop {};

// A window, how it comes to show its controls disabled, and those controls.
struct Case {
  const char* window;
  std::function<void(rt::Window*, testsupport::Driver*)> reach;  // empty: as the window opens
  std::vector<const char*> controls;
  const char* text = nullptr;  // put into an empty edit first, as the window puts its values
  bool shownFirst = false;     // reached by the operator in the shown window
};

// The state in which the window disables these controls (an operator without the right, a
// card of another kind, an option switched off), reached here by disabling them.
std::function<void(rt::Window*, testsupport::Driver*)> disabling(std::vector<const char*> names) {
  return [names](rt::Window* w, testsupport::Driver*) {
    for (const char* n : names) {
      auto* c = w->findChild<QWidget*>(n);
      ASSERT_NE(c, nullptr) << n;
      c->setEnabled(false);
    }
  };
}

}  // namespace

TEST_F(DisabledText, TheExportsPercentageReadsOnItsGreyWindow) {
  w_dwr_service_progress w;
  testsupport::Driver d(&w);
  for (int percent : {7, 71, 100}) {
    SCOPED_TRACE(percent);
    w.ue_show_progress(percent);
    auto* label = w.findChild<QLabel*>("st_remain");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isEnabled());
    const Ink shown = inkOf(label);
    ASSERT_GT(shown.pixels, 0);
    EXPECT_EQ(QColor(shown.ground), QColor(192, 192, 192));  // the window's and the label's own ground
    EXPECT_GE(shown.ratio, 3.0) << QColor(shown.ink).name().toStdString();
    EXPECT_NE(QColor(shown.ink), QColor(Qt::black));  // greyed, not the label's own ink
    label->setEnabled(true);
    EXPECT_EQ(QColor(inkOf(label).ink), QColor(Qt::black));  // its own ink, the window text
    label->setEnabled(false);
  }
}

TEST_F(DisabledText, EveryWindowsDisabledControlsRead) {
  const Case cases[] = {
      // rb_3 chosen: the dates and card numbers are greyed with their hints in them
      {"w_jfql",
       [](rt::Window*, testsupport::Driver* d) { d->click("rb_3"); },
       {"sle_1", "sle_2", "sle_3", "sle_4"},
       nullptr,
       true},
      {"w_qlsz_by_rq", {}, {"sle_7", "sle_8"}},
      {"w_tjdgy", {}, {"sle_7", "sle_8"}},
      {"w_query",
       [](rt::Window* w, testsupport::Driver*) { static_cast<w_query*>(w)->onOpen(); },
       {"sle_2", "sle_3", "sle_4", "ddlb_1"},
       nullptr,
       true},
      {"w_query", disabling({"rb_3"}), {"rb_3"}},
      {"w_prems",
       [](rt::Window*, testsupport::Driver* d) { d->choose("ddlb_1", "查询员"); },
       {"cbx_1", "cbx_2", "cbx_3", "cbx_4", "cbx_5", "cbx_6", "cbx_7"},
       nullptr,
       true},
      {"w_prems", disabling({"sle_1"}), {"sle_1"}, "0001"},
      {"w_usepoint", disabling({"sle_10", "ddlb_1"}), {"sle_10", "ddlb_1"}, "1"},
      {"w_addvalue",
       disabling({"sle_10", "ddlb_2", "sle_youhui", "ddlb_xyyg"}),
       {"sle_10", "ddlb_2", "sle_youhui", "ddlb_xyyg"},
       "1"},
      {"w_usermsg", disabling({"cb_1", "cb_2", "cb_3"}), {"cb_1", "cb_2", "cb_3"}},
      {"w_manage", disabling({"cb_3", "cb_4"}), {"cb_3", "cb_4"}},
      {"w_setup", disabling({"cb_3", "cb_4", "cb_7"}), {"cb_3", "cb_4", "cb_7"}},
      {"w_ftp", disabling({"cb_1"}), {"cb_1"}},
      {"w_ezftp", disabling({"cb_2"}), {"cb_2"}},
      {"w_sms",
       disabling({"sle_date", "sle_date1", "ddlb_dl", "sle_prox_ip", "sle_port"}),
       {"sle_date", "sle_date1", "ddlb_dl", "sle_prox_ip", "sle_port"},
       "2026-12-13 09:00:00"},
      {"w_rwrite",
       disabling({"sle_2", "sle_12", "mle_1", "ddlb_4", "sle_zjhm", "cbx_1"}),
       {"sle_2", "sle_12", "mle_1", "ddlb_4", "sle_zjhm", "cbx_1"},
       "张三"},
      {"w_sellcard", disabling({"dp_1"}), {"dp_1"}},
      {"w_setjfsp", disabling({"cb_1", "cb_2", "cb_4"}), {"cb_1", "cb_2", "cb_4"}},
      {"w_setcardclass", disabling({"cb_1", "cb_2", "cb_4"}), {"cb_1", "cb_2", "cb_4"}},
  };
  int looked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    std::unique_ptr<rt::Window> w(rt::createWindow(c.window));
    ASSERT_NE(w, nullptr);
    // controls disabled by the window's state are so before it shows; the rest by the operator
    std::unique_ptr<testsupport::Driver> d;
    if (c.shownFirst) d = std::make_unique<testsupport::Driver>(w.get());
    if (c.reach) c.reach(w.get(), d.get());
    if (!d) d = std::make_unique<testsupport::Driver>(w.get());
    for (const char* name : c.controls) {
      SCOPED_TRACE(name);
      auto* control = w->findChild<QWidget*>(name);
      ASSERT_NE(control, nullptr);
      ASSERT_FALSE(control->isEnabled());
      // on a tab page: that page shown, as the operator chooses it
      for (QWidget* p = control->parentWidget(); p && p != w.get(); p = p->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(p); tabs && tabs->indexOf(control) < 0)
          for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(control)) tabs->setCurrentIndex(i);
      ASSERT_TRUE(control->isVisible());
      if (auto* e = qobject_cast<QLineEdit*>(control); e && e->text().isEmpty() && c.text) e->setText(c.text);
      if (auto* e = qobject_cast<QPlainTextEdit*>(control); e && e->toPlainText().isEmpty() && c.text)
        e->setPlainText(c.text);
      if (auto* l = qobject_cast<QComboBox*>(control); l && l->currentText().isEmpty()) {
        const QSignalBlocker quiet(l);  // a value shown, not an operator's choice
        if (l->count() == 0) l->addItem(QString::fromUtf8(c.text ? c.text : "全部"));
        l->setCurrentIndex(0);
      }
      const Ink disabled = inkOf(control);
      ASSERT_GT(disabled.pixels, 0) << "no text to look at";
      EXPECT_GE(disabled.ratio, 3.0) << QColor(disabled.ink).name().toStdString() << " on "
                                     << QColor(disabled.ground).name().toStdString();
      control->setEnabled(true);
      const Ink enabled = inkOf(control);
      control->setEnabled(false);
      EXPECT_GE(contrast(disabled.ink, enabled.ink), 1.5) << "drawn as if enabled";
      ++looked;
    }
    w->hide();  // as a closing window is, before it goes
  }
  EXPECT_GE(looked, 50);
}
