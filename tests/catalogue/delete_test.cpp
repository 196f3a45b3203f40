/*
 * Tests the six delete dialogs built on catalogue_delete. Each dialog asks for a key in sle_1,
 * checks it on Enter and again on OK (p_2), deletes the row, shows a success or failure box and
 * answers "DEL_END" through StringParm. Cancel (p_1) also answers, while the close box leaves the
 * reply slot as it was. The Dialog table lists each dialog's texts, and the fixture's on and open
 * helpers run a driver while the dialog is open and report whether it closed by itself. Further
 * tests cover keys that are not numbers, keys with spaces, refused and failed commits, an
 * unreadable table, and the editor re-reading its grid afterwards.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "catalogue_fixture.h"
#include "support/driver.h"
#include "varnel/catalogue/catalogue_delete.h"
#include "varnel/catalogue/catalogue_editor.h"

using cattest::Catalogue;
using cattest::typeEnter;

namespace {
struct Dialog {
  // The success and failure texts are prefix plus key plus 成功! or 失败!, so the key 2 in jfsp gives
  // 删除积分油品 2成功!.
  QString name, title, prompt, table, key, prefix, notFound, failTitle;
};
const Dialog dialogs[] = {
    {"w_deljfsp", " :::删除积分油品::: ", "请输入要删除的序号", "jfsp", "2", "删除积分油品 ", "该序号不存在!",
     "Asdfasdf"},
    {"w_delauto", " :::确认删除积分换算方案::: ", "请输入要删除的序号", "autopoints", "2", "删除自动积分序号 ",
     "该序号不存在!", "Asdfasdf"},
    {"w_delcardclass", " :::删除加油卡类型::: ", "请输入加油卡类型序号", "card_class", "2", "删除加油卡类型 ",
     "该序号不存在!", "Asdfasdf"},
    {"w_delcarclass", " :::删除分支机构::: ", "请输入客户类型序号", "car_class", "2", "客户类型 ", "该序号不存在!",
     "Asdfasdf"},
    {"w_deljfdhsp", " :::删除积分兑换商品::: ", "请输入需要删除的兑换商品编号", "jfdhsp", "2", "删除积分兑换商品 ",
     "该序号不存在!", "提示："},
    {"w_delyuangong", " :::删除分支机构::: ", "请输入营销柜员编号", "yuangong", "00002", "删除员工 ", "该员工不存在!",
     "Asdfasdf"},
};
// Employee ids are five-digit text keys; the other tables take numeric ids, so 9 names no row in
// them.
QString missingKey(const Dialog& d) { return d.table == "yuangong" ? "00009" : "9"; }
}  // namespace

class Deletes : public Catalogue {};

TEST_F(Deletes, ExistingKeyIsDeletedCommittedAndAnswered) {
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name.toStdString());
    ui->expect("提示：", d.prefix + d.key + "成功!");
    // Records whether a transaction was still open right after OK, so the test can require the
    // delete to be committed before the dialog closes.
    bool pending = true;
    on<catalogue_delete>(d.name, [&](catalogue_delete* w) {
      EXPECT_EQ(w->windowTitle(), d.title);
      EXPECT_EQ(w->st_1->text(), d.prompt);
      EXPECT_TRUE(w->sle_1->hasFocus());
      // A key that exists shows no box on Enter.
      typeEnter(w->sle_1, d.key);  // found: nothing is shown
      EXPECT_EQ(ui->shown.size(), 0u);
      w->p_2->click();
      pending = rt::sqlca().inTransaction();
    });
    EXPECT_TRUE(open(d.name));
    EXPECT_FALSE(pending);
    EXPECT_EQ(rt::message().StringParm, "DEL_END");
    // The fixture's three rows less the deleted one.
    EXPECT_EQ(scalar("SELECT count(*) FROM " + d.table), "2");
    EXPECT_EQ(scalar("SELECT count(*) FROM " + d.table + " WHERE id = '" + d.key + "'"), "0");
    ui->shown.clear();
  }
}

TEST_F(Deletes, MissingKeyIsRefusedOnEnterAndOnOk) {
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name.toStdString());
    // Queued twice: the missing key is refused once on Enter and again on OK.
    ui->expect("提示：", d.notFound);
    ui->expect("提示：", d.notFound);
    on<catalogue_delete>(d.name, [&](catalogue_delete* w) {
      typeEnter(w->sle_1, missingKey(d));
      EXPECT_TRUE(w->sle_1->hasFocus());
      EXPECT_EQ(w->sle_1->selectedText(), missingKey(d));
      w->p_2->click();  // checked again before the delete
      note(d.name);
    });
    // The dialog stays open after the refusals, and the "before" reply slot is left untouched.
    EXPECT_FALSE(open(d.name, "before"));
    EXPECT_EQ(rt::message().StringParm, "before");
    EXPECT_EQ(scalar("SELECT count(*) FROM " + d.table), "3");
    EXPECT_TRUE(ui->allShown());
  }
}

TEST_F(Deletes, NumericKeysThatAreNoNumbersNameNoRow) {
  sql("INSERT INTO jfsp (id, jfsp) VALUES (0, '零号')");
  // Empty, alphabetic, mixed, overflowing and fractional entries must each be refused and never
  // read as key 0.
  for (const QString typed : {"", "abc", "1x", "99999999999", "1.5"}) {
    SCOPED_TRACE(typed.toStdString());
    ui->expect("提示：", "该序号不存在!");
    on<catalogue_delete>("w_deljfsp", [&](catalogue_delete* w) {
      w->sle_1->SetText(typed);
      w->p_2->click();
      note("w_deljfsp");
    });
    EXPECT_FALSE(open("w_deljfsp"));
    // Four rows are the three fixture rows plus row 0, which survives every entry.
    EXPECT_EQ(scalar("SELECT count(*) FROM jfsp"), "4");  // not read as 0
  }
}

TEST_F(Deletes, WideKeysAndNumbersHeldOnce) {
  sql("INSERT INTO jfsp (id, jfsp) VALUES (70000, 'a'), (4464, 'b'), (5, 'c')");
  {
    // a second row with a number already held is refused by the table
    rt::Unit unit;
    // A duplicate id is rejected by the table with a UNIQUE constraint error.
    EXPECT_NE(rt::sqlca().Exec("INSERT INTO jfsp (id, jfsp) VALUES (5, 'd')"), 0);
    EXPECT_EQ(rt::sqlca().SQLDBCode, SQLITE_CONSTRAINT_UNIQUE);
  }
  ui->expect("提示：", "删除积分油品 70000成功!");
  // The typed leading space stays in the message, which therefore shows two spaces before 5.
  ui->expect("提示：", "删除积分油品  5成功!");
  on<catalogue_delete>("w_deljfsp", [&](catalogue_delete* w) {
    typeEnter(w->sle_1, "70000");
    w->p_2->click();
  });
  open("w_deljfsp");
  on<catalogue_delete>("w_deljfsp", [&](catalogue_delete* w) {
    typeEnter(w->sle_1, " 5");
    w->p_2->click();
  });
  open("w_deljfsp");
  // Each row is id followed by name, so 192# is id 1 with 92#; 70000 and 5 are gone and 4464
  // remains.
  EXPECT_EQ(rows("SELECT id || jfsp FROM jfsp ORDER BY id"), "192#;295#;30#;4464b");
}

TEST_F(Deletes, TextKeysAreCheckedAsTypedAndDeletedTrimmed) {
  // " 00001" is refused on Enter, where the text is checked as typed, while OK deletes 00001 and
  // names it without the space.
  ui->expect("提示：", "该员工不存在!");
  ui->expect("提示：", "删除员工 00001成功!");
  on<catalogue_delete>("w_delyuangong", [&](catalogue_delete* w) {
    typeEnter(w->sle_1, " 00001");
    w->p_2->click();
  });
  open("w_delyuangong");
  EXPECT_EQ(rows("SELECT id FROM yuangong ORDER BY id"), "00002;00003");
  ui->expect("提示：", "删除自动积分序号 3成功!");
  on<catalogue_delete>("w_delauto", [&](catalogue_delete* w) {
    // A trailing space on a numeric key still deletes row 3.
    w->sle_1->SetText("3 ");
    w->p_2->click();
  });
  open("w_delauto");
  EXPECT_EQ(rows("SELECT id FROM autopoints ORDER BY id"), "1;2");
}

TEST_F(Deletes, CancelAnswersAndTheCloseBoxDoesNot) {
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name.toStdString());
    on<catalogue_delete>(d.name, [&](catalogue_delete* w) {
      w->sle_1->SetText(d.key);
      w->p_1->click();
    });
    // Cancel closes the dialog and answers DEL_END while deleting nothing.
    EXPECT_TRUE(open(d.name));
    EXPECT_EQ(rt::message().StringParm, "DEL_END");
    on<catalogue_delete>(d.name, [&](catalogue_delete* w) {
      w->close();
      note(d.name);
    });
    // The close box also closes it, but the reply slot keeps "before".
    EXPECT_TRUE(open(d.name, "before"));
    EXPECT_EQ(rt::message().StringParm, "before");
    EXPECT_EQ(scalar("SELECT count(*) FROM " + d.table), "3");
  }
}

TEST_F(Deletes, RefusedDeleteIsRolledBackAndTheDialogStays) {
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name.toStdString());
    sql("CREATE TRIGGER no_delete BEFORE DELETE ON " + d.table + " BEGIN SELECT RAISE(ABORT, 'kept'); END");
    // Refused first with the dialog's own failure title, then accepted once the trigger is gone.
    ui->expect(d.failTitle, d.prefix + d.key + "失败!");
    ui->expect("提示：", d.prefix + d.key + "成功!");
    on<catalogue_delete>(d.name, [&](catalogue_delete* w) {
      w->sle_1->SetText(d.key);
      w->p_2->click();
      // The refusal leaves no transaction open, the dialog open with its key, and no reply.
      EXPECT_FALSE(rt::sqlca().inTransaction());
      EXPECT_NE(rt::findWindow(d.name), nullptr);
      EXPECT_EQ(w->sle_1->text(), d.key);
      EXPECT_EQ(rt::message().StringParm, "");
      sql("DROP TRIGGER no_delete");
      w->p_2->click();  // again, now allowed
    });
    EXPECT_TRUE(open(d.name));
    EXPECT_EQ(rt::message().StringParm, "DEL_END");
    EXPECT_EQ(scalar("SELECT count(*) FROM " + d.table), "2");
  }
}

// A deletion whose COMMIT fails is a failed one: the dialog's failure text, no success, the
// row kept, the dialog still open with no answer yet and nothing held.
TEST_F(Deletes, AFailedCommitDeletesNothing) {
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name.toStdString());
    ui->expect(d.failTitle, d.prefix + d.key + "失败!");
    on<catalogue_delete>(d.name, [&](catalogue_delete* w) {
      testsupport::Driver drv(w);
      drv.type("sle_1", d.key);
      drv.press("sle_1", Qt::Key_Return);
      // Armed after the Enter lookup, so only the delete's commit fails.
      testsupport::failNextCommit(SQLITE_FULL);
      drv.click("p_2");
      EXPECT_NE(rt::findWindow(d.name), nullptr);
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(rt::message().StringParm, "");
      expectNothingHeld();
    });
    open(d.name);
    // The row is still there in what is committed.
    EXPECT_EQ(committed("SELECT count(*) FROM " + d.table + " WHERE id = '" + d.key + "'"), "1");
  }
}

// A check that cannot read the table shows the database's error and never says the number
// does not exist; with the table back the same number is found.
TEST_F(Deletes, ACheckThatCannotReadShowsTheErrorNotMissing) {
  for (const QString table : {"jfdhsp", "jfsp"}) {
    const QString name = "w_del" + table;
    SCOPED_TRACE(name.toStdString());
    // Renamed away so the check cannot read the table; the box must carry the database's "no such
    // table" text, not the not-found text.
    sql("ALTER TABLE " + table + " RENAME TO unread_copy");
    ui->expect("数据库错误", "no such table: " + table);
    on<catalogue_delete>(name, [&](catalogue_delete* w) {
      typeEnter(w->sle_1, "2");
      EXPECT_TRUE(ui->allShown());
      sql("ALTER TABLE unread_copy RENAME TO " + table);
      w->sle_1->clear();
      typeEnter(w->sle_1, "2");  // found: nothing said
    });
    open(name);
    EXPECT_TRUE(ui->allShown());
    // Only the database error box appears; the retyped key after the rename back is found
    // silently.
    EXPECT_EQ(ui->shown.size(), 1u);
    ui->shown.clear();
  }
}

TEST_F(Deletes, EditorReadsItsGridAgainAfterTheDialog) {
  ui->expect("提示：", "删除积分油品 1成功!");
  on<catalogue_delete>("w_deljfsp", [&](catalogue_delete* w) {
    w->sle_1->SetText("1");
    w->p_2->click();
  });
  on<catalogue_editor>("w_setjfsp", [&](catalogue_editor* w) {
    // The cb_2 row is never saved, so the re-read drops it.
    w->cb_2->click();  // unsaved, dropped by the re-read
    w->cb_4->click();
    // The dialog's DEL_END is visible right after cb_4 returns, and the editor clears it once it
    // reads its grid again.
    EXPECT_EQ(rt::message().StringParm, "DEL_END");
    EXPECT_TRUE(testsupport::pumpUntil([] { return rt::message().StringParm.isEmpty(); }));
    // Of the three fixture rows, row 1 was deleted, so the grid holds two rows and starts with id
    // 2.
    EXPECT_EQ(w->dw_1->RowCount(), 2);
    EXPECT_EQ(w->dw_1->GetItemString(1, "id"), "2");
    // a cancel is read again the same way
    on<catalogue_delete>("w_deljfsp", [](catalogue_delete* d) { d->p_1->click(); });
    w->cb_2->click();
    w->cb_4->click();
    // A cancelled dialog also answers DEL_END, which triggers the same re-read and leaves two
    // rows.
    EXPECT_TRUE(testsupport::pumpUntil([] { return rt::message().StringParm.isEmpty(); }));
    EXPECT_EQ(w->dw_1->RowCount(), 2);
  });
  open("w_setjfsp");
}
