// The stored-value payment window: opening, card lookup, goods lines and the posting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include "redeem_fixture.h"
#include "support/driver.h"
#include "varnel/redeem/w_post.h"

using redeemtest::RedeemFolder;
using testsupport::Driver;

namespace {
class Post : public RedeemFolder {
 protected:
  void SetUp() override {
    RedeemFolder::SetUp();
    addCard("000001", "100");
    sql("UPDATE sell_user SET dw = '运输公司' WHERE id = '000001'");
    addCard("000002", "100", "1");
    addCard("000003", "100", "2");
    addCard("000004", "100", "3");
    addCard("000005", "100", "");
    addCard("000006", "100", "7");
  }
  // Swipe mode on card 000001; runs f on the window through a driver while it is open.
  bool onCard(const std::function<void(w_post*, Driver&)>& f, const QString& card = "000001") {
    g_hkbz = "0";
    vg_cardno = card;
    return drive<w_post>("w_post", [&](w_post* w) {
      Driver d(w);
      f(w, d);
    });
  }
  // Lines of unit price and quantity typed into the list as the operator does: each cell
  // typed and Enter pressed, which moves to the quantity and on to a new line; a cell left
  // empty is passed with Enter alone. The last quantity is left in its open editor, as when
  // the operator goes on to the OK picture.
  static void lines(Driver& d, std::initializer_list<std::pair<const char*, const char*>> ls) {
    long row = 1;
    for (auto [price, num] : ls) {
      const bool last = row == long(ls.size());
      if (price) d.typeCell("dw_1", row, "unitprice", price);
      d.key(Qt::Key_Return);
      if (num) d.typeCell("dw_1", row, "sell_num", num);
      if (!last) d.key(Qt::Key_Return);
      ++row;
    }
  }
  QString card(const char* col) { return scalar(QString("SELECT %1 FROM sell_user WHERE id = '000001'").arg(col)); }
};
}  // namespace

