/*
 * Sets up the main window tests on a fresh database. SetUp puts recording windows in place of
 * those the entries open and empties the record. It then logs in as operator 9999 by reading that
 * row into the same globals the login fills. The helpers write operators, journal rows and
 * customers, each through a committed write, so the window sees them on its next read. openMain
 * stops the window's clock, so only the tests' own onTimer calls tick. shown reads the journal
 * numbers back out of the list, and choose selects an entry and emits the change signal as a
 * user's pick would.
 */
#include "mainwin/mainwin_fixture.h"

#include "rt/controls.h"
#include "support/fixture_helpers.h"
#include "support/held_from.h"
#include "support/other_station.h"
#include "varnel/mainwin/main.h"

namespace mainwin_test {

// A function-local static, so the recording windows and every test share one list that outlives
// each test; SetUp empties it before each run.
QStringList& opened() {
  static QStringList o;
  return o;
}

void registerStandIns() {
  testsupport::registerStandIns({"w_addvalue", "w_usepoint", "w_readcard", "w_sellcard", "w_manage", "w_query",
                                 "w_setup", "w_birthdaybook", "w_jytongji", "w_sms"},
                                opened(), false);
}

void MainWin::SetUp() {
  StartFolder::SetUp();
  registerStandIns();
  opened().clear();
  // the delivered administrator, as the login reads it
  rt::Transaction& t = rt::sqlca();
  // The test stops unless SelectInto returns 0; g_name and g_lev come from the row, and g_oprid is
  // then set to match.
  ASSERT_EQ(t.SelectInto("SELECT name, lev FROM oper WHERE id = '9999'", {}, {g_name, g_lev}), 0);
  g_oprid = "9999";
}

void MainWin::TearDown() {
  rt::clearKeyState();
  StartFolder::TearDown();
}

void MainWin::addOper(const QString& id, const QString& name, const QString& lev, const QString& prems,
                      const QString& flag) {
  // A null prems QString is passed as a default rt::Value, while an empty but non-null one is
  // passed as text, so callers can tell the two apart.
  ASSERT_TRUE(
      testsupport::commitWrites("INSERT INTO oper (id, name, passwd, lev, flag, prems) VALUES (?, ?, '1', ?, ?, ?)",
                                {id, name, lev, flag, prems.isNull() ? rt::Value() : rt::Value(prems)}));
}

void MainWin::login(const QString& id, const QString& name, const QString& lev, const QString& prems) {
  // Deleting first lets login reuse an id that already exists, such as 9999, without leaving two
  // rows for it.
  ASSERT_TRUE(testsupport::commitWrites("DELETE FROM oper WHERE id = ?", {id}));
  addOper(id, name, lev, prems);
  g_oprid = id;
  g_name = name;
  g_lev = lev;
}

long long MainWin::addLsz(const QString& rq, int tsncode, const QString& oper, const QString& fse, int bz,
                          const QString& petrolfse, const QString& yhje) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  EXPECT_EQ(t.Exec("INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, beiyong1, petrolfse, yhje) "
                   "VALUES (?, ?, '000001', '张三', ?, 100, ?, ?, ?, ?)",
                   {rq, tsncode, rt::Dec(fse), bz, oper, rt::Dec(petrolfse), rt::Dec(yhje)}),
            0)
      << t.SQLErrText.toStdString();
  long long lsh = 0;
  // The number is read as max(lsh) inside the same unit before the commit, so it is the row just
  // inserted as long as nothing else writes lsz in between.
  t.SelectInto("SELECT max(lsh) FROM lsz", {}, {lsh});
  EXPECT_EQ(unit.commit(), 0) << t.SQLErrText.toStdString();
  return lsh;
}

void MainWin::addCustomer(const QString& id, int bz, const QString& ye, const QString& scye, const QString& shengri,
                          const QString& changshengri) {
  EXPECT_TRUE(testsupport::commitWrites(
      "INSERT INTO sell_user (id, name, bz, ye, scye, shengri, changshengri, srlx) "
      "VALUES (?, '客户', ?, ?, ?, ?, ?, '公历')",
      {id, bz, rt::Dec(ye), rt::Dec(scye), shengri.isEmpty() ? rt::Value() : rt::Value(shengri),
       changshengri.isEmpty() ? rt::Value() : rt::Value(changshengri)}));
}

class main* MainWin::openMain() {
  EXPECT_EQ(rt::Open("main"), 1);
  auto* w = qobject_cast<class main*>(rt::findWindow("main"));
  EXPECT_NE(w, nullptr);
  // Timer(0) stops the window's own clock; skipped when the window was not found, and the null is
  // still returned for the caller's checks.
  if (w) w->Timer(0);
  return w;
}

class main* MainWin::openMainHeldFromTheStationRow(testsupport::OtherStation& other,
                                                   const std::function<void(class main*)>& whileHeld) {
  ui->setLenient(true);
  class main* w = nullptr;
  {
    testsupport::HeldFrom held(other, "lint_chaiyou , hkbz from xtcs");
    w = openMain();
    EXPECT_TRUE(held.took());
    if (w && whileHeld) whileHeld(w);
    other.release();
  }
  // The first box shown during the held opening must be the busy text; with no box recorded, a
  // null QString is compared and the check fails.
  EXPECT_EQ(ui->shown.empty() ? QString() : ui->shown.front().text, rt::Transaction::busyText());
  ui->setLenient(false);
  ui->shown.clear();
  return w;
}

QStringList MainWin::shown(class main* w) {
  QStringList out;
  for (long r = 1; r <= w->dw_1->RowCount(); ++r) out << w->dw_1->GetItemString(r, "lsh");
  return out;
}

void MainWin::choose(rt::DropDownList* l, const QString& text) {
  int i = l->SelectItem(text);
  // An index above 0 means the text was found; emitting selectionChanged with it runs the handlers
  // a user's pick would run.
  ASSERT_GT(i, 0) << text.toStdString();
  emit l->selectionChanged(i);
}

}  // namespace mainwin_test
