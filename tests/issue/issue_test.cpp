// The issue of a new card: the stored rows, the checks before writing, the
// failures, and the unit of work held open until the stripe write has reported.
#include <gtest/gtest.h>

#include <QClipboard>
#include <sqlite3.h>

#include "support/fixture_helpers.h"
#include "issue/issue_fixture.h"
#include "rt/values.h"
#include "varnel/calendar/lunar.h"

using issuetest::Issue;

namespace {
// The customer columns are joined with '|' so that a single query compares the whole stored row.
const char* kUserCols =
    "id||'|'||name||'|'||xb||'|'||nl||'|'||zz||'|'||cphm||'|'||gddh||'|'||"
    "shouji||'|'||shengri||'|'||yxyg||'|'||"
    "jfcs||'|'||scye||'|'||ye||'|'||khrq||'|'||scfsrq||'|'||valid||'|'||bz||'|'"
    "||zjlx||'|'||zjhm||'|'||srlx||'|'||"
    "changshengri||'|'||jyklx||'|'||khlx";
// In SQLite a NULL in || makes the whole text NULL, so ifnull turns a null jfsp or petrolfse into
// '-' and keeps the row readable.
const char* kLszCols =
    "rq||'|'||user_id||'|'||tsncode||'|'||user_name||'|'||user_dw||'|'||user_"
    "cphm||'|'||fse||'|'||ye||'|'||bz||'|'||"
    "dgy||'|'||beiyong1||'|'||ifnull(jfsp,'-')||'|'||ifnull(petrolfse,'-')";
}  // namespace

// With Valid at 0 no expiry is stored: valid is 1900-01-01 whatever dp_1 holds. Both dates come
// from the test clock, 2026-12-12 10:30:00. yxyg keeps the first six characters of the chosen
// salesperson item, "00002 " with its trailing blank.
TEST_F(Issue, ManualInputStoresBothRowsAndReadiesTheFormForTheNextCard) {
  setShow("Valid", "0");
  run([&](w_sellcard* w) {
    fill(w, "600001");
    w->dp_1->setDate(QDate(2030, 5, 6));  // no expiry while Valid is not 1
    ui->expect("提示!", "磁卡发售成功!");
    w->p_2->click();
    EXPECT_FALSE(rt::sqlca().inTransaction());
    // After a success only the number, name, month and day are reset, and the focus goes back to
    // the card number, ready for the next card.
    EXPECT_EQ(w->sle_1->text(), "");
    EXPECT_EQ(w->sle_2->text(), "无");
    EXPECT_EQ(w->ddlb_4->text(), "");
    EXPECT_EQ(w->ddlb_5->text(), "");
    EXPECT_EQ(focused(), w->sle_1);
    EXPECT_EQ(w->sle_shouji->text(), "13800138000");  // the rest stays
    EXPECT_EQ(w->ddlb_xyyg->text(), "00002 李四");
    EXPECT_FALSE(w->isClosing());
  });
  EXPECT_EQ(committed(QString("select ") + kUserCols + " from sell_user"),
            "600001|张三|女|35|人民路1号|京A12345|郑州|13800138000|1980-05-03 "
            "00:00:00|00002 |0|0|0|"
            "2026-12-12 10:30:00|2026-12-12 10:30:00|1900-01-01 "
            "00:00:00|0|身份证|11010519491231002X|公历|"
            "2026-05-03 00:00:00|汽油卡|出租车");
  EXPECT_EQ(committed(QString("select ") + kLszCols + " from lsz"),
            "2026-12-12 10:30:00|600001|6|张三|郑州|京A12345|0|0|0|00002 "
            "|管理员|-|-");
  EXPECT_EQ(committed("select count(*) from lsz"), "1");
}

