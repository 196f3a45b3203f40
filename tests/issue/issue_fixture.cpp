/*
 * Each issue test starts from a fresh folder holding four card types, customer types for two of
 * them and two staff rows. A HookUi becomes the global ui, so tests can script and record message
 * boxes. run opens w_sellcard the way the main window does and runs the test body inside the
 * window's modal run. While that run lasts, every w_writecard dialog goes to writer, or ticks its
 * own timer when no writer is set. The helpers read back the recorded boxes and the items of a
 * list.
 */
#include "issue/issue_fixture.h"

#include <sqlite3.h>

#include "rt/ui.h"
#include "support/fixture_helpers.h"

namespace issuetest {

void Issue::SetUp() {
  StartFolder::SetUp();
  // rt::setUi takes ownership of the HookUi; hook and ui are raw pointers to that same object and
  // are only good while it stays installed.
  auto u = std::make_unique<HookUi>();
  hook = u.get();
  ui = hook;
  rt::setUi(std::move(u));
  sql("insert into card_class ( id, card_class ) values ( 1, '汽油卡' )");
  sql("insert into card_class ( id, card_class ) values ( 2, '柴油卡' )");
  sql("insert into card_class ( id, card_class ) values ( 3, '金卡汽油' )");
  sql("insert into card_class ( id, card_class ) values ( 4, '普通卡' )");
  sql("insert into car_class ( card_class, car_class ) values ( '汽油卡', "
      "'轿车' )");
  sql("insert into car_class ( card_class, car_class ) values ( '汽油卡', "
      "'出租车' )");
  sql("insert into car_class ( card_class, car_class ) values ( '柴油卡', "
      "'货车' )");
  sql("insert into yuangong ( id, name ) values ( '00001', '王五' )");
  sql("insert into yuangong ( id, name ) values ( '00002', '李四' )");
  // g_name is the operator name written into the journal row, and "1" in g_hkbz issues without
  // asking about the stripe. Tests that want the stripe question set it to "0".
  g_name = "管理员";
  g_hkbz = "1";
  writer = nullptr;
}

void Issue::TearDown() {
  // The modal handler captures this fixture, so it is cleared before the base teardown.
  rt::setModalHandler(nullptr);
  rt::clearKeyState();
  StartFolder::TearDown();
}

void Issue::run(const std::function<void(w_sellcard*)>& body) {
  // Every window opened modally passes through here. The issuing window is shown, made active and
  // given one round of events, so that focus and key presses reach it before body runs.
  rt::setModalHandler([this, body](rt::Window* w) {
    if (w->className() == "w_sellcard") {
      w->show();
      QApplication::setActiveWindow(w);
      QApplication::processEvents();
      body(static_cast<w_sellcard*>(w));
    } else if (w->className() == "w_writecard") {
      if (writer) writer(w);
      else w->onTimer();
    }
  });
  // rt::Open returns only once the modal run has ended. The handler is then cleared so that
  // windows opened after run are not caught.
  ASSERT_EQ(rt::Open("w_sellcard"), 1);
  rt::setModalHandler(nullptr);
}

QStringList Issue::boxes() const {
  QStringList out;
  for (const auto& b : ui->shown) out << b.title + "|" + b.text;
  return out;
}

QStringList Issue::items(const rt::DropDownList* l) {
  QStringList out;
  // DropDownList items are numbered from 1 to count.
  for (int i = 1; i <= l->count(); ++i) out << l->Text(i);
  return out;
}

void Issue::fill(w_sellcard* w, const QString& cardno) { testsupport::fillIssueForm(w, cardno); }

void Issue::typeEnter(QWidget* edit, const QString& text) {
  edit->setFocus();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace issuetest
