// The redemption behind the OK picture: checks, the one transaction, the receipt.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <sqlite3.h>

#include "redeem_fixture.h"
#include "rt/dw/print.h"
#include "rt/paths.h"
#include "varnel/redeem/w_usepoint.h"
#include "support/driver.h"
#include "support/other_station.h"

using redeemtest::RedeemFolder;

namespace {
class Redemption : public RedeemFolder {
 protected:
  void SetUp() override {
    RedeemFolder::SetUp();
    addCard("000001", "100");
    addGoods("牙膏", "30");
    sql("UPDATE sell_user SET cphm = '京B99999' WHERE id = '000001'");
  }
  // Opens on card 000001 and runs f with the window.
  void onCard(const std::function<void(w_usepoint*)>& f) {
    vg_cardno = "000001";
    ASSERT_TRUE(drive<w_usepoint>("w_usepoint", f));
  }
  // Puts the points to spend as the entry fields give them: one of a goods of that price, chosen
  // from the list (a goods made meanwhile is listed as after the goods editor). A text that no
  // goods can give is put into the field as it is.
  void points(w_usepoint* w, const QString& text) {
    if (!rt::IsNumber(text)) {
      w->sle_10->SetText(text);
      return;
    }
    const QString name = "积分" + text;
    testsupport::Driver d(w);
    if (w->ddlb_1->findText(name) < 0) {
      if (scalar("SELECT count(*) FROM jfdhsp WHERE jfdhsp = '" + name + "'") == "0") addGoods(name, text);
      rt::message().StringParm = "SET_OK";
      d.tick();
    }
    d.choose("ddlb_1", name);
    d.type("sle_num", "1");
  }
  QString balance() { return scalar("SELECT ye FROM sell_user WHERE id = '000001'"); }
  QString journalCount() { return scalar("SELECT count(*) FROM lsz"); }
};
}  // namespace

TEST_F(Redemption, UseWritesBalanceJournalAndGoodsCountInOneCommit) {
  rt::message().StringParm = "";
  QDir::setCurrent(QDir::tempPath());
  onCard([&](w_usepoint* w) {
    w->sle_num->SetText("2");
    w->sle_num_input_num();
    EXPECT_EQ(w->sle_10->text(), "60");
    ui->expect("提示", "请再次确认使用积分额:[60]分?", 1);
    w->p_2->click();
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(current_dir).canonicalPath()) << "working folder restored";
  EXPECT_FALSE(rt::sqlca().inTransaction()) << "nothing left open";
  EXPECT_EQ(balance(), "40");
  EXPECT_EQ(scalar("SELECT scfsrq FROM sell_user WHERE id = '000001'"), "2026-12-12 10:30:00");
  EXPECT_EQ(scalar("SELECT jfcs FROM sell_user WHERE id = '000001'"), "3");
  EXPECT_EQ(scalar("SELECT rq || '|' || user_id || '|' || tsncode || '|' || user_name || '|' || user_dw || '|' || "
                   "fse || '|' || ye || '|' || bz || '|' || dgy || '|' || jfsp || '|' || beiyong1 FROM lsz"),
            "2026-12-12 10:30:00|000001|1|张三|京B99999|60|40|0|无|牙膏|系统管理员");
  EXPECT_EQ(scalar("SELECT userd FROM jfdhsp WHERE jfdhsp = '牙膏'"), "1");
}

TEST_F(Redemption, NegativePointsAreAUseReversal) {
  sql("UPDATE sell_user SET ye = 20 WHERE id = '000001'");
  addGoods("退货", "25");
  onCard([&](w_usepoint* w) {
    w->sle_num->SetText("-2");
    testsupport::Driver(w).choose("ddlb_1", "退货");
    EXPECT_EQ(w->sle_10->text(), "-50");
    ui->expect("提示", "请再次确认使用积分额:[-50]分?", 1);
    w->p_2->click();
  });
  EXPECT_EQ(balance(), "70");
  EXPECT_EQ(scalar("SELECT jfcs FROM sell_user WHERE id = '000001'"), "2");
  EXPECT_EQ(scalar("SELECT scfsrq FROM sell_user WHERE id = '000001'"), "2026-01-02 08:00:00");
  EXPECT_EQ(scalar("SELECT tsncode || '|' || fse || '|' || ye FROM lsz"), "3|-50|70");
  EXPECT_EQ(scalar("SELECT userd FROM jfdhsp WHERE jfdhsp = '退货'"), "1");
}

TEST_F(Redemption, ChecksBeforeAnythingIsWritten) {
  const struct {
    const char* points;
    const char* title;
    const char* text;
  } cases[] = {
      {"", "错误", "输入必须是数字!"},
      {"abc", "错误", "输入必须是数字!"},
      // numbers too long to hold, once read as other values, and amounts beyond the column
      {"-9223372036854775808", "错误", "输入必须是数字!"},
      {"99999999999999999999", "错误", "输入必须是数字!"},
      {"-100000000000", "错误", "输入必须是数字!"},
      {"0", "错误！", "要使用的积分不能为零！"},
      {"0.000001", "错误！", "要使用的积分不能为零！"},
      {"100.02", "错误！", "要使用的积分不能大于原有的积分！差额0.02分"},
      {"250", "错误！", "要使用的积分不能大于原有的积分！差额150分"},
  };
  onCard([&](w_usepoint* w) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.points);
      points(w, c.points);
      const QString shown = w->sle_10->text();
      ui->expect(c.title, c.text);
      testsupport::Driver(w).click("p_2");
      EXPECT_TRUE(ui->allShown());
      EXPECT_FALSE(w->isClosing());
      EXPECT_EQ(w->sle_10->text(), shown) << "nothing cleared";
    }
  });
  EXPECT_EQ(balance(), "100");
  EXPECT_EQ(journalCount(), "0");
}

