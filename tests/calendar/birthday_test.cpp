#include "varnel/calendar/birthday.h"

#include <gtest/gtest.h>

#include "calendar/calendar_fixture.h"
#include "rt/sql.h"
#include "support/other_station.h"
#include "support/start_folder.h"

using caltest::addCustomers;
using testsupport::StartFolder;

namespace {
class BirthdayTable : public StartFolder {
 protected:
  // id -> syts of the rows of shengri_tmp, "id:syts" joined in id order
  QString rows() {
    rt::Cursor c(rt::sqlca(), "select id, syts from shengri_tmp order by id");
    c.Open();
    QStringList out;
    QString id;
    long long syts = 0;
    while (c.Fetch({id, syts}) == 0) out << id + ":" + QString::number(syts);
    c.Close();
    return out.join(" ");
  }
};
}  // namespace

// Today is 2026-12-12; period 7.
TEST_F(BirthdayTable, DayCountsAndExclusions) {
  addCustomers({
      {"000001", "1980-12-12 00:00:00", "2026-12-12 00:00:00"},  // today: 0
      {"000002", "1980-12-18 00:00:00", "2026-12-18 00:00:00"},  // 6: in
      {"000003", "1980-12-19 00:00:00", "2026-12-19 00:00:00"},  // 7: out
      {"000004", "1980-12-11 00:00:00", "2026-12-11 00:00:00"},  // -1: out
      {"000005", "1980-12-13 00:00:00", rt::Null()},             // no date to count to
      {"000006", rt::Null(), "2026-12-13 00:00:00"},             // no birth date
      {"000007", "1899-05-05 00:00:00", "2026-12-13 00:00:00"},  // 1899: none
      {"000008", "1899-12-31 00:00:00", "2026-12-13 00:00:00"},
      {"000009", "1900-01-01 00:00:00", "2026-12-13 00:00:00"},
      {"000010", "1980-12-13 00:00:00", "1899-12-31 00:00:00"},             // stored "no date"
      {"000011", "1980-12-13 00:00:00", "2026-12-13 00:00:00", "公历", 3},  // closed
      {"000012", "1980-12-13 00:00:00", "2026-12-13 00:00:00", "公历", 1},  // frozen
      {"000013", "1980-12-14 00:00:00", "2026-12-14 00:00:00", "公历", 2},  // lost
      {"000014", "1980.12.15", "2026-12-15"},                               // other stored forms
  });
  ins_shengritmp(7);
  EXPECT_FALSE(rt::sqlca().inTransaction());  // committed
  EXPECT_EQ(rows(), "000001:0 000002:6 000012:1 000013:2 000014:3");
  EXPECT_EQ(birthdaycount(7), "5人 今日 1人");
  // the same rows on a second run
  ins_shengritmp(7);
  EXPECT_EQ(rows(), "000001:0 000002:6 000012:1 000013:2 000014:3");
}

TEST_F(BirthdayTable, RowsCarryTheCustomerAndThisYearsBirthday) {
  addCustomers({
      {"000001", "1980-08-15 00:00:00", "2026-12-14 00:00:00", "农历"},
      {"000002", "1988-02-29 00:00:00", "2026-12-13 00:00:00"},
      {"000003", "1984-02-29 00:00:00", "2026-12-15 00:00:00", "农历"},  // lunar 2-29
  });
  ins_shengritmp(7);
  EXPECT_EQ(
      scalar("select name || '|' || xb || '|' || gddh || '|' || shouji || '|' || shengri || '|' || scye || '|' || "
             "ye || '|' || srlx || '|' || syts from shengri_tmp where id = '000001'"),
      "客户000001|男|0571-1234|13900000000|2026-08-15 00:00:00|120.5|30|农历|2");
  // 29 February in a common year
  EXPECT_EQ(scalar("select shengri from shengri_tmp where id = '000002'"), "2026-02-28 00:00:00");
  // every lunar month has a 29th: the listed date keeps month 2, day 29
  EXPECT_EQ(scalar("select shengri from shengri_tmp where id = '000003'"), "1984-02-29 00:00:00");
}

TEST(BirthdayDates, ListedDateMovesOnlyTheSolar29February) {
  struct Case {
    QDate birth;
    bool lunar;
    int year;
    QDate listed;
  } cases[] = {
      {QDate(1988, 2, 29), false, 2026, QDate(2026, 2, 28)}, {QDate(1988, 2, 29), false, 2028, QDate(2028, 2, 29)},
      {QDate(1984, 2, 29), true, 2026, QDate(1984, 2, 29)},  {QDate(1984, 2, 29), true, 2028, QDate(2028, 2, 29)},
      {QDate(1980, 8, 15), true, 2026, QDate(2026, 8, 15)},  {QDate(1980, 5, 3), false, 2026, QDate(2026, 5, 3)},
  };
  for (auto& c : cases)
    EXPECT_EQ(listed_birthday(c.birth, c.lunar, c.year), c.listed)
        << c.birth.toString("yyyy-MM-dd").toStdString() << (c.lunar ? " lunar " : " ") << c.year;
}

TEST_F(BirthdayTable, YearEndRule) {
  rt::setClock(QDateTime(QDate(2026, 12, 28), QTime(9, 0)));
  addCustomers({
      {"000001", "1980-01-02 00:00:00", "2026-01-02 00:00:00"},  // -360 < -358: in
      {"000002", "1980-01-05 00:00:00", "2026-01-05 00:00:00"},  // -357: out
      {"000003", "1980-12-28 00:00:00", "2026-12-28 00:00:00"},  // today
  });
  ins_shengritmp(7);
  EXPECT_EQ(rows(), "000001:-360 000003:0");
  EXPECT_EQ(birthdaycount(7), "2人 今日 1人");
}

