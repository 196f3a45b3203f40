/*
 * Checks the per-position rights lookup check_prems, the single read read_prems with its check,
 * prems_granted, and the level-name mapping get_levname against operator rows written through the
 * shared fixture. check_prems takes the current operator from g_oprid and a position from 1 to 7.
 * The table test shows which levels override the prems string, how short, blank-led or odd strings
 * are read, and that a null string gives -1 with an error box. Later tests show that the row is
 * read again on every call, and that a database held by another station gives one busy notice
 * rather than a refusal.
 */
#include <gtest/gtest.h>

#include <functional>

#include "oper_fixture.h"
#include "support/other_station.h"
#include "varnel/operators/check_prems.h"
#include "varnel/operators/get_levname.h"

using opertest::Operators;

namespace {
struct RightsCase {
  const char* what;
  QString lev;
  // nullopt writes NULL into prems; in these cases that gives -1 at every position whatever the
  // level, even 9.
  std::optional<QString> prems;
  std::vector<int> expected;  // positions 1..7
};
}  // namespace

class Rights : public Operators {};

TEST_F(Rights, CheckByLevelAndString) {
  const QString noRights = "操作员权限设置错误！请管理员重新设置该操作员权限！";
  // Levels 9 and 1 decide alone, granting all and refusing all. Levels 0, 8 and 5 take each
  // position's character, so '1121x00' gives 2 at position 3 and 0 for the letter at position 5,
  // and '101' refuses positions 4 to 7.
  const RightsCase cases[] = {
      {"administrator whatever the string", "9", QString("0000000"), {1, 1, 1, 1, 1, 1, 1}},
      {"query clerk whatever the string", "1", QString("1111111"), {0, 0, 0, 0, 0, 0, 0}},
      {"supervisor by the string", "0", QString("1111000"), {1, 1, 1, 1, 0, 0, 0}},
      {"leading blank is trimmed", "8", QString(" 1010000"), {1, 0, 1, 0, 0, 0, 0}},
      {"short string", "8", QString("101"), {1, 0, 1, 0, 0, 0, 0}},
      {"a digit 2 and a letter", "0", QString("1121x00"), {1, 1, 2, 1, 0, 0, 0}},
      {"unknown level: the string decides", "5", QString("1111111"), {1, 1, 1, 1, 1, 1, 1}},
      {"empty string counts as set", "8", QString(""), {0, 0, 0, 0, 0, 0, 0}},
      {"null string, administrator", "9", std::nullopt, {-1, -1, -1, -1, -1, -1, -1}},
      {"null string, unknown level", "5", std::nullopt, {-1, -1, -1, -1, -1, -1, -1}},
  };
  for (const RightsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The row is deleted and rewritten in each case, so the one id carries each level and string
    // in turn.
    sql("DELETE FROM oper WHERE id = '0001'");
    addOper("0001", "张三", "1", c.lev, QString("0"), c.prems);
    g_oprid = "0001";
    for (int k = 1; k <= 7; ++k) {
      // The error box is expected once per position, so a null string produces seven boxes in its
      // case.
      if (c.expected[k - 1] == -1) ui->expect("错误！", noRights);
      EXPECT_EQ(check_prems(k), c.expected[k - 1]) << "position " << k;
    }
    ASSERT_TRUE(ui->allShown());
    // Every box in these cases, the null-string errors included, uses the stop icon.
    for (const auto& b : ui->shown) EXPECT_EQ(b.icon, rt::Icon::StopSign);
    ui->shown.clear();
  }
}

TEST_F(Rights, MissingOperatorIsRefusedSilently) {
  g_oprid = "0404";
  // An id with no row refuses every position with 0 and shows no box, unlike a null prems.
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(check_prems(k), 0);
  EXPECT_TRUE(ui->shown.empty());
}

TEST_F(Rights, ReadsTheRowAgainAtEveryCall) {
  addOper("0001", "张三", "1", "8", QString("0"), QString("1010000"));
  g_oprid = "0001";
  EXPECT_EQ(check_prems(2), 0);
  // While unit is open the updates are uncommitted, yet check_prems sees each one, so it reads the
  // row on every call instead of keeping an earlier answer; the rollback restores the row.
  rt::Unit unit;
  ASSERT_EQ(rt::sqlca().Exec("UPDATE oper SET prems = '1100000' WHERE id = '0001'"), 0);  // not committed yet
  EXPECT_EQ(check_prems(2), 1);
  ASSERT_EQ(rt::sqlca().Exec("UPDATE oper SET lev = '1' WHERE id = '0001'"), 0);
  // Level 1 refuses position 2 even though the string now grants it.
  EXPECT_EQ(check_prems(2), 0);
  unit.rollback();
}

// Another station holds the whole database: the rights read is busy, said once, and never taken
// for a refusal; once the station lets go the same question is answered again.
TEST_F(Rights, AHeldDatabaseIsBusyNotNoRight) {
  addOper("0001", "张三", "1", "8", QString("0"), QString("1010000"));
  g_oprid = "0001";
  testsupport::OtherStation other(path("data/points"));
  const rt::Notice noRight{"提示！", "该用户没有使用积分卡的权限！"};
  struct Case {
    const char* what;
    std::function<int()> ask;
    int held, released;
    bool refusalBox;  // the "no right" box once the row is read
  };
  // held is the answer while the database is locked and released the answer after it is let go.
  // Positions give kPremsUnread when held, and prems_granted gives 0.
  const Case cases[] = {
      {"granted position", [] { return check_prems(1); }, kPremsUnread, 1, false},
      {"refused position", [] { return check_prems(2); }, kPremsUnread, 0, false},
      {"granted action", [&] { return int(prems_granted(1, noRight)); }, 0, 1, false},
      {"refused action", [&] { return int(prems_granted(2, noRight)); }, 0, 0, true},
      {"one read for several positions",
       [] {
         // One read answers three positions packed as digits: with prems 1010000, positions 4, 3
         // and 1 give 0·100 + 1·10 + 1 = 11, and a held read gives kPremsUnread in each digit.
         const OperatorRights r = read_prems();
         return r.check(4) * 100 + r.check(3) * 10 + r.check(1);
       },
       kPremsUnread * 111, 11, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui->shown.clear();
    ASSERT_TRUE(other.holdAll());
    ui->expect("错误", rt::Transaction::busyText());
    EXPECT_EQ(c.ask(), c.held);
    other.release();
    EXPECT_TRUE(ui->allShown());
    // Exactly one busy box per held question, even when read_prems answers three positions.
    EXPECT_EQ(ui->shown.size(), 1u);
    testsupport::expectNoOpenTransaction("after a rights read on a held database");

    ui->shown.clear();
    // Once the row can be read, only the refused action shows its refusal box; positions answer
    // silently.
    if (c.refusalBox) ui->expect(noRight.title, noRight.text);
    EXPECT_EQ(c.ask(), c.released);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), c.refusalBox ? 1u : 0u);
  }
}

// Only the exact codes 9, 0, 8 and 1 have names; 7, blank-led, empty and null codes all give the
// unknown name.
TEST(LevelName, CodesAndOthers) {
  const std::pair<QString, QString> cases[] = {
      {"9", "管理员"}, {"0", "主管"}, {"8", "操作员"},     {"1", "查询员"},
      {"7", "未知"},   {"", "未知"},  {QString(), "未知"}, {" 9", "未知"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(get_levname(code), name) << code.toStdString();
}
