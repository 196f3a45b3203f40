// The delivered database: every table the program expects, column by column,
// the seed rows, and the statements of the program that depend on its shape.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <map>
#include <set>

#include "db_helpers.h"
#include "rt/sql.h"

using namespace dbtest;

namespace {

// How a column is declared: Text and Memo both expect declared type TEXT with NOCASE collation,
// DateTime expects TEXT with BINARY, Num expects NUMERIC and Int expects INTEGER; only Text is
// tested against a width.
enum class Kind { Text, Memo, Int, Num, DateTime };

// One expected column of a delivered table, compared against what SQLite reports for it.
struct Col {
  const char* name;
  Kind kind;
  int width = 0;  // text(n): the longest text accepted
  // Expected NOT NULL flag; the width test also fills every other NOT NULL column so that its
  // insert is not refused for a missing value.
  bool notNull = false;
  // A counter must be both primary key and AUTOINCREMENT; every other column must be neither.
  bool counter = false;
};

Col T(const char* n, int w, bool nn = false) { return {n, Kind::Text, w, nn}; }
// Memo has width 0 and is skipped by the width test, so any length is accepted.
Col M(const char* n) { return {n, Kind::Memo}; }
Col I(const char* n) { return {n, Kind::Int}; }
Col N(const char* n) { return {n, Kind::Num}; }
Col D(const char* n, bool nn = false) { return {n, Kind::DateTime, 0, nn}; }
// A counter is of kind Int, so its declared type must be INTEGER.
Col Counter(const char* n) { return {n, Kind::Int, 0, false, true}; }

// The three settlement tables share one layout in one order, which the settlement test relies on
// when it copies rows with INSERT ... SELECT *.
std::vector<Col> settlement() {
  return {T("kmh", 10), T("kmmc", 40), N("ycye"), N("yfse"), N("scye"), N("bqfse"), N("ye"), D("rq")};
}

// Built once on first call; a std::map, so tests walk the tables in name order, and the table-set
// test fails on any missing or extra table.
const std::map<std::string, std::vector<Col>>& expected() {
  static const std::map<std::string, std::vector<Col>> tables = {
      {"sell_user",
       {T("id", 25),   T("name", 10),     T("xb", 2),      I("nl"),       T("zz", 50), T("dw", 40),   M("bm"),
        T("cphm", 40), T("gddh", 20),     T("shouji", 50), D("shengri"),  M("yxyg"),   I("jfcs"),     N("scye"),
        N("ye"),       D("khrq"),         D("scfsrq"),     D("valid"),    I("bz"),     T("zjlx", 25), T("zjhm", 25),
        T("srlx", 4),  D("changshengri"), T("jyklx", 16),  T("khlx", 16), I("khjg"),   M("qtxx")}},
      {"lsz",
       {Counter("lsh"),
        D("rq", true),
        I("tsncode"),
        T("user_id", 6, true),
        T("user_name", 10, true),
        T("user_dw", 40),
        T("user_cphm", 40),
        N("petrolfse"),
        N("petrolliters"),
        N("petrolPrice"),
        N("fse"),
        N("ye"),
        I("bz"),
        T("jfsp", 40),
        T("dgy", 20),
        T("jfdhsp", 40),
        N("yhje"),
        I("unit"),
        T("beiyong1", 40),
        T("beiyong2", 40),
        T("beiyong3", 40)}},
      {"his_lsz",
       {I("lsh"), D("rq"), I("tsncode"), T("user_id", 6), T("user_name", 10), N("fse"), N("ye"), I("bz"), T("jfsp", 40),
        T("dgy", 40), T("jfdhsp", 40), T("beiyong1", 40), T("beiyong2", 40), T("beiyong3", 40)}},
      {"xtcs",
       {T("name", 50), D("current_data"), T("jdbz", 1), I("hkbz"), I("limt_qiyou"), I("lint_chaiyou"), T("jbbz", 1)}},
      {"oper", {T("id", 6), T("name", 10), M("passwd"), D("kkdate"), T("lev", 1), T("flag", 1), T("prems", 25)}},
      {"autopoints", {I("id"), T("class", 1), N("org"), N("chang"), T("weishu", 1), T("cardclass", 10)}},
      {"card_class", {I("id"), T("card_class", 10)}},
      {"car_class", {I("id"), T("card_class", 10), T("car_class", 10)}},
      {"jfsp", {I("id"), T("jfsp", 50), N("petrolprice"), I("frist"), I("jfspsl")}},
      {"jfdhsp", {I("id"), T("jfdhsp", 20), I("limter"), I("userd"), N("points"), I("frist"), I("dhspsl")}},
      {"yuangong", {T("id", 5), T("name", 20)}},
      {"dgy", {T("dgy", 20), I("frist")}},
      {"sell_dw", {T("dw", 40)}},
      {"sell_zz", {T("jtzz", 50)}},
      {"shengri_tmp",
       {T("id", 6), T("name", 10), T("xb", 2), T("gddh", 20), T("shouji", 50), D("shengri"), N("scye"), N("ye"),
        T("srlx", 4), I("syts")}},
      {"tjcardmsg_tmp",
       {T("user_id", 6, true), T("user_name", 10, true), T("user_gddh", 20), T("user_shouji", 20), I("user_jfcs"),
        N("user_ljjf"), N("user_jfye"), D("user_khrq"), I("user_bz")}},
      {"tongji_tmp",
       {N("jffse_all"), N("jfye_all"), N("jffse"), N("petrolfse"), N("jfsye"), I("jffsbs_all"), I("jfsybs_all"),
        I("jffsbs"), I("jfsybs"), I("jfkhs_all"), I("jfxhe_all"), I("jfkhs"), I("jfxhs"), N("xhqcjf_all"), N("xhqcjf"),
        T("start_date", 10), T("end_date", 10), N("yhje"), T("czy", 10)}},
      {"dgtj", {T("dgy", 20), I("khs"), I("ffjfcs"), N("ffjfe"), I("syjfcs"), N("syjfe")}},
      {"sell_js", settlement()},
      {"sell_kmye", settlement()},
      {"sell_kmmxz", settlement()},
      {"sell_temp", {Counter("id"), N("unitprice"), N("sell_num")}},
      {"sms_code", {I("code"), M("message")}},
  };
  return tables;
}

// Concatenates n copies; repeat("积", 40) is 40 characters but 120 bytes of UTF-8.
std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// The column definitions of a table as SQLite holds them, blanks normalised
// and lower-cased, keyed by column name.
std::map<std::string, std::string> definitions(sqlite3* db, const std::string& table) {
  // NOCASE on the name lets "lsz" find a table created as LSZ; scalar gives "<null>" when there is
  // no such table.
  std::string sql =
      scalar(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '" + table + "' COLLATE NOCASE");
  QString body = QString::fromStdString(sql);
  // Drops everything up to and including the first '(' so only the column list is left.
  body = body.mid(body.indexOf('(') + 1);
  // Cuts from the last ')' to the end, so "CREATE TABLE t (a TEXT, b INT)" leaves "a TEXT, b INT".
  body.chop(body.size() - body.lastIndexOf(')'));
  std::map<std::string, std::string> out;
  // depth counts open parentheses, so a comma inside varchar(6) or a CHECK(...) does not end a
  // definition.
  int depth = 0, start = 0;
  // Normalises one definition to single blanks and lower case, with no blank just inside
  // parentheses, and keys it by its first word, the column name; an empty piece is dropped.
  auto take = [&](int end) {
    QString def = body.mid(start, end - start).simplified().toLower();
    def.replace("( ", "(").replace(" )", ")");
    if (!def.isEmpty()) out[def.section(' ', 0, 0).toStdString()] = def.toStdString();
  };
  for (int i = 0; i < body.size(); ++i) {
    if (body[i] == '(') ++depth;
    else if (body[i] == ')') --depth;
    else if (body[i] == ',' && depth == 0) {
      take(i);
      start = i + 1;
    }
  }
  // The last definition has no comma after it, so it is taken here.
  take(body.size());
  return out;
}

// Unique flag and columns of each index of a table.
std::map<std::string, std::string> indexes(sqlite3* db, const std::string& table) {
  std::map<std::string, std::string> out;
  for (const auto& r : rows(db, "PRAGMA index_list(\"" + table + "\")")) {
    std::string cols;
    for (const auto& c : rows(db, "PRAGMA index_info(\"" + *r[1] + "\")")) cols += *c[2] + ",";
    out[*r[1]] = (*r[2] == "1" ? "unique:" : "") + cols;
  }
  return out;
}

// Each test gets its own fresh copy, so the rows one test writes never reach another; copy is
// declared before db so it is opened before db reads it.
class DeliveredDb : public ::testing::Test {
 protected:
  DbCopy copy;
  sqlite3* db = copy.db();
};

}  // namespace

// The sqlite_ prefix excludes SQLite's own tables such as sqlite_sequence, which AUTOINCREMENT
// creates.
TEST_F(DeliveredDb, HoldsExactlyTheTablesOfTheSystem) {
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(scalar(db, "PRAGMA integrity_check"), "ok");
  std::set<std::string> have, want;
  for (const auto& r : rows(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
    have.insert(*r[0]);
  for (const auto& [name, cols] : expected()) want.insert(name);
  EXPECT_EQ(have, want);
}

TEST_F(DeliveredDb, ColumnsHaveTheirNamesOrderTypesAndNullRules) {
  for (const auto& [table, cols] : expected()) {
    SCOPED_TRACE(table);
    std::vector<std::string> names;
    for (const auto& c : cols) names.push_back(c.name);
    // Compares names and their order at once.
    EXPECT_EQ(columns(db, table), names);
    for (const auto& c : cols) {
      SCOPED_TRACE(c.name);
      const char *type = nullptr, *coll = nullptr;
      int notNull = 0, pk = 0, autoinc = 0;
      // Reports the declared type and collation exactly as written in the schema; the call is
      // available only when SQLite is built with column metadata.
      ASSERT_EQ(
          sqlite3_table_column_metadata(db, nullptr, table.c_str(), c.name, &type, &coll, &notNull, &pk, &autoinc),
          SQLITE_OK);
      const bool text = c.kind == Kind::Text || c.kind == Kind::Memo;
      // Kind::Num expects "NUMERIC", Kind::Memo expects "TEXT"; the declared type must match these
      // strings exactly.
      const std::string want = text || c.kind == Kind::DateTime ? "TEXT" : c.kind == Kind::Num ? "NUMERIC" : "INTEGER";
      EXPECT_EQ(std::string(type), want);
      // Text compares without case, as the schema declares; dates do not.
      EXPECT_EQ(std::string(coll), text ? "NOCASE" : "BINARY");
      EXPECT_EQ(notNull != 0, c.notNull);
      EXPECT_EQ(pk != 0, c.counter);
      EXPECT_EQ(autoinc != 0, c.counter);
    }
  }
}

// For each Text column, exactly width characters must be accepted and one more refused by a CHECK;
// for kmh (10) that is 10 accepted, 11 refused.
TEST_F(DeliveredDb, TextColumnsRefuseTextLongerThanTheirWidth) {
  for (const auto& [table, cols] : expected()) {
    for (const auto& c : cols) {
      if (c.kind != Kind::Text) continue;
      SCOPED_TRACE(table + "." + c.name);
      // The other NOT NULL columns get a short value so that only the width decides.
      std::string names = c.name, values = "?";
      for (const auto& o : cols)
        if (o.notNull && std::string(o.name) != c.name) {
          names += std::string(",") + o.name;
          values += ",'x'";
        }
      const std::string insert = "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")";
      for (int len : {c.width, c.width + 1}) {
        // The savepoint undoes the accepted row, so each table stays empty and no unique index
        // sees an earlier row.
        ASSERT_EQ(exec(db, "SAVEPOINT w"), "");
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr), SQLITE_OK) << insert;
        // Chinese characters count one each.
        const std::string text = repeat("积", len);
        sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        // The message is captured before the statement is finalized.
        const std::string msg = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        if (len == c.width) {
          EXPECT_EQ(rc, SQLITE_DONE) << msg;
        } else {
          EXPECT_EQ(rc, SQLITE_CONSTRAINT);
          EXPECT_NE(msg.find("CHECK constraint failed"), std::string::npos) << msg;
        }
        // ROLLBACK TO undoes the insert but leaves the savepoint open; RELEASE then ends it.
        ASSERT_EQ(exec(db, "ROLLBACK TO w"), "");
        ASSERT_EQ(exec(db, "RELEASE w"), "");
      }
    }
  }
}

