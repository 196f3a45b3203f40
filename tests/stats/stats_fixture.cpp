/*
 * Gives the statistics and settlement tests their shared setup: each test starts logged in at
 * level 9, card and journal rows go in as committed inserts with bound values, and query results
 * come back as '|'-joined text that can be compared directly. drive installs a modal handler only
 * for the length of one rt::Open. TearDown removes any handler that is left before it closes the
 * windows.
 */
#include "stats_fixture.h"

#include <QTest>
#include <sqlite3.h>

#include "rt/values.h"
#include "support/fixture_helpers.h"

namespace stats_test {

void Stats::SetUp() {
  StartFolder::SetUp();
  login("9");
}

void Stats::TearDown() {
  rt::setModalHandler(nullptr);
  testsupport::closeAllWindows();
  StartFolder::TearDown();
}

void Stats::login(const QString& lev, const std::optional<QString>& prems) {
  testsupport::loginOperator(lev, rt::Value(prems), true);
}

namespace {
// The text "null" stands for a SQL null; any other text must parse as a decimal.
rt::Value amount(const QString& s) { return s == "null" ? rt::Value() : rt::Value(rt::Dec(s)); }
rt::Value text(const QString& s) { return s == "null" ? rt::Value() : rt::Value(s); }
}  // namespace

void Stats::addCard(const QString& id, const QString& ye, const QString& scye, const QString& khrq,
                    const QString& scfsrq) {
  ASSERT_TRUE(
      testsupport::commitWrites("INSERT INTO sell_user (id, name, cphm, dw, scye, ye, khrq, scfsrq, bz) "
                                "VALUES (?, '张三', '冀A12345', '运输队', ?, ?, ?, ?, '0')",
                                {id, amount(scye), amount(ye), text(khrq), text(scfsrq)}));
}

void Stats::journal(const QString& rq, int tsncode, const QString& fse, const QString& dgy, int bz,
                    const QString& user_id) {
  ASSERT_TRUE(
      testsupport::commitWrites("INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, dgy) "
                                "VALUES (?, ?, ?, '张三', ?, 0, ?, ?)",
                                {rq, tsncode, user_id, amount(fse), bz, text(dgy)}));
}

// If the query fails to prepare, the result is a single "<error ...>" entry, so the comparison
// fails and shows the engine's message instead of crashing. An error while stepping ends the loop
// and returns the rows read so far.
QStringList Stats::rows(const QString& query) {
  QStringList out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(rt::sqlca().handle(), query.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
    return {"<error " + QString::fromUtf8(sqlite3_errmsg(rt::sqlca().handle())) + ">"};
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList cols;
    for (int i = 0; i < sqlite3_column_count(st); ++i)
      cols << (sqlite3_column_type(st, i) == SQLITE_NULL
                   ? QString("<null>")
                   : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
    out << cols.join('|');
  }
  sqlite3_finalize(st);
  return out;
}

QStringList Stats::boxes() const {
  QStringList out;
  for (const auto& b : ui->shown) out << b.title + "|" + b.text;
  return out;
}

void Stats::activate(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  QApplication::processEvents();
}

void Stats::drive(const QString& name, const std::function<void(rt::Window*)>& body) {
  // The handler captures name and body by reference, so it is cleared before drive returns;
  // windows of any other class pass it untouched.
  rt::setModalHandler([&](rt::Window* w) {
    if (w->className() != name) return;
    activate(w);
    body(w);
  });
  rt::Open(name);
  rt::setModalHandler(nullptr);
}

}  // namespace stats_test
