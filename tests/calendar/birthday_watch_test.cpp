/*
 * Checks that refresh_shengritmp keeps the shengri_tmp work table equal to what a full refill by
 * ins_shengritmp writes, and that its result says whether it did a full refill. The first test
 * runs a list of steps in order, each a change to the data, the clock or the table. After each
 * step it compares the refreshed table with a refill through table(). The steps build on one
 * another (000006 is added, then renumbered), so their order matters. The second test makes the
 * refill fail with a trigger and checks the error box, that none of its work stays, and that the
 * next refresh refills again.
 */
#include "varnel/calendar/birthday_watch.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "calendar/calendar_fixture.h"
#include "rt/sql.h"
#include "support/start_folder.h"
#include "varnel/calendar/birthday.h"

using caltest::addCustomers;
using testsupport::StartFolder;

namespace {
class BirthdayWatch : public StartFolder {
 protected:
  // Every row of shengri_tmp with every column, in the table's order.
  QString table() {
    // Joins each row's columns with '|' and the rows with ' / ' in rowid order, so one string
    // comparison covers both contents and row order.
    return scalar(
        "select group_concat(r, ' / ') from (select id || '|' || name || '|' || xb || '|' || gddh || '|' || "
        "shouji || '|' || shengri || '|' || scye || '|' || ye || '|' || srlx || '|' || syts as r "
        "from shengri_tmp order by rowid)");
  }
};
}  // namespace

// Today is 2026-12-12; period 7. After each change the refreshed table is what a full
// refill gives, and the full refill runs only when who is listed can have changed.
TEST_F(BirthdayWatch, RefreshEqualsAFullRefillAndRefillsOnlyWhenTheListingCanChange) {
  // By their stored dates 000001 falls today, 000005 tomorrow and 000002 six days on; 000003 is 13
  // days off and 000004 is in June.
  addCustomers({
      {"000001", "1980-12-12 00:00:00", "2026-12-12 00:00:00"},
      {"000002", "1980-12-18 00:00:00", "2026-12-18 00:00:00", "农历"},
      {"000003", "1980-12-25 00:00:00", "2026-12-25 00:00:00"},
      {"000004", "1980-06-01 00:00:00", "2026-06-01 00:00:00"},
      {"000005", "1980-12-13 00:00:00", "2026-12-13 00:00:00"},
  });
  // full is the result refresh_shengritmp must give after change runs; what labels the step in
  // failure output.
  struct Step {
    const char* what;
    std::function<void()> change;
    bool full;
  };
  // Wraps a statement in a closure so it runs only when its step comes up, not while the step list
  // is built.
  auto exec = [this](const QString& s) { return [this, s] { sql(s); }; };
  const Step steps[] = {
      {"first fill", [] {}, true},
      {"nothing changed", [] {}, false},
      {"a sale to a listed card",
       exec("update sell_user set ye = ye + 10, jfcs = jfcs + 1, "
            "scfsrq = '2026-12-12 10:00:00' where id = '000001'"),
       false},
      {"a sale to a card not listed", exec("update sell_user set ye = ye + 3 where id = '000004'"), false},
      {"name and phone of a listed card",
       exec("update sell_user set name = '新名', shouji = '13800000000', "
            "scye = 99.5 where id = '000002'"),
       false},
      {"a change undone",
       [this] {
         // The update runs inside a unit that is rolled back, so nothing stays and no full refill
         // is expected.
         rt::Unit unit;
         EXPECT_EQ(rt::sqlca().Exec("update sell_user set changshengri = '2026-12-14 00:00:00' where id = '000003'"),
                   0);
         unit.rollback();
       },
       false},
      {"a birthday changed", exec("update sell_user set changshengri = '2026-12-14 00:00:00' where id = '000003'"),
       true},
      {"a new customer",
       [] {
         addCustomers({{"000006", "1970-12-15 00:00:00", "2026-12-15 00:00:00"}});
       },
       true},
      {"a card closed", exec("update sell_user set bz = 3 where id = '000005'"), true},
      {"a card number changed", exec("update sell_user set id = '000009' where id = '000006'"), true},
      {"a customer removed", exec("delete from sell_user where id = '000002'"), true},
      {"another connection's write",
       [] {
         // A second SQLite connection writes the same file outside rt::sqlca(); the step expects a
         // full refill for it.
         sqlite3* other = nullptr;
         sqlite3_open(rt::sqlca().databasePath().toUtf8().constData(), &other);
         EXPECT_EQ(sqlite3_exec(other, "update sell_user set ye = 1 where id = '000001'", nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(other);
       },
       true},
      {"a new day", [] { rt::setClock(QDateTime(QDate(2026, 12, 13), QTime(0, 0, 5))); }, true},
      {"the table made again",
       [this] {
         sql("delete from shengri_tmp");
         forget_shengritmp();
       },
       true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    // Each step first checks the refresh's result and that it leaves no transaction open, then
    // snapshots the table and compares it with what ins_shengritmp(7) writes over it.
    EXPECT_EQ(refresh_shengritmp(7), s.full);
    EXPECT_FALSE(rt::sqlca().inTransaction());
    const QString refreshed = table();
    ins_shengritmp(7);
    EXPECT_EQ(refreshed, table());
  }
  // Nothing changed since the last step, so period 7 needs no refill.
  EXPECT_EQ(refresh_shengritmp(7), false);
  EXPECT_EQ(refresh_shengritmp(10), true);  // another period
}

// A refill that fails is told once its unit has ended (none of its work stays) and the next
// refresh refills again.
TEST_F(BirthdayWatch, AFailedRefillIsToldAfterItsWorkIsUndone) {
  addCustomers({{"000001", "1980-12-13 00:00:00", "2026-12-13 00:00:00"}});
  // Every insert into shengri_tmp aborts, so the full refill fails on its first row.
  sql("CREATE TRIGGER no_list BEFORE INSERT ON shengri_tmp BEGIN SELECT RAISE(ABORT, 'not listed'); END");
  ui->expect("数据库错误", "not listed");
  // The refresh still reports a full refill although the refill failed.
  EXPECT_TRUE(refresh_shengritmp(7));
  EXPECT_TRUE(ui->allShown());
  expectNothingHeld();
  sql("DROP TRIGGER no_list");
  // The failed fill was not taken as done, so this refresh refills again and now lists 000001.
  EXPECT_TRUE(refresh_shengritmp(7));  // a full refill again
  EXPECT_EQ(scalar("select group_concat(id) from shengri_tmp"), "000001");
}
