#include "cardmgmt_fixture.h"

#include <QTest>

#include "rt/controls.h"
#include "support/fixture_helpers.h"

namespace cardmgmt_test {

QStringList& opened() {
  static QStringList o;
  return o;
}

void registerStandIns() {
  testsupport::registerStandIns({"w_readcard", "w_updusermsg", "w_jfql", "w_validalarm"}, opened(), true);
}

void CardMgmt::SetUp() {
  StartFolder::SetUp();
  auto u = std::make_unique<HookUi>();
  // rt::setUi takes ownership, and the fixture keeps raw pointers to the same HookUi for
  // scripting.
  hook = u.get();
  ui = hook;
  rt::setUi(std::move(u));
  registerStandIns();
  opened().clear();
  login("9");
}

void CardMgmt::TearDown() {
  rt::clearKeyState();
  StartFolder::TearDown();
}

void CardMgmt::login(const QString& lev, const QString& prems) {
  // A null prems becomes a null rt::Value, so a test can log in with no rights string at all.
  testsupport::loginOperator(lev, prems.isNull() ? rt::Value() : rt::Value(prems), true);
}

void CardMgmt::addCard(const QString& id, int bz, const QString& ye, const QString& scye, const QString& name,
                       const QString& cphm) {
  // ASSERT in a void helper returns only from addCard, so the calling test continues. The bound
  // values fill id, name, cphm, scye, ye and bz, with both amounts converted from text by rt::Dec.
  ASSERT_TRUE(testsupport::commitWrites(
      "INSERT INTO sell_user (id, name, xb, nl, zz, dw, cphm, gddh, shouji, shengri, yxyg, jfcs, scye, ye, "
      "khrq, scfsrq, valid, bz, zjlx, zjhm, srlx, changshengri, jyklx, khlx, qtxx) VALUES "
      "(?, ?, '男', 42, '东街1号', '运输队', ?, '0311-1234567', '13800000000', '1980-03-05 00:00:00', "
      "'王营销', 17, ?, ?, '2010-01-02 08:00:00', '2011-01-07 09:15:00', '2027-06-30 00:00:00', ?, "
      "'身份证', '130101198003050011', '公历', '2026-03-05 00:00:00', '贵宾卡', '个人', '常客')",
      {id, name, cphm, rt::Dec(scye), rt::Dec(ye), bz}));
}

void CardMgmt::typeInto(QLineEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  // Delete clears the selected text; keyClicks with empty text would leave the old text in place.
  if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
  else QTest::keyClicks(e, text);
  // Return after typing triggers the field's Enter handling, as when an operator confirms a
  // number.
  QTest::keyClick(e, Qt::Key_Return);
}

QStringList CardMgmt::boxes() const {
  QStringList out;
  for (const auto& b : ui->shown) out << b.title + "|" + b.text;
  return out;
}

}  // namespace cardmgmt_test
