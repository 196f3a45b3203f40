/*
 * Tests the w_writecard dialog, which on a timer tick turns a six-digit card number into stripe
 * data (creat_cardno) and writes it through the reader family chosen by the TYPE card setting. The
 * outcome is left in vg_w_flag, and "sell_ok" is left in the reply word. The fixture's write
 * helper opens the dialog with a modal handler that fires one tick, then checks the reply word and
 * that the dialog is gone. A table of cases sets what the fake reader returns and compares the
 * calls made, the flag and any error box. Other tests cover a missing stripe, a missing reader
 * library, a tick arriving during a box, the dialog's own timer, and a full write-then-read
 * through the simulated reader.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>

#include "card_fixture.h"
#include "rt/window.h"
#include "varnel/card/card.h"
#include "varnel/card/w_writecard.h"

using cardtest::CardFolder;

namespace {
class WriteCard : public CardFolder {
 protected:
  // Opens the dialog with a card number and gives it its first tick.
  void write(const QString& cardno) {
    // Clearing the reply word first means the "sell_ok" check below can only pass if this opening
    // set it, not a leftover from an earlier case.
    rt::message().StringParm.clear();
    // The handler stands in for the modal loop: it calls onTimer once instead of waiting for the
    // real timer, so the whole write happens inside OpenWithParm.
    rt::setModalHandler([](rt::Window* w) { w->onTimer(); });
    ASSERT_EQ(rt::OpenWithParm("w_writecard", cardno), 1);
    // Reset so that later opens in the same test are not ticked by this handler.
    rt::setModalHandler(nullptr);
    EXPECT_EQ(rt::message().StringParm, "sell_ok");
    EXPECT_EQ(rt::findWindow("w_writecard"), nullptr);
  }
};
// Built once because the second family's writecard call must receive exactly 200 spaces, as
// checked in the case loop.
const QString blanks200 = QString(200, ' ');
}  // namespace

// Each case sets the results the fake returns for Init_com (init), Wcard (wcard) and writecard;
// ops is the expected call order. For example, in "first family open refused", init 2 makes the
// dialog skip Wcard, call close_com, set flag 2 and show the box with return value 2.
TEST_F(WriteCard, OutcomesOfEveryRoad) {
  // Every case that reaches the reader uses "000123", so one expected stripe serves them all.
  const QString stripe = creat_cardno("000123");
  struct Case {
    const char* what;
    QString type;
    QString cardno;
    short init, wcard, writecard;
    QStringList ops;
    int flag;
    QString box;  // "title|text", empty when none
  };
  const QString f1 = reader_family1, f2 = reader_family2;
  const Case cases[] = {
      {"first family written", f1, "000123", 1, 1, 0, {"Init_com", "Wcard", "close_com"}, 1, ""},
      {"first family open refused", f1, "000123", 2, 1, 0, {"Init_com", "close_com"}, 2, "错误!|错误返回值:2"},
      {"first family open refused with 0",
       f1,
       "000123",
       0,
       1,
       0,
       {"Init_com", "close_com"},
       write_failed,
       "错误!|错误返回值:0"},
      {"first family write refused", f1, "000123", 1, 6, 0, {"Init_com", "Wcard", "close_com"}, 6, ""},
      {"first family write refused with 0",
       f1,
       "000123",
       1,
       0,
       0,
       {"Init_com", "Wcard", "close_com"},
       write_failed,
       ""},
      {"second family written", f2, "000123", 1, 1, 0, {"writecard"}, 1, ""},
      {"second family refused", f2, "000123", 1, 1, 3, {"writecard"}, 3, "错误!|错误返回值:3"},
      {"no reader family", "", "000123", 1, 1, 0, {}, write_no_reader, "错误!|没有设置划卡器类型,磁条没有写入!"},
      {"card number of 5", f1, "00123", 1, 1, 0, {}, write_bad_cardno, "错误!|卡号不是6位,磁条没有写入!"},
      {"card number of 7", f2, "0000123", 1, 1, 0, {}, write_bad_cardno, "错误!|卡号不是6位,磁条没有写入!"},
  };
  // Each case resets the setting, the fake's call log and results, and the shown boxes, so nothing
  // carries over from the previous case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setCard("TYPE", c.type);
    fake->calls.clear();
    fake->initResult = c.init;
    fake->wcardResult = c.wcard;
    fake->writecardResult = c.writecard;
    ui->shown.clear();
    // The box text is split at '|' into title and text; an empty box means no box is expected,
    // which the count check after write confirms.
    if (!c.box.isEmpty()) ui->expect(c.box.section('|', 0, 0), c.box.section('|', 1));
    // Zeroed so that a case whose path never sets the flag cannot pass on an earlier case's value.
    vg_w_flag = 0;
    write(c.cardno);
    EXPECT_EQ(vg_w_flag, c.flag);
    EXPECT_EQ(fake->ops(), c.ops);
    EXPECT_EQ(ui->shown.size(), c.box.isEmpty() ? 0u : 1u);
    // Wcard always follows Init_com, so it is calls[1]; it receives the stripe and "2".
    if (c.ops.contains("Wcard")) {
      EXPECT_EQ(fake->calls[1].args, QStringList({stripe, "2"}));
    }
    if (c.ops.contains("Init_com")) {
      EXPECT_EQ(fake->calls[0].args, QStringList({"1,9600,N,8,1"}));
    }
    if (c.ops.contains("writecard")) {
      EXPECT_EQ(fake->calls[0].args, QStringList({"1", "2", stripe, blanks200, "1", "5000"}));
    }
  }
  // After the loop, v_set still holds the port settings string that was passed to Init_com.
  EXPECT_EQ(v_set, "1,9600,N,8,1");
}

// With SHOP_CODE empty the stripe cannot be built, so the dialog reports it and never touches the
// reader.
TEST_F(WriteCard, NoStripeMeansNoReaderCall) {
  setCard("SHOP_CODE", "");
  ui->expect("错误!", "生成磁条信息时出错!请仔细检查系统配置文件");
  write("000123");
  EXPECT_EQ(vg_w_flag, write_no_stripe);
  EXPECT_TRUE(fake->calls.empty());
}

// unavailable makes the fake behave as if the reader library could not be loaded; both families
// must still end with write_reader_missing and a box.
TEST_F(WriteCard, MissingReaderLibraryStillGivesAnOutcome) {
  fake->unavailable = true;
  for (const QString& type : {reader_family1, reader_family2}) {
    setCard("TYPE", type);
    vg_w_flag = 0;
    ui->expect("错误!");
    write("000123");
    EXPECT_EQ(vg_w_flag, write_reader_missing);
  }
}

// The hook ticks the dialog once more while its error box is up. The single Init_com/close_com
// pair shows that this reentrant tick does not start a second write.
TEST_F(WriteCard, WritesOnceWhenTicksArriveDuringItsBox) {
  fake->initResult = 2;
  // QPointer turns null if the dialog is destroyed, so the hook never ticks a deleted window.
  QPointer<rt::Window> dialog;
  int extraTicks = 0;
  hookUi->whileShown = [&] {
    if (dialog) {
      dialog->onTimer();
      ++extraTicks;
    }
  };
  ui->expect("错误!", "错误返回值:2");
  rt::setModalHandler([&](rt::Window* w) {
    dialog = w;
    w->onTimer();
  });
  rt::OpenWithParm("w_writecard", "000123");
  EXPECT_EQ(extraTicks, 1);
  EXPECT_EQ(fake->ops(), QStringList({"Init_com", "close_com"}));
  EXPECT_EQ(vg_w_flag, 2);
}

// No tick is forced here: pumpUntil runs the event loop until the window is gone or closing, so
// the dialog's own timer has to trigger the write.
TEST_F(WriteCard, ItsOwnTimerWritesAndCloses) {
  rt::setModalHandler([](rt::Window* w) {
    QPointer<rt::Window> p(w);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !p || p->isClosing(); }));
  });
  rt::OpenWithParm("w_writecard", "000123");
  EXPECT_EQ(vg_w_flag, 1);
  EXPECT_EQ(fake->ops(), QStringList({"Init_com", "Wcard", "close_com"}));
  EXPECT_EQ(rt::message().StringParm, "sell_ok");
}

TEST_F(WriteCard, TheCardNumberIsTheOneGivenAtOpening) {
  // other windows' timers clear the reply word while the dialog waits for its tick
  rt::setModalHandler([](rt::Window* w) {
    rt::message().StringParm.clear();
    w->onTimer();
  });
  // The stripe passed to Wcard (calls[1]) must come from "000777", the number given at opening,
  // even though the reply word was cleared before the tick.
  rt::OpenWithParm("w_writecard", "000777");
  EXPECT_EQ(vg_w_flag, 1);
  ASSERT_EQ(fake->ops().count("Wcard"), 1);
  EXPECT_EQ(fake->calls[1].args[0], creat_cardno("000777"));
}

// The simulated reader replaces the fake and writes the stripe to card.txt; fake is nulled so that
// nothing uses the old pointer.
TEST_F(WriteCard, WholeCardRoadThroughTheSimulatedReader) {
  cardreader::setReader(std::make_unique<cardreader::SimulatedReader>());
  fake = nullptr;
  // Card 004711 in state 1 with balance 12.5 is the card the read-back must show in the four
  // fields checked below.
  sql("insert into sell_user (id, name, bz, ye) values ('004711', '李四', 1, 12.5)");
  for (const QString& type : {reader_family1, reader_family2}) {
    SCOPED_TRACE(type.toStdString());
    // Removed so that a file left by the previous family cannot satisfy the check.
    QFile::remove(path("card.txt"));
    setCard("TYPE", type);
    rt::setModalHandler([](rt::Window* w) { w->onTimer(); });
    rt::OpenWithParm("w_writecard", "004711");
    EXPECT_EQ(vg_w_flag, 1);
    QFile f(path("card.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()).trimmed(), creat_cardno("004711"));
    f.close();

    g_hkbz = "0";
    vg_open_flag = "w_testcard";
    QStringList shown;
    // This handler only records the text of four fields when w_readcard goes modal; the read
    // itself is driven by the tick after Open returns.
    rt::setModalHandler([&](rt::Window* w) {
      for (const char* n : {"sle_1", "sle_2", "sle_9", "sle_10"}) shown << w->findChild<QLineEdit*>(n)->text();
    });
    ASSERT_EQ(rt::Open("w_readcard"), 1);
    rt::findWindow("w_readcard")->onTimer();
    EXPECT_EQ(shown, QStringList({"004711", "李四", "12.5", "冻结"}));
  }
}
