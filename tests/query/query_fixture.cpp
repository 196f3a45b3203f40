#include "query_fixture.h"

#include "rt/controls.h"
#include "rt/dw/buffers.h"
#include "support/fixture_helpers.h"

namespace query_test {

// Static because the export lambda registered in SetUp captures nothing and reaches the list only
// this way; SetUp empties both lists before each test.
QStringList Query::opened;
std::vector<rt::dw::DataWindow*> Query::exported;

void Query::SetUp() {
  StartFolder::SetUp();
  opened.clear();
  exported.clear();
  testsupport::registerStandIns({"w_usermsg", "w_readcard", "w_tjdgy"}, opened, true);
  rt::registerFunction(rt::fn::f_dw2excel, [](rt::dw::DataWindow* arg, const QString&) {
    exported.push_back(arg);
    // Returns 1 and writes nothing; the test only checks which DataWindow was passed.
    return 1;
  });
  login("9");
}

void Query::TearDown() {
  rt::clearKeyState();
  rt::setModalHandler(nullptr);
  StartFolder::TearDown();
}

void Query::login(const QString& lev, const QString& prems) {
  // A null prems string is stored as a null value, so login(lev, QString()) gives a NULL prems,
  // not an empty string.
  testsupport::loginOperator(lev, prems.isNull() ? rt::Value() : rt::Value(prems), false);
}

void Query::addCard(const QString& id, const QString& name, const QString& shouji, int bz) {
  ASSERT_TRUE(testsupport::commitWrites(
      "INSERT INTO sell_user (id, name, xb, nl, gddh, shouji, shengri, jfcs, scye, ye, khrq, valid, bz, srlx) "
      "VALUES (?, ?, '男', 40, '0311-1234567', ?, '1980-03-05 00:00:00', 3, 10.5, 7.25, "
      "'2010-01-02 08:00:00', '1900-01-01 00:00:00', ?, '公历')",
      {id, name.isNull() ? rt::Value() : rt::Value(name), shouji.isNull() ? rt::Value() : rt::Value(shouji), bz}));
}

void Query::addRow(const QString& card, const QString& rq, int tsncode, const QString& fse, const QString& ye) {
  ASSERT_TRUE(testsupport::commitWrites(
      "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz) VALUES (?, ?, ?, '张三', ?, ?, 0)",
      {rq, tsncode, card, rt::Dec(fse), rt::Dec(ye)}));
}

void Query::drive(const std::function<void(w_query*)>& body) {
  bool ran = false;
  rt::setModalHandler([&](rt::Window* w) {
    // Only w_query runs the body; any other window reaching the handler is left alone.
    if (w->className() != "w_query") return;
    auto* q = static_cast<w_query*>(w);
    // Timer(0) stops the window's timer so tests call onTimer themselves.
    q->Timer(0);
    ran = true;
    body(q);
  });
  rt::Open("w_query");
  rt::setModalHandler(nullptr);
  // Fails the test if w_query never reached the handler, so the body never ran silently.
  EXPECT_TRUE(ran);
}

QStringList Query::boxes() const {
  QStringList out;
  for (const auto& b : ui->shown) out << b.title + "|" + b.text;
  return out;
}

QStringList column(rt::dw::DataWindow& dw, const QString& col) {
  QStringList out;
  for (long r = 1; r <= dw.RowCount(); ++r) out << dw.GetItemString(r, col);
  return out;
}

}  // namespace query_test