// Tables left out of the empty list are xtcs, oper, sms_code and the two settlement tables with
// seed rows; their contents are checked in this and later tests.
TEST_F(DeliveredDb, SeedRows) {
  // Customers and journal start empty, so do the catalogues and work tables.
  for (const char* t :
       {"sell_user", "lsz", "his_lsz", "autopoints", "card_class", "car_class", "jfsp", "jfdhsp", "yuangong", "dgy",
        "sell_dw", "sell_zz", "shengri_tmp", "tjcardmsg_tmp", "tongji_tmp", "dgtj", "sell_kmmxz", "sell_temp"})
    EXPECT_EQ(scalar(db, std::string("SELECT count(*) FROM ") + t), "0") << t;

  // One row of system parameters that the program can read into its globals.
  auto x = rows(db, "SELECT name, current_data, jdbz, hkbz, limt_qiyou, lint_chaiyou FROM xtcs");
  // Exactly one parameter row, neither none nor several.
  ASSERT_EQ(x.size(), 1u);
  EXPECT_TRUE(x[0][0] && !x[0][0]->empty());
  EXPECT_TRUE(x[0][1] &&
              QString::fromStdString(*x[0][1]).contains(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)")));
  ASSERT_TRUE(x[0][2]);
  // jdbz must be one digit from 1 to 9.
  EXPECT_TRUE(x[0][2]->size() == 1 && (*x[0][2])[0] >= '1' && (*x[0][2])[0] <= '9');
  // A NULL compares unequal to both strings, so hkbz must hold "0" or "1".
  EXPECT_TRUE(x[0][3] == std::string("0") || x[0][3] == std::string("1"));
  // A limit of 0 would refuse every sale; none or a positive one.
  for (int i : {4, 5}) EXPECT_TRUE(!x[0][i] || std::stol(*x[0][i]) > 0);

  // The built-in administrator can log in.
  auto o = rows(db, "SELECT name, passwd, lev, flag, prems FROM oper WHERE id = '9999'");
  // The administrator is found by card id '9999' and must exist exactly once.
  ASSERT_EQ(o.size(), 1u);
  EXPECT_TRUE(o[0][0] && !o[0][0]->empty());
  EXPECT_TRUE(o[0][1] && !o[0][1]->empty());
  EXPECT_EQ(o[0][2], std::string("9"));
  EXPECT_EQ(o[0][3], std::string("0"));
  EXPECT_EQ(o[0][4], std::string("1111111"));
  // No other operator ships with the database.
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM oper"), "1");
}

// The delivered sell_js and sell_kmye hold the same three accounts 101, 102 and 200, and the
// balance of 200 equals the sum of 101 and 102.
TEST_F(DeliveredDb, SettlementStartsFromBalancedAccounts) {
  const std::string q = "SELECT kmh, kmmc, ycye, yfse, scye, bqfse, ye, rq FROM %1 ORDER BY kmh";
  auto js = rows(db, QString::fromStdString(q).arg("sell_js").toStdString());
  auto kmye = rows(db, QString::fromStdString(q).arg("sell_kmye").toStdString());
  ASSERT_EQ(js.size(), 3u);
  EXPECT_EQ(js, kmye);
  EXPECT_EQ(js[0][0], std::string("101"));
  EXPECT_EQ(js[1][0], std::string("102"));
  EXPECT_EQ(js[2][0], std::string("200"));
  for (const auto& r : js) EXPECT_TRUE(r[1] && !r[1]->empty());
  // The result must read exactly "0", so the balances must be stored so that the difference prints
  // as an integer.
  EXPECT_EQ(scalar(db,
                   "SELECT (SELECT ye FROM sell_kmye WHERE kmh = '200') - "
                   "(SELECT ye FROM sell_kmye WHERE kmh = '101') - "
                   "(SELECT ye FROM sell_kmye WHERE kmh = '102')"),
            "0");

  // The settlement and the posting move rows between the three by position.
  EXPECT_EQ(exec(db, "BEGIN"), "");
  EXPECT_EQ(exec(db, "DELETE FROM sell_js"), "");
  // SELECT * matches columns by position, which works only because both tables share one layout.
  EXPECT_EQ(exec(db, "INSERT INTO sell_js SELECT * FROM sell_kmye"), "");
  EXPECT_EQ(exec(db, "UPDATE sell_js SET yfse = yfse + 12.5, bqfse = 12.5, ye = ye + 12.5 WHERE kmh = '101'"), "");
  // The untouched account's date comes through the copy unchanged.
  EXPECT_EQ(scalar(db, "SELECT rq FROM sell_js WHERE kmh = '200'"), *js[2][7]);
  EXPECT_EQ(exec(db, "DELETE FROM sell_kmye"), "");
  EXPECT_EQ(exec(db, "INSERT INTO sell_kmye SELECT * FROM sell_js"), "");
  EXPECT_EQ(exec(db, "INSERT INTO sell_kmmxz SELECT * FROM sell_kmye"), "");
  // After the posting, 101's balance reads "12.5", so its delivered balance is zero.
  EXPECT_EQ(scalar(db, "SELECT ye FROM sell_kmmxz WHERE kmh = '101'"), "12.5");
  // Rolling back leaves the copy as delivered.
  EXPECT_EQ(exec(db, "ROLLBACK"), "");
}

// Codes occur at most once, none exceeds 10000, every message is non-empty, and code 0 exists.
TEST_F(DeliveredDb, SmsCodesAreUniqueAndLookedUp) {
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM (SELECT code FROM sms_code GROUP BY code HAVING count(*) > 1)"), "0");
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM sms_code WHERE code > 10000 OR message IS NULL OR message = ''"), "0");
  // "<null>" means either no row or a NULL message, so this proves a row for code 0 with a
  // message.
  EXPECT_NE(scalar(db, "SELECT message FROM sms_code WHERE code = 0"), "<null>");
}

TEST_F(DeliveredDb, StatementsOfTheProgramRunOnIt) {
  // The upgrade's probes find every newer column, so it changes nothing.
  for (const char* probe :
       {"SELECT zjlx FROM sell_user WHERE id = '000001'", "SELECT changshengri FROM sell_user WHERE id = '000001'",
        "SELECT dhspsl FROM jfdhsp WHERE id = '000001'", "SELECT jfspsl FROM jfsp WHERE id = '000001'",
        "SELECT prems FROM oper WHERE id = '9999'"}) {
    sqlite3_stmt* st = nullptr;
    // Preparing fails when a named column is missing, so success alone shows that each column
    // exists; no row is needed.
    EXPECT_EQ(sqlite3_prepare_v2(db, probe, -1, &st, nullptr), SQLITE_OK) << probe;
    sqlite3_finalize(st);
  }

  // Card numbers keep their leading zeros; text compares without case.
  EXPECT_EQ(exec(db, "INSERT INTO sell_user (id, name, ye, bz) VALUES ('000123', 'A', 0, 0)"), "");
  EXPECT_EQ(scalar(db, "SELECT id FROM sell_user WHERE id = '000123'"), "000123");
  // typeof must be text; an integer value would have lost the leading zeros.
  EXPECT_EQ(scalar(db, "SELECT typeof(id) FROM sell_user"), "text");
  // 'a' matches the stored 'A' through the column's NOCASE collation.
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM sell_user WHERE name = 'a'"), "1");
  // one row per card number: a second row for the card is refused
  EXPECT_NE(exec(db, "INSERT INTO sell_user (id, name, ye, bz) VALUES ('000123', 'B', 0, 0)"), "");
  // The refused insert left the first row as the only one.
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM sell_user WHERE id = '000123'"), "1");

  // The journal numbers its rows from 1; the archive copy takes every row,
  // also one whose redemption text fills the journal column.
  const std::string row =
      "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, jfdhsp) VALUES "
      "('2011-05-03 10:00:00', 2, '000123', 'A', 10, 10, 0, '" +
      repeat("积", 40) + "')";
  // Two identical rows are inserted; with AUTOINCREMENT on an empty table their numbers are 1 and
  // 2.
  EXPECT_EQ(exec(db, row), "");
  EXPECT_EQ(exec(db, row), "");
  EXPECT_EQ(scalar(db, "SELECT group_concat(lsh) FROM lsz"), "1,2");
  // his_lsz has fewer columns than lsz, so they are named one by one; the 40-character jfdhsp fits
  // his_lsz's width of 40.
  EXPECT_EQ(exec(db,
                 "INSERT INTO his_lsz SELECT lsh, rq, tsncode, user_id, user_name, fse, ye, "
                 "bz, jfsp, dgy, jfdhsp, beiyong1, beiyong2, beiyong3 FROM lsz"),
            "");
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM his_lsz"), "2");
  // rq is NOT NULL, so a row without it is refused.
  EXPECT_NE(exec(db, "INSERT INTO lsz (tsncode, user_id, user_name) VALUES (2, '000123', 'A')"), "");

  // The clear functions' placeholder rows supply no id.
  EXPECT_EQ(exec(db, "INSERT INTO jfsp (jfsp, frist) VALUES ('无', 1)"), "");
  EXPECT_EQ(exec(db, "INSERT INTO jfdhsp (jfdhsp, frist) VALUES ('无', 1)"), "");

  // A salesperson row holds 0 until a figure is written; every journal
  // salesperson name fits.
  EXPECT_EQ(exec(db, "INSERT INTO dgtj (dgy) VALUES ('" + repeat("导", 20) + "')"), "");
  // Concatenating five defaults of 0 gives "00000"; a NULL in any of them would turn the whole
  // result into "<null>".
  EXPECT_EQ(scalar(db, "SELECT khs || ffjfcs || ffjfe || syjfcs || syjfe FROM dgtj"), "00000");

  // The stored-value lines get their numbers from the database.
  EXPECT_EQ(exec(db, "INSERT INTO sell_temp (unitprice, sell_num) VALUES (2.5, 1.0)"), "");
  // The counter gives the first line the number 1.
  EXPECT_EQ(scalar(db, "SELECT id FROM sell_temp"), "1");
}

// Reading a missing index name through operator[] yields an empty string, which fails the
// comparison; none of these indexes carries the "unique:" prefix.
TEST_F(DeliveredDb, JournalIndexesServeItsLookups) {
  auto ix = indexes(db, "lsz");
  EXPECT_EQ(ix["ix_lsz_rq"], "rq,");
  EXPECT_EQ(ix["ix_lsz_user_id_rq"], "user_id,rq,");
  EXPECT_EQ(ix["ix_lsz_tsncode_lsh"], "tsncode,lsh,");
  auto cards = indexes(db, "sell_user");
  EXPECT_EQ(cards["ix_sell_user_id"], "id,");
  EXPECT_EQ(cards["ix_sell_user_name"], "name,");
  EXPECT_EQ(cards["ix_sell_user_shouji"], "shouji,");
  EXPECT_EQ(cards["ix_sell_user_bz_ye"], "bz,ye,");
  EXPECT_EQ(cards["ix_sell_user_khrq"], "khrq,");
  EXPECT_EQ(cards["ix_sell_user_scfsrq"], "scfsrq,");
  auto p = rows(db,
                "EXPLAIN QUERY PLAN SELECT sum(petrolfse) FROM lsz WHERE user_id = '000123' "
                "AND rq >= '2011-05-03' AND rq < '2011-05-04'");
  ASSERT_FALSE(p.empty());
  // Column 3 of an EXPLAIN QUERY PLAN row is its detail text; the last row must name the
  // card-and-date index.
  EXPECT_NE(p.back()[3]->find("ix_lsz_user_id_rq"), std::string::npos) << *p.back()[3];
  // the card search reads no customer it does not find
  std::string plan;
  for (auto& r : rows(db,
                      "EXPLAIN QUERY PLAN SELECT count(*) FROM sell_user WHERE id = '1' OR name = '1' "
                      "OR shouji = '1'"))
    plan += *r[3] + "\n";
  // With an index on each of id, name and shouji the OR can be answered by searches, and no plan
  // line may read SCAN.
  EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
}

// Tables that the program drops and creates again come out as delivered.
TEST_F(DeliveredDb, TablesTheProgramRecreatesMatchTheDelivered) {
  // A table as the program creates it: its DDL in the program's own dialect and an optional index
  // statement, both run through rt::translateDDL.
  struct Case {
    std::string table;
    QString create;
    QString index;
  };
  const std::vector<Case> cases = {
      {"lsz",
       "CREATE TABLE LSZ (lsh counter,rq  datetime NOT NULL,tsncode byte,user_id varchar(6) NOT "
       "NULL,user_name varchar(10) NOT NULL,user_dw varchar(40),user_cphm varchar(40),petrolfse  "
       "currency,petrolliters  currency,petrolPrice  currency,fse  currency,ye currency,bz "
       "byte,jfsp varchar(40),dgy varchar(20),jfdhsp varchar(40),yhje  currency,unit  "
       "byte,beiyong1 varchar(40),beiyong2 varchar(40),beiyong3 varchar(40)) ; ",
       ""},
      {"shengri_tmp",
       " create table shengri_tmp ( id char(6),name char(10), xb char(2), gddh char(20),shouji "
       "char(50), shengri datetime, scye currency,ye currency, srlx char(4), syts int );",
       " create UNIQUE index idx_shengri on shengri_tmp ( id );"},
      {"tjcardmsg_tmp",
       "CREATE TABLE tjcardmsg_tmp (user_id varchar(6) NOT NULL,user_name varchar(10) NOT "
       "NULL,user_gddh varchar(20),user_shouji varchar(20),user_jfcs  long,user_ljjf "
       "currency,user_jfye currency,user_khrq datetime,user_bz byte) ; ",
       " create UNIQUE index idx_tjcardmsg on tjcardmsg_tmp ( user_id );"},
  };
  // An in-memory database receives the translated DDL and is compared with the delivered copy.
  sqlite3* scratch = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &scratch), SQLITE_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    for (const QString& ddl : {c.create, c.index}) {
      // lsz has no index statement.
      if (ddl.isEmpty()) continue;
      QStringList stmts;
      QString err;
      // One DDL string can translate to several SQLite statements, all of which are run in order.
      ASSERT_TRUE(rt::translateDDL(ddl, stmts, &err)) << err.toStdString();
      for (const QString& s : stmts) ASSERT_EQ(exec(scratch, s.toStdString()), "") << s.toStdString();
    }
    // Column names and order must agree.
    EXPECT_EQ(columns(db, c.table), columns(scratch, c.table));
    auto delivered_defs = definitions(db, c.table);
    // Each scratch column's normalised definition must equal the delivered one; a column missing
    // from the delivered table reads as empty and fails.
    for (const auto& [col, def] : definitions(scratch, c.table)) EXPECT_EQ(delivered_defs[col], def);
    auto delivered = indexes(db, c.table);
    // Each index built from the program's DDL must exist in the delivered table with the same
    // unique flag and columns, e.g. idx_shengri as "unique:id,".
    for (const auto& [name, cols] : indexes(scratch, c.table)) EXPECT_EQ(delivered[name], cols) << name;
  }
  sqlite3_close(scratch);
}

