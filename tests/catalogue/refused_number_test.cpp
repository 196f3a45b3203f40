// A number the table refuses at 保存, because the grid holds it twice or because another
// station stored a row under it meanwhile: after the box the keys typed next go into the
// refused row's number and nowhere else, and the next 保存 stores them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <memory>

#include "catalogue_fixture.h"
#include "support/driver.h"
#include "support/other_station.h"
#include "varnel/catalogue/catalogue_editor.h"

using cattest::Catalogue;
using rt::dw::DataWindowControl;

namespace {

struct Member {
  QString name, table;
  QString nameColumn, typedName;  // a cell of a row the operator types, and what
  bool text;                      // numbers are five-character text
  bool closeOnSave;
};
const Member members[] = {
    {"w_setautopoints", "autopoints", "org", "80", false, true},
    {"w_setjfsp", "jfsp", "jfsp", "98#", false, true},
    {"w_setcardclass", "card_class", "card_class", "钻石", false, false},
    {"w_setcarclass", "car_class", "car_class", "货车", false, false},
    {"w_setjfdhsp", "jfdhsp", "jfdhsp", "手套", false, true},
    {"w_setyuangong", "yuangong", "name", "赵六", true, true},
};

QString number(const Member& m, int n) { return m.text ? QString("%1").arg(n, 5, 10, QChar('0')) : QString::number(n); }

// Every cell of the grid as it shows, row by row.
QStringList cells(DataWindowControl* dw) {
  QStringList all;
  for (long r = 1; r <= dw->RowCount(); ++r)
    for (int c = 1; c <= dw->columnCount(); ++c) all << dw->GetItemString(r, c);
  return all;
}

class RefusedNumber : public cattest::HeldCatalogue {
 protected:
  // The table's rows as number|name, by number.
  QString stored(const Member& m) {
    return rows("SELECT id || '|' || ifnull(" + m.nameColumn + ", '') FROM " + m.table + " ORDER BY id");
  }
  // The other station stores a row of m's table under number n.
  void theyStore(const Member& m, int n) {
    const QString theirs =
        "INSERT INTO " + m.table + " (id, " + m.nameColumn + ") VALUES ('" + number(m, n) + "', '乙站')";
    ASSERT_TRUE(other->exec(theirs.toUtf8().constData()));
  }
  // 保存, refused with one box; the number typed then goes into the grid, which shows
  // `expected` after it, and the next 保存 stores it (and the editor is left).
  void retypeAfterTheBox(testsupport::Driver& d, DataWindowControl* dw, const Member& m, const QString& typed,
                         const QStringList& expected) {
    d.click("cb_1");
    ASSERT_EQ(ui->shown.size(), 1u);
    ASSERT_TRUE(dw->isAncestorOf(QApplication::focusWidget())) << d.focused().toStdString();
    d.keys(typed);
    d.key(Qt::Key_Tab);
    EXPECT_EQ(cells(dw).join(" | ").toStdString(), expected.join(" | ").toStdString());
    d.click("cb_1");
    if (!m.closeOnSave) d.click("cb_3");
  }
};

}  // namespace

