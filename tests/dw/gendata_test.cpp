// The benchmark data generator: counts, real dates in time order, codes in range.
#include <gtest/gtest.h>

#include "gendata/gendata.h"
#include "rt/sql.h"
#include "rt/values.h"
#include "support/start_folder.h"

using testsupport::StartFolder;

// Each case fixes how gendata::stamp counts days from 2015-01-01 with a second of the day: day 58
// plus 3661 seconds is 2015-02-28 01:01:01, day 59 rolls into March, 365 + 59 reaches the 2016
// leap day, and day -1 falls in 2014.
TEST(GenData, StampsAreCalendarDates) {
  struct Case {
    int day, second;
    const char* text;
  } cases[] = {
      {0, 0, "2015-01-01 00:00:00"},        {58, 3661, "2015-02-28 01:01:01"},    {59, 0, "2015-03-01 00:00:00"},
      {365 + 59, 0, "2016-02-29 00:00:00"}, {3653, 86399, "2025-01-01 23:59:59"}, {-1, 0, "2014-12-31 00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(gendata::stamp(c.day, c.second), c.text) << c.day;
  // money takes cents, keeps the sign and pads to two decimals, so 7 becomes "0.07".
  EXPECT_EQ(gendata::money(-1005), "-10.05");
  EXPECT_EQ(gendata::money(7), "0.07");
}

class GenDataDb : public StartFolder {};

TEST_F(GenDataDb, FillsCustomersAndJournal) {
  std::string err;
  // On failure, fill reports false and leaves its reason in err.
  ASSERT_TRUE(gendata::fill(rt::sqlca().handle(), 50, 400, 3, err)) << err;
  EXPECT_EQ(scalar("select count(*) from sell_user"), "50");
  EXPECT_EQ(scalar("select count(*) from lsz"), "400");
  EXPECT_EQ(scalar("select count(*) from lsz where tsncode not between 1 and 9"), "0");
  // every stamp is a date in the stored form, in time order of the journal number
  EXPECT_EQ(scalar("select count(*) from lsz a join lsz b on b.lsh = a.lsh + 1 where b.rq < a.rq"), "0");
  // The lowest and highest stored stamps must parse back, so the stored text is a form
  // rt::parseDateTime accepts.
  QString first = scalar("select min(rq) from lsz"), last = scalar("select max(rq) from lsz");
  EXPECT_TRUE(rt::parseDateTime(first).isValid()) << first.toStdString();
  EXPECT_TRUE(rt::parseDateTime(last).isValid()) << last.toStdString();
  // Every generated user_id is exactly six characters long.
  EXPECT_EQ(scalar("select count(*) from lsz where length(user_id) <> 6"), "0");
}