// A catalogue number names one row: a second row with it is refused, rows without a
// number (the cleared lists' placeholders) are not compared.
TEST_F(DeliveredDb, CatalogueNumbersAreUnique) {
  // For each catalogue: id 4 is accepted once and refused a second time, while two rows without an
  // id are both accepted, leaving 3 rows.
  struct Case {
    std::string table, insert;
  } cases[] = {
      {"jfsp", "INSERT INTO jfsp (id, jfsp) VALUES "},
      {"jfdhsp", "INSERT INTO jfdhsp (id, jfdhsp) VALUES "},
      {"autopoints", "INSERT INTO autopoints (id, class) VALUES "},
      {"card_class", "INSERT INTO card_class (id, card_class) VALUES "},
      {"car_class", "INSERT INTO car_class (id, car_class) VALUES "},
      {"yuangong", "INSERT INTO yuangong (id, name) VALUES "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // yuangong's id is a text column, so its number is given as a string.
    const bool text = c.table == "yuangong";
    EXPECT_EQ(exec(db, c.insert + (text ? "('00004', '1')" : "(4, '1')")), "");
    EXPECT_NE(exec(db, c.insert + (text ? "('00004', '2')" : "(4, '2')")), "");
    EXPECT_EQ(exec(db, c.insert + "(NULL, '3')"), "");
    EXPECT_EQ(exec(db, c.insert + "(NULL, '4')"), "");
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM " + c.table), "3");
  }
  // employee numbers compare as the column does, without case
  EXPECT_EQ(exec(db, "INSERT INTO yuangong (id, name) VALUES ('a0001', 'x')"), "");
  // The NOCASE collation makes 'A0001' a duplicate of 'a0001'.
  EXPECT_NE(exec(db, "INSERT INTO yuangong (id, name) VALUES ('A0001', 'y')"), "");
}
