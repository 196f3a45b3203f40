#include <gtest/gtest.h>
#include <sqlite3.h>

#include "calendar/calendar_fixture.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/commit_failure.h"
#include "support/start_folder.h"
#include "varnel/calendar/w_start.h"

using caltest::addCustomers;
using testsupport::StartFolder;

namespace {
class fake_main : public rt::Window {
 public:
  fake_main() : rt::Window("main", rt::WindowKind::Main) {}
  static inline int opened = 0;
  void onOpen() override {
    ++opened;
    // the recompute is committed before the main window opens
    committed = !rt::sqlca().inTransaction();
  }
  static inline bool committed = false;
};

class YearlyRecompute : public StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    rt::registerWindow("main", [] { return new fake_main; });
    fake_main::opened = 0;
    fake_main::committed = false;
  }
  // Opens w_start as the login window does and lets its timer run the work.
  int progress = -1;
  void run() {
    testsupport::closeAllWindows();
    rt::setModalHandler([this](rt::Window* w) {
      auto* s = static_cast<w_start*>(w);
      EXPECT_EQ(s->hpb_1->value(), 50);
      EXPECT_EQ(s->st_1->text(), "正在生成年度生日提醒表，请稍后几分钟......");
      progress = s->hpb_1->value();
      QObject::connect(s->hpb_1, &QProgressBar::valueChanged, [this](int v) { progress = v; });
      QPointer<w_start> p(s);
      ASSERT_TRUE(testsupport::pumpUntil([&] { return !p || p->isClosing(); })) << "w_start did not finish";
    });
    rt::Open("w_start");
    rt::setModalHandler(nullptr);
    testsupport::settle();
  }
  QString stored(const QString& id) { return scalar("select changshengri from sell_user where id = '" + id + "'"); }
};
}  // namespace

// Today is 2026-12-12.
TEST_F(YearlyRecompute, StoresThisYearsBirthday) {
  addCustomers({
      {"000001", "1980-05-13 00:00:00", "2020-01-01 00:00:00"},          // solar
      {"000002", "1980-05-13 00:00:00", "2026-03-03 00:00:00"},          // solar: always anew
      {"000003", "1980-03-03 00:00:00", "2026-03-03 00:00:00", "农历"},  // lunar, this year: kept
      {"000004", "1980-08-15 00:00:00", rt::Null(), "农历"},             // lunar, none yet
      {"000005", "1980-08-15 00:00:00", "", "农历"},                     // lunar, blank
      {"000006", "1980-08-15 00:00:00", "2025-10-06 00:00:00", "农历"},  // lunar, last year's
      {"000007", "1990-12-20 00:00:00", "2025-01-19 00:00:00", "农历"},  // late lunar year: lunar 2025's
      {"000008", "1988-02-29 00:00:00", rt::Null()},                     // 29 Feb in a common year
      {"000009", "1980-06-01 00:00:00", rt::Null(), "公历", 3},          // closed: done too
      {"000010", rt::Null(), "2001-01-01 00:00:00"},                     // no birth date: untouched
      {"000011", "1899-06-01 00:00:00", "2001-01-01 00:00:00"},
      {"000012", "1899-12-31 00:00:00", "2001-01-01 00:00:00", "农历"},
      {"000013", "1900-01-01 00:00:00", "2001-01-01 00:00:00"},
      {"000014", "1980-07-01 00:00:00", rt::Null(), "其他"},  // anything else is solar
      {"000015", "1988-02-29 00:00:00", rt::Null(), "农历"},  // lunar 2-29: every lunar month has a 29th
  });
  run();
  EXPECT_EQ(fake_main::opened, 1);
  EXPECT_TRUE(fake_main::committed);
  EXPECT_EQ(rt::findWindow("w_start"), nullptr);
  struct Expect {
    const char* id;
    const char* value;
  } expected[] = {
      {"000001", "2026-05-13 00:00:00"}, {"000002", "2026-05-13 00:00:00"}, {"000003", "2026-03-03 00:00:00"},
      {"000004", "2026-09-25 00:00:00"}, {"000005", "2026-09-25 00:00:00"}, {"000006", "2026-09-25 00:00:00"},
      {"000007", "2026-02-07 00:00:00"}, {"000008", "2026-02-28 00:00:00"}, {"000009", "2026-06-01 00:00:00"},
      {"000010", "2001-01-01 00:00:00"}, {"000011", "2001-01-01 00:00:00"}, {"000012", "2001-01-01 00:00:00"},
      {"000013", "2001-01-01 00:00:00"}, {"000014", "2026-07-01 00:00:00"}, {"000015", "2026-04-16 00:00:00"},
  };
  for (auto& e : expected) EXPECT_EQ(stored(e.id), e.value) << e.id;
  EXPECT_EQ(progress, 100);  // 50 and ten per customer, held at the end of its range
}