TEST_F(Redemption, ExcessUpToOneHundredthPasses) {
  onCard([&](w_usepoint* w) {
    points(w, "100.01");
    ui->expect("提示", "", 1);
    testsupport::Driver(w).click("p_2");
  });
  EXPECT_EQ(balance(), "-0.01");
}

TEST_F(Redemption, StockLimitOfTheGoods) {
  addGoods("限量", "1", "5", 4);
  addGoods("无限", "1", "", 100);
  addGoods("停兑", "1", "0", 0);
  const struct {
    const char* goods;
    bool accepted;
  } cases[] = {{"限量", true}, {"限量", false}, {"无限", true}, {"停兑", false}, {"不存在", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.goods);
    rt::message().StringParm = "";
    onCard([&](w_usepoint* w) {
      w->ddlb_1->setEditable(true);  // a goods text the list does not hold
      w->ddlb_1->setEditText(c.goods);
      w->sle_10->SetText("1");  // one of a goods priced 1
      if (c.accepted) ui->expect("提示", "", 1);
      else ui->expect(" 错误", "积分商品已经兑换完 ");
      testsupport::Driver(w).click("p_2");
      EXPECT_EQ(w->isClosing(), c.accepted);
    });
    EXPECT_TRUE(ui->allShown());
  }
  EXPECT_EQ(scalar("SELECT userd FROM jfdhsp WHERE jfdhsp = '限量'"), "5");
  EXPECT_EQ(scalar("SELECT userd FROM jfdhsp WHERE jfdhsp = '无限'"), "101");
  EXPECT_EQ(balance(), "98");
}

TEST_F(Redemption, CancelChangesNothing) {
  onCard([&](w_usepoint* w) {
    ui->expect("提示", "请再次确认使用积分额:[30.00]分?", 2);
    testsupport::Driver(w).click("p_2");
    EXPECT_FALSE(w->isClosing());
  });
  EXPECT_EQ(balance(), "100");
  EXPECT_EQ(journalCount(), "0");
  EXPECT_EQ(scalar("SELECT userd FROM jfdhsp"), "0");
}