// Each case empties both tables and issues card 100001 with a different birthday, validity and
// salesperson. Take 29 February in the common year 2026: the birthday is stored as 1980-02-29, and
// its yearly date falls back to 2026-02-28. Only Valid "1" stores dp_1's date as the expiry. An
// empty salesperson is stored as 无, and the plate is the province 豫 followed by the typed text.
TEST_F(Issue, DerivedValuesBirthdayExpirySalespersonAndAge) {
  struct Case {
    const char* what;
    QString month, day;
    bool lunar;
    QString valid;  // [SHOW] Valid
    QString salesperson;
    QString plateNo;
    QString shengri, changshengri, expiry, yxyg, cphm;
  };
  // The expected solar dates of lunar birthdays come from the same calendar functions the window
  // uses, not from fixed dates.
  const QString lunarSolar = rt::DateOf(of_day_to_solar(QDate(2026, 8, 15))).toString("yyyy-MM-dd") + " 00:00:00";
  const QString lunarLeapDay = lunar_to_solar(2026, 2, 29).toString("yyyy-MM-dd") + " 00:00:00";
  const Case cases[] = {
      {"no birthday, solar", "", "", false, "0", "", "", "1900-01-01 00:00:00", "1900-01-01 00:00:00",
       "1900-01-01 00:00:00", "无", "豫"},
      {"no birthday, lunar", "", "", true, "1", "", "", "1900-01-01 00:00:00", "1900-01-01 00:00:00",
       "2031-02-03 00:00:00", "无", "豫"},
      {"29 February in a common year", "2", "29", false, "", "00001 王五", "X", "1980-02-29 00:00:00",
       "2026-02-28 00:00:00", "1900-01-01 00:00:00", "00001 ", "豫X"},
      {"lunar birthday", "8", "15", true, "0", "", "", "1980-08-15 00:00:00", lunarSolar, "1900-01-01 00:00:00", "无",
       "豫"},
      {"lunar 29th of the second month", "2", "29", true, "0", "", "", "1980-02-29 00:00:00", lunarLeapDay,
       "1900-01-01 00:00:00", "无", "豫"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sql("delete from sell_user");
    sql("delete from lsz");
    setShow("Valid", c.valid);
    run([&](w_sellcard* w) {
      w->sle_1->SetText("100001");
      w->ddlb_4->SelectItem(c.month);
      w->ddlb_5->SelectItem(c.day);
      w->cbx_1->setChecked(c.lunar);
      w->ddlb_xyyg->SelectItem(c.salesperson);
      w->sle_cphm->SetText(c.plateNo);
      w->dp_1->setDate(QDate(2031, 2, 3));
      ui->expect("提示!", "磁卡发售成功!");
      w->p_2->click();
      EXPECT_EQ(w->sle_4->text(), "0");  // an empty age becomes 0, visibly
    });
    EXPECT_EQ(
        committed("select "
                  "shengri||'|'||changshengri||'|'||valid||'|'||yxyg||'|'"
                  "||cphm||'|'||nl||'|'||srlx"
                  " from sell_user"),
        QStringList({c.shengri, c.changshengri, c.expiry, c.yxyg, c.cphm, "0", c.lunar ? "农历" : "公历"}).join('|'));
    // The journal row repeats the salesperson and the plate of the customer row. The name is the
    // form's default 无, because only the number was typed.
    EXPECT_EQ(committed("select dgy||'|'||user_cphm||'|'||user_name from lsz"), c.yxyg + "|" + c.cphm + "|无");
  }
}

// Card 100009 is already stored. Each case fills a valid form, empties the age and then breaks one
// field. The press must show at most one box, never a question, and leave the focus as listed with
// no open transaction. Nothing new may be stored, so sell_user keeps its one row and lsz stays
// empty.
TEST_F(Issue, RefusalsBeforeWritingLeaveNothingStored) {
  sql("insert into sell_user ( id, name, bz ) values ( '100009', '旧', 0 )");
  struct Case {
    const char* what;
    std::function<void(w_sellcard*)> set;
    QString title, text;  // "" no box at all
    std::function<QWidget*(w_sellcard*)> focus;
  };
  // A five-digit number shows no box at all and leaves the focus on p_2.
  const Case cases[] = {
      {"card number of 5", [](w_sellcard* w) { w->sle_1->SetText("10001"); }, "", "", nullptr},
      {"month without day", [](w_sellcard* w) { w->ddlb_5->SelectItem(0); }, "错误!", "出生日期输入有误!",
       [](w_sellcard* w) -> QWidget* { return w->ddlb_4; }},
      {"31 April", [](w_sellcard* w) { w->ddlb_4->SelectItem("4"), w->ddlb_5->SelectItem("31"); }, "错误!",
       "出生日期输入有误!", [](w_sellcard* w) -> QWidget* { return w->ddlb_4; }},
      {"lunar 30 February",
       [](w_sellcard* w) { w->ddlb_4->SelectItem("2"), w->ddlb_5->SelectItem("30"), w->cbx_1->setChecked(true); },
       "错误!", "出生日期输入有误!", [](w_sellcard* w) -> QWidget* { return w->ddlb_4; }},
      // the field checks run again on what is written
      {"number in use since its check", [](w_sellcard* w) { w->sle_1->SetText("100009"); }, "错误!", "该卡号已使用!",
       [](w_sellcard* w) -> QWidget* { return w->sle_1; }},
      {"number with a letter", [](w_sellcard* w) { w->sle_1->SetText("10000a"); }, "错误!", "卡号必须为数字!",
       [](w_sellcard* w) -> QWidget* { return w->p_1; }},
      {"empty name", [](w_sellcard* w) { w->sle_2->SetText(""); }, "错误!", "必须输入姓名!",
       [](w_sellcard* w) -> QWidget* { return w->sle_2; }},
      {"mobile of 10", [](w_sellcard* w) { w->sle_shouji->SetText("1380013800"); }, "提示！", "输入手机号必须为11位！",
       [](w_sellcard* w) -> QWidget* { return w->sle_shouji; }},
      {"identity number", [](w_sellcard* w) { w->sle_3->SetText("110105194912310021"); }, " 提示！",
       "身份证校验码错误!", [](w_sellcard* w) -> QWidget* { return w->sle_3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui->shown.clear();
    run([&](w_sellcard* w) {
      fill(w, "100001");
      w->sle_4->SetText("");
      c.set(w);
      if (!c.title.isEmpty()) ui->expect(c.title, c.text);
      w->p_1->setFocus();
      w->p_2->setFocus();
      w->p_2->click();
      EXPECT_EQ(ui->shown.size(), c.title.isEmpty() ? 0u : 1u);
      QWidget* expected = c.focus ? c.focus(w) : w->p_2;
      EXPECT_EQ(focused(), expected);
      if (!c.title.isEmpty()) {
        EXPECT_NE(ui->shown[0].icon, rt::Icon::Question);
      }
      EXPECT_FALSE(rt::sqlca().inTransaction());
    });
    EXPECT_EQ(committed("select count(*) from sell_user"), "1");
    EXPECT_EQ(committed("select count(*) from lsz"), "0");
  }
}

// An eleven-character name overflows the customer row, and a 41-character operator name overflows
// the journal row. A click on a failing customer row shows a database box first, then the generic
// box; Enter shows the generic box alone. In every case both rows are rolled back and the focus
// goes to p_1.
TEST_F(Issue, FailedInsertsRollBackBothRows) {
  // too long a name for the customer row; too long an operator name for the
  // journal row
  struct Case {
    const char* what;
    QString name, oper, age;
    bool byEnter;
    QStringList boxes;
  };
  const QString generic = "错误!|输入信息不全、格式有误或数据库错误!";
  const Case cases[] = {
      {"customer row, click", "一二三四五六七八九十一", "管理员", "35", false, {"数据库错误|", generic}},
      {"customer row, Enter", "一二三四五六七八九十一", "管理员", "35", true, {generic}},
      {"journal row", "张三", QString(41, 'o'), "35", false, {"错误!|磁卡发售错误!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui->shown.clear();
    // g_name is the operator stored in the journal row, so its length is what breaks that insert.
    g_name = c.oper;
    run([&](w_sellcard* w) {
      fill(w, "100001");
      w->sle_2->SetText(c.name);
      w->sle_4->SetText(c.age);
      // Each expected box is written as "title|text" and split at the first '|'. "数据库错误|" expects
      // that title with an empty text.
      for (const QString& b : c.boxes) ui->expect(b.section('|', 0, 0), b.section('|', 1));
      if (c.byEnter) {
        w->p_2->setFocus();
        press(w->p_2, Qt::Key_Return);
      } else {
        w->p_2->click();
      }
      EXPECT_EQ(focused(), w->p_1);
      EXPECT_FALSE(rt::sqlca().inTransaction());
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    });
    EXPECT_EQ(ui->shown.size(), (size_t)c.boxes.size());
    EXPECT_EQ(committed("select count(*) from sell_user"), "0");
    EXPECT_EQ(committed("select count(*) from lsz"), "0");
  }
}

// The age is checked before any write, so an age of 3x gives a single stop-sign box and returns
// the focus to sle_4, by click and by Enter alike.
TEST_F(Issue, AnAgeThatIsNoWholeNumberIsAFieldMessage) {
  for (bool byEnter : {false, true}) {
    SCOPED_TRACE(byEnter ? "Enter" : "click");
    ui->shown.clear();
    run([&](w_sellcard* w) {
      fill(w, "100001");
      w->sle_4->SetText("3x");
      ui->expect("错误!", "年龄必须为整数!");
      if (byEnter) {
        w->p_2->setFocus();
        press(w->p_2, Qt::Key_Return);
      } else {
        w->p_2->click();
      }
      EXPECT_EQ(focused(), w->sle_4);
      EXPECT_FALSE(rt::sqlca().inTransaction());
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    });
    EXPECT_EQ(ui->shown.size(), 1u);  // no database box
    EXPECT_EQ(committed("select count(*) from sell_user"), "0");
  }
}

// Each edit takes typed text only up to its column's length, and a paste one character over the
// limit leaves the field empty. The address list keeps 50 of 60 typed characters.
TEST_F(Issue, TypedTextStopsAtItsColumnsLength) {
  run([&](w_sellcard* w) {
    const struct {
      rt::SingleLineEdit* edit;
      int limit;
    } fields[] = {{w->sle_2, 10}, {w->sle_3, 25}, {w->sle_cphm, 40}, {w->sle_dwdh, 20}, {w->sle_shouji, 50}};
    for (const auto& f : fields) {
      testsupport::expectTypingStopsAt(f.edit, f.limit);
      // a paste that would pass the limit is refused whole
      f.edit->SetText("");
      QApplication::clipboard()->setText(QString(f.limit + 1, 'x'));
      f.edit->paste();
      EXPECT_EQ(f.edit->text(), "");
    }
    QTest::keyClicks(w->ddlb_zz->lineEdit(), QString(60, 'z'));
    EXPECT_EQ(w->ddlb_zz->currentText().size(), 50);
    // the plate with its province: the field's limit leaves room for nothing more
    fill(w, "100001");
    // The province 京 plus 40 letters makes 41 characters, one over the plate limit, so the issue
    // is refused and the focus goes to sle_cphm.
    w->ddlb_cphm->setEditText("京");
    w->sle_cphm->SetText(QString(40, 'A'));
    ui->expect("错误!", "车牌号码不能超过40个字!");
    w->p_2->click();
    EXPECT_EQ(focused(), w->sle_cphm);
    EXPECT_FALSE(rt::sqlca().inTransaction());
  });
  EXPECT_EQ(committed("select count(*) from sell_user"), "0");
}

// With g_hkbz at "0" the window asks whether to write the stripe. Answering 2 declines, so the
// issue is committed at once, nothing stays held, the form is kept and the reader is never called.
TEST_F(Issue, SwipedCardsDeclinedStripeIsCommittedAndKeepsTheForm) {
  g_hkbz = "0";
  run([&](w_sellcard* w) {
    fill(w, "100001");
    ui->expect("提示！", "是否写卡信息？", 2);
    ui->expect("提示!", "磁卡发售成功!");
    w->p_2->click();
    EXPECT_EQ(ui->shown[0].buttons, rt::Buttons::YesNo);
    EXPECT_EQ(w->sle_1->text(), "100001");
    EXPECT_EQ(w->sle_2->text(), "张三");
    EXPECT_EQ(focused(), w->sle_1);
    EXPECT_FALSE(w->issueHeld());
  });
  EXPECT_EQ(committed("select count(*) from sell_user where id = '100001'"), "1");
  EXPECT_EQ(committed("select count(*) from lsz where user_id = '100001' and tsncode = 6"), "1");
  EXPECT_TRUE(reader->calls.empty());
}

// Answering 1 opens the write dialog while the issue is held. Inside the dialog the committed
// count is still 0; after it closes, vg_w_flag is 1 and the row is committed. The window's next
// tick reports the success, clears vg_w_flag and the form, closes the window and sends reflash and
// sell_ok.
TEST_F(Issue, WrittenStripeCommitsTheHeldIssueAndClosesTheWindow) {
  g_hkbz = "0";
  QString seenDuringWrite;
  writer = [&](rt::Window* d) {
    // the issue is not yet stored for anyone else while the stripe is written
    seenDuringWrite = committed("select count(*) from sell_user");
    d->onTimer();  // the real dialog writes through the fake reader
  };
  run([&](w_sellcard* w) {
    fill(w, "100001");
    ui->expect("提示！", "是否写卡信息？", 1);
    w->p_2->click();
    EXPECT_EQ(vg_w_flag, 1);
    EXPECT_EQ(committed("select count(*) from sell_user"),
              "1");  // decided as the dialog closed
    ui->expect("写卡信息", "磁卡发售成功!");
    w->onTimer();
    EXPECT_EQ(vg_w_flag, 0);
    EXPECT_EQ(w->sle_1->text(), "");
    EXPECT_EQ(w->sle_2->text(), "");
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(seenDuringWrite, "0");
  EXPECT_EQ(rt::message().StringParm, "reflash");
  EXPECT_EQ(g_message, "sell_ok");
  EXPECT_EQ(reader->ops(), QStringList({"Init_com", "Wcard", "close_com"}));
  EXPECT_EQ(committed("select count(*) from lsz where user_id = '100001'"), "1");
}

// Each case ends without a written stripe: the reader refuses, the dialog closes unused, or
// another window commits its own unit meanwhile. The next tick must report the failure once, clear
// vg_w_flag, keep the window and the form, leave no transaction open and store nothing.
TEST_F(Issue, StripeNotWrittenKeepsNothingOfTheIssueAndTheForm) {
  g_hkbz = "0";
  struct Case {
    const char* what;
    std::function<void(rt::Window*)> write;
    bool foreignCommit;
  };
  const Case cases[] = {
      {"reader refuses", [](rt::Window* d) { d->onTimer(); }, false},
      {"dialog closed before writing", [](rt::Window*) {}, false},
      {"another window commits meanwhile",
       [](rt::Window* d) {
         testsupport::anotherWindowsUnit(true);
         d->onTimer();
       },
       true},
  };
  reader->wcardResult = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writer = c.write;
    ui->shown.clear();
    run([&](w_sellcard* w) {
      fill(w, "100001");
      ui->expect("提示！", "是否写卡信息？", 1);
      ui->expect("错误!", "磁卡发售失败!");
      w->p_2->click();
      w->onTimer();
      EXPECT_EQ(vg_w_flag, 0);
      EXPECT_FALSE(w->isClosing());
      EXPECT_EQ(w->sle_1->text(), "100001");
      EXPECT_EQ(w->sle_2->text(), "张三");
      EXPECT_FALSE(rt::sqlca().inTransaction());
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      // The second tick shows no further box, because the failure was already reported.
      w->onTimer();  // reported once
    });
    EXPECT_EQ(committed("select count(*) from sell_user"), "0");
    EXPECT_EQ(committed("select count(*) from lsz"), "0");
  }
}

// During the write, a SET_OK reply makes the window's timer refill its lists. That refill must not
// commit the held issue. The dialog then closes with a failure flag, and the next tick reports the
// failure with nothing stored.
TEST_F(Issue, HeldIssueIsNotDecidedByTheWindowsOwnListRefill) {
  g_hkbz = "0";
  writer = [&](rt::Window* d) {
    // a catalogue editor's reply reaches the issuing window's timer during the
    // write
    rt::message().StringParm = "SET_OK";
    if (auto* w = static_cast<w_sellcard*>(rt::findWindow("w_sellcard"))) w->onTimer();
    EXPECT_EQ(committed("select count(*) from sell_user"), "0");
    vg_w_flag = 7;  // the reader's failure code
    d->Close();
  };
  run([&](w_sellcard* w) {
    fill(w, "100001");
    ui->expect("提示！", "是否写卡信息？", 1);
    w->p_2->click();
    ui->expect("错误!", "磁卡发售失败!");
    w->onTimer();
  });
  EXPECT_EQ(committed("select count(*) from sell_user"), "0");
  EXPECT_EQ(committed("select count(*) from lsz"), "0");
}

// Another window keeps and undoes its own units while the stripe is written. The issue stays held
// through both and is committed only by the window's own success report, leaving one row in each
// table.
TEST_F(Issue, NoOtherWindowEndsAnIssueHeldForItsStripe) {
  g_hkbz = "0";
  writer = [](rt::Window* d) {
    // another window's unit kept or undone while the stripe is written: a part of the issue
    testsupport::anotherWindowsUnit(false);
    testsupport::anotherWindowsUnit(true);
    d->onTimer();
  };
  run([&](w_sellcard* w) {
    fill(w, "100001");
    ui->expect("提示！", "是否写卡信息？", 1);
    w->p_2->click();
    EXPECT_EQ(vg_w_flag, 1);
    ui->expect("写卡信息", "磁卡发售成功!");
    w->onTimer();
  });
  EXPECT_EQ(committed("select count(*) from sell_user"), "1");
  EXPECT_EQ(committed("select count(*) from lsz"), "1");
}

// whileShown is set after the stripe question, so it runs only while the failure box is up. The
// tick made inside it must not report again, which leaves exactly two boxes: the question and the
// failure.
TEST_F(Issue, TicksDuringTheTimersBoxesDoNotReportTwice) {
  g_hkbz = "0";
  reader->wcardResult = 6;
  run([&](w_sellcard* w) {
    fill(w, "100001");
    ui->expect("提示！", "是否写卡信息？", 1);
    w->p_2->click();
    int ticks = 0;
    hook->whileShown = [&] {
      ++ticks;
      w->onTimer();
    };
    ui->expect("错误!", "磁卡发售失败!");
    w->onTimer();
    hook->whileShown = nullptr;
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(vg_w_flag, 0);
  });
  EXPECT_EQ(ui->shown.size(), 2u);
}

// A write dialog opened for another card sets vg_w_flag to 1 although this window never asked. Its
// timer must leave the flag, the form and the window as they are, show nothing and store nothing.
TEST_F(Issue, ResultOfAWriteItDidNotAskForIsLeftAlone) {
  g_hkbz = "0";
  writer = [](rt::Window* d) { d->onTimer(); };
  run([&](w_sellcard* w) {
    fill(w, "100001");
    // another window (a rewrite, a replacement) has a stripe written meanwhile
    rt::OpenWithParm("w_writecard", "000777");
    ASSERT_EQ(vg_w_flag, 1);
    w->onTimer();
    EXPECT_FALSE(w->isClosing());
    EXPECT_EQ(w->sle_1->text(), "100001");
    EXPECT_EQ(vg_w_flag, 1) << "left for the window that asked";
    EXPECT_TRUE(ui->shown.empty());
  });
  EXPECT_EQ(committed("select count(*) from sell_user"), "0");
}

// An issue whose COMMIT fails is a failed issue: no success box, nothing stored, nothing held.
TEST_F(Issue, AFailedCommitIsNoIssue) {
  // The same number and Valid setting as the manual-input test, so that the failing COMMIT is the
  // only difference.
  setShow("Valid", "0");
  run([&](w_sellcard* w) {
    fill(w, "600001");
    ui->expect("错误!", "磁卡发售错误!");
    testsupport::failNextCommit(SQLITE_FULL);
    w->p_2->click();
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(w->sle_1->text(), "600001");
  });
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(committed("select count(*) from sell_user"), "0");
  EXPECT_EQ(committed("select count(*) from lsz"), "0");
}
