// After the start-up upgrade the database itself refuses a catalogue or card number that
// another row holds, whatever indexes the file came with.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "rt/sql.h"
#include "support/start_folder.h"
#include "varnel/app/varnel.h"

namespace {

class UniqueNumbers : public testsupport::StartFolder {
 protected:
  // A second row with the number of the first, in a unit of its own: the result code of the
  // insert (SQLITE_OK when both rows were taken).
  int insertTwice(const QString& table, const QString& id) {
    rt::Transaction& t = rt::sqlca();
    rt::Unit unit(t);
    EXPECT_TRUE(unit.open()) << t.SQLErrText.toStdString();
    const QString insert = QString("insert into %1 (id) values (?)").arg(table);
    EXPECT_EQ(t.Exec(insert, {id}), 0) << t.SQLErrText.toStdString();
    if (t.Exec(insert, {id}) != 0) return int(t.SQLDBCode & 0xff);
    EXPECT_EQ(unit.commit(), 0);
    return SQLITE_OK;
  }
};

// The file's index on the number: the delivered unique one, a plain one under the same name
// (left by an earlier upgrade), or none.
TEST_F(UniqueNumbers, TheUpgradeLeavesEveryNumberUniqueInTheDatabase) {
  struct Table {
    const char* table;
    const char* index;
    const char* id;
  } tables[] = {
      {"sell_user", "ux_sell_user_id", "000777"}, {"jfsp", "ux_jfsp_id", "77"},
      {"jfdhsp", "ux_jfdhsp_id", "77"},           {"autopoints", "ux_autopoints_id", "77"},
      {"card_class", "ux_card_class_id", "77"},   {"car_class", "ux_car_class_id", "77"},
      {"yuangong", "ux_yuangong_id", "00077"},
  };
  for (const char* before : {"delivered", "plain", "none"}) {
    SCOPED_TRACE(before);
    for (const Table& k : tables) {
      if (QString(before) == "delivered") continue;
      sql(QString("DROP INDEX IF EXISTS %1").arg(k.index));
      if (QString(before) == "plain") sql(QString("CREATE INDEX %1 ON %2 (id)").arg(k.index, k.table));
    }
    ASSERT_EQ(check_table(), 0);
    EXPECT_TRUE(ui->allShown());
    for (const Table& k : tables) {
      SCOPED_TRACE(k.table);
      EXPECT_EQ(insertTwice(k.table, k.id), SQLITE_CONSTRAINT);
      EXPECT_FALSE(rt::sqlca().inTransaction());
      EXPECT_EQ(scalar(QString("select count(*) from %1 where id = '%2'").arg(k.table, k.id)), "0");
    }
  }
}

}  // namespace
