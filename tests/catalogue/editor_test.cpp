/*
 * Drives each catalogue editor window listed in `members` through its buttons, grid cells and
 * keys, and checks what it shows, what it writes to the SQLite tables and which word it leaves in
 * the shared message parameter. Each test registers a callback with `on<catalogue_editor>` before
 * the matching `open`. The callback is run against the window that `open` creates, so the order is
 * always `on` first and then `open`. Expected message boxes are queued with `ui->expect` before
 * the window opens, and `ui->allShown` confirms afterwards that every queued box appeared. The
 * `Catalogue` fixture supplies the three starting rows per table and the `sql`, `scalar` and
 * `rows` helpers that tests use to change and read the data behind the window.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <functional>
#include <optional>

#include "catalogue_fixture.h"
#include "support/driver.h"
#include "varnel/catalogue/catalogue_editor.h"

using cattest::Catalogue;
using rt::dw::DataWindowControl;

namespace {
// One row of expectations per editor window: its table, whether it has an export picture, whether
// its buttons are limited to the top level, whether a successful save closes it, and the words it
// hands back on exit and on save.
struct Member {
  QString name, title, table;
  bool exportPicture, adminOnly, closeOnSave;
  // An empty optional means the window leaves the message parameter as it was, so tests compare
  // against the word they passed to `open`, such as "before".
  std::optional<QString> exitWord, saveWord;
  QString addCaption;
};
// Shared empty word used in `members` for windows that hand back nothing on exit or on save.
const std::optional<QString> none;
const QString setOk = "SET_OK";
// Six members: `w_setyuangong` is the only one open to every level, and only the card and customer
// classes stay open after a save.
const Member members[] = {
    {"w_setautopoints", "自动换算积分设置", "autopoints", false, true, true, none, QString("CHG_AUTOPOINTS"),
     "新增换算方案"},
    {"w_setjfsp", "油品设置", "jfsp", true, true, true, setOk, setOk, "新增"},
    {"w_setcardclass", "加油卡类型", "card_class", false, true, false, setOk, none, "新增"},
    {"w_setcarclass", "客户类型设置", "car_class", false, true, false, setOk, none, "新增"},
    {"w_setjfdhsp", "积分兑换商品设置", "jfdhsp", true, true, true, setOk, setOk, "新增"},
    {"w_setyuangong", "营销员工设置", "yuangong", true, false, true, setOk, setOk, "新增"},
};
// A value a member's new row takes in its second column, so that the row can be saved.
void fillNewRow(catalogue_editor* w, long row) {
  // The column is chosen by the window's data object name. A name that matches none of these
  // branches leaves the new row as the add step made it.
  const QString t = w->member().dataObject;
  if (t == "d_aotopoints") w->dw_1->SetItem(row, "class", QString("2"));
  if (t == "d_jfsp") w->dw_1->SetItem(row, "jfsp", QString("98#"));
  if (t == "d_cardclass") w->dw_1->SetItem(row, "card_class", QString("钻石"));
  if (t == "d_carclass") w->dw_1->SetItem(row, "car_class", QString("货车"));
  if (t == "d_jfdusp") w->dw_1->SetItem(row, "jfdhsp", QString("手套"));
  if (t == "d_yuangong") w->dw_1->SetItem(row, "name", QString("赵六"));
}
}  // namespace

// Empty subclass so that the tests in this file share the `Catalogue` fixture under their own
// suite name.
class Editors : public Catalogue {};

TEST_F(Editors, LevelsBelowAdministratorKeepOnlyExitAndExport) {
  // Covers the top level "9", three lower levels and an unset level, which is written below as an
  // empty string.
  const std::optional<QString> levels[] = {QString("9"), QString("0"), QString("8"), QString("1"), std::nullopt};
  for (const Member& m : members) {
    for (const auto& lev : levels) {
      SCOPED_TRACE((m.name + " " + lev.value_or("<null>")).toStdString());
      // The level is a global read by the window when it opens, so it must be set before `open`
      // runs.
      g_lev = lev ? *lev : QString();
      // For an admin-only member at level "8", `all` is false, so only the exit button stays
      // enabled. For `w_setyuangong`, or when no level is set, everything stays enabled.
      const bool all = !m.adminOnly || !lev || *lev == "9";
      on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
        EXPECT_EQ(w->windowTitle(), m.title);
        EXPECT_EQ(w->cb_2->text(), m.addCaption);
        EXPECT_EQ(w->cb_1->isEnabled(), all);
        EXPECT_EQ(w->cb_2->isEnabled(), all);
        EXPECT_EQ(w->cb_4->isEnabled(), all);
        EXPECT_TRUE(w->cb_3->isEnabled());
        EXPECT_EQ(w->p_7 != nullptr, m.exportPicture);
        if (w->p_7) {
          EXPECT_TRUE(w->p_7->isEnabled());
          EXPECT_EQ(w->p_7->focusPolicy(), Qt::ClickFocus);  // no tab stop
        }
        // The level changes only which buttons are enabled, never which rows are read.
        EXPECT_EQ(w->dw_1->RowCount(), 3);  // every row, whatever the level
        EXPECT_TRUE(w->timerActive());
      });
      open(m.name);
    }
  }
}

// With three rows read, two adds give rows 4 and 5 numbered 4 and 5, which is the row count plus
// one each time. Nothing reaches the table until a save.
TEST_F(Editors, AddProposesTheRowCountPlusOneWithoutWriting) {
  for (const Member& m : members) {
    // The staff window is skipped here because its proposed number is not the grid's row count
    // plus one.
    if (m.name == "w_setyuangong") continue;  // proposes from the table's count
    SCOPED_TRACE(m.name.toStdString());
    on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
      w->cb_2->click();
      w->cb_2->click();
      EXPECT_EQ(w->dw_1->RowCount(), 5);
      EXPECT_EQ(w->dw_1->GetItemString(4, "id"), "4");
      EXPECT_EQ(w->dw_1->GetItemString(5, "id"), "5");
      EXPECT_EQ(w->dw_1->GetRow(), 5);
    });
    open(m.name);
    // Checked after the window has closed, so any write during the adds would show as a count
    // above 3.
    EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table), "3");
  }
  // after a deletion the proposal may repeat a number; nothing is said
  sql("DELETE FROM jfsp WHERE id = 2");
  // After row 2 is deleted, two rows are read, so the proposal is 2 + 1 = 3, which row 3 still
  // holds. The test only checks that 3 is proposed.
  on<catalogue_editor>("w_setjfsp", [](catalogue_editor* w) {
    w->cb_2->click();
    EXPECT_EQ(w->dw_1->GetItemString(3, "id"), "3");
  });
  open("w_setjfsp");
}

// For each member, one row is added and filled, then saved. The test checks the commit, the row
// count of 4, and the word the window leaves behind.
TEST_F(Editors, SaveCommitsThenAnswersAsTheMemberSays) {
  for (const Member& m : members) {
    SCOPED_TRACE(m.name.toStdString());
    ui->expect("提示信息", "提交成功!");
    // A window that stays open is saved a second time with no changes, and that save shows the
    // same box again.
    if (!m.closeOnSave) ui->expect("提示信息", "提交成功!");  // a second save of nothing new
    bool inTransaction = true;
    on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
      w->cb_2->click();
      fillNewRow(w, 4);
      w->cb_1->click();
      // Captured inside the callback because the transaction state matters right after the save,
      // while the window is still open.
      inTransaction = rt::sqlca().inTransaction();
      if (!m.closeOnSave) {
        EXPECT_NE(rt::findWindow(m.name), nullptr);
        EXPECT_EQ(rt::message().StringParm, "before");
        // Zero modified rows after the save means the grid took the saved state as its new
        // starting point.
        EXPECT_EQ(w->dw_1->ModifiedCount(), 0);
        w->cb_1->click();
        w->cb_3->click();
      }
    });
    EXPECT_TRUE(open(m.name, "before"));
    EXPECT_FALSE(inTransaction);
    EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table), "4");
    // A window that closes on save hands back its save word, and `w_setautopoints` hands back
    // `CHG_AUTOPOINTS`. The other windows are closed with the exit button and hand back their exit
    // word.
    EXPECT_EQ(rt::message().StringParm, m.closeOnSave ? m.saveWord.value_or("before") : *m.exitWord);
    EXPECT_TRUE(ui->allShown());
  }
  // the fuel product's own columns outside the grid are left alone
  EXPECT_EQ(rows("SELECT id || '|' || ifnull(frist, '-') || '|' || ifnull(jfspsl, '-') FROM jfsp ORDER BY id"),
            "1|-|4;2|-|5;3|-|6;4|-|-");
}

// `w_setautopoints` still shows the box and hands back its save word when nothing was edited.
TEST_F(Editors, SaveWithoutChangeStillCommitsAndAnswers) {
  ui->expect("提示信息", "提交成功!");
  on<catalogue_editor>("w_setautopoints", [](catalogue_editor* w) { w->cb_1->click(); });
  EXPECT_TRUE(open("w_setautopoints"));
  EXPECT_EQ(rt::message().StringParm, "CHG_AUTOPOINTS");
}

// The price edit on row 1 and an added row with a 51-character name are saved together. The name
// is refused, so the earlier price update must be undone as well.
TEST_F(Editors, RefusedSaveRollsBackAllOfItAndKeepsTheEdits) {
  // an over-long name is refused by the table after the price change went through
  ui->expect("数据库出错");
  ui->expect("提示信息", "提交成功!");
  on<catalogue_editor>("w_setjfsp", [&](catalogue_editor* w) {
    // A mantissa of 799 with scale 2 is 7.99.
    w->dw_1->SetItem(1, "petrolprice", rt::Decimal::fromMantissa(799, 2));
    w->cb_2->click();
    w->dw_1->SetItem(4, "jfsp", QString(51, QChar('x')));
    w->cb_1->click();
    EXPECT_TRUE(ui->shown.back().text.startsWith("错误号=")) << ui->shown.back().text.toStdString();
    EXPECT_TRUE(ui->shown.back().text.contains("原因为："));
    EXPECT_FALSE(rt::sqlca().inTransaction());
    // The stored price 7.5 shows that the price update was rolled back along with the refused
    // insert.
    EXPECT_EQ(scalar("SELECT petrolprice FROM jfsp WHERE id = 1"), "7.5");
    EXPECT_EQ(scalar("SELECT count(*) FROM jfsp"), "3");
    EXPECT_NE(rt::findWindow("w_setjfsp"), nullptr);
    // Two modified rows, the price edit and the new row, are still pending in the grid.
    EXPECT_EQ(w->dw_1->ModifiedCount(), 2);
    // corrected, the same edits save
    w->dw_1->SetItem(4, "jfsp", QString("98#"));
    // The same two pending edits, now with a valid name, commit together. That gives the 7.99
    // price and the new row 4 checked below.
    w->cb_1->click();
  });
  EXPECT_TRUE(open("w_setjfsp"));
  EXPECT_EQ(rows("SELECT id || '|' || jfsp || '|' || ifnull(petrolprice, '-') FROM jfsp ORDER BY id"),
            "1|92#|7.99;2|95#|8.1234;3|0#|7.2;4|98#|-");
}

// A save whose COMMIT fails: the database error box with its reason, no success, the table as
// it was, the typed change still in the grid and nothing held.
TEST_F(Editors, AFailedCommitSavesNothingAndKeepsTheEdit) {
  // The price is typed through the table's own line editor instead of `SetItem`, so the save runs
  // on an edit made the way an operator makes it.
  ui->expect("数据库出错");
  on<catalogue_editor>("w_setjfsp", [&](catalogue_editor* w) {
    testsupport::Driver d(w);
    auto* table = qobject_cast<QTableView*>(w->dw_1->itemView());
    ASSERT_NE(table, nullptr);
    // The model's column is found by name through `sectionOf`, because the grid's column order is
    // not fixed in the test.
    const QModelIndex cell = table->model()->index(0, w->dw_1->model()->sectionOf("petrolprice"));
    table->setCurrentIndex(cell);
    table->edit(cell);
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "7.99");
    QTest::keyClick(editor, Qt::Key_Return);
    // Makes the next COMMIT fail with SQLite's disk-full code, so the statements themselves
    // succeed and only the commit fails.
    testsupport::failNextCommit(SQLITE_FULL);
    d.click("cb_1");
    EXPECT_TRUE(ui->allShown());
    EXPECT_TRUE(ui->shown.back().text.contains("磁盘已满")) << ui->shown.back().text.toStdString();
    EXPECT_NE(rt::findWindow("w_setjfsp"), nullptr);
    // The typed price is still counted as one pending change after the failed commit.
    EXPECT_EQ(w->dw_1->ModifiedCount(), 1);
    expectNothingHeld();
  });
  open("w_setjfsp", "before");
  EXPECT_EQ(rt::message().StringParm, "before");
  // Read through `committed`, so a change left inside an open transaction would not count as
  // stored.
  EXPECT_EQ(committed("SELECT petrolprice FROM jfsp WHERE id = 1"), "7.5");
}

TEST_F(Editors, ChangeOfARowThatIsGoneIsAFailure) {
  ui->expect("数据库出错");
  // Row 2 is deleted behind the window after the grid has read it, so the update for row 2 finds
  // nothing to change.
  on<catalogue_editor>("w_setcardclass", [&](catalogue_editor* w) {
    sql("DELETE FROM card_class WHERE id = 2");
    w->dw_1->SetItem(2, "card_class", QString("白银"));
    w->cb_1->click();
  });
  open("w_setcardclass");
  // Only rows 1 and 3 remain, so the failed update neither put row 2 back nor inserted it.
  EXPECT_EQ(rows("SELECT id || card_class FROM card_class ORDER BY id"), "1金卡;3普通");
}

TEST_F(Editors, KeyColumnsFindTheRowByWhatWasRead) {
  // both columns of a card class are keys: a renumbered, renamed class is written back
  // to its old row
  ui->expect("提示信息", "提交成功!");
  // Both the id and the name are changed on row 3. The update must find the row by the values the
  // grid read (3 and its old name), or the table would still show id 3.
  on<catalogue_editor>("w_setcardclass", [&](catalogue_editor* w) {
    ASSERT_EQ(w->dw_1->RowCount(), 3);
    w->dw_1->SetItem(3, "card_class", QString("新卡"));
    w->dw_1->SetItem(3, "id", 4);
    w->cb_1->click();
  });
  open("w_setcardclass");
  // Id 3 is gone and 4 holds the new name, so the existing row was updated in place and no new row
  // was inserted.
  EXPECT_EQ(rows("SELECT id || card_class FROM card_class ORDER BY id"), "1金卡;2银卡;4新卡");
}

// After deletions the proposed number repeats one the table holds: the table refuses
// the row, nothing of the save remains, the row is made current for another number,
// and saved with it.
TEST_F(Editors, ProposedNumberTheTableHoldsIsRefusedAndCanBeRetyped) {
  for (const Member& m : members) {
    SCOPED_TRACE(m.name.toStdString());
    // Staff numbers are five-digit text, so the renumbering and the typed numbers use '00004' and
    // '00005' for that table.
    const bool text = m.table == "yuangong";
    // The table now holds ids 1, 2 and 4 in three rows, so the add proposes 3 + 1 = 4, which is
    // already taken.
    sql("UPDATE " + m.table + (text ? " SET id = '00004' WHERE id = '00003'" : " SET id = 4 WHERE id = 3"));
    ui->expect("数据库出错");
    ui->expect("提示信息", "提交成功!");
    on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
      w->cb_2->click();
      ASSERT_EQ(w->dw_1->GetItemString(4, "id"), text ? "00004" : "4");
      fillNewRow(w, 4);
      w->cb_1->click();
      const QString shown = ui->shown.back().text;
      // 2067 is SQLite's extended code for a UNIQUE constraint failure. The box must turn it into
      // a message about row 4's number instead of passing on the engine's text.
      EXPECT_TRUE(shown.startsWith("错误号=2067原因为：第4条记录的ID号")) << shown.toStdString();
      EXPECT_TRUE(shown.endsWith("ID号重复，请输入另一个ID号")) << shown.toStdString();
      EXPECT_FALSE(shown.contains("UNIQUE")) << shown.toStdString();
      EXPECT_FALSE(rt::sqlca().inTransaction());
      EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table), "3");
      // The refused row and its id column are made current, so the operator can type another
      // number straight away.
      EXPECT_EQ(w->dw_1->GetRow(), 4);
      EXPECT_EQ(w->dw_1->GetColumnName(), "id");
      EXPECT_NE(rt::findWindow(m.name), nullptr);
      w->dw_1->SetItem(4, "id", text ? rt::Value(QString("00005")) : rt::Value(5));
      w->cb_1->click();
      // Windows that stay open after a save are closed with the exit button so that `open` can
      // return.
      if (!m.closeOnSave) w->cb_3->click();
    });
    open(m.name);
    EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table), "4");
    // Compares against both the integer 5 and the text '00005', so one query covers the numeric
    // tables and the staff table.
    EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table + " WHERE id IN (5, '00005')"), "1");
    EXPECT_TRUE(ui->allShown());
  }
  // the fuel product that held the number keeps its price
  EXPECT_EQ(scalar("SELECT petrolprice FROM jfsp WHERE id = 4"), "7.2");
}

// A catalogue that cannot be read says so and never saves its empty grid.
TEST_F(Editors, UnreadCatalogueShowsTheErrorAndRefusesToSave) {
  for (const Member& m : members) {
    SCOPED_TRACE(m.name.toStdString());
    // Renaming the table makes the window's first read fail. Renaming it back inside the callback
    // shows that the refusal depends on the failed read, not on the table missing at save time.
    sql("ALTER TABLE " + m.table + " RENAME TO unread_copy");
    ui->expect("数据库出错");
    ui->expect("提示信息", "数据没有读出，不能保存!");
    on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
      EXPECT_TRUE(ui->shown.back().text.startsWith("数据读取失败，不能保存。")) << ui->shown.back().text.toStdString();
      EXPECT_FALSE(rt::sqlca().inTransaction());
      // The table is back before the save, so a save that went ahead would succeed. The test
      // expects the refusal box instead.
      sql("ALTER TABLE unread_copy RENAME TO " + m.table);
      w->cb_1->click();
      EXPECT_NE(rt::findWindow(m.name), nullptr);
      w->cb_3->click();
    });
    open(m.name, "before");
    EXPECT_EQ(rt::message().StringParm, m.exitWord.value_or("before"));
    EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table), "3");
    EXPECT_TRUE(ui->allShown());
  }
}

TEST_F(Editors, ExitAndCloseBoxDropTheEdits) {
  for (const Member& m : members) {
    SCOPED_TRACE(m.name.toStdString());
    on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
      w->cb_2->click();
      fillNewRow(w, 4);
      // Row 1's number is changed to 9 so that a dropped update can be checked along with the
      // dropped insert.
      w->dw_1->SetItem(1, "id", 9);
      w->cb_3->click();
    });
    EXPECT_TRUE(open(m.name, "before"));
    EXPECT_EQ(rt::message().StringParm, m.exitWord.value_or("before"));
    // Matches both '9' and 9 because the staff table stores text numbers. A count of 0 means
    // neither the insert nor the update reached the table.
    EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table + " WHERE id IN ('9', 9) OR id = 4"), "0");
    // the close box hands back no word
    on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
      // Closing through the window itself, not through the exit button.
      w->close();
      note(m.name);
    });
    EXPECT_TRUE(open(m.name, "before"));
    EXPECT_EQ(rt::message().StringParm, "before");
  }
}

TEST_F(Editors, DelEndReadsTheGridAgainAndOtherWordsStay) {
  // Runs for the fuel products and the exchange goods, the two members whose save word is
  // `SET_OK`.
  const std::pair<QString, QString> cases[] = {{"w_setjfsp", "jfsp"}, {"w_setjfdhsp", "jfdhsp"}};
  for (const auto& [name, table] : cases) {
    SCOPED_TRACE(name.toStdString());
    on<catalogue_editor>(name, [&](catalogue_editor* w) {
      if (name == "w_setjfdhsp") {
        EXPECT_FALSE(rt::sqlca().inTransaction());  // committed after the first read
      }
      // Set by hand to show that a timer tick passes over any word other than `DEL_END`.
      rt::message().StringParm = "SET_OK";  // left where it is
      w->cb_2->click();
      // The tick is called directly, so the check does not depend on how long the timer takes to
      // fire.
      w->onTimer();  // a tick of its own timer
      EXPECT_EQ(rt::message().StringParm, "SET_OK");
      EXPECT_EQ(w->dw_1->RowCount(), 4);
      sql("DELETE FROM " + table + " WHERE id = 1");
      rt::message().StringParm = "DEL_END";
      // Once `DEL_END` is seen, the window clears the parameter. The test pumps events until that
      // happens and then checks that the grid was read again.
      EXPECT_TRUE(testsupport::pumpUntil([] { return rt::message().StringParm.isEmpty(); }));
      // Three stored rows minus the deleted id 1 leaves two, and the unsaved row from the add is
      // gone after the new read.
      EXPECT_EQ(w->dw_1->RowCount(), 2);  // the unsaved row is dropped
      EXPECT_EQ(w->dw_1->GetItemString(1, "id"), "2");
      // the goods editor commits after every read
      if (name == "w_setjfdhsp") {
        EXPECT_FALSE(rt::sqlca().inTransaction());
      }
    });
    open(name);
  }
}

TEST_F(Editors, TypedNumberHeldByAnotherRowIsRefused) {
  // Windows whose ids are numbers. Staff text numbers are left out of this check.
  const QString numeric[] = {"w_setautopoints", "w_setjfsp", "w_setcardclass", "w_setcarclass", "w_setjfdhsp"};
  for (const QString& name : numeric) {
    SCOPED_TRACE(name.toStdString());
    ui->expect("错误信息", "当前ID号与第3条记录的ID号重复");
    on<catalogue_editor>(name, [&](catalogue_editor* w) {
      DataWindowControl* dw = w->dw_1;
      // `columnIndex` counts from 0, and `userEdit` takes a 1-based column, hence the + 1.
      int idCol = dw->definition()->columnIndex("id") + 1;
      EXPECT_EQ(dw->userEdit(1, idCol, "3"), 1);  // refused, the focus may move on
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      // The refused value is not kept, so row 1 still reads 1.
      EXPECT_EQ(dw->GetItemString(1, "id"), "1");
      EXPECT_EQ(dw->GetColumnName(), "id");
      // Moving to row 2 is allowed after the refusal, so the refusal does not lock the operator in
      // the cell.
      EXPECT_EQ(dw->SetRow(2), 1);
      // the row's own number again, a number past 16 bits that wraps onto 3, and a free one
      EXPECT_EQ(dw->userEdit(2, idCol, "2"), 1);
      // 65539 is 65536 + 3, yet it is accepted and stored in full. The comparison with row 3's
      // number 3 uses the whole value.
      EXPECT_EQ(dw->userEdit(2, idCol, "65539"), 1);
      EXPECT_EQ(dw->GetItemString(2, "id"), "65539");
      EXPECT_EQ(dw->userEdit(1, idCol, "7"), 1);
      EXPECT_EQ(dw->GetItemString(1, "id"), "7");
    });
    open(name);
    EXPECT_TRUE(ui->allShown());
  }
  // other columns are never compared
  on<catalogue_editor>("w_setjfsp", [&](catalogue_editor* w) {
    // Column 2 is the fuel name. Giving row 1 the name that row 2 already has raises no box.
    EXPECT_EQ(w->dw_1->userEdit(1, 2, "95#"), 1);
    EXPECT_EQ(w->dw_1->GetItemString(1, "jfsp"), "95#");
  });
  open("w_setjfsp");
}

TEST_F(Editors, ExportNeedsRightFiveAndRestoresTheFolder) {
  rt::dw::DataWindow* got = nullptr;
  int calls = 0;
  // Replaces the export function with a stub that records its grid and call count. It also changes
  // the working folder the way a file dialog can.
  rt::registerFunction(rt::fn::f_dw2excel, [&](rt::dw::DataWindow* arg, const QString&) {
    got = arg;
    ++calls;
    QDir::setCurrent(QDir::tempPath());  // the file dialog moved the folder (or was cancelled)
    return 1;
  });
  struct Case {
    QString oper;
    bool allowed;
  } cases[] = {{"0009", true}, {"0008", true}, {"0001", false}, {"0007", false}};
  for (const QString name : {"w_setjfsp", "w_setjfdhsp", "w_setyuangong"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((name + " " + c.oper).toStdString());
      // The operator id is a global read when the picture is clicked, so it is set before the
      // window opens.
      g_oprid = c.oper;
      calls = 0;
      got = nullptr;
      if (!c.allowed) ui->expect("提示！", "该柜员没有导出客户信息的权限！");
      on<catalogue_editor>(name, [&](catalogue_editor* w) {
        w->p_7->setFocus();
        // The picture shows its `_1` image while it holds focus, and switches to the plain image
        // after a permitted export.
        EXPECT_EQ(w->p_7->pictureName(), "image\\toExcel1_1.gif");
        w->p_7->click();
        EXPECT_EQ(calls, c.allowed ? 1 : 0);
        if (c.allowed) {
          EXPECT_EQ(got, static_cast<rt::dw::DataWindow*>(w->dw_1));
          // The window must return to the fixture's folder even though the stub moved it to the
          // temporary folder.
          EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
          EXPECT_EQ(w->p_7->pictureName(), "image\\toExcel1.gif");
        }
      });
      open(name);
      EXPECT_TRUE(ui->allShown());
    }
  }
  // Unregisters the stub so that later tests do not call into lambdas that capture this test's
  // locals.
  rt::registerFunction(rt::fn::f_dw2excel, nullptr);
}

TEST_F(Editors, GridsShowCodesFormatsAndOrder) {
  on<catalogue_editor>("w_setautopoints", [](catalogue_editor* w) {
    DataWindowControl* dw = w->dw_1;
    EXPECT_EQ(dw->GetItemString(1, "id"), "1");  // sorted by number
    EXPECT_EQ(dw->GetItemString(3, "id"), "3");
    auto col = [&](const char* c) { return dw->definition()->columnIndex(c) + 1; };
    // `LookUpDisplay` takes the column first and the row second. Row 1 stores a class number and
    // shows the class name.
    EXPECT_EQ(dw->LookUpDisplay(col("cardclass"), 1), "金卡");  // stores the class number
    EXPECT_EQ(dw->LookUpDisplay(col("cardclass"), 3), "9");     // no such class: as stored
    EXPECT_EQ(dw->LookUpDisplay(col("class"), 2), "按百分比");
    EXPECT_EQ(dw->LookUpDisplay(col("weishu"), 2), "四舍五入");
    EXPECT_EQ(dw->LookUpDisplay(col("weishu"), 1), "尾数舍弃");
    EXPECT_EQ(dw->Describe("cardclass.dddw.name"), "d_cardclass");
    EXPECT_EQ(dw->Describe("cardclass_t.text"), "对应加油卡类型");
  });
  open("w_setautopoints");
  on<catalogue_editor>("w_setjfsp", [](catalogue_editor* w) {
    // Column 3, row 2 holds 8.1234, which the price format shows with two decimals as "8.12".
    EXPECT_EQ(w->dw_1->displayText(3, 2), "8.12");
    EXPECT_EQ(w->dw_1->Describe("petrolprice_t.text"), "油价");
  });
  open("w_setjfsp");
  on<catalogue_editor>("w_setjfdhsp", [](catalogue_editor* w) {
    int points = w->dw_1->definition()->columnIndex("points") + 1;
    EXPECT_EQ(w->dw_1->displayText(points, 1), "100.00");
    EXPECT_EQ(w->dw_1->Describe("userd_t.text"), "已兑换数量");
  });
  open("w_setjfdhsp");
  on<catalogue_editor>("w_setcarclass", [](catalogue_editor* w) {
    EXPECT_EQ(w->dw_1->LookUpDisplay(2, 1), "金卡");  // shows and stores the name
    // The customer class column's drop-down reads all three card classes.
    rt::dw::DataWindow* child = w->dw_1->GetChild("card_class");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->RowCount(), 3);
  });
  open("w_setcarclass");
}

TEST_F(Editors, NamesAndNumbersTakeNoMoreThanTheirColumns) {
  const struct {
    QString window, column, limit;
  } cases[] = {{"w_setcardclass", "card_class", "10"}, {"w_setcarclass", "car_class", "10"},
               {"w_setjfdhsp", "jfdhsp", "20"},        {"w_setyuangong", "id", "5"},
               {"w_setyuangong", "name", "20"},        {"w_setcardclass", "id", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE((c.window + " " + c.column).toStdString());
    on<catalogue_editor>(c.window,
                         [&](catalogue_editor* w) { EXPECT_EQ(w->dw_1->Describe(c.column + ".edit.limit"), c.limit); });
    open(c.window);
  }
}

TEST_F(Editors, UnitConditionHidesNothing) {
  // Level 8 is below the top level, yet all three rows of the goods and staff tables are still
  // read.
  g_lev = "8";
  for (const QString name : {"w_setjfdhsp", "w_setyuangong"}) {
    on<catalogue_editor>(name, [](catalogue_editor* w) { EXPECT_EQ(w->dw_1->RowCount(), 3); });
    open(name);
  }
}

// Types "2" into row 1's id through the real cell editor. Row 2 already holds 2, so the box is
// shown and both the data and the view's text stay "1".
TEST_F(Editors, TypingIntoTheGridCellRunsTheCheck) {
  ui->expect("错误信息", "当前ID号与第2条记录的ID号重复");
  on<catalogue_editor>("w_setjfsp", [&](catalogue_editor* w) {
    auto* table = qobject_cast<QTableView*>(w->dw_1->itemView());
    ASSERT_NE(table, nullptr);
    QModelIndex cell = table->model()->index(0, w->dw_1->model()->sectionOf("id"));
    table->setCurrentIndex(cell);
    table->edit(cell);
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "2");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(w->dw_1->GetItemString(1, "id"), "1");
    EXPECT_EQ(table->model()->data(cell, Qt::DisplayRole).toString(), "1");
  });
  open("w_setjfsp");
}

TEST_F(Editors, OverLongCellsAndEmptiedNumbersAreRefusedAtTheCell) {
  const struct {
    QString window, column;
    int length;
  } tooLong[] = {{"w_setjfsp", "jfsp", 50},
                 {"w_setcardclass", "card_class", 10},
                 {"w_setcarclass", "car_class", 10},
                 {"w_setjfdhsp", "jfdhsp", 20},
                 {"w_setyuangong", "name", 20}};
  for (const auto& c : tooLong) {
    SCOPED_TRACE((c.window + " " + c.column).toStdString());
    // The box names the column's limit, for example 10 for a card class name.
    ui->expect("错误信息", "输入的内容不能超过" + QString::number(c.length) + "个字");
    on<catalogue_editor>(c.window, [&](catalogue_editor* w) {
      DataWindowControl* dw = w->dw_1;
      const QString before = dw->GetItemString(1, c.column);
      const int col = dw->definition()->columnIndex(c.column) + 1;
      // One character over the limit is refused with a stop sign, and the earlier value stays.
      EXPECT_NE(dw->userEdit(1, col, QString(c.length + 1, QChar(0x6CB9))), 0);
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      EXPECT_EQ(dw->GetItemString(1, c.column), before);
      EXPECT_EQ(dw->userEdit(1, col, QString(c.length, QChar(0x6CB9))), 1);  // the whole length is fine
    });
    open(c.window);
    EXPECT_TRUE(ui->allShown());
  }
  const QString numeric[] = {"w_setautopoints", "w_setjfsp", "w_setcardclass", "w_setcarclass", "w_setjfdhsp"};
  for (const QString& name : numeric) {
    SCOPED_TRACE(name.toStdString());
    ui->expect("错误信息", "ID号不能为空");
    on<catalogue_editor>(name, [&](catalogue_editor* w) {
      DataWindowControl* dw = w->dw_1;
      const int idCol = dw->definition()->columnIndex("id") + 1;
      // Clearing a number is refused in the cell, so the save never sees an empty id.
      EXPECT_NE(dw->userEdit(1, idCol, ""), 0);
      EXPECT_EQ(dw->GetItemString(1, "id"), "1");
    });
    open(name);
    EXPECT_TRUE(ui->allShown());
  }
  // No save wrote an empty id into the fuel products.
  EXPECT_EQ(scalar("SELECT count(*) FROM jfsp WHERE id IS NULL"), "0");
}

// Ctrl+V into a chosen cell not yet being edited pastes into it, cut to the column's limit,
// and the save writes it.
TEST_F(Editors, PasteIntoAChosenCellEditsIt) {
  // 14 characters against a column limit of 10, so only the first 10 are expected to be stored.
  const QString longName = QString(14, QChar(0x94bb));  // longer than the column's 10
  struct Case {
    QString pasted, stored;
  } cases[] = {{"柴油卡", "柴油卡"}, {longName, longName.left(10)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted.size());
    ui->expect("提示信息", "提交成功!");
    on<catalogue_editor>("w_setcardclass", [&](catalogue_editor* w) {
      auto* table = qobject_cast<QTableView*>(w->dw_1->itemView());
      ASSERT_NE(table, nullptr);
      const QModelIndex cell = table->model()->index(0, w->dw_1->model()->sectionOf("card_class"));
      // The cell is made current with no editor open, so Ctrl+V goes to the table view itself.
      table->setFocus();
      table->setCurrentIndex(cell);
      QApplication::clipboard()->setText(c.pasted);
      QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
      w->cb_1->click();
      // The card class window stays open after a save, so it is closed with the exit button.
      w->cb_3->click();
    });
    open("w_setcardclass", "before");
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(scalar("SELECT card_class FROM card_class WHERE id = 1"), c.stored);
  }
}

// After 新增 the keys go into the new row's number, typed or pasted with Ctrl+V, even when
// another column was current before; Tab takes it and moves on to the next column.
TEST_F(Editors, KeysAfterAddGoIntoTheProposedNumber) {
  struct Way {
    const char* what;
    std::function<void(testsupport::Driver&, const QString&)> give;
  } ways[] = {
      {"typed", [](testsupport::Driver& d, const QString& number) { d.keys(number); }},
      {"pasted",
       [](testsupport::Driver& d, const QString& number) {
         QApplication::clipboard()->setText(number);
         d.key(Qt::Key_V, Qt::ControlModifier);
       }},
  };
  for (const Member& m : members) {
    // Each way is tried on every member, with a number that fits that member's id column.
    const QString number = m.name == "w_setyuangong" ? "00077" : "77";  // staff numbers have five digits
    for (const Way& way : ways) {
      SCOPED_TRACE((m.name + " " + way.what).toStdString());
      on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
        testsupport::Driver d(w);
        // `#2.name` gives the name of the grid's second column, so the earlier click lands outside
        // the id column.
        const QString second = w->dw_1->Describe("#2.name");
        d.clickCell("dw_1", 1, second);  // the operator was in another column
        d.click("cb_2");
        const long row = w->dw_1->RowCount();
        // The new row is the last row and becomes current.
        EXPECT_EQ(w->dw_1->GetRow(), row);
        // Focus must be inside the grid for the keys that follow to reach the cell.
        ASSERT_TRUE(w->dw_1->isAncestorOf(QApplication::focusWidget())) << d.focused().toStdString();
        way.give(d, number);
        d.key(Qt::Key_Tab);
        EXPECT_EQ(w->dw_1->GetItemString(row, "id"), number);
        EXPECT_EQ(w->dw_1->GetRow(), row);
        // Tab accepts the number and moves the focus to the next column of the same row.
        EXPECT_NE(w->dw_1->GetColumnName(), "id");  // on to the next column
        EXPECT_TRUE(w->dw_1->isAncestorOf(QApplication::focusWidget()));
      });
      open(m.name);
      EXPECT_TRUE(ui->allShown());
    }
  }
}

// A number the grid holds twice, found by 保存: after its box the grid has the focus on the
// later row's number, and the digits typed next go there and nowhere else, wherever the
// operator was before; the number is then saved.
TEST_F(Editors, KeysAfterARepeatedNumberAtSaveGoIntoThatNumber) {
  for (const Member& m : members) {
    SCOPED_TRACE(m.name.toStdString());
    const bool text = m.table == "yuangong";
    const QString typed = text ? "00009" : "9";
    // Makes the proposed number 4 collide with a stored row, as in the refused-save test above.
    sql("UPDATE " + m.table + (text ? " SET id = '00004' WHERE id = '00003'" : " SET id = 4 WHERE id = 3"));
    ui->expect("数据库出错");
    ui->expect("提示信息", "提交成功!");
    on<catalogue_editor>(m.name, [&](catalogue_editor* w) {
      testsupport::Driver d(w);
      DataWindowControl* dw = w->dw_1;
      d.click("cb_2");
      fillNewRow(w, 4);
      d.clickCell("dw_1", 1, dw->Describe("#2.name"));  // the operator was in another row's cell
      // Reads every cell row by row into one flat list, so one comparison shows that nothing but
      // the intended cell changed.
      auto cells = [dw] {
        QStringList all;
        for (long r = 1; r <= dw->RowCount(); ++r)
          for (int c = 1; c <= dw->columnCount(); ++c) all << dw->GetItemString(r, c);
        return all;
      };
      QStringList expected = cells();
      // Row 4 starts at index 3 × columnCount. With 5 columns and id at index 0, that is 15.
      expected[3 * dw->columnCount() + dw->definition()->columnIndex("id")] = typed;  // row 4's number
      d.click("cb_1");
      // The collision box must have been shown before the typed digits are checked.
      ASSERT_TRUE(ui->shown.back().text.endsWith("请输入另一个ID号"));
      ASSERT_TRUE(dw->isAncestorOf(QApplication::focusWidget())) << d.focused().toStdString();
      d.keys(typed);
      d.key(Qt::Key_Tab);
      EXPECT_EQ(cells().join(" | ").toStdString(), expected.join(" | ").toStdString());
      d.click("cb_1");
      if (!m.closeOnSave) w->cb_3->click();
    });
    open(m.name);
    EXPECT_TRUE(ui->allShown());
    // Exactly one row holds the retyped number, and the table grew from 3 to 4 rows.
    EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table + " WHERE id = '" + typed + "'"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM " + m.table), "4");
  }
}

// A number typed at the cell that another row holds: its box, the cell keeps its number, and
// Tab moves on to the next column, where the grid's cell and the list's column agree.
TEST_F(Editors, RepeatedNumberTypedAtTheCellLetsTabMoveOn) {
  ui->expect("错误信息", "当前ID号与第2条记录的ID号重复");
  on<catalogue_editor>("w_setjfsp", [&](catalogue_editor* w) {
    testsupport::Driver d(w);
    DataWindowControl* dw = w->dw_1;
    // The typed "2" collides with row 2, so the box from the start of this test is shown when Tab
    // leaves the cell.
    d.typeCell("dw_1", 1, "id", "2");
    d.key(Qt::Key_Tab);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(dw->GetItemString(1, "id"), "1");
    EXPECT_EQ(dw->GetRow(), 1);
    EXPECT_EQ(dw->GetColumnName(), "jfsp");
    // The view's current cell must match the window's current column, or later keys would go to a
    // different cell from the one the window reports.
    EXPECT_EQ(dw->itemView()->currentIndex(), dw->model()->index(0, dw->model()->sectionOf("jfsp")));
    EXPECT_TRUE(dw->isAncestorOf(QApplication::focusWidget()));
  });
  open("w_setjfsp");
}

// A drop-down list of card classes that cannot be read is told, not shown as numbers without
// a word; the next read of the grid reads it again.
TEST_F(Editors, UnreadDropDownListIsToldAndReadAgain) {
  // Both grids take their drop-down from `card_class`, so renaming that table leaves the drop-down
  // unread while the grid itself can still be read.
  const std::pair<QString, QString> cases[] = {{"w_setautopoints", "cardclass"}, {"w_setcarclass", "card_class"}};
  for (const auto& [name, column] : cases) {
    SCOPED_TRACE(name.toStdString());
    sql("ALTER TABLE card_class RENAME TO unread_copy");
    ui->expect("数据库错误");
    on<catalogue_editor>(name, [&](catalogue_editor* w) {
      EXPECT_TRUE(ui->allShown());
      sql("ALTER TABLE unread_copy RENAME TO card_class");
      // `DEL_END` makes the window read the grid again, and the test expects that read to fetch
      // the drop-down again as well.
      rt::message().StringParm = "DEL_END";
      EXPECT_TRUE(testsupport::pumpUntil([] { return rt::message().StringParm.isEmpty(); }));
      const int col = w->dw_1->definition()->columnIndex(column) + 1;
      EXPECT_EQ(w->dw_1->LookUpDisplay(col, 1), "金卡");
      // The drop-down now holds all three card classes, and row 1's stored value shows as its
      // class name.
      EXPECT_EQ(w->dw_1->GetChild(column)->RowCount(), 3);
    });
    open(name);
    EXPECT_TRUE(ui->allShown());
  }
}
