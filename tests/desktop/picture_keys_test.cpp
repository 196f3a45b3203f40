// Keys on a focused picture, as the operator meets them after a click put the focus there: Enter
// runs the picture's click where its window gives it Enter, and does nothing on every other
// picture that can take the focus; Space and Esc are no clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <map>
#include <set>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "rt/controls.h"
#include "support/driver.h"

namespace {

using testsupport::settle;

class PictureKeys : public desktop_test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    sql("insert into jfdhsp (id, jfdhsp, points, limter, userd) values (1, '毛巾', 50, 10, 0)");
    // a priced fuel product: leaving the accrual's amount for a picture reads its price
    sql("insert into jfsp (id, jfsp, petrolprice) values (1, '92号汽油', 6)");
    sql("insert into sell_user (id, name, xb, nl, jfcs, scye, ye, khrq, valid, bz, khlx, jyklx, srlx) values "
        "('000123', '王五', '男', 42, 17, 1500, 1000, '2020-03-04 00:00:00', '2030-01-01 00:00:00', 0, '出租车', "
        "'金汽油卡', '公历')");
  }
  void TearDown() override {
    rt::setModalHandler(nullptr);
    testsupport::closeAllWindows();
    Desktop::TearDown();
  }
};

void keyOnFocus(Qt::Key key) {
  QWidget* f = QApplication::focusWidget();
  ASSERT_NE(f, nullptr) << "nothing has the focus";
  QTest::keyClick(f, key);
  settle();
}

// The pictures of a window that are shown and enabled. A picture a click does not focus is given
// the focus all the same: its window must give it no Enter either.
std::vector<QString> shownPictures(rt::Window* w) {
  std::vector<QString> names;
  for (rt::PictureButton* p : w->findChildren<rt::PictureButton*>())
    if (p->isEnabled() && p->isVisibleTo(w)) names.push_back(p->objectName());
  return names;
}

struct Case {
  const char* window;
  // the pictures Enter clicks, with what the click does: the window it opens, or "" for
  // closing the window itself
  std::map<QString, QString> enter;
  std::set<QString> own = {};  // pictures whose Enter is an action of their own, looked at elsewhere
};

}  // namespace

