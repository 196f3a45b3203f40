// The operator's road by keyboard: login, the yearly birthday recompute, the main window;
// the main window's keyboard; help in the program's own window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

#include "desktop/desktop_fixture.h"
#include "rt/dw/view.h"
#include "rt/environment.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"
#include "varnel/operators/w_login.h"

namespace {
// Counts the times a window of the given name is hidden or shown again.
class ShowWatch : public QObject {
 public:
  explicit ShowWatch(const QString& name) : name_(name) { qApp->installEventFilter(this); }
  ~ShowWatch() override { qApp->removeEventFilter(this); }
  int hides = 0, shows = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() && o->objectName() == name_) {
      if (e->type() == QEvent::Hide) ++hides;
      if (e->type() == QEvent::Show) ++shows;
    }
    return false;
  }

 private:
  QString name_;
};

class Road : public desktop_test::Desktop {};
}  // namespace

TEST_F(Road, KeyboardLoginThroughTheYearlyRecomputeEndsOnTheMainWindowShownAndActive) {
  // enough customers for the recompute to let events through while it works
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  for (int i = 1; i <= 3000; ++i)
    ASSERT_EQ(t.Exec("insert into sell_user (id, name, shengri, srlx, bz) values (?, '客户', '1980-05-13 00:00:00', "
                     "'公历', 0)",
                     {QString("%1").arg(i, 6, 10, QChar('0'))}),
              0);
  ASSERT_EQ(unit.commit(), 0);
  ASSERT_TRUE(scalar("select current_data from xtcs").startsWith("2000"));  // the recompute is due
  g_oprid.clear();
  rt::setScreenWidth(1024);
  ShowWatch watch("main");
  // the keys arrive from the running event loop, as they do in the program
  QEventLoop loop;
  bool secondFieldFocused = false, onButton = false;
  QTimer::singleShot(0, [&] {
    if (rt::Open("w_login") != 1) return loop.quit();
    auto* login = qobject_cast<w_login*>(rt::findWindow("w_login"));
    if (!login) return loop.quit();
    QTest::keyClicks(login->sle_1, "9999");
    QTest::keyClick(login->sle_1, Qt::Key_Return);
    secondFieldFocused = login->focusWidget() == login->sle_2;
    QTest::keyClicks(login->sle_2, "9999");
    QTest::keyClick(login->sle_2, Qt::Key_Return);
    onButton = login->focusWidget() == login->cb_1;
    // Enter on the OK button: the recompute window runs its modal loop until the work is done
    QPointer<QWidget> ok = login->cb_1;
    QTest::keyPress(ok, Qt::Key_Return);
    if (QWidget* to = ok ? ok.data() : QApplication::focusWidget()) QTest::keyRelease(to, Qt::Key_Return);
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
  });
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a road that never ends fails below
  loop.exec();
  EXPECT_TRUE(secondFieldFocused);
  EXPECT_TRUE(onButton);
  EXPECT_EQ(rt::findWindow("w_login"), nullptr);
  EXPECT_EQ(rt::findWindow("w_start"), nullptr);
  auto* m = qobject_cast<class main*>(rt::findWindow("main"));
  ASSERT_NE(m, nullptr);
  m->Timer(0);
  EXPECT_TRUE(m->isVisible());
  EXPECT_EQ(m->parentWidget(), nullptr);  // it outlives every window before it
  EXPECT_EQ(watch.shows, 1);
  EXPECT_EQ(watch.hides, 0);
  EXPECT_EQ(QApplication::activeWindow(), m);
  EXPECT_EQ(scalar("select count(*) from sell_user where changshengri like '2026-05-13%'"), "3000");
  rt::setScreenWidth(std::nullopt);
}

TEST_F(Road, TabLeavesTheReadOnlyJournalAndFollowsTheTabOrder) {
  class main* w = openMain();
  ASSERT_NE(w, nullptr);
  w->activateWindow();
  auto* table = qobject_cast<QTableView*>(w->dw_1->itemView());
  ASSERT_NE(table, nullptr);
  table->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(table, Qt::Key_Tab);
  EXPECT_EQ(w->focusWidget(), w->ddlb_1);
  QTest::keyClick(w->ddlb_1, Qt::Key_Tab);
  EXPECT_EQ(w->focusWidget(), w->ddlb_2);
  QTest::keyClick(w->ddlb_2, Qt::Key_Tab);  // the order wraps to the list
  EXPECT_TRUE(w->focusWidget() == table || w->focusWidget() == w->dw_1->findChild<QWidget*>("view"));
}

TEST_F(Road, HelpShowsThePageInTheProgramsOwnWindow) {
  class main* w = openMain();
  ASSERT_NE(w, nullptr);
  w->phl_1->click();
  EXPECT_TRUE(ui->opened.empty());  // no desktop handler involved
  QWidget* help = rt::helpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  auto* text = help->findChild<QTextBrowser*>();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->toPlainText().contains("添加积分"));
  EXPECT_LE(help->width(), 1016);
  // the second link brings the same window forward
  w->phl_2->click();
  EXPECT_EQ(rt::helpWindow(), help);
  // a missing page says so
  QFile::remove(path("help/help.html"));
  ui->expect("帮助");
  w->phl_1->click();
}
