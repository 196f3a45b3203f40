/*
 * Exercises three windows. w_testcard looks up the sell_user row for vg_cardno and fills its
 * boxes; it closes with a box on a refused number, an unknown card or a failed query. w_sethkq
 * shows and writes the reader keys SERIAL, BAUDRATE, TRACK and TYPE, and w_setzkcs shows and
 * writes SHOP_CODE, BATCH_NO and VAL_DATE after testing lengths. Modal windows are driven by a
 * modal handler that runs while the window is up and is reset to null afterwards.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QTest>

#include "card_fixture.h"
#include "rt/window.h"
#include "varnel/card/card.h"
#include "varnel/card/w_sethkq.h"
#include "varnel/card/w_setzkcs.h"
#include "varnel/card/w_testcard.h"

using cardtest::CardFolder;

// ---- the read test ----
namespace {
class TestCard : public CardFolder {
 protected:
  // Opens the window for a card number; returns the texts of the named boxes while it is open.
  QStringList open(const QString& cardno, const QStringList& names) {
    vg_cardno = cardno;
    QStringList out;
    rt::setModalHandler([&](rt::Window* w) {
      for (const QString& n : names) {
        if (n == "mle_1") out << static_cast<w_testcard*>(w)->mle_1->toPlainText();
        else out << w->findChild<QLineEdit*>(n)->text();
      }
    });
    rt::Open("w_testcard");
    // Reset so that a later Open in the same test does not run this handler.
    rt::setModalHandler(nullptr);
    return out;
  }
};
}  // namespace

TEST_F(TestCard, ShowsTheCustomerOfTheCard) {
  sql("insert into sell_user (id, name, xb, nl, zz, dw, gddh, shouji, shengri, qtxx, jfcs, scye, ye, "
      "scfsrq, bz) values ('000123', '王五', '男', 42, '东街1号', '运输队', '0311-1234567', "
      "'13800000000', '1980-03-05 00:00:00', '常客', 17, 100.5, 230, '2011-01-07 09:15:00', 3)");
  const QStringList got =
      open("000123", {"sle_1", "sle_2", "sle_3", "sle_4", "sle_5", "sle_6", "sle_7", "sle_8", "sle_9", "sle_11",
                      "sle_12", "sle_13", "sle_15", "sle_14", "mle_1", "sle_10"});
  // sle_15 and sle_14 take month 3 and day 5 of the birth date, sle_9 only the date part of
  // scfsrq, and sle_10 the state text for bz 3.
  EXPECT_EQ(got, QStringList({"000123", "王五", "男", "42", "东街1号", "运输队", "17", "100.5", "230", "2011-01-07",
                              "0311-1234567", "13800000000", "3", "5", "常客", "销户"}));
  EXPECT_TRUE(ui->shown.empty());
}

TEST_F(TestCard, NoBirthDateAndOddStatesAndNulls) {
  // Both 1899-12-30 and 1900-01-01 leave month and day blank. bz 7 and a missing bz give the
  // fallback state text, and null numbers show blank.
  sql("insert into sell_user (id, name, shengri, bz) values ('000001', '甲', '1899-12-30 00:00:00', 0)");
  sql("insert into sell_user (id, name, shengri, bz) values ('000002', '乙', '1900-01-01 00:00:00', 7)");
  sql("insert into sell_user (id, name) values ('000003', '丙')");
  EXPECT_EQ(open("000001", {"sle_15", "sle_14", "sle_10"}), QStringList({"", "", "正常"}));
  EXPECT_EQ(open("000002", {"sle_15", "sle_14", "sle_10"}), QStringList({"", "", "卡状态错"}));
  EXPECT_EQ(open("000003", {"sle_4", "sle_7", "sle_8", "sle_11", "sle_15", "sle_10"}),
            QStringList({"", "", "", "", "", "卡状态错"}));
}

TEST_F(TestCard, RefusalsCloseTheWindow) {
  // a bad swipe: no database access at all (the table is gone, and no error box comes)
  sql("drop table sell_user");
  ui->expect("错误!", "划卡、划卡器错误或卡号有误!");
  // The handler fails the test if the window ever becomes modal.
  rt::setModalHandler([](rt::Window*) { ADD_FAILURE() << "the window stayed open"; });
  vg_cardno = "FFFFFF";
  rt::Open("w_testcard");
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
  // the SELECT fails: the database's box, then the window's own
  vg_cardno = "000123";
  // The database box is matched on its title only; the window's own box follows it.
  ui->expect("数据库错误");
  ui->expect("错误", "数据库操作错!");
  rt::Open("w_testcard");
  rt::setModalHandler(nullptr);
  EXPECT_EQ(rt::findWindow("w_testcard"), nullptr);
}

TEST_F(TestCard, UnknownCard) {
  ui->expect("提示", "卡号不存在!");
  rt::setModalHandler([](rt::Window*) { ADD_FAILURE() << "the window stayed open"; });
  vg_cardno = "999998";
  rt::Open("w_testcard");
  // An unknown card leaves vg_cardno as it was.
  EXPECT_EQ(vg_cardno, "999998");
}

// ---- reader settings ----
namespace {
class ReaderSettings : public CardFolder {
 protected:
  void drive(std::function<void(w_sethkq*)> f) {
    rt::setModalHandler([f](rt::Window* w) { f(static_cast<w_sethkq*>(w)); });
    rt::Open("w_sethkq");
    rt::setModalHandler(nullptr);
  }
  // card() gives "?" for a missing key, so a key that was never written shows as "?".
  QStringList stored() { return {card("SERIAL"), card("BAUDRATE"), card("TRACK"), card("TYPE")}; }
};
}  // namespace

TEST_F(ReaderSettings, ShowsAndWritesBackTheStoredValues) {
  setCard("SERIAL", "COM3");
  setCard("TRACK", "2");
  // BAUDRATE is not set here, so the list shows the start folder's 9600.
  setCard("TYPE", reader_family2);
  ui->expect("提示", "更改划卡器设置成功!");
  drive([](w_sethkq* w) {
    EXPECT_EQ(w->ddlb_1->text(), "COM3");
    EXPECT_EQ(w->ddlb_2->text(), "9600");
    EXPECT_EQ(w->ddlb_3->text(), "2");
    EXPECT_EQ(w->ddlb_4->text(), reader_family2);
    EXPECT_EQ(w->ddlb_2->Text(1), "1200");  // sorted
    // p_2 writes all four lists back, shows the success box and closes the window.
    w->p_2->click();
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(stored(), QStringList({"COM3", "9600", "2", reader_family2}));
}

TEST_F(ReaderSettings, ChosenAndTypedValuesAreWritten) {
  ui->expect("提示", "更改划卡器设置成功!");
  drive([](w_sethkq* w) {
    // A port typed into the editable list is written exactly as typed.
    w->ddlb_1->setEditText("COM10");
    w->ddlb_2->SelectItem("2400");
    w->ddlb_3->SelectItem("1");
    w->ddlb_4->SelectItem(reader_family1);
    w->p_2->click();
  });
  EXPECT_EQ(stored(), QStringList({"COM10", "2400", "1", reader_family1}));
  // a typed port is shown again as stored
  drive([](w_sethkq* w) { EXPECT_EQ(w->ddlb_1->text(), "COM10"); });
}

TEST_F(ReaderSettings, WithoutKeysOpensQuietlyAndWritesWhatTheListsShow) {
  // Without the settings file every list starts empty. Writing then stores empty strings for the
  // untouched lists, so card() gives "" rather than "?".
  QFile::remove(path("toll.ini"));
  ui->expect("提示", "更改划卡器设置成功!");
  drive([](w_sethkq* w) {
    EXPECT_EQ(w->ddlb_2->text(), "");
    w->ddlb_3->SelectItem("3");
    w->p_2->click();
  });
  EXPECT_EQ(stored(), QStringList({"", "", "3", ""}));
}

TEST_F(ReaderSettings, ExitWritesNothing) {
  const QStringList before = stored();
  drive([](w_sethkq* w) {
    w->ddlb_2->SelectItem("1200");
    // p_1 and the close box both leave the file unchanged, even after a new choice.
    w->p_1->click();
    EXPECT_TRUE(w->isClosing());
  });
  drive([](w_sethkq* w) {
    w->ddlb_2->SelectItem("1200");
    w->close();  // the close box
  });
  EXPECT_EQ(stored(), before);
}

TEST_F(ReaderSettings, WriteFailureIsReportedAndTheWindowCloses) {
  // A folder that does not exist makes the write fail; the window shows a stop-sign box and still
  // closes.
  ini_file = current_dir + "\\no such folder\\toll.ini";
  ui->expect("错误", "更改划卡器设置失败!");
  drive([](w_sethkq* w) {
    w->ddlb_2->SelectItem("1200");
    w->p_2->click();
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
}

// ---- card-making settings ----
namespace {
class MakingSettings : public CardFolder {
 protected:
  w_setzkcs* open() {
    // w_setzkcs opens without a modal loop, so the test works on it directly.
    EXPECT_EQ(rt::Open("w_setzkcs"), 1);
    return static_cast<w_setzkcs*>(rt::findWindow("w_setzkcs"));
  }
  QStringList stored() { return {card("SHOP_CODE"), card("BATCH_NO"), card("VAL_DATE")}; }
};
}  // namespace

TEST_F(MakingSettings, SavesOnAFreshInstall) {
  // the delivered settings file carries a validity, so the window can save
  ui->expect("提示", "更改制卡参数设置成功!");
  QPointer<w_setzkcs> w = open();
  EXPECT_EQ(w->sle_1->text(), "1000001");
  EXPECT_EQ(w->sle_2->text(), "001");
  // The validity list is hidden, and the saved validity is the stored VAL_DATE.
  EXPECT_FALSE(w->ddlb_1->isVisibleTo(w));
  EXPECT_EQ(w->focusWidget(), w->p_1);
  QTest::keyClick(w->p_1, Qt::Key_Return);  // Enter on the exit picture does nothing
  EXPECT_FALSE(w->isClosing());
  w->sle_1->SetText("2000002");
  w->p_2->click();
  // Closing may finish only after events run, so the loop pumps until the window is gone or
  // closing.
  EXPECT_TRUE(testsupport::pumpUntil([&] { return w.isNull() || w->isClosing(); }));
  EXPECT_EQ(stored(), QStringList({"2000002", "001", "3012"}));
}

TEST_F(MakingSettings, PicturesAreNoTabStops) {
  QPointer<w_setzkcs> w = open();
  EXPECT_EQ(w->focusWidget(), w->p_1);  // yet the exit picture has the focus after open
  for (QWidget* p : {(QWidget*)w->p_1, (QWidget*)w->p_2}) {
    SCOPED_TRACE(p->objectName().toStdString());
    // Neither picture takes focus from Tab, although p_1 has the focus after open.
    EXPECT_FALSE(p->focusPolicy() & Qt::TabFocus);
  }
  EXPECT_TRUE(w->sle_1->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(w->sle_2->focusPolicy() & Qt::TabFocus);
}

// The shop code must be 7 characters and the batch 3 after trimming. " 123456" trims to 6 and is
// refused, while letters pass in this window.
TEST_F(MakingSettings, LengthsAreTestedAfterTrimming) {
  const struct {
    const char* shop;
    const char* batch;
    bool ok;
  } cases[] = {
      {"123456", "001", false},
      {"1234567", "01", false},
      {" 123456", "001", false},
      {"ABCDEFG", "xyz", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shop);
    setCard("SHOP_CODE", "1000001");
    QPointer<w_setzkcs> w = open();
    w->sle_1->SetText(c.shop);
    w->sle_2->SetText(c.batch);
    if (c.ok) {
      ui->expect("提示", "更改制卡参数设置成功!");
    } else {
      ui->expect("错误", "请检查参数设置!");
    }
    w->p_2->click();
    if (c.ok) {
      EXPECT_EQ(stored(), QStringList({c.shop, c.batch, "3012"}));
    } else {
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      EXPECT_FALSE(w->isClosing()) << "stays open with the input";
      // On refusal nothing is written.
      EXPECT_EQ(card("SHOP_CODE"), "1000001");
    }
    testsupport::closeAllWindows();
  }
}

TEST_F(MakingSettings, ValidityPassesThroughUnchanged) {
  setCard("VAL_DATE", "151299");
  ui->expect("提示", "更改制卡参数设置成功!");
  open()->p_2->click();
  // "151299" is stored as its first four characters, "1512".
  EXPECT_EQ(card("VAL_DATE"), "1512");
  testsupport::closeAllWindows();
  // a year that is not among the hidden items still passes through
  setCard("VAL_DATE", "1107");
  ui->expect("提示", "更改制卡参数设置成功!");
  open()->p_2->click();
  EXPECT_EQ(card("VAL_DATE"), "1107");
  testsupport::closeAllWindows();
  // without a validity nothing can be saved
  for (const char* v : {"", "151"}) {
    setCard("VAL_DATE", v);
    ui->expect("错误", "请检查参数设置!");
    open()->p_2->click();
    EXPECT_EQ(card("VAL_DATE"), v);
    testsupport::closeAllWindows();
  }
}

TEST_F(MakingSettings, ExitAndFailure) {
  const QStringList before = stored();
  w_setzkcs* w = open();
  w->sle_1->SetText("7654321");
  // Exit does not store the changed shop code.
  w->p_1->click();
  EXPECT_EQ(stored(), before);
  testsupport::closeAllWindows();
  ini_file = current_dir + "\\no such folder\\toll.ini";
  w = open();
  w->sle_1->SetText("7654321");
  w->sle_2->SetText("002");
  w->ddlb_1->setEditText("30");
  w->ddlb_2->setEditText("12");
  ui->expect("错误", "更改制卡参数设置失败!");
  w->p_2->click();
  // On a failed write the window shows its error box and still closes.
  EXPECT_TRUE(w->isClosing());
}