TEST_F(Redemption, CardChangedSinceLoadingIsRefusedAndRolledBack) {
  const struct {
    const char* name;
    const char* change;
    const char* balanceAfter;
  } cases[] = {
      {"balance changed", "UPDATE sell_user SET ye = 90 WHERE id = '000001'", "90"},
      {"card frozen", "UPDATE sell_user SET bz = 1 WHERE id = '000001'", "100"},
      {"card gone, points equal to the balance", "DELETE FROM sell_user WHERE id = '000001'", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM sell_user");
    addCard("000001", "100");
    onCard([&](w_usepoint* w) {
      sql(c.change);
      points(w, "100");
      ui->expect("提示", "", 1);
      ui->expect("错误", "使用积分失败!");
      testsupport::Driver(w).click("p_2");
      EXPECT_FALSE(w->isClosing());
    });
    EXPECT_EQ(balance(), c.balanceAfter);
    EXPECT_EQ(journalCount(), "0");
    EXPECT_EQ(scalar("SELECT sum(userd) FROM jfdhsp"), "0");
  }
}

TEST_F(Redemption, FailedJournalInsertUndoesTheBalance) {
  // a customer name the journal cannot take (over 10 characters)
  onCard([&](w_usepoint* w) {
    w->sle_2->SetText("一二三四五六七八九十十一");
    ui->expect("提示", "", 1);
    ui->expect("错误", "使用积分失败!");
    testsupport::Driver(w).click("p_2");
    EXPECT_FALSE(w->isClosing());
  });
  EXPECT_EQ(balance(), "100");
  EXPECT_EQ(journalCount(), "0");
}

TEST_F(Redemption, EnterOnTheOkPictureAsksForExchangeAndCommitsNothingOfOthers) {
  onCard([&](w_usepoint* w) {
    // a salesperson remembered (its own unit) and other work still open
    // the salesperson list is hidden: no key reaches it, its event runs as the window runs it
    w->ddlb_2->setCurrentText("小王");
    w->ddlb_2_modified();
    rt::Unit other;
    ASSERT_EQ(rt::sqlca().Exec("UPDATE jfdhsp SET limter = 0"), 0);
    ui->allowHeld("积分商品已经兑换完 ");  // the other work stays open on purpose
    ui->expect(" 错误", "积分商品已经兑换完 ");
    w->p_2->setFocus();
    QTest::keyClick(w->p_2, Qt::Key_Return);
    EXPECT_TRUE(other.open());
    EXPECT_EQ(other.rollback(), 0);
  });
  EXPECT_EQ(scalar("SELECT count(*) FROM dgy WHERE dgy = '小王'"), "1");
  EXPECT_EQ(scalar("SELECT limter FROM jfdhsp"), "<null>") << "the stock query ends no other work";

  sql("UPDATE jfdhsp SET limter = NULL");
  onCard([&](w_usepoint* w) {
    w->p_2->setFocus();
    ui->expect("提示", "请再次确认兑换积分额:[30.00]分?", 1);
    QTest::keyClick(w->p_2, Qt::Key_Return);
  });
  EXPECT_EQ(balance(), "70");
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
}

TEST_F(Redemption, EnterPathLeavesTheFocusOnTheOkPicture) {
  onCard([&](w_usepoint* w) {
    w->activateWindow();
    for (const char* p : {"0", "x"}) {
      points(w, p);
      w->p_2->setFocus();
      ui->setLenient(true);
      QTest::keyClick(w->p_2, Qt::Key_Return);
      EXPECT_EQ(w->focusWidget(), w->p_2) << p;
      testsupport::Driver(w).click("p_2");
      EXPECT_EQ(w->focusWidget(), w->sle_10) << p;
    }
  });
}

TEST_F(Redemption, ReceiptOfTheRowJustWrittenIsPrinted) {
  if (!QFile::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "no pdftotext";
  sql("UPDATE xtcs SET name = '加油站甲'");
  const QString pdf = path("receipt.pdf");
  rt::dw::setPrintToPdf(pdf);
  rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", "1");
  onCard([&](w_usepoint* w) {
    EXPECT_TRUE(w->cbx_1->isChecked());
    ui->expect("提示", "", 1);
    ui->expect("打印提示", "请准备好打印机，按确定后打印");
    ui->expect("打   印   完   成", "数据送入打印机结束！");
    testsupport::Driver(w).click("p_2");
  });
  rt::dw::setPrintToPdf("");
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess p;
  p.start("pdftotext", {pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  EXPECT_TRUE(text.contains("牙膏")) << text.toStdString();
  EXPECT_TRUE(text.contains("000001")) << text.toStdString();
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
}

// Another station holds the database while the redemption's receipt is read: busy, the
// redemption is stored and its receipt can be printed again; it stands, once.
TEST_F(Redemption, AReceiptAnotherStationKeepsFromBeingReadSaysTheRedemptionIsStored) {
  const QString pdf = path("held.pdf");
  rt::dw::setPrintToPdf(pdf);
  rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", "1");
  testsupport::OtherStation other(path("data/points"));
  onCard([&](w_usepoint* w) {
    ui->expect("提示", "", 1);
    ui->expect("打印提示", "请准备好打印机，按确定后打印", 1, [&] { ASSERT_TRUE(other.holdAll()); });
    ui->expect("打   印   出   错", "", 1, [&] { other.release(); });
    testsupport::Driver(w).click("p_2");
  });
  rt::dw::setPrintToPdf("");
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.back().text, rt::Transaction::busyText() +
                                       "\r\n交易已经保存，小票没有打印。可以用“重打小票”补打，流水号:" +
                                       committed("SELECT lsh FROM lsz") + "。");
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(balance(), "70");
  EXPECT_EQ(committed("SELECT count(*) FROM lsz"), "1");
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
}

// The receipt printer of the settings is the run's printer from the receipt on, whatever the
// receipt then does, so the reprint the operator makes afterwards (which names no printer)
// comes out of it; a receipt printer that is not installed never becomes the run's printer,
// and a receipt that is not printed at all leaves the run's printer alone.
TEST_F(Redemption, TheReprintAfterAReceiptGoesToTheReceiptPrinter) {
  printers->add("办公室");
  printers->add("小票机");
  printers->defaultName = "办公室";
  sql("UPDATE xtcs SET name = '加油站甲'");
  sql("UPDATE sell_user SET ye = 1000 WHERE id = '000001'");
  sql("CREATE TABLE xtcs_kept AS SELECT * FROM xtcs");
  testsupport::OtherStation other(path("data/points"));
  enum class Meanwhile { Nothing, RowGone, Held };
  const QString printed = "打   印   完   成", failed = "打   印   出   错";
  const QString noRow = "错误：   没有找到要打印的交易记录",
                noPrinter = "错误：   打印交易清单出错！可能是没有安装打印机。";
  const struct {
    const char* what;
    const char* printFlag;
    const char* named;             // [PRINT] PRINTER
    const char* before;            // the run's printer before the redemption ("" the default)
    Meanwhile meanwhile;           // while the operator gets the printer ready
    QString receiptBox, saying;    // the receipt's last box and how its text starts ("" no print step)
    QString receiptOn, reprintOn;  // where the jobs went ("" nowhere)
  } cases[] = {
      {"printed", "1", "小票机", "", Meanwhile::Nothing, printed, "数据送入打印机结束！", "小票机", "小票机"},
      {"row not found", "1", "小票机", "", Meanwhile::RowGone, failed, noRow, "", "小票机"},
      {"read busy", "1", "小票机", "", Meanwhile::Held, failed, rt::Transaction::busyText(), "", "小票机"},
      {"named printer not installed", "1", "仓库", "", Meanwhile::Nothing, failed, noPrinter, "", "办公室"},
      {"not installed, the receipt printer set before", "1", "仓库", "小票机", Meanwhile::Nothing, failed, noPrinter,
       "", "小票机"},
      {"print switch off", "0", "小票机", "", Meanwhile::Nothing, "", "", "", "办公室"},
      {"none named", "1", "", "", Meanwhile::Nothing, printed, "数据送入打印机结束！", "办公室", "办公室"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rt::dw::setCurrentPrinter(c.before);
    printers->handed.clear();
    ui->shown.clear();
    rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", c.printFlag);
    rt::SetProfileString(ini_file, "PRINT", "PRINTER", c.named);
    onCard([&](w_usepoint* w) {
      ui->expect("提示", "", 1);
      if (!c.receiptBox.isEmpty()) {
        ui->expect("打印提示", "请准备好打印机，按确定后打印", 1, [&] {
          if (c.meanwhile == Meanwhile::RowGone) sql("DELETE FROM xtcs");
          if (c.meanwhile == Meanwhile::Held) {
            ASSERT_TRUE(other.holdAll());
          }
        });
        ui->expect(c.receiptBox, "", 1, [&] { other.release(); });
      }
      testsupport::Driver(w).click("p_2");
    });
    EXPECT_TRUE(ui->allShown());
    ASSERT_FALSE(ui->shown.empty());
    EXPECT_TRUE(ui->shown.back().text.startsWith(c.saying)) << ui->shown.back().text.toStdString();
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
    if (c.meanwhile == Meanwhile::RowGone) sql("INSERT INTO xtcs SELECT * FROM xtcs_kept");
    ASSERT_EQ(printers->handed.size(), c.receiptOn.isEmpty() ? 0u : 1u);
    if (!c.receiptOn.isEmpty()) {
      EXPECT_EQ(printers->handed[0].printer.toStdString(), c.receiptOn.toStdString());
    }

    // the operator opens the window again and reprints the redemption's receipt
    const QString number = scalar("SELECT max(lsh) FROM lsz");
    rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", "1");
    vg_cardno = "000001";
    QStringList seen;
    ASSERT_TRUE(drive<rt::Window>("w_usepoint", [&](rt::Window* w) {
      seen << w->className();
      testsupport::Driver d(w);
      if (w->className() == "w_usepoint") {
        d.click("cb_1");
        return;
      }
      d.keys(number);
      ui->expect("打印提示", "请准备好打印机，按确定后打印");
      ui->expect(printed, "数据送入打印机结束！");
      d.click("p_2");
      d.click("p_1");
    }));
    EXPECT_EQ(seen, QStringList({"w_usepoint", "w_reprint1"}));
    EXPECT_TRUE(ui->allShown());
    ASSERT_EQ(printers->handed.size(), c.receiptOn.isEmpty() ? 1u : 2u);
    EXPECT_EQ(printers->handed.back().printer.toStdString(), c.reprintOn.toStdString());
  }
  EXPECT_EQ(balance(), "790");
}

TEST_F(Redemption, NoPrinterStillClosesWithTheRedemptionCommitted) {
  rt::SetProfileString(ini_file, "PRINT", "PRINT_FLAG", "1");
  onCard([&](w_usepoint* w) {
    ui->expect("提示", "", 1);
    ui->expect("打印提示");
    ui->expect("打   印   出   错", "错误：   打印交易清单出错！可能是没有安装打印机。");
    testsupport::Driver(w).click("p_2");
  });
  EXPECT_EQ(balance(), "70");
  EXPECT_EQ(rt::message().StringParm, "insert_ok");
}

// The quantity counts only as a whole number, and OK spends the goods' points times the
// quantity shown at that moment, whatever the points field still shows.
TEST_F(Redemption, OkSpendsTheGoodsTimesTheQuantityShown) {
  for (const char* typed : {"abc", "2x", "1.5", ""}) {
    SCOPED_TRACE(typed);
    onCard([&](w_usepoint* w) {
      w->sle_num->SetText("");
      QTest::keyClicks(w->sle_num, "2");
      EXPECT_EQ(w->sle_10->text(), "60");
      w->sle_num->selectAll();
      if (*typed) QTest::keyClicks(w->sle_num, typed);
      else QTest::keyClick(w->sle_num, Qt::Key_Backspace);
      EXPECT_EQ(w->sle_10->text(), "0");
      ui->expect("错误！", "要使用的积分不能为零！");
      testsupport::Driver(w).click("p_2");
      EXPECT_FALSE(w->isClosing());
    });
  }
  // a quantity put in without a key (pasted with the mouse)
  onCard([&](w_usepoint* w) {
    w->sle_num->SetText("3");
    EXPECT_EQ(w->sle_10->text(), "30.00");
    ui->expect("提示", "请再次确认使用积分额:[90]分?", 1);
    testsupport::Driver(w).click("p_2");
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(balance(), "10");
  EXPECT_EQ(scalar("SELECT fse || '|' || jfsp FROM lsz"), "90|牙膏");
}

// A card that expires while the window is open (midnight passes) is refused inside the unit.
TEST_F(Redemption, CardExpiredSinceLoadingIsRefused) {
  sql("UPDATE sell_user SET valid = '2026-12-13 00:00:00' WHERE id = '000001'");
  onCard([&](w_usepoint* w) {
    ASSERT_TRUE(w->p_2->isEnabled());
    rt::setClock(QDateTime(QDate(2026, 12, 13), QTime(0, 0, 5)));
    ui->expect("提示", "", 1);
    ui->expect("错误!", "该VIP卡已过期!");
    testsupport::Driver(w).click("p_2");
    EXPECT_FALSE(w->isClosing());
    EXPECT_FALSE(w->p_2->isEnabled());
    EXPECT_FALSE(rt::sqlca().inTransaction());
  });
  EXPECT_EQ(balance(), "100");
  EXPECT_EQ(journalCount(), "0");
}

// A redeemed count left empty counts from 0, so the stock limit applies to it; a limit of 0
// refuses every time; the count is checked again where it is raised, so a redemption another
// station made while the operator confirmed takes the last one.
TEST_F(Redemption, TheStockCountsFromEmptyAndIsCheckedWhereItIsRaised) {
  sql("INSERT INTO jfdhsp (jfdhsp, points, limter, userd) VALUES ('空计数', 1, 1, NULL), "
      "('零库存', 1, 0, NULL), ('最后一个', 1, 2, 1)");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path("data/points").toUtf8().constData(), &other), SQLITE_OK);
  const struct {
    const char* goods;
    bool accepted;
    const char* meanwhile;  // another station's statement while the question is up
  } cases[] = {
      {"空计数", true, nullptr},
      {"空计数", false, nullptr},
      {"零库存", false, nullptr},
      {"最后一个", false, "UPDATE jfdhsp SET userd = userd + 1 WHERE jfdhsp = '最后一个'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.goods);
    const QString before = balance();
    onCard([&](w_usepoint* w) {
      w->ddlb_1->setEditable(true);
      w->ddlb_1->setEditText(c.goods);
      w->sle_10->SetText("1");
      if (c.meanwhile) {
        ui->expect("提示", "", 1, [&] { ASSERT_EQ(sqlite3_exec(other, c.meanwhile, nullptr, nullptr, nullptr), 0); });
        ui->expect(" 错误", "积分商品已经兑换完 ");
      } else if (c.accepted) {
        ui->expect("提示", "", 1);
      } else {
        ui->expect(" 错误", "积分商品已经兑换完 ");
      }
      testsupport::Driver(w).click("p_2");
      EXPECT_EQ(w->isClosing(), c.accepted);
      EXPECT_FALSE(rt::sqlca().inTransaction());
    });
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(balance(), c.accepted ? QString::number(before.toInt() - 1) : before);
  }
  sqlite3_close(other);
  EXPECT_EQ(scalar("SELECT group_concat(jfdhsp || ':' || coalesce(userd, '-'), ',') FROM jfdhsp WHERE limter IS NOT "
                   "NULL ORDER BY id"),
            "空计数:1,零库存:-,最后一个:2");
  EXPECT_EQ(journalCount(), "1");
}

// A redemption whose COMMIT fails says it failed and stores nothing.
TEST_F(Redemption, AFailedCommitIsAFailedRedemption) {
  onCard([&](w_usepoint* w) {
    ui->expect("提示", "", 1);
    ui->expect("错误", "使用积分失败!");
    testsupport::failNextCommit(SQLITE_FULL);
    testsupport::Driver(w).click("p_2");
    EXPECT_FALSE(w->isClosing());
    EXPECT_FALSE(rt::sqlca().inTransaction());
  });
  EXPECT_EQ(balance(), "100");
  EXPECT_EQ(journalCount(), "0");
  EXPECT_EQ(scalar("SELECT userd FROM jfdhsp"), "0");
}
