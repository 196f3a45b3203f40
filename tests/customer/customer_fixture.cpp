#include "customer_fixture.h"

#include <QApplication>
#include <QTest>
#include <algorithm>

#include "rt/controls.h"
#include "support/fixture_helpers.h"

namespace customer_test {

namespace {
// Windows of other subsystems that the view hands a card to, recorded when opened.
QStringList* g_opened = nullptr;
// Closes inside onOpen, so whoever opens it never waits on it.
class StandIn : public rt::Window {
 public:
  explicit StandIn(const QString& name) : rt::Window(name, rt::WindowKind::Popup) {}
  void onOpen() override {
    if (g_opened) *g_opened << className() + "|" + rt::message().StringParm;
    Close();
  }
};
}  // namespace

void Customer::SetUp() {
  StartFolder::SetUp();
  g_opened = &opened;
  for (const char* n : {"w_addvalue", "w_usepoint"}) {
    const QString name = QString::fromUtf8(n);
    rt::registerWindow(name, [name] { return new StandIn(name); });
  }
  login("9");
  sql("DELETE FROM card_class");
  sql("DELETE FROM car_class");
  sql("DELETE FROM yuangong");
  sql("DELETE FROM sell_zz");
  sql("INSERT INTO card_class (id, card_class) VALUES (1, '贵宾卡'), (2, '普通卡'), (3, '  员工卡  ')");
  sql("INSERT INTO car_class (id, card_class, car_class) VALUES (1, '贵宾卡', '货车'), (2, '贵宾卡', ' 个人 '), "
      "(3, '普通卡', '出租车'), (4, '员工卡', '班车')");
  sql("INSERT INTO yuangong (id, name) VALUES ('00012', '王五'), ('10001', '赵六'), ('00003', '钱七')");
  vg_w_flag = 0;
  g_message = "";
}

void Customer::TearDown() {
  rt::clearKeyState();
  StartFolder::TearDown();
  g_opened = nullptr;
}

void Customer::login(const QString& lev, const std::optional<QString>& prems) {
  // Without prems an empty rt::Value is passed, not an empty string.
  testsupport::loginOperator(lev, prems ? rt::Value(*prems) : rt::Value(), false);
}

void Customer::addCard(const QString& id, const QString& set) {
  ASSERT_TRUE(testsupport::commitWrites(
      "INSERT INTO sell_user (id, name, xb, nl, zz, dw, cphm, gddh, shouji, shengri, yxyg, jfcs, scye, ye, "
      "khrq, scfsrq, valid, bz, zjlx, zjhm, srlx, changshengri, jyklx, khlx, qtxx) VALUES "
      "(?, '张三', '男', 42, '东街1号', '运输队', '冀A12345', '石家庄', '13800000000', "
      "'1985-03-07 00:00:00', '00012 ', 17, 800.5, 350.25, '2010-01-02 08:00:00', "
      "'2011-01-07 09:15:00', '2030-05-01 00:00:00', 0, '驾驶证', 'B1234', '公历', "
      "'2026-03-07 00:00:00', '贵宾卡', '个人', '常客')",
      {id}));
  // `set` is pasted into the SQL as written; "bz = 1" gives UPDATE sell_user SET bz = 1 WHERE id =
  // '000123'.
  if (!set.isEmpty()) sql("UPDATE sell_user SET " + set + " WHERE id = '" + id + "'");
}

void Customer::drive(const QString& name, const QString& parm, const std::function<void(rt::Window*)>& body) {
  // Reset on each call, so a window that never reaches the handler leaves bodyRan false.
  timerWasActive = bodyRan = false;
  rt::setModalHandler([&](rt::Window* w) {
    // Other windows are noted with the parm current when they open.
    if (w->className() != name) {
      opened << w->className() + "|" + rt::message().StringParm;
      auto it = others.find(w->className());
      if (it != others.end()) it->second(w);
      return;
    }
    // Read before the body runs, so nothing the body does changes what is noted.
    timerWasActive = w->timerActive();
    bodyRan = true;
    QApplication::setActiveWindow(w);
    body(w);
  });
  rt::OpenWithParm(name, parm);
  // Removed once OpenWithParm returns: the handler captures `name` and `body` by reference, and
  // later windows must not reach them.
  rt::setModalHandler(nullptr);
}

void Customer::typeInto(QLineEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  // keyClicks of an empty string sends nothing, so the selection is cleared with Delete instead.
  if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
  else if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; })) QTest::keyClicks(e, text);
  else e->insert(text);  // typed text beyond the test keyboard's keys
  // Return is pressed in every case, so the field's Enter handling always follows the text.
  QTest::keyClick(e, Qt::Key_Return);
}

QStringList Customer::boxes() const {
  QStringList out;
  for (const auto& b : ui->shown) out << b.title + "|" + b.text;
  return out;
}

}  // namespace customer_test