// Both roads to the refusal, from the new row's own cell and from a cell of row 1: the number
// typed after the box lands in the new row's number, no other cell changes, and it is stored.
TEST_F(RefusedNumber, KeysAfterTheBoxGoIntoTheRefusedNumber) {
  enum Road { HeldTwice, TakenMeanwhile };
  const struct {
    Road road;
    const char* what;
  } roads[] = {{HeldTwice, "the grid holds the number twice"}, {TakenMeanwhile, "another station took it"}};
  const struct {
    long row;  // 0: the new row
    const char* what;
  } starts[] = {{0, "from the new row's name"}, {1, "from row 1's name"}};
  for (const Member& m : members) {
    sql("CREATE TABLE kept AS SELECT * FROM " + m.table);
    for (const auto& road : roads) {
      for (const auto& start : starts) {
        SCOPED_TRACE((m.name + " " + road.what + " " + start.what).toStdString());
        // the catalogue's three rows as the fixture wrote them, numbered 1, 2, 3 (or 1, 2, 4)
        sql("DELETE FROM " + m.table);
        sql("INSERT INTO " + m.table + " SELECT * FROM kept");
        if (road.road == HeldTwice)
          sql("UPDATE " + m.table + " SET id = '" + number(m, 4) + "' WHERE id = '" + number(m, 3) + "'");
        const QString typed = number(m, 9);
        ui->expect("数据库出错", road.road == HeldTwice ? "错误号=2067原因为：第4条记录的ID号" + number(m, 4) +
                                                              "与第3条记录的ID号重复，请输入另一个ID号"
                                                        : "错误号=2067原因为：ID号已被其他记录使用，请输入另一个ID号");
        ui->expect("提示信息", "提交成功!");
        QString expectedRows;
        on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
          testsupport::Driver d(w);
          DataWindowControl* dw = w->dw_1;
          d.click("cb_2");
          ASSERT_EQ(dw->RowCount(), 4);
          ASSERT_EQ(dw->GetItemString(4, "id"), number(m, 4));
          d.typeCell("dw_1", 4, m.nameColumn, m.typedName);
          if (start.row) d.clickCell("dw_1", start.row, m.nameColumn);
          if (road.road == TakenMeanwhile) theyStore(m, 4);
          expectedRows = stored(m) + ";" + typed + "|" + m.typedName;
          // the new row's name may still be open in its cell: it is taken as typed
          QStringList expected = cells(dw);
          expected[3 * dw->columnCount() + dw->definition()->columnIndex(m.nameColumn)] = m.typedName;
          expected[3 * dw->columnCount() + dw->definition()->columnIndex("id")] = typed;
          retypeAfterTheBox(d, dw, m, typed, expected);
        });
        open(m.name);
        EXPECT_TRUE(ui->allShown());
        ui->shown.clear();
        EXPECT_EQ(stored(m).toStdString(), expectedRows.toStdString());
      }
    }
    sql("DROP TABLE kept");
  }
}

// A row renumbered to a number that another station stores meanwhile: after the box the keys
// go into that row's number, and the row is stored under the number typed then.
TEST_F(RefusedNumber, ARenumberedRowWhoseNumberWasTakenTakesTheKeys) {
  for (const Member& m : members) {
    SCOPED_TRACE(m.name.toStdString());
    ui->expect("数据库出错", "错误号=2067原因为：ID号已被其他记录使用，请输入另一个ID号");
    ui->expect("提示信息", "提交成功!");
    const QString name2 = scalar("SELECT " + m.nameColumn + " FROM " + m.table + " WHERE id = '" + number(m, 2) + "'");
    on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
      testsupport::Driver d(w);
      DataWindowControl* dw = w->dw_1;
      d.typeCell("dw_1", 2, "id", number(m, 7));
      d.clickCell("dw_1", 1, m.nameColumn);
      theyStore(m, 7);
      QStringList expected = cells(dw);
      expected[dw->columnCount() + dw->definition()->columnIndex("id")] = number(m, 8);
      retypeAfterTheBox(d, dw, m, number(m, 8), expected);
    });
    open(m.name);
    EXPECT_TRUE(ui->allShown());
    ui->shown.clear();
    EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table), "4");
    EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table + " WHERE id = '" + number(m, 2) + "'"), "0");
    EXPECT_EQ(
        scalar("SELECT " + m.nameColumn + " FROM " + m.table + " WHERE id = '" + number(m, 8) + "'").toStdString(),
        name2.toStdString());
  }
}

