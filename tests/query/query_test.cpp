/*
 * Exercises the query window end to end through Query::drive: the option buttons and the fields
 * they enable, the card-file search, journals over a period, the per-card period statistic, the
 * whole-file list with header sorting and hover selection, and export. Each test sets up cards and
 * journal rows, acts through the window's controls or handler methods, and checks the list's data
 * object and column values. It also checks the boxes expected through ui, focus and selection, and
 * the database state afterwards.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QTest>

#include "query_fixture.h"
#include "rt/dw/print.h"
#include "rt/dw/view.h"
#include "rt/dw/store.h"
#include "support/fixture_helpers.h"

using query_test::column;
using query_test::Query;

namespace {
// Enter on the find picture: the Enter-key query
void enter(w_query* q) {
  // p_2 gets focus before the key, so the Return press reaches the find picture's Enter handling.
  q->p_2->setFocus();
  QTest::keyClick(q->p_2, Qt::Key_Return);
}
// Fills the start and end fields as typed text; the window checks and converts them when it runs.
void period(w_query* q, const QString& a, const QString& b) {
  q->sle_3->SetText(a);
  q->sle_4->SetText(b);
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Window, options, hint, Esc

TEST_F(Query, OpensWithTheCardSearchAndBlinksTheHintOnlyForTheWholeFile) {
  drive([&](w_query* q) {
    EXPECT_EQ(q->windowTitle(), " ::: 数据、帐务查询 ::: ");
    EXPECT_TRUE(q->rb_1->isChecked());
    EXPECT_FALSE(q->p_7->isVisibleTo(q));
    EXPECT_TRUE(q->sle_1->isEnabled());
    EXPECT_EQ(q->sle_1->selectedText(), "请输入卡号/姓名/手机号");
    for (QWidget* w : std::initializer_list<QWidget*>{q->sle_2, q->sle_3, q->sle_4, q->ddlb_1})
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(q->ddlb_1->text(), "全部交易");
    EXPECT_TRUE(q->rb_3->isEnabled());
    EXPECT_EQ(q->dw_1->DataObject(), "");
    EXPECT_EQ(q->i_notes, 1);

    q->onTimer();  // another option: the hint goes
    EXPECT_FALSE(q->st_notes->isVisibleTo(q));
    EXPECT_EQ(q->i_notes, 1);
    q->rb_3->click();
    QList<bool> seen;
    // With rb_3 checked the hint toggles over the first four ticks and is shown on both the fifth
    // and sixth.
    for (int i = 0; i < 6; ++i) {
      q->onTimer();
      seen << q->st_notes->isVisibleTo(q);
    }
    EXPECT_EQ(seen, QList<bool>({true, false, true, false, true, true}));
    // Leaving rb_3 restarts the blinking, so the next tick hides the hint.
    q->rb_3_losefocus();
    q->onTimer();
    EXPECT_FALSE(q->st_notes->isVisibleTo(q));  // blinking again
  });
  // At level 1 the whole-file option is disabled.
  login("1");
  drive([&](w_query* q) { EXPECT_FALSE(q->rb_3->isEnabled()); });
}

TEST_F(Query, OptionsSetFieldsChecksAndExportPicture) {
  struct Case {
    const char* option;
    bool sle1, sle2, dates, ddlb, p7;
    QStringList checked;
  };
  // each starting from rb_3 then rb_2 (both groups touched, export shown)
  const Case cases[] = {
      {"rb_1", true, false, false, false, false, {"rb_1"}},
      {"rb_2", false, true, true, true, true, {"rb_2"}},
      {"cbx_1", false, false, true, true, true, {"cbx_1"}},
      {"rb_4", false, false, true, true, true, {"rb_4"}},  // the type list stays as it was
      {"rb_3", false, false, false, false, true, {"rb_3"}},
      {"rb_5", false, false, false, false, false, {"rb_5", "rb_2"}},  // clears nothing in the journal group
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    drive([&](w_query* q) {
      q->rb_3->click();
      q->rb_2->click();
      // Each option is found by object name, with cbx_1 also found as an rt::RadioButton.
      q->findChild<rt::RadioButton*>(c.option)->click();
      EXPECT_EQ(q->sle_1->isEnabled(), c.sle1);
      EXPECT_EQ(q->sle_2->isEnabled(), c.sle2);
      EXPECT_EQ(q->sle_3->isEnabled(), c.dates);
      EXPECT_EQ(q->sle_4->isEnabled(), c.dates);
      EXPECT_EQ(q->ddlb_1->isEnabled(), c.ddlb);
      EXPECT_EQ(q->p_7->isVisibleTo(q), c.p7);
      QStringList on;
      for (auto* rb : {q->rb_1, q->rb_2, q->rb_3, q->rb_4, q->rb_5, q->cbx_1})
        if (rb->isChecked()) on << rb->objectName();
      on.sort();
      QStringList want = c.checked;
      want.sort();
      EXPECT_EQ(on, want);
    });
  }
  EXPECT_EQ(opened, QStringList({"w_readcard|"}));
  EXPECT_EQ(vg_open_flag, "w_testcard");
  opened.clear();
  drive([&](w_query* q) {
    q->cb_1->click();
    EXPECT_EQ(opened, QStringList({"w_tjdgy|"}));
    QTest::keyClick(q->sle_1, Qt::Key_Escape);
    EXPECT_TRUE(q->isClosing());
  });
}

// ---------------------------------------------------------------------------------------
// Card-file search

TEST_F(Query, CardSearchFindsByNumberNameOrMobileAndQuotesTheText) {
  addCard("000001", "张三", "13800000001");
  addCard("000002", "张三", "13800000002");
  // This card's mobile equals 000001's number, so one text matches the number and mobile columns
  // together.
  addCard("000003", "李四", "000001");  // mobile equal to another card's number
  addCard("000004", "O'Hara", "13800000004");
  addCard("000005", "王五", QString());
  struct Case {
    QString text;
    QStringList ids;
  };
  const Case cases[] = {
      {"张三", {"000001", "000002"}},
      {"000001", {"000001", "000003"}},
      {"13800000002", {"000002"}},
      {"O'Hara", {"000004"}},  // a quote in the text stays a value
  };
  drive([&](w_query* q) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text.toStdString());
      q->sle_1->SetText(c.text);
      q->p_2->click();
      EXPECT_EQ(q->dw_1->DataObject(), "d_cardmsg");
      EXPECT_EQ(column(*q->dw_1, "id"), c.ids);
      // After a search the text is selected up to its first 10 characters, so an 11-digit mobile
      // leaves its last digit unselected.
      EXPECT_EQ(q->sle_1->selectedText(), c.text.left(10));
    }
    // Enter runs the same search
    q->sle_1->SetText("李四");
    enter(q);
    EXPECT_EQ(column(*q->dw_1, "id"), QStringList({"000003"}));

    // nothing found: the message, the text selected, the list as it was
    for (const QString& text : {QString("请输入卡号/姓名/手机号"), QString(), QString("x' or '1'='1")}) {
      ui->expect("错误!", "该VIP客户的信息不存在!");
      q->sle_1->SetText(text);
      q->p_2->click();
      EXPECT_EQ(column(*q->dw_1, "id"), QStringList({"000003"}));
      EXPECT_EQ(q->sle_1->selectedText(), text);
    }
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
  });
}

TEST_F(Query, OneCardFormPagesAndOpensTheDetailsOfTheShownCard) {
  addCard("000001", "张三", "1");
  addCard("000002", "张三", "2");
  drive([&](w_query* q) {
    q->sle_1->SetText("张三");
    q->p_2->click();
    // Two matches in the one-card form give one page per card.
    EXPECT_EQ(q->dw_1->pageCount(), 2);
    EXPECT_FALSE(q->grab().isNull());  // the form draws
    EXPECT_EQ(q->dw_1->Describe("evaluate('c_page', 1)"), "第 1 条    共 2条");
    q->dw_1->click(0, "b_1");  // 下一条
    EXPECT_EQ(q->dw_1->page(), 2);
    q->dw_1->click(0, "id_t");  // no sort, no details
    EXPECT_TRUE(opened.isEmpty());
    q->dw_1->click(0, "b_4");
    // b_4 opens the details of the card on the current page, the second one after b_1.
    EXPECT_EQ(opened, QStringList({"w_usermsg|000002"}));
    // The header keeps its plain text, so the earlier id_t click added no sort mark.
    EXPECT_EQ(q->dw_1->Describe("id_t.text"), "用户号");
  });
}

// ---------------------------------------------------------------------------------------
// Journals

TEST_F(Query, PeriodIsCheckedBeforeTheListChanges) {
  struct Case {
    QString start, end, text, field;
  };
  // A placeholder start fails the format check on sle_3, month 13 fails it on sle_4, and an end
  // before the start is reported on sle_4.
  const Case cases[] = {
      {"起始日期", "终止日期", "输入日期错误!请输入 yyyy-mm-dd 格式!", "sle_3"},
      {"2026-12-01", "2026-13-01", "输入日期错误!请输入 yyyy-mm-dd 格式!", "sle_4"},
      {"2026-12-02", "2026-12-01", "输入日期错误!终止日期应该 >= 起始日期!", "sle_4"},
  };
  for (const char* option : {"rb_2", "cbx_1", "rb_4"}) {
    drive([&](w_query* q) {
      q->rb_3->click();
      q->findChild<rt::RadioButton*>(option)->click();
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(option) + " " + c.text.toStdString());
        ui->expect("错误!", c.text);
        period(q, c.start, c.end);
        q->p_2->click();
        // rb_3 loaded its list first; a refused period leaves d_allcardmsgnew in place.
        EXPECT_EQ(q->dw_1->DataObject(), "d_allcardmsgnew");
        auto* field = q->findChild<rt::SingleLineEdit*>(c.field);
        // The faulty field takes focus with its whole text selected.
        EXPECT_EQ(field->selectedText(), field->text());
        EXPECT_EQ(q->focusWidget(), field);
      }
    });
  }
  EXPECT_TRUE(ui->allShown());
}

TEST_F(Query, JournalsListThePeriodByCardAndType) {
  addCard("000001", "张三", "1");
  // The rows at 23:59:59 the day before, midnight on the first day, 23:59:59 on the last day and
  // midnight after it mark the edges of the period: it starts at midnight and includes the whole
  // end day.
  addRow("000001", "2026-04-30 23:59:59", 2, "1", "1");
  addRow("000001", "2026-05-01 00:00:00", 2, "2", "3");
  addRow("000001", "2026-05-03 10:00:00", 1, "-1", "2");
  addRow("000002", "2026-05-03 11:00:00", 6, "0", "0");
  addRow("000001", "2026-05-13 23:59:59", 4, "-2", "0");
  addRow("000001", "2026-05-14 00:00:00", 2, "5", "5");  // the day after the end: out
  struct Case {
    const char* option;
    const char* type;
    bool enterKey;
    QStringList fse;
  };
  // rb_2 lists only 000001, while cbx_1 also lists 000002's tsncode 6 row. In this data 添加积分 picks
  // the tsncode 2 and 4 rows, 使用积分 the tsncode 1 row, and 开户交易 the tsncode 6 row.
  const Case cases[] = {
      {"rb_2", "全部交易", false, {"2", "-1", "-2"}},
      {"rb_2", "添加积分", false, {"2", "-2"}},
      {"rb_2", "使用积分", false, {"-1"}},
      {"cbx_1", "全部交易", false, {"2", "-1", "0", "-2"}},
      {"cbx_1", "开户交易", false, {"0"}},
      {"cbx_1", "清理积分", false, {}},
      {"cbx_1", "添加积分", true, {"2", "-1", "0", "-2"}},  // Enter lists every type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.type);
    drive([&](w_query* q) {
      q->findChild<rt::RadioButton*>(c.option)->click();
      q->sle_2->SetText("000001");
      q->ddlb_1->SelectItem(QString::fromUtf8(c.type), 0);
      period(q, "2026-5-1", "2026.05.13");  // typed forms compare in the stored form
      if (c.enterKey) enter(q);
      else q->p_2->click();
      EXPECT_EQ(q->dw_1->DataObject(), "d_lsz");
      QStringList fse;
      for (long r = 1; r <= q->dw_1->RowCount(); ++r) fse << rt::String(*q->dw_1->GetItemDecimal(r, "fse"), "0");
      EXPECT_EQ(fse, c.fse);
    });
  }
  // a quote in the card number is a value, not a filter
  drive([&](w_query* q) {
    q->rb_2->click();
    q->sle_2->SetText("0' or '1'='1");
    period(q, "2026-05-01", "2026-05-31");
    q->p_2->click();
    // No rows, so the text matched only as a literal card number.
    EXPECT_EQ(q->dw_1->RowCount(), 0);
  });
}

// The lists read only the rows they can show; the rows left in the database still count
// as filtered, and a later filter sees them.
TEST_F(Query, ListsReadOnlyTheRowsTheyShow) {
  addCard("000001", "张三", "13900000001");
  addCard("000002", "李四", "13900000002");
  addCard("000003", "张三", "13900000003");
  // day % 3 puts days 3, 6 and 9 on 000002 and the other six days on 000001.
  for (int day = 1; day <= 9; ++day)
    addRow(day % 3 ? "000001" : "000002", QString("2026-05-0%1 10:00:00").arg(day), 2, "1", "1");
  drive([&](w_query* q) {
    q->rb_2->click();
    q->sle_2->SetText("000001");
    period(q, "2026-05-02", "2026-05-05");
    q->p_2->click();
    auto& dw = *q->dw_1;
    EXPECT_EQ(column(dw, "rq").join(","), "2026-05-02 10:00:00,2026-05-04 10:00:00,2026-05-05 10:00:00");
    // Only the three rows in the period are held; the other six of the nine journal rows count as
    // filtered.
    EXPECT_EQ(dw.store().rows(), 3u);
    EXPECT_EQ(dw.FilteredCount(), 6);
    // A new filter also reaches the rows left in the database: 000002's days 3, 6 and 9, outside
    // both the earlier card and the period, now appear.
    dw.SetFilter("user_id = '000002'");
    dw.Filter();
    EXPECT_EQ(column(dw, "rq").join(","), "2026-05-03 10:00:00,2026-05-06 10:00:00,2026-05-09 10:00:00");

    q->rb_1->click();
    q->sle_1->SetText("张三");
    q->p_2->click();
    EXPECT_EQ(dw.DataObject(), "d_cardmsg");
    EXPECT_EQ(column(dw, "id").join(","), "000001,000003");
    // The card search likewise holds only its two matches.
    EXPECT_EQ(dw.store().rows(), 2u);
  });
}

TEST_F(Query, EnterDoesNothingUnlessEnterIsDownAndSkipsTheStatistic) {
  drive([&](w_query* q) {
    q->rb_4->click();
    // Under rb_4, p_3 opens the first calendar.
    q->p_3->click();
    EXPECT_TRUE(q->mc_1->isVisibleTo(q));
    QTest::keyClick(q->p_2, Qt::Key_Space);  // not Enter
    EXPECT_TRUE(q->mc_1->isVisibleTo(q));
    period(q, "2026-05-01", "2026-05-31");
    enter(q);
    // Enter hides the open calendar, and under rb_4 it runs no statistic, so the list stays empty.
    EXPECT_FALSE(q->mc_1->isVisibleTo(q));
    EXPECT_TRUE(q->mc_1->isEnabled());  // only hidden
    EXPECT_EQ(q->dw_1->DataObject(), "");
    q->rb_3->click();
    // Under rb_3, Enter shows an information notice instead of a list.
    ui->expect("注意！", "全部用户信息已经显示，请注意查看！");
    enter(q);
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::Information);
  });
}

// ---------------------------------------------------------------------------------------
// Card-number entry, search-field normalisation, calendars

TEST_F(Query, CardNumberEntryStripsPadsAndChecks) {
  addCard("123456", "张三", "1");
  addCard("012345", "李四", "2");
  struct Case {
    QString typed, after, message;
  };
  // A leading ; and a trailing ?, in half- or full-width form, are stripped, and five digits are
  // padded to six with a leading zero. A marker on only one end, a trailing blank, a letter or an
  // unknown card is refused with the text left as typed.
  const Case cases[] = {
      {";123456?", "123456", ""},
      {"；123456？", "123456", ""},
      {";123456？", "123456", ""},
      {"；123456?", "123456", ""},
      {";12345?", "012345", ""},
      {"12345", "012345", ""},
      {"123456?", "123456?", "卡号必须为六位!"},
      {";123456", ";123456", "卡号必须为六位!"},
      {"1234", "1234", "卡号必须为六位!"},
      {"123456 ", "123456 ", "卡号必须为六位!"},
      {"12a456", "12a456", "卡号必须为数字!"},
      {"654321", "654321", "该卡号不存在!"},
  };
  drive([&](w_query* q) {
    QApplication::setActiveWindow(q);
    q->rb_2->click();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed.toStdString());
      // Focus is moved away first so the effect of the check on focus can be seen: p_3 on success,
      // sle_2 on refusal.
      q->p_1->setFocus();
      if (!c.message.isEmpty()) ui->expect("错误!", c.message);
      q->sle_2->SetText(c.typed);
      // sle_2_modified gives 0 on acceptance and 1 after a refusal.
      EXPECT_EQ(q->sle_2_modified(), c.message.isEmpty() ? 0 : 1);
      EXPECT_EQ(q->sle_2->text(), c.after);
      if (!c.message.isEmpty()) {
        EXPECT_EQ(q->sle_2->selectedText(), c.after.left(10));
      }
      EXPECT_EQ(q->focusWidget(), c.message.isEmpty() ? static_cast<QWidget*>(q->p_3) : q->sle_2);
    }
  });
  EXPECT_TRUE(ui->allShown());
}

TEST_F(Query, EnterInTheSearchFieldMovesToTheFindPicture) {
  drive([&](w_query* q) {
    QApplication::setActiveWindow(q);
    q->sle_1->setFocus();
    QTest::keyClick(q->sle_1, Qt::Key_Right);  // not Enter: nothing
    EXPECT_EQ(q->focusWidget(), q->sle_1);
    QTest::keyClick(q->sle_1, Qt::Key_Return);
    EXPECT_EQ(q->focusWidget(), q->p_2);
    // Focusing p_2 by Enter also sets its picture to button_find1.gif.
    EXPECT_EQ(q->p_2->pictureName(), "image\\button_find1.gif");
  });
}

TEST_F(Query, SearchFieldTakesASwipedNumberWhenLeft) {
  // On leaving the field, a ;…? swipe is stripped and five digits are padded to six. Names, long
  // numbers and two-digit texts stay, and a swipe with surrounding blanks is left as typed.
  const std::pair<QString, QString> cases[] = {
      {";000123?", "000123"},         {"12345", "012345"}, {"张三", "张三"},
      {"13800000000", "13800000000"}, {"12", "12"},        {" ;123456? ", " ;123456? "},
  };
  drive([&](w_query* q) {
    for (const auto& [typed, after] : cases) {
      q->sle_1->SetText(typed);
      q->sle_1_losefocus();
      EXPECT_EQ(q->sle_1->text(), after) << typed.toStdString();
    }
  });
}

TEST_F(Query, CalendarsOpenOnlyForPeriodOptionsAndWriteTheDay) {
  drive([&](w_query* q) {
    QApplication::setActiveWindow(q);
    q->p_3->click();  // card search: no effect
    EXPECT_FALSE(q->mc_1->isVisibleTo(q));
    q->cbx_1->click();
    q->p_3->click();
    // p_3 and p_4 each open their calendar; a second p_4 click hides and disables mc_2.
    q->p_4->click();
    EXPECT_TRUE(q->mc_1->isVisibleTo(q) && q->mc_1->isEnabled());
    EXPECT_TRUE(q->mc_2->isVisibleTo(q) && q->mc_2->isEnabled());
    q->p_4->click();
    EXPECT_FALSE(q->mc_2->isVisibleTo(q) || q->mc_2->isEnabled());
    const std::pair<QDate, QString> days[] = {
        {QDate(2009, 1, 1), "2009-01-01"}, {QDate(2008, 9, 9), "2008-09-09"}, {QDate(2008, 10, 10), "2008-10-10"}};
    for (const auto& [d, text] : days) {
      // The field holds other text before each pick, so the written date is checked as a
      // replacement.
      q->sle_3->SetText("typed");
      q->mc_1->show();
      // The clicked day is written as zero-padded yyyy-MM-dd, focus moves to p_4, and the calendar
      // is hidden and disabled.
      emit q->mc_1->clicked(d);
      EXPECT_EQ(q->sle_3->text(), text);
      EXPECT_EQ(q->focusWidget(), q->p_4);
      EXPECT_FALSE(q->mc_1->isVisibleTo(q) || q->mc_1->isEnabled());
    }
    emit q->mc_2->clicked(QDate(2008, 12, 25));
    EXPECT_EQ(q->sle_4->text(), "2008-12-25");
  });
}

// ---------------------------------------------------------------------------------------
// Whole file, header sort, hover

TEST_F(Query, WholeFileSortsByHeaderOpensDetailsAndReadsAgain) {
  // Cards are added out of id order so the first ascending sort is visible.
  addCard("000002", "乙", "2");
  addCard("000001", "甲", "1");
  addCard("000003", "丙", "3");
  drive([&](w_query* q) {
    q->rb_3->click();
    auto& dw = *q->dw_1;
    EXPECT_EQ(dw.DataObject(), "d_allcardmsgnew");
    EXPECT_EQ(dw.RowCount(), 3);
    EXPECT_FALSE(q->grab().isNull());
    // c_birthday shows addCard's 1980-03-05 birthday as month and day.
    EXPECT_EQ(dw.Describe("evaluate('c_birthday', 1)"), "03月05日");
    // addCard's 1900-01-01 expiry shows as 无; displayText takes the column index plus one.
    EXPECT_EQ(dw.displayText(dw.definition()->columnIndex("valid") + 1, 1), "无");

    const QStringList asc = {"000001", "000002", "000003"}, desc = {"000003", "000002", "000001"};
    struct Step {
      const char* header;
      QStringList ids;
      const char* mark;
    };
    // Repeated clicks on one header alternate ascending and descending, marked ▲ or ▼ on the
    // header text.
    const Step steps[] = {{"id_t", asc, "卡号▲"}, {"id_t", desc, "卡号▼"}, {"id_t", asc, "卡号▲"}};
    for (const Step& s : steps) {
      dw.click(0, s.header);
      EXPECT_EQ(column(dw, "id"), s.ids);
      EXPECT_EQ(dw.Describe("id_t.text"), s.mark);
    }
    // Another header takes the mark off id_t and starts its own ascending sort.
    dw.click(0, "name_t");
    EXPECT_EQ(dw.Describe("id_t.text"), "卡号");
    EXPECT_EQ(dw.Describe("name_t.text"), "姓名▲");
    dw.click(0, "id_t");  // id's own alternation goes on
    EXPECT_EQ(column(dw, "id"), desc);
    dw.click(0, "t_birthday");  // not named after a column: no sort
    EXPECT_EQ(column(dw, "id"), desc);
    EXPECT_EQ(dw.Describe("t_birthday.text"), "生日");

    // hover selects the row under the pointer alone
    q->dw_1_mousemove(2, "name");
    q->dw_1_mousemove(3, "id");
    EXPECT_FALSE(dw.IsSelected(2));
    EXPECT_TRUE(dw.IsSelected(3));
    // Hovering a header object selects nothing in its row.
    q->dw_1_mousemove(1, "id_t");
    EXPECT_FALSE(dw.IsSelected(1));

    // The card is deleted before the details open; the row count of 2 afterwards shows the list is
    // read again once they close.
    sql("DELETE FROM sell_user WHERE id = '000002'");
    // After the descending sort, row 1 is 000003, whose details open.
    dw.click(1, "name");
    EXPECT_EQ(opened, QStringList({"w_usermsg|000003"}));
    EXPECT_EQ(dw.RowCount(), 2);  // read again after the details closed
  });
}

TEST_F(Query, JournalHeadersSortAndOtherClicksDoNothing) {
  addRow("000002", "2026-05-02 10:00:00", 2, "1", "1");
  addRow("000001", "2026-05-01 10:00:00", 2, "2", "2");
  addRow("000003", "2026-05-03 10:00:00", 2, "3", "3");
  drive([&](w_query* q) {
    q->cbx_1->click();
    period(q, "2026-05-01", "2026-05-31");
    q->p_2->click();
    auto& dw = *q->dw_1;
    // A cell click changes nothing: the rows stay in the order they were added.
    dw.click(2, "user_id");  // a cell
    EXPECT_EQ(column(dw, "user_id"), QStringList({"000002", "000001", "000003"}));
    dw.click(2, "user_id_t");
    EXPECT_EQ(column(dw, "user_id"), QStringList({"000001", "000002", "000003"}));
    // A click on another header takes the mark off user_id_t, and no click here opens details.
    dw.click(0, "czy_t");
    EXPECT_EQ(dw.Describe("user_id_t.text"), "客户号");
    EXPECT_TRUE(opened.isEmpty());
  });
}

// ---------------------------------------------------------------------------------------
// Per-card period statistic

TEST_F(Query, StatisticTotalsEachCardsPeriodExactlyAndSortsByPoints) {
  addCard("000001", "甲", "1");
  addCard("000002", "乙", "2");
  addCard("000003", "丙", "3");
  addCard("000004", QString(), "123456789012345678901234");  // no name, long mobile: still listed
  // 000001: two accruals and a reversal, then a use as the last row
  addRow("000001", "2026-05-01 08:00:00", 2, "0.1", "0.1");
  addRow("000001", "2026-05-02 08:00:00", 2, "0.2", "0.3");
  addRow("000001", "2026-05-03 08:00:00", 4, "-0.1", "0.2");
  addRow("000001", "2026-05-04 08:00:00", 1, "-0.05", "0.15");
  addRow("000001", "2026-06-01 00:00:00", 2, "100", "100.15");  // midnight after the end: out
  // 000002: accrual before the period, reversal inside
  addRow("000002", "2026-04-30 08:00:00", 2, "5", "5");
  addRow("000002", "2026-05-10 08:00:00", 4, "-5", "0");
  // 000003: two rows at the same latest time: the later row's balance
  addRow("000003", "2026-05-20 08:00:00", 2, "10", "10");
  addRow("000003", "2026-05-20 08:00:00", 2, "20", "30");
  drive([&](w_query* q) {
    q->rb_4->click();
    period(q, "2026-5-1", "2026-05-31");
    q->p_2->click();
    auto& dw = *q->dw_1;
    EXPECT_EQ(dw.DataObject(), "dw_tjcardmsgbyrq");
    EXPECT_FALSE(q->grab().isNull());
    // Rows sort by accumulated points, highest first: 30, 0.20, 0 and -5.
    EXPECT_EQ(column(dw, "user_id"), QStringList({"000003", "000001", "000004", "000002"}));
    QStringList got;
    for (long r = 1; r <= dw.RowCount(); ++r)
      got << dw.GetItemString(r, "user_id") + " " + dw.GetItemString(r, "user_jfcs") + " " +
                 rt::String(*dw.GetItemDecimal(r, "user_ljjf"), "0.00") + " " +
                 rt::String(*dw.GetItemDecimal(r, "user_jfye"), "0.00");
    // Times are accrual rows minus reversal rows, giving 2 − 1 = 1 for 000001 and −1 for 000002.
    // Points add only those rows: 0.1 + 0.2 − 0.1 = 0.20, leaving out the −0.05 use. The balance
    // is that of the last row in the period, 0.15, and for 000003's tied times the later row's 30.
    EXPECT_EQ(
        got, QStringList({"000003 2 30.00 30.00", "000001 1 0.20 0.15", "000004 0 0.00 0.00", "000002 -1 -5.00 0.00"}));
    EXPECT_EQ(dw.Describe("user_ljjf_t.text"), "期间内累计积分");  // the query's sort marks nothing
    // tjcardmsg_tmp holds the exact 0.2, and an index named idx_tjcardmsg exists.
    EXPECT_EQ(scalar("SELECT user_ljjf FROM tjcardmsg_tmp WHERE user_id = '000001'"), "0.2");
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name = 'idx_tjcardmsg'"), "1");

    // a second run replaces the first
    sql("DELETE FROM sell_user WHERE id <> '000002'");
    q->p_2->click();
    EXPECT_EQ(column(dw, "user_id"), QStringList({"000002"}));
    testsupport::expectNoOpenTransaction("after the run");  // the run committed its own work
    EXPECT_EQ(scalar("SELECT count(*) FROM tjcardmsg_tmp"), "1");
  });
}

// The period statistic shows and prints its values and headers whole.
TEST_F(Query, StatisticShowsAndPrintsItsColumnsWhole) {
  addCard("000001", "欧阳娜娜", "13900139000");
  addCard("000002", "张三", "13900139002", 3);
  sql("UPDATE sell_user SET gddh = '0311-12345678'");
  addRow("000001", "2026-05-01 08:00:00", 2, "123456.5", "123456.5");
  addRow("000002", "2026-05-02 08:00:00", 2, "99999.25", "99999.25");
  drive([&](w_query* q) {
    q->rb_4->click();
    period(q, "2026-05-01", "2026-05-31");
    q->p_2->click();
    ASSERT_EQ(q->dw_1->DataObject(), "dw_tjcardmsgbyrq");
    ASSERT_EQ(q->dw_1->RowCount(), 2);
    // The expected result is that cutTexts returns nothing for any of the listed columns.
    const QStringList cut =
        testsupport::cutTexts(*q->dw_1, {"user_id", "user_name", "user_gddh", "user_shouji", "user_jfcs", "user_ljjf",
                                         "user_jfye", "user_khrq", "user_bz"});
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
    // printed: the values and headers, without the list's buttons
    const QString pdf = path("period.pdf");
    ASSERT_EQ(rt::dw::Print(*q->dw_1, pdf), 1);
    QProcess text;
    // pdftotext -layout writes the printed text to standard output for the checks below, with up
    // to 60 seconds allowed.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* shown : {"期间内积分次数", "期间内累计积分", "13900139000", "0311-12345678", "123456.50"})
      EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown << "\n" << printed.toStdString();
    for (const char* button : {"打印预览", "打    印"})
      EXPECT_FALSE(printed.contains(QString::fromUtf8(button))) << button;
  });
}

// ---------------------------------------------------------------------------------------
// Export

TEST_F(Query, ExportNeedsTheRightAndRestoresTheWorkingFolder) {
  // Prems 1111011 has 0 at position 5, so export is refused with a stop box and p_7_clicked
  // returns -1; the 1111100 login below has 1 there and exports.
  login("8", "1111011");
  drive([&](w_query* q) {
    q->rb_3->click();
    ui->expect("提示！", "该柜员没有导出客户信息的权限！");
    EXPECT_EQ(q->p_7_clicked(), -1);
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    EXPECT_TRUE(exported.empty());
  });
  login("8", "1111100");
  drive([&](w_query* q) {
    q->rb_3->click();
    // The working folder is moved away before the export and must be current_dir again afterwards.
    QDir::setCurrent(QDir::tempPath());
    q->p_7->click();
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0], static_cast<rt::dw::DataWindow*>(q->dw_1));
    EXPECT_EQ(QDir::current().absolutePath(), QDir(current_dir).absolutePath());
    EXPECT_EQ(q->p_7->pictureName(), "image\\toExcel1.gif");
  });
  // A null prems shows the rights error box and then the export refusal.
  login("8", QString());
  drive([&](w_query* q) {
    ui->expect("错误！", "操作员权限设置错误！请管理员重新设置该操作员权限！");
    ui->expect("提示！", "该柜员没有导出客户信息的权限！");
    q->p_7_clicked();
  });
  EXPECT_TRUE(ui->allShown());
}

TEST_F(Query, StatisticFailuresRollBackAndKeepTheList) {
  addCard("000001", "甲", "1");
  drive([&](w_query* q) {
    q->rb_3->click();
    q->rb_4->click();
    period(q, "2026-05-01", "2026-05-31");
    q->p_2->click();  // a good run first
    EXPECT_EQ(column(*q->dw_1, "user_id"), QStringList({"000001"}));

    // a card number the work table cannot hold: the error shown in the system's words, the
    // run undone
    sql("INSERT INTO sell_user (id, name, bz) VALUES ('1234567', '乙', 0)");
    // The too-long id makes the run fail; the list and the work table keep the first run's single
    // row.
    ui->expect("数据库错误", "输入的内容超过了允许的长度！");
    q->p_2->click();
    EXPECT_FALSE(rt::sqlca().inTransaction());
    EXPECT_EQ(column(*q->dw_1, "user_id"), QStringList({"000001"}));
    EXPECT_EQ(scalar("SELECT group_concat(user_id) FROM tjcardmsg_tmp"), "000001");

    // the work table cannot be made
    sql("DELETE FROM sell_user WHERE id = '1234567'");
    sql("DROP TABLE tjcardmsg_tmp");
    // A view under the work table's name makes creating the table fail; the previous one-row list
    // stays shown.
    sql("CREATE VIEW tjcardmsg_tmp AS SELECT 1 AS user_id");
    ui->expect("错误!", "创建临时卡积分累计统计表失败!");
    q->p_2->click();
    EXPECT_EQ(q->dw_1->DataObject(), "dw_tjcardmsgbyrq");
    EXPECT_EQ(q->dw_1->RowCount(), 1);
    EXPECT_FALSE(rt::sqlca().inTransaction());
  });
  EXPECT_TRUE(ui->allShown());
}

// Both "no date" values (and none at all) show no birthday, and both show the expiry "无",
// in the one-card form and in the whole-file list; a real date shows as itself.
TEST_F(Query, NoDatesShowNoBirthdayAndNoExpiry) {
  addCard("000001", "甲", "1");
  addCard("000002", "乙", "2");
  addCard("000003", "丙", "3");
  addCard("000004", "丁", "4");
  sql("UPDATE sell_user SET shengri = '1899-12-31 00:00:00' WHERE id = '000002'");
  sql("UPDATE sell_user SET shengri = '1900-01-01 00:00:00' WHERE id = '000003'");
  sql("UPDATE sell_user SET shengri = NULL WHERE id = '000004'");
  sql("UPDATE sell_user SET valid = '2030-01-01 00:00:00' WHERE id = '000001'");
  sql("UPDATE sell_user SET valid = '1899-12-31 00:00:00' WHERE id = '000002'");
  sql("UPDATE sell_user SET valid = '1900-01-01 00:00:00' WHERE id = '000003'");
  sql("UPDATE sell_user SET valid = NULL WHERE id = '000004'");
  for (const char* object : {"d_allcardmsgnew", "d_cardmsg"}) {
    SCOPED_TRACE(object);
    // A DataWindow is built directly on sqlca, outside the window, so both data objects are
    // checked the same way.
    rt::dw::DataWindow dw(object);
    dw.SetTransObject(rt::sqlca());
    ASSERT_EQ(dw.Retrieve(), 4);
    // Sorted by id, so row r is card 00000r.
    dw.SetSort("id A");
    dw.Sort();
    QStringList birthdays, births, expiries;
    for (long r = 1; r <= 4; ++r) {
      birthdays << dw.Describe(QString("evaluate('c_birthday', %1)").arg(r));
      births << dw.displayText(dw.definition()->columnIndex("shengri") + 1, r);
      expiries << dw.displayText(dw.definition()->columnIndex("valid") + 1, r);
    }
    EXPECT_EQ(birthdays, QStringList({"03月05日", "", "", ""}));
    EXPECT_EQ(expiries, QStringList({"2030-01-01", "无", "无", ""}));  // a null shows nothing
    // The shengri display is checked only for d_cardmsg.
    if (QString(object) == "d_cardmsg") {
      EXPECT_EQ(births, QStringList({"1980-03-05", "", "", ""}));
    }
  }
}

// The whole-file list shows its key columns whole, on screen and printed.
TEST_F(Query, WholeFileShowsKeyColumnsWhole) {
  addCard("000001", "欧阳娜娜", "13912345678");
  addCard("888888", "张三", "18800001111", 3);
  // Every key column gets a long value: an 18-character id number, six-digit balances and a
  // five-digit count.
  sql("UPDATE sell_user SET zjhm = '33010219800305001X', shengri = '1980-12-28 00:00:00', "
      "scfsrq = '2026-12-08 18:45:38', valid = '2028-12-31 00:00:00', jyklx = '金卡', khlx = '出租', "
      "zjlx = '身份证', scye = 123456.5, ye = 99999.5, jfcs = 12345");
  drive([&](w_query* q) {
    q->rb_3->click();
    ASSERT_EQ(q->dw_1->DataObject(), "d_allcardmsgnew");
    ASSERT_EQ(q->dw_1->RowCount(), 2);
    EXPECT_EQ(
        testsupport::cutTexts(*q->dw_1, {"id", "name", "xb", "nl", "zjlx", "zjhm", "jyklx", "khlx", "shouji",
                                         "c_birthday", "jfcs", "scye", "ye", "khrq", "scfsrq", "valid", "bz", "yxyg"}),
        QStringList());
  });
}
