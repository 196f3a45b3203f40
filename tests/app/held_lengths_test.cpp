// The windows whose fields stop at their columns' lengths read those lengths as they open.
// Another station that holds the database while they are read: the operator reads the busy
// text after one wait and the window does not open; once it lets go, the window opens whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <vector>

#include "rt/controls.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/fixture_helpers.h"
#include "support/held_from.h"
#include "support/other_station.h"
#include "support/start_folder.h"

namespace {

struct Field {
  const char* name;
  int limit;  // the length of the column its text goes to
};
struct Opening {
  const char* window;
  std::vector<Field> fields;
};

class HeldLengths : public testsupport::StartFolder {
 protected:
  // Opens the window; whether it came up, and `body` run while it is up.
  bool open(const char* name, const std::function<void(rt::Window*)>& body) {
    bool up = false;
    rt::setModalHandler([&](rt::Window* w) {
      if (w->className() != name) return;
      up = true;
      QApplication::setActiveWindow(w);
      body(w);
    });
    EXPECT_EQ(rt::Open(name), 1);
    rt::setModalHandler(nullptr);
    return up;
  }
};

// Typing into the field stops at its column's length.
void expectLimited(rt::Window* w, const Field& f) {
  QWidget* field = w->findChild<QWidget*>(f.name);
  ASSERT_NE(field, nullptr) << f.name;
  if (auto* edit = qobject_cast<rt::SingleLineEdit*>(field)) return testsupport::expectTypingStopsAt(edit, f.limit);
  auto* list = qobject_cast<QComboBox*>(field);
  ASSERT_TRUE(list && list->lineEdit()) << f.name;
  SCOPED_TRACE(f.name);
  list->lineEdit()->clear();
  list->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), list);
  QTest::keyClicks(QApplication::focusWidget(), QString(f.limit + 4, QLatin1Char('x')));
  EXPECT_EQ(list->currentText().size(), f.limit);
}

}  // namespace

TEST_F(HeldLengths, AnOpeningHeldAtTheLengthsSaysBusyOnceAndOpensWholeLater) {
  const Opening openings[] = {
      {"w_sellcard",
       {{"sle_1", 25},
        {"sle_2", 10},
        {"sle_3", 25},
        {"sle_cphm", 40},
        {"sle_dwdh", 20},
        {"sle_shouji", 50},
        {"ddlb_zz", 50},
        {"ddlb_cllx", 16}}},
      {"w_updusermsg",
       {{"sle_2", 10}, {"sle_cphm", 40}, {"sle_zjhm", 25}, {"sle_5", 50}, {"sle_12", 20}, {"sle_13", 50}}},
  };
  for (const Opening& o : openings) {
    SCOPED_TRACE(o.window);
    ui->shown.clear();
    testsupport::OtherStation other(path("data/points"));
    {
      // held only while the lengths are read
      testsupport::HeldFrom held(other, "from sqlite_master", true);
      ui->expect("错误", rt::Transaction::busyText());
      EXPECT_FALSE(open(o.window, [](rt::Window*) {})) << "the window opened after a read that failed";
      EXPECT_TRUE(held.took());
      EXPECT_EQ(held.waits(), 1);
      other.release();
    }
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(rt::findWindow(o.window), nullptr);
    testsupport::expectNoOpenTransaction("after an opening on a held database");
    // the other station has let go: the window opens with every field limited, without a box
    ui->shown.clear();
    EXPECT_TRUE(open(o.window, [&](rt::Window* w) {
      for (const Field& f : o.fields) expectLimited(w, f);
    }));
    EXPECT_TRUE(ui->shown.empty()) << ui->shown.back().text.toStdString();
  }
}