TEST_F(Post, HandedOverNumberInSwipeMode) {
  const struct {
    const char* vg;
    const char* title;
    const char* text;
  } cases[] = {
      {"FFFFFF", "提示!", "该卡号不存在或该户已销户!"},
      {"999999", "提示!", "该卡号不存在或该户已销户!"},
      {"00001", "错误!", "卡号有误错误!"},
      {"0000001", "错误!", "卡号有误错误!"},
      {"0001", "错误!", "卡号有误错误!"},
      {"001", "错误!", "读卡器或划卡错误!"},
      {"", "错误!", "读卡器或划卡错误!"},
      {"000002", "提示!", "该卡已冻结!"},
      {"000003", "提示!", "该卡已挂失!"},
      {"000004", "提示!", "该卡已销户!"},
      {"000005", "提示!", "该卡状态错!"},
      {"000006", "提示!", "该卡状态错!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vg);
    ui->expect(c.title, c.text);
    EXPECT_FALSE(onCard([](w_post*, Driver&) {}, c.vg)) << "the window closes at once";
    EXPECT_TRUE(ui->allShown());
  }
}

TEST_F(Post, GoodCardIsShownWithOneNumberedLine) {
  sql("INSERT INTO sell_temp (unitprice, sell_num) VALUES (1, 1)");
  EXPECT_TRUE(onCard([&](w_post* w, Driver&) {
    EXPECT_EQ(w->sle_1->text(), "000001");
    EXPECT_EQ(w->sle_2->text(), "张三");
    EXPECT_EQ(w->sle_3->text(), "运输公司");
    EXPECT_EQ(w->sle_4->text(), "100元");
    EXPECT_EQ(w->dw_1->RowCount(), 1) << "the old lines are gone";
    EXPECT_EQ(w->dw_1->GetItemString(1, "id"), "1");
    EXPECT_EQ(w->v_number, 1);
    EXPECT_EQ(vg_cardno, "");
    EXPECT_FALSE(w->timerActive());
    EXPECT_FALSE(rt::sqlca().inTransaction()) << "nothing is held while the operator types";
  }));
  testsupport::expectNoOpenTransaction("after the window");
  EXPECT_EQ(committed("SELECT count(*) FROM sell_temp"), "0") << "the emptying at opening is committed";
}

// Another station's lines left in the work table after this window opened are not charged.
TEST_F(Post, OnlyTheWindowsOwnLinesAreCharged) {
  EXPECT_TRUE(onCard([&](w_post* w, Driver& d) {
    sql("INSERT INTO sell_temp (id, unitprice, sell_num) VALUES (90, 50, 1)");
    lines(d, {{"2.5", "2"}});
    d.click("p_2");
    EXPECT_TRUE(w->isClosing());
  }));
  EXPECT_EQ(card("ye"), "95");
  EXPECT_EQ(scalar("SELECT fse FROM lsz"), "5");
}

TEST_F(Post, ManualModeWaitsAndLooksUpTheNumberAsTyped) {
  g_hkbz = "1";
  vg_cardno = "000001";
  drive<w_post>("w_post", [&](w_post* w) {
    Driver d(w);
    EXPECT_EQ(vg_cardno, "000001") << "neither read nor cleared";
    EXPECT_EQ(w->sle_2->text(), "");
    EXPECT_EQ(w->dw_1->RowCount(), 0);
    d.type("sle_1", "000001");
    d.press("sle_1", Qt::Key_Return);  // a Tab stroke moves on; the loss of focus looks up
    EXPECT_TRUE(testsupport::pumpUntil([&] { return w->sle_2->text() == "张三"; }));
    EXPECT_EQ(w->dw_1->RowCount(), 1);
  });
  drive<w_post>("w_post", [&](w_post* w) {
    Driver d(w);
    d.type("sle_1", "1");  // not padded
    ui->expect("提示!", "该卡号不存在或该户已销户!");
    QPointer<w_post> alive(w);
    d.leave("sle_1");
    ASSERT_TRUE(!alive || alive->isClosing()) << "the refused card closes the window";
    if (alive) {
      EXPECT_EQ(alive->insert_sell_temp(), -1) << "nothing is posted once the window closes";
    }
  });
}

TEST_F(Post, PostingChargesTheTotalInOneCommit) {
  const struct {
    const char* name;
    std::initializer_list<std::pair<const char*, const char*>> lines;
    const char* code;
    const char* fse;
    const char* ye;
  } cases[] = {
      {"two lines", {{"10", "2"}, {"5.5", "1"}}, "1", "25.5", "74.5"},
      {"equal to the balance", {{"50", "2"}}, "1", "100", "0"},
      // a line priced 0 ends the entry, so it is typed last
      {"unpriced lines left out", {{"30", "1"}, {"7", nullptr}, {nullptr, "2"}, {"0", "3"}}, "1", "30", "70"},
      {"negative total", {{"-20", "1"}, {"5", "1"}}, "3", "-15", "115"},
      {"zero total", {{"10", "1"}, {"-10", "1"}}, "1", "0", "100"},
      {"rounded to cents", {{"0.3333", "3"}}, "1", "1", "99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM lsz");
    sql("UPDATE sell_user SET ye = 100, scye = 500 WHERE id = '000001'");
    rt::message().StringParm = "";
    EXPECT_TRUE(onCard([&](w_post* w, Driver& d) {
      d.type("sle_2", "李四");  // typed over: the journal takes what stands there
      lines(d, c.lines);
      d.click("p_2");
      EXPECT_TRUE(w->isClosing());
    }));
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(scalar("SELECT rq || '|' || user_id || '|' || tsncode || '|' || user_name || '|' || user_dw || '|' || "
                     "fse || '|' || ye || '|' || bz FROM lsz"),
              QString("2026-12-12 10:30:00|000001|%1|李四|运输公司|%2|%3|0").arg(c.code, c.fse, c.ye));
    EXPECT_EQ(card("ye"), c.ye);
    EXPECT_EQ(card("scye"), "100") << "the balance before the payment";
  }
}

TEST_F(Post, RefusalsAndFailuresRollBackAndClose) {
  sql("INSERT INTO sell_temp (unitprice, sell_num) VALUES (1, 1)");
  const struct {
    const char* name;
    std::initializer_list<std::pair<const char*, const char*>> lines;
    const char* before;  // a statement run just before the posting
    const char* title;
    const char* text;
  } cases[] = {
      {"no line", {}, nullptr, "错误", "数据保存失败!"},
      {"only unpriced lines", {{"3", nullptr}, {"0", "2"}}, nullptr, "错误", "数据保存失败!"},
      {"balance too small", {{"100.01", "1"}}, nullptr, "提示信息", "余额不足!帐户余额为100元"},
      {"card frozen since", {{"1", "1"}}, "UPDATE sell_user SET bz = 1 WHERE id = '000001'", "错误", "数据保存失败!"},
      {"card gone since", {{"1", "1"}}, "DELETE FROM sell_user WHERE id = '000001'", "错误", "数据保存失败!"},
      {"journal refuses the name", {{"1", "1"}}, nullptr, "错误", "数据保存失败!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt::message().StringParm = "";
    EXPECT_TRUE(onCard([&](w_post* w, Driver& d) {
      std::optional<rt::Unit> own;
      if (c.before) {
        ui->allowHeld(c.text);  // this test's own work stays open on purpose
        own.emplace(rt::sqlca());
        ASSERT_EQ(rt::sqlca().Exec(c.before), 0) << rt::sqlca().SQLErrText.toStdString();
      }
      if (QString(c.name).startsWith("journal")) d.type("sle_2", "一二三四五六七八九十十一");
      lines(d, c.lines);
      ui->expect(c.title, c.text);
      d.click("p_2");
      EXPECT_TRUE(w->isClosing());
      // the change made before is this test's own work, still open: the failed posting
      // undid only its own
      EXPECT_EQ(rt::sqlca().inTransaction(), c.before != nullptr);
      own.reset();
    }));
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_EQ(scalar("SELECT count(*) FROM lsz"), "0");
    EXPECT_EQ(card("ye"), "100");
    EXPECT_EQ(card("bz"), "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM sell_temp"), "0") << "the failed posting's lines are undone";
  }
}

TEST_F(Post, RefusalClosesTheSwipeDialog) {
  onCard([&](w_post*, Driver& d) {
    rt::Open("w_readcard");
    ASSERT_NE(rt::findWindow("w_readcard"), nullptr);
    ui->expect("错误", "数据保存失败!");
    d.click("p_2");
    EXPECT_EQ(rt::findWindow("w_readcard"), nullptr);
  });
}

TEST_F(Post, LineEntryWithEnter) {
  // the cell's editor open with the focus, holding `text`
  auto editing = [](w_post* w, long row, int col, const QString& text) {
    auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    auto* table = qobject_cast<QTableView*>(w->dw_1->itemView());
    ASSERT_TRUE(ed && table && table->isAncestorOf(ed)) << "no cell editor has the focus";
    EXPECT_EQ(table->indexAt(ed->mapTo(table->viewport(), ed->rect().center())),
              table->model()->index(int(row - 1), col - 1));
    EXPECT_EQ(ed->text(), text);
  };
  onCard([&](w_post* w, Driver& d) {
    auto* dw = w->dw_1;
    // unit price column: Enter moves on to the quantity
    d.typeCell("dw_1", 1, "unitprice", "12.5");
    d.key(Qt::Key_Return);
    EXPECT_EQ(dw->GetColumn(), 3);
    EXPECT_EQ(dw->GetItemString(1, "unitprice"), "12.5");
    // a quantity that breaks the rule keeps the cell: one box, the editor open on it
    d.typeCell("dw_1", 1, "sell_num", "0");
    ui->expect("d_price", "输入数量应该 > 0");
    d.key(Qt::Key_Return);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(dw->RowCount(), 1);
    EXPECT_EQ(dw->GetColumn(), 3);
    EXPECT_EQ(dw->GetItemString(1, "sell_num"), "");
    editing(w, 1, 3, "0");
    // a good quantity on the last line adds the next numbered line
    d.typeCell("dw_1", 1, "sell_num", "2");
    d.key(Qt::Key_Return);
    EXPECT_EQ(dw->RowCount(), 2);
    EXPECT_EQ(dw->GetRow(), 2);
    EXPECT_EQ(dw->GetColumn(), 2);
    EXPECT_EQ(dw->GetItemString(1, "sell_num"), "2");
    EXPECT_EQ(dw->GetItemString(2, "id"), "2");
    EXPECT_EQ(w->v_number, 2);
    EXPECT_EQ(d.focused(), "grid") << "the keys go to the list, not to the editor it dropped";
    // an earlier line's quantity: on to the next line
    d.typeCell("dw_1", 1, "sell_num", "3");
    d.key(Qt::Key_Return);
    EXPECT_EQ(dw->RowCount(), 2);
    EXPECT_EQ(dw->GetRow(), 2);
    EXPECT_EQ(dw->GetColumn(), 2);
    EXPECT_EQ(dw->GetItemString(1, "sell_num"), "3");
    // a line priced 0.00 ends the entry: with two lines on the OK picture
    d.typeCell("dw_1", 2, "unitprice", "0");
    d.key(Qt::Key_Return);
    d.typeCell("dw_1", 2, "sell_num", "1");
    d.key(Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->p_2);
  });
  // with the one line only: on the exit picture
  onCard([&](w_post* w, Driver& d) {
    d.typeCell("dw_1", 1, "unitprice", "0");
    d.key(Qt::Key_Return);
    d.typeCell("dw_1", 1, "sell_num", "1");
    d.key(Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->p_1);
  });
}

TEST_F(Post, PicturesAndKeys) {
  rt::message().StringParm = "keep";
  onCard([&](w_post* w, Driver& d) {
    w->p_1->setFocus();
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit1.gif");
    d.press("p_1", Qt::Key_Left);
    EXPECT_EQ(w->focusWidget(), w->p_2);
    EXPECT_EQ(w->p_2->pictureName(), "image\\lt_button1.gif");
    EXPECT_EQ(w->p_1->pictureName(), "image\\lt_exit.gif");
    d.press("p_2", Qt::Key_Right);
    EXPECT_EQ(w->focusWidget(), w->p_1);
    d.press("p_1", Qt::Key_Return);
    EXPECT_TRUE(w->isClosing());
  });
  onCard([&](w_post* w, Driver& d) {
    d.press("dw_1", Qt::Key_Escape);
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(rt::message().StringParm, "keep");
  EXPECT_EQ(scalar("SELECT count(*) FROM lsz"), "0");
}

TEST_F(Post, EnterOnTheOkPicturePosts) {
  onCard([&](w_post* w, Driver& d) {
    lines(d, {{"10", "1"}});
    d.press("p_2", Qt::Key_Return);
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(card("ye"), "90");
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
}

TEST_F(Post, ListTotalsItsLinesAndSavesOnlyPriceAndQuantity) {
  sql("INSERT INTO sell_temp (id, unitprice, sell_num) VALUES (50, 1, 1)");
  onCard([&](w_post* w, Driver& d) {
    rt::Unit unit;  // the lines saved here are undone at the end
    lines(d, {{"10", "2"}, {"5.5", "1"}, {"0.25", "0.5"}});
    ASSERT_EQ(w->dw_1->AcceptText(), 1);  // the quantity still in its editor
    EXPECT_EQ(w->dw_1->Describe("Evaluate('compute_1', 3)"), "25.625");
    EXPECT_EQ(w->dw_1->Describe("compute_1.format"), "0.00");
    EXPECT_EQ(w->dw_1->Describe("sell_num.format"), "0.0");
    ASSERT_EQ(w->dw_1->Update(), 1);
    // the database numbers the saved lines itself
    EXPECT_EQ(scalar("SELECT group_concat(id, ',') FROM sell_temp"), "51,52,53");
    EXPECT_EQ(scalar("SELECT group_concat(unitprice || 'x' || sell_num, ',') FROM sell_temp"), "10x2,5.5x1,0.25x0.5");
    unit.rollback();
  });
}

// Closed without a posting, the window leaves no work open for the next window to commit:
// the lines it emptied when it opened are there again.
TEST_F(Post, ClosingWithoutPostingLeavesNothingOpen) {
  const struct {
    const char* name;
    const char* card;
    std::function<void(Driver&)> close;
  } cases[] = {
      {"Esc", "000001", [](Driver& d) { d.press("dw_1", Qt::Key_Escape); }},
      {"exit picture", "000001", [](Driver& d) { d.click("p_1"); }},
      {"card refused", "000002", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM sell_temp");
    sql("INSERT INTO sell_temp (id, unitprice, sell_num) VALUES (50, 1, 1)");
    if (!c.close) ui->expect("提示!", "该卡已冻结!");
    onCard(
        [&](w_post* w, Driver& d) {
          c.close(d);
          EXPECT_TRUE(w->isClosing());
        },
        c.card);
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(scalar("SELECT count(*) FROM sell_temp"), "0") << "emptied and committed at opening";
  }
}

TEST_F(Post, OkPictureTakesTheQuantityStillBeingTyped) {
  sql("DELETE FROM lsz");
  EXPECT_TRUE(onCard([&](w_post* w, Driver& d) {
    lines(d, {{"10", "3"}});  // the quantity's editor still open
    d.click("p_2");           // the picture takes no focus: the cell's editor is still open
    EXPECT_TRUE(w->isClosing());
  }));
  EXPECT_EQ(scalar("SELECT fse FROM lsz"), "30");
}