// The table's answer to which row holds the refused number can itself be held up: the busy box
// says so, no row is chosen and the keys typed next change nothing; the next 保存 asks again.
TEST_F(RefusedNumber, AHeldAnswerChoosesNoRow) {
  for (const Member& m : {members[1], members[5]}) {
    SCOPED_TRACE(m.name.toStdString());
    ui->expect("数据库出错", "错误号=2067原因为：ID号已被其他记录使用，请输入另一个ID号", 1,
               [&] { ASSERT_TRUE(other->holdAll()); });
    ui->expect("错误", rt::Transaction::busyText());
    ui->expect("数据库出错", "错误号=2067原因为：ID号已被其他记录使用，请输入另一个ID号");
    ui->expect("提示信息", "提交成功!");
    on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
      testsupport::Driver d(w);
      DataWindowControl* dw = w->dw_1;
      d.click("cb_2");
      d.typeCell("dw_1", 4, m.nameColumn, m.typedName);
      d.clickCell("dw_1", 1, m.nameColumn);
      theyStore(m, 4);
      const QStringList before = cells(dw);
      d.click("cb_1");
      other->release();
      EXPECT_EQ(ui->shown.size(), 2u);
      EXPECT_FALSE(dw->isAncestorOf(QApplication::focusWidget())) << d.focused().toStdString();
      d.keys(number(m, 9));
      d.key(Qt::Key_Tab);
      EXPECT_EQ(cells(dw).join(" | ").toStdString(), before.join(" | ").toStdString());
      // asked again, the table names the new row
      d.click("cb_1");
      ASSERT_TRUE(dw->isAncestorOf(QApplication::focusWidget())) << d.focused().toStdString();
      d.keys(number(m, 9));
      d.key(Qt::Key_Tab);
      EXPECT_EQ(dw->GetItemString(4, "id"), number(m, 9));
      d.click("cb_1");
    });
    open(m.name);
    EXPECT_TRUE(ui->allShown());
    ui->shown.clear();
    EXPECT_EQ(
        scalar("SELECT count(*) FROM " + m.table + " WHERE id IN ('" + number(m, 4) + "', '" + number(m, 9) + "')"),
        "2");
  }
}

// 保存 pressed while a typed number that another row holds is still open in its cell: the
// cell's box, the cell keeps its number, and the save goes on with the other changes and tells
// how it went, whether the press's release reaches the button or the box takes it.
TEST_F(RefusedNumber, SaveWithARefusedNumberOpenInItsCellGoesOn) {
  const struct {
    bool boxTakesRelease;
    const char* what;
  } clicks[] = {{false, "the click reaches the button"}, {true, "the box takes the release"}};
  for (const Member& m : members) {
    sql("CREATE TABLE kept AS SELECT * FROM " + m.table);
    for (const auto& click : clicks) {
      SCOPED_TRACE((m.name + " " + click.what).toStdString());
      sql("DELETE FROM " + m.table);
      sql("INSERT INTO " + m.table + " SELECT * FROM kept");
      on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
        testsupport::Driver d(w);
        d.typeCell("dw_1", 3, m.nameColumn, m.typedName);
        d.key(Qt::Key_Return);
        d.typeCell("dw_1", 1, "id", number(m, 2));
        const QPointer<QWidget> save = w->cb_1;
        const QPoint at = save->rect().center();
        if (click.boxTakesRelease) {
          ui->expect("错误信息", "当前ID号与第2条记录的ID号重复", 1, [save, at] {
            if (save) QTest::mouseRelease(save, Qt::LeftButton, Qt::NoModifier, at);
          });
          ui->expect("提示信息", "提交成功!");
          QTest::mousePress(save, Qt::LeftButton, Qt::NoModifier, at);
        } else {
          ui->expect("错误信息", "当前ID号与第2条记录的ID号重复");
          ui->expect("提示信息", "提交成功!");
          d.click("cb_1");
        }
        EXPECT_TRUE(testsupport::pumpUntil([&] { return ui->allShown(); }, 5000));
        if (!m.closeOnSave) {
          EXPECT_FALSE(w->cb_1->isDown());
          d.click("cb_3");
        }
      });
      open(m.name);
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(ui->shown.size(), 2u);
      ui->shown.clear();
      EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table), "3");
      EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table + " WHERE id = '" + number(m, 1) + "'"), "1");
      EXPECT_EQ(
          scalar("SELECT " + m.nameColumn + " FROM " + m.table + " WHERE id = '" + number(m, 3) + "'").toStdString(),
          m.typedName.toStdString());
    }
    sql("DROP TABLE kept");
  }
}