TEST_F(YearlyRecompute, LunarOrdinaryMonthAndNextYear) {
  // 2025 has a leap sixth month
  rt::setClock(QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
  addCustomers({
      {"000001", "1970-06-10 00:00:00", "2024-07-15 00:00:00", "农历"},
      {"000002", "1990-12-20 00:00:00", "2024-01-30 00:00:00", "农历"},  // lunar 2024's falls in 2025
  });
  run();
  EXPECT_EQ(stored("000001"), "2025-07-04 00:00:00");
  EXPECT_EQ(stored("000002"), "2025-01-19 00:00:00");
  // the next year keeps a date that already lies in it, and finds lunar 2025's late birthday
  rt::setClock(QDateTime(QDate(2026, 1, 2), QTime(8, 0)));
  sql("update sell_user set changshengri = '2026-01-01 00:00:00' where id = '000001'");
  run();
  EXPECT_EQ(stored("000001"), "2026-01-01 00:00:00");
  EXPECT_EQ(stored("000002"), "2026-02-07 00:00:00");
  EXPECT_EQ(fake_main::opened, 2);
}

TEST_F(YearlyRecompute, EmptyCustomerTableOpensMain) {
  run();
  EXPECT_EQ(fake_main::opened, 1);
  EXPECT_TRUE(fake_main::committed);
  EXPECT_EQ(progress, 50);
}

TEST_F(YearlyRecompute, FailureIsShownAndMainStillOpens) {
  sql("alter table sell_user rename to sell_user_old");
  ui->expect("数据库错误");
  run();
  EXPECT_EQ(fake_main::opened, 1);
}

TEST_F(YearlyRecompute, FailedUpdatesAreShownOnceAndTheRestIsKept) {
  addCustomers({
      {"000001", "1980-05-13 00:00:00", rt::Null()},
      {"000002", "1980-05-14 00:00:00", rt::Null()},
      {"000003", "1980-05-15 00:00:00", rt::Null()},
  });
  sql("create trigger refuse before update on sell_user when new.id <> '000001' "
      "begin select raise(abort, 'refused'); end");
  ui->expect("数据库错误", "refused");
  run();
  EXPECT_EQ(stored("000001"), "2026-05-13 00:00:00");
  EXPECT_EQ(stored("000002"), "<null>");
  EXPECT_EQ(fake_main::opened, 1);
  EXPECT_TRUE(fake_main::committed);
}

// A commit that fails stores nothing: its failure is the one box, even after a customer that
// could not be written (whose box would say the others were kept).
TEST_F(YearlyRecompute, AFailedCommitStoresNothingAndSaysSo) {
  for (const bool refuseOne : {false, true}) {
    SCOPED_TRACE(refuseOne);
    sql("delete from sell_user");
    sql("drop trigger if exists refuse");
    addCustomers({
        {"000001", "1980-05-13 00:00:00", rt::Null()},
        {"000002", "1980-05-14 00:00:00", rt::Null()},
    });
    if (refuseOne)
      sql("create trigger refuse before update on sell_user when new.id = '000002' "
          "begin select raise(abort, 'refused'); end");
    ui->shown.clear();
    ui->expect("数据库错误", "磁盘已满，数据不能写入！");
    testsupport::failNextCommit(SQLITE_FULL);
    run();
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(stored("000001"), "<null>");
    EXPECT_EQ(stored("000002"), "<null>");
    EXPECT_FALSE(rt::sqlca().inTransaction());
  }
  EXPECT_EQ(fake_main::opened, 2);
}

TEST_F(YearlyRecompute, WindowLooksAsDesigned) {
  w_start w;
  EXPECT_EQ(w.kind(), rt::WindowKind::Response);
  EXPECT_EQ(w.hpb_1->objectName(), "hpb_1");
  EXPECT_EQ(w.hpb_1->minimum(), 0);
  EXPECT_EQ(w.hpb_1->maximum(), 100);
  EXPECT_EQ(w.p_1->objectName(), "p_1");
  EXPECT_EQ(w.st_1->objectName(), "st_1");
  EXPECT_EQ(w.st_1->font().family(), "Tahoma");
}