TEST_F(BirthdayTable, PeriodZeroListsOnlyTheYearEndRule) {
  addCustomers({
      {"000001", "1980-12-01 00:00:00", "2025-12-01 00:00:00"},  // -376
      {"000002", "1980-01-01 00:00:00", "2026-01-01 00:00:00"},  // -345
      {"000003", "1980-12-12 00:00:00", "2026-12-12 00:00:00"},  // 0
  });
  ins_shengritmp(0);
  EXPECT_EQ(rows(), "000001:-376");
}

// The work table takes every mobile number the customer table can hold.
TEST_F(BirthdayTable, LongMobileNumberIsListed) {
  rt::Transaction& t = rt::sqlca();
  {
    rt::Unit unit(t);
    ASSERT_EQ(t.ExecuteImmediate("drop table shengri_tmp;"), 0);
    ASSERT_EQ(t.ExecuteImmediate(" create table shengri_tmp ( id char(6),name char(10), xb char(2), gddh "
                                 "char(20),shouji char(50), shengri datetime, scye currency,ye currency, srlx "
                                 "char(4), syts int );"),
              0);
    ASSERT_EQ(unit.commit(), 0);
  }
  const QString mobile = QString("1390000000;13811112222;1").leftJustified(50, '9');
  addCustomers({{"000001", "1980-12-12 00:00:00", "2026-12-12 00:00:00", "公历", 0, mobile}});
  ins_shengritmp(7);
  EXPECT_EQ(scalar("select shouji from shengri_tmp"), mobile);
}

TEST_F(BirthdayTable, CountTexts) {
  EXPECT_EQ(birthdaycount(7), "7日内无人过生日");
  for (int i = 1; i <= 5; ++i)
    sql(QString("insert into shengri_tmp (id, syts) values ('00000%1', %2)").arg(i).arg(i <= 2 ? 0 : i));
  EXPECT_EQ(birthdaycount(7), "5人 今日 2人");
  sql("update shengri_tmp set syts = 1");
  EXPECT_EQ(birthdaycount(7), "5人 今日无");
}

TEST_F(BirthdayTable, FailuresAreShown) {
  addCustomers({{"000001", "1980-12-12 00:00:00", "2026-12-12 00:00:00"},
                {"000002", "1980-12-13 00:00:00", "2026-12-13 00:00:00"}});
  sql("drop table shengri_tmp");
  // the delete fails: one box, and the refill stops there
  ui->expect("数据库错误");
  ins_shengritmp(7);
  EXPECT_EQ(ui->shown.size(), 1u);
  EXPECT_FALSE(rt::sqlca().inTransaction());
  // both counts fail: each is told, and no count is given (not 0)
  ui->expect("数据库错误");
  ui->expect("数据库错误");
  EXPECT_EQ(birthdaycount(3), QString());
}

// Another station holds the whole database: no count is given (never 0) and no box is shown, as
// the main window's refresh needs; once it lets go the counts are read again.
TEST_F(BirthdayTable, AHeldDatabaseGivesNoCount) {
  addCustomers({{"000001", "1980-12-12 00:00:00", "2026-12-12 00:00:00"},
                {"000002", "1980-12-13 00:00:00", "2026-12-13 00:00:00"}});
  ins_shengritmp(7);
  testsupport::OtherStation other(path("data/points"));
  ASSERT_TRUE(other.holdAll());
  EXPECT_EQ(birthdaycount(7), QString());
  other.release();
  EXPECT_TRUE(ui->shown.empty());
  testsupport::expectNoOpenTransaction("after the counts on a held database");
  EXPECT_EQ(birthdaycount(7), "2人 今日 1人");
}

TEST(BirthdayDates, ThisYearsDate) {
  EXPECT_EQ(birthday_in_year(QDate(1980, 5, 13), 2026), QDate(2026, 5, 13));
  EXPECT_EQ(birthday_in_year(QDate(1988, 2, 29), 2026), QDate(2026, 2, 28));
  EXPECT_EQ(birthday_in_year(QDate(1988, 2, 29), 2028), QDate(2028, 2, 29));
  EXPECT_FALSE(birthday_in_year(QDate(), 2026).isValid());
}

TEST(BirthdayDates, LunarBirthdayFallsInTheYear) {
  struct Case {
    int m, d, year;
    QDate solar;
  } cases[] = {
      {8, 15, 2026, QDate(2026, 9, 25)},
      // late in lunar 2025: its occurrence falls in 2026, the one of lunar 2026 in 2027
      {12, 20, 2026, QDate(2026, 2, 7)},
      {12, 20, 2027, QDate(2027, 1, 27)},
      // 2025 has a leap sixth month: the ordinary one counts
      {6, 10, 2025, QDate(2025, 7, 4)},
      {1, 1, 2050, QDate(2050, 1, 23)},
  };
  for (auto& c : cases)
    EXPECT_EQ(lunar_birthday_in_year(c.m, c.d, c.year), c.solar) << c.m << "-" << c.d << " " << c.year;
  EXPECT_FALSE(lunar_birthday_in_year(1, 1, 2052).isValid());
}
