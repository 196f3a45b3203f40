// Another station takes the database while the query window reads: the operator reads the
// busy text once, never "no such customer" or "no such card", and an empty list is never
// passed off as the answer; once the other station is done the same action answers.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>

#include "query_fixture.h"
#include "rt/dw/view.h"
#include "support/driver.h"
#include "support/held_from.h"
#include "support/other_station.h"

using query_test::column;
using query_test::Query;

namespace {
class HeldReads : public Query {
 protected:
  void SetUp() override {
    Query::SetUp();
    addCard("000001", "张三", "13800000001");
    addCard("000002", "李四", "13800000002");
    addRow("000001", "2026-05-01 09:00:00", 2, "2", "2");
    addRow("000002", "2026-05-02 09:00:00", 2, "3", "3");
    addRow("000001", "2026-05-03 09:00:00", 1, "-1", "1");
    other = std::make_unique<testsupport::OtherStation>(path("data/points"));
  }
  void TearDown() override {
    other.reset();
    Query::TearDown();
  }
  std::unique_ptr<testsupport::OtherStation> other;
};

void enter(w_query* q) {
  q->p_2->setFocus();
  QTest::keyClick(q->p_2, Qt::Key_Return);
}
void search(w_query* q, const QString& text) {
  q->sle_1->SetText(text);
  q->p_2->click();
}
void journalOf(w_query* q, const char* option, const QString& card) {
  q->findChild<rt::RadioButton*>(option)->click();
  q->sle_2->SetText(card);
  q->sle_3->SetText("2026-05-01");
  q->sle_4->SetText("2026-05-31");
}
}  // namespace

TEST_F(HeldReads, AHeldDatabaseIsBusyNeverNotFoundOrAnEmptyList) {
  struct Case {
    const char* what;
    const char* from;  // the read the other station takes the database at; "" before the action
    std::function<void(w_query*)> before, act;
    std::function<QStringList(w_query*)> answer;  // what the action shows once it can read
  };
  const auto ids = [](w_query* q) { return column(*q->dw_1, "id"); };
  const auto fse = [](w_query* q) { return column(*q->dw_1, "fse"); };
  const Case cases[] = {
      {"card search, clicked", "", [](w_query* q) { search(q, "李四"); }, [](w_query* q) { search(q, "张三"); }, ids},
      {"card search, Enter", "", [](w_query* q) { search(q, "李四"); },
       [](w_query* q) {
         q->sle_1->SetText("13800000001");
         enter(q);
       },
       ids},
      {"the found customers' list", "sell_user.id", [](w_query* q) { search(q, "李四"); },
       [](w_query* q) { search(q, "张三"); }, ids},
      {"one card's journal", "", [](w_query* q) { journalOf(q, "rb_2", "000001"); },
       [](w_query* q) { q->p_2->click(); }, fse},
      {"all cards' journal, Enter", "", [](w_query* q) { journalOf(q, "cbx_1", ""); }, enter, fse},
      {"the whole file", "", [](w_query*) {}, [](w_query* q) { q->rb_3->click(); }, ids},
      {"the period statistic's list", "tjcardmsg_tmp.user_id", [](w_query* q) { journalOf(q, "rb_4", ""); },
       [](w_query* q) { q->p_2->click(); }, [](w_query* q) { return column(*q->dw_1, "user_id"); }},
  };
  const QStringList answers[] = {{"000001"},       {"000001"},           {"000001"},          {"2", "-1"},
                                 {"2", "3", "-1"}, {"000001", "000002"}, {"000002", "000001"}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    drive([&](w_query* q) {
      c.before(q);
      const QString objectBefore = q->dw_1->DataObject();
      const QStringList idsBefore = objectBefore == "d_cardmsg" ? ids(q) : QStringList();
      ui->shown.clear();
      {
        testsupport::HeldFrom held(*other, c.from);
        if (!*c.from) {
          ASSERT_TRUE(other->holdAll());
        }
        ui->expect("错误", rt::Transaction::busyText());
        c.act(q);
        EXPECT_TRUE(!*c.from || held.took());
        EXPECT_EQ(held.waits(), 1);
        other->release();
      }
      EXPECT_TRUE(ui->allShown());
      ASSERT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
      EXPECT_EQ(ui->shown[0].icon, rt::Icon::StopSign);
      testsupport::expectNoOpenTransaction("after a query on a held database");
      EXPECT_FALSE(q->isClosing());
      // a search that could not count leaves the list as it was
      if (!*c.from && objectBefore == "d_cardmsg") {
        EXPECT_EQ(q->dw_1->DataObject(), "d_cardmsg");
        EXPECT_EQ(ids(q), idsBefore);
      }
      // done: the same action answers, with no box
      ui->shown.clear();
      c.act(q);
      EXPECT_TRUE(ui->shown.empty()) << boxes().join(" / ").toStdString();
      EXPECT_EQ(c.answer(q), answers[i]);
    });
  }
}

// A card number typed for one card's journal: a look-up that finds the database held is
// told, never taken as a card that does not exist; typed again, the card is taken.
TEST_F(HeldReads, TypedCardNumberIsBusyNotMissing) {
  drive([&](w_query* q) {
    q->rb_2->click();
    testsupport::Driver d(q);
    ui->shown.clear();
    {
      testsupport::HeldFrom held(*other);
      ASSERT_TRUE(other->holdAll());
      ui->expect("错误", rt::Transaction::busyText());
      d.type("sle_2", "000001");
      d.key(Qt::Key_Return);
      EXPECT_EQ(held.waits(), 1);
      other->release();
    }
    EXPECT_TRUE(ui->allShown());
    ASSERT_EQ(ui->shown.size(), 1u) << boxes().join(" / ").toStdString();
    EXPECT_EQ(ui->shown[0].icon, rt::Icon::StopSign);
    EXPECT_EQ(q->sle_2->text(), "000001");
    EXPECT_NE(q->focusWidget(), q->p_3);
    testsupport::expectNoOpenTransaction("after a card look-up on a held database");
    ui->shown.clear();
    d.type("sle_2", "000001");
    d.key(Qt::Key_Return);
    EXPECT_TRUE(ui->shown.empty()) << boxes().join(" / ").toStdString();
    EXPECT_EQ(q->focusWidget(), q->p_3);
  });
}