TEST_F(PictureKeys, EnterIsAClickOnlyWhereTheWindowGivesIt) {
  const Case cases[] = {
      {"w_testcard", {{"p_1", ""}}},
      {"w_usepoint", {{"p_1", ""}, {"p_3", "w_setjfdhsp"}}, {"p_2"}},
      // the tools pictures open the catalogue editors; its OK picture posts
      {"w_addvalue", {{"p_1", ""}, {"p_3", "w_setjfsp"}, {"p_5", "w_setyuangong"}}, {"p_2"}},
      {"w_post", {{"p_1", ""}}, {"p_2"}},  // its OK picture posts
      // click-only pictures (the other windows of the settings have none)
      {"w_sethkq", {}},
      {"w_setzkcs", {}},
      {"w_qlsz_by_rq", {}},
      {"main", {}, {"p_4", "p_2", "p_3", "p_5", "p_8"}},  // the entry column runs its entries
      {"w_reprint", {}},
      {"w_reprint1", {}},
      {"w_setup", {}},
      {"w_updxtcs", {}},
      {"w_backup", {}},
      {"w_setvalid", {}},
      {"w_setftp", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    std::vector<QString> pictures;
    with(c.window, nullptr, [&](rt::Window* w) { pictures = shownPictures(w); });
    EXPECT_FALSE(pictures.empty());
    for (const auto& [name, does] : c.enter)
      EXPECT_NE(std::find(pictures.begin(), pictures.end(), name), pictures.end()) << name.toStdString();
    for (const QString& name : pictures) {
      if (c.own.count(name)) continue;
      SCOPED_TRACE(name.toStdString());
      const auto given = c.enter.find(name);
      QStringList opened;
      with(
          c.window, nullptr,
          [&](rt::Window* w) {
            auto* p = w->findChild<rt::PictureButton*>(name);
            ASSERT_NE(p, nullptr);
            p->setFocus(Qt::MouseFocusReason);  // where a click puts it
            settle();
            ASSERT_EQ(QApplication::focusWidget(), p);
            const int windows = rt::openWindowCount();
            QSignalSpy clicked(p, &rt::PictureButton::clicked);
            const QPointer<rt::Window> alive(w);
            keyOnFocus(Qt::Key_Return);
            if (given == c.enter.end()) {
              EXPECT_EQ(clicked.count(), 0);
              EXPECT_TRUE(alive && !alive->isClosing()) << "Enter closed the window";
              EXPECT_EQ(rt::openWindowCount(), windows);
              EXPECT_TRUE(opened.isEmpty()) << opened.join(",").toStdString();
              EXPECT_TRUE(ui->shown.empty());
            } else if (given->second.isEmpty()) {
              EXPECT_EQ(clicked.count(), 1);
              EXPECT_TRUE(!alive || alive->isClosing()) << "Enter did not close the window";
            } else {
              EXPECT_EQ(clicked.count(), 1);
              EXPECT_EQ(opened, QStringList{given->second});
            }
          },
          [&](rt::Window* other) { opened << other->className(); });
    }
  }
}

TEST_F(PictureKeys, TheReadTestsExitPictureClosesOnEnterOnly) {
  bool shown = false;
  with("w_testcard", nullptr, [&](rt::Window* w) {
    shown = true;
    const QPointer<rt::Window> alive(w);
    // the window puts the focus on its exit picture
    QWidget* exit = w->findChild<rt::PictureButton*>("p_1");
    ASSERT_EQ(QApplication::focusWidget(), exit);
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
      keyOnFocus(key);
      ASSERT_TRUE(alive && !alive->isClosing()) << QKeySequence(key).toString().toStdString() << " closed it";
      EXPECT_EQ(QApplication::focusWidget(), exit);
    }
    keyOnFocus(Qt::Key_Return);
    EXPECT_TRUE(!alive || alive->isClosing()) << "Enter did not close it";
  });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ui->shown.empty());
  EXPECT_EQ(rt::findWindow("w_testcard"), nullptr);
}

// A tools picture beside a list takes the focus by a click, which opens its editor; on the
// focused picture Space does nothing and Esc closes the window, as on any control of it.
TEST_F(PictureKeys, AToolsPictureTakesTheFocusByAClick) {
  const struct {
    const char* window;
    const char* picture;
    const char* opens;
  } cases[] = {
      {"w_usepoint", "p_3", "w_setjfdhsp"},
      {"w_addvalue", "p_3", "w_setjfsp"},
      {"w_addvalue", "p_5", "w_setyuangong"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.picture);
    QStringList opened;
    bool ran = false;
    with(
        c.window, nullptr,
        [&](rt::Window* w) {
          ran = true;
          auto* p = w->findChild<rt::PictureButton*>(c.picture);
          ASSERT_NE(p, nullptr);
          QTest::mouseClick(p, Qt::LeftButton);
          settle();
          EXPECT_EQ(opened, QStringList{c.opens});
          // the editor has closed: back in the window, as a window manager brings the operator
          w->activateWindow();
          ASSERT_TRUE(QTest::qWaitForWindowActive(w));
          ASSERT_EQ(QApplication::focusWidget(), p) << "the click left the focus elsewhere";
          opened.clear();
          const QPointer<rt::Window> alive(w);
          keyOnFocus(Qt::Key_Space);
          EXPECT_TRUE(opened.isEmpty()) << opened.join(",").toStdString();
          ASSERT_TRUE(alive && !alive->isClosing()) << "Space closed the window";
          EXPECT_EQ(QApplication::focusWidget(), p);
          keyOnFocus(Qt::Key_Escape);
          EXPECT_TRUE(!alive || alive->isClosing()) << "Esc did not close the window";
          EXPECT_TRUE(opened.isEmpty());
        },
        [&](rt::Window* other) { opened << other->className(); });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ui->shown.empty());
  }
}
