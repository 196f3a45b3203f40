/*
 * Fills the SQLite tables sell_user and lsz with generated customer and journal rows inside one
 * transaction. Each table gets one prepared insert that is rebound and stepped row by row through
 * insertRow; every value comes from a std::mt19937 seeded by the caller, so the same seed and
 * counts give the same data. Dates are text from stamp and amounts text from money.
 */
#include "gendata/gendata.h"

namespace gendata {

bool exec(sqlite3* db, const char* sql, std::string& err) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  // sqlite3_exec may leave msg null, and "?" stands in then.
  err = std::string(sql) + ": " + (msg ? msg : "?");
  sqlite3_free(msg);
  return false;
}

void bindText(sqlite3_stmt* st, int i, const std::string& s) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be a temporary that
  // goes away right after the call.
  sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// One row of a prepared insert; on failure the statement is finalized and the error kept.
static bool insertRow(sqlite3* db, sqlite3_stmt* st, std::string& err) {
  if (sqlite3_step(st) == SQLITE_DONE) {
    // The reset lets the same statement be stepped again with new bindings.
    sqlite3_reset(st);
    return true;
  }
  err = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  return false;
}

std::string stamp(int day, int second) {
  // civil date from days (proleptic Gregorian), starting at 2015-01-01
  long z = 16436 + day + 719468;  // 16436 = days from 1970-01-01 to 2015-01-01
  // Counting runs from March 1 so the leap day falls at the end of the year. For day 0: z =
  // 735904, era 5, doe 5419, yoe 14, y 2014, doy 306, mp 10, d 1, m 1, and m <= 2 moves y to 2015:
  // "2015-01-01".
  long era = z / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long y = yoe + era * 400;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  long d = doy - (153 * mp + 2) / 5 + 1;
  long m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04ld-%02ld-%02ld %02d:%02d:%02d", y, m, d, second / 3600, second / 60 % 60,
                second % 60);
  return buf;
}

std::string money(long cents) {
  char buf[32];
  // The sign is printed separately and the rest from the absolute value: money(-1234) is "-12.34",
  // money(5) is "0.05".
  std::snprintf(buf, sizeof buf, "%s%ld.%02ld", cents < 0 ? "-" : "", (cents < 0 ? -cents : cents) / 100,
                (cents < 0 ? -cents : cents) % 100);
  return buf;
}

bool fill(sqlite3* db, long customers, long journal, unsigned seed, std::string& err) {
  static const char* family[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄",
                                 "周", "吴", "徐", "孙", "胡", "朱", "高"};
  static const char* given[] = {"伟", "芳", "娜", "敏", "静", "强", "磊", "军",
                                "洋", "勇", "艳", "杰", "涛", "明", "超"};
  static const char* opers[] = {"管理员", "张收银", "李收银", "王班长"};
  static const char* goods[] = {"92#汽油", "95#汽油", "0#柴油", "洗车券", "矿泉水"};
  static const char* staff[] = {"小王", "小李", "小赵", ""};
  std::mt19937 rng(seed);
  // Returns 0 to n-1; n must be positive.
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  if (!exec(db, "BEGIN", err)) return false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db,
                         "INSERT INTO sell_user (id, name, xb, nl, cphm, shouji, shengri, jfcs, scye, ye, khrq, "
                         "scfsrq, valid, bz, srlx, jyklx, khlx) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                         -1, &st, nullptr) != SQLITE_OK) {
    err = sqlite3_errmsg(db);
    return false;
  }
  for (long i = 1; i <= customers; ++i) {
    char id[16];
    // Ids are i modulo 1000000 in six digits, so past 999999 customers they repeat.
    std::snprintf(id, sizeof id, "%06ld", i % 1000000);
    std::string name = std::string(family[pick(15)]) + given[pick(15)] + (pick(2) ? given[pick(15)] : "");
    // Between 18 and about 68 years before 2015-01-01.
    int birthDay = -pick(365 * 50) - 365 * 18;
    bindText(st, 1, id);
    bindText(st, 2, name);
    bindText(st, 3, pick(2) ? "男" : "女");
    sqlite3_bind_int(st, 4, 18 + pick(50));
    bindText(st, 5, "浙A" + std::to_string(10000 + pick(89999)));
    bindText(st, 6, "139" + std::to_string(10000000 + pick(89999999)));
    bindText(st, 7, stamp(birthDay, 0));
    sqlite3_bind_int(st, 8, pick(200));
    bindText(st, 9, money(pick(5000000)));
    bindText(st, 10, money(pick(500000)));
    bindText(st, 11, stamp(pick(3650), pick(86400)));
    bindText(st, 12, stamp(pick(3650), pick(86400)));
    // Three rows in four get 1900-01-01; the rest get a day ten to twelve years after 2015-01-01.
    bindText(st, 13, pick(4) ? "1900-01-01 00:00:00" : stamp(3650 + pick(730), 0));
    sqlite3_bind_int(st, 14, pick(10) < 8 ? 0 : pick(4));
    bindText(st, 15, pick(10) < 3 ? "农历" : "公历");
    bindText(st, 16, pick(2) ? "普通卡" : "VIP卡");
    bindText(st, 17, pick(2) ? "个人" : "单位");
    if (!insertRow(db, st, err)) return false;
  }
  sqlite3_finalize(st);
  if (sqlite3_prepare_v2(db,
                         "INSERT INTO lsz (rq, tsncode, user_id, user_name, petrolfse, petrolliters, petrolPrice, "
                         "fse, ye, bz, jfsp, dgy, yhje, beiyong1, beiyong2) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                         -1, &st, nullptr) != SQLITE_OK) {
    err = sqlite3_errmsg(db);
    return false;
  }
  // n is at least 1, so pick(int(n)) never takes a modulus of zero.
  long n = customers > 0 ? customers : 1;
  for (long i = 0; i < journal; ++i) {
    // Journal days spread evenly over ten years in insertion order; the guard avoids a division by
    // zero.
    int day = int(i * 3650 / (journal > 0 ? journal : 1));
    int code = 1 + (pick(10) < 6 ? 1 : pick(9));  // mostly accruals
    long cents = 1000 + pick(50000);
    // Codes 1, 3 and 7 take points away, the others add them.
    long points = (code == 1 || code == 3 || code == 7) ? -cents / 100 : cents / 100;
    char id[16];
    std::snprintf(id, sizeof id, "%06ld", long(1 + pick(int(n))) % 1000000);
    std::string name = std::string(family[pick(15)]) + given[pick(15)];
    // Times from 06:00:00 to 21:59:59.
    bindText(st, 1, stamp(day, 6 * 3600 + pick(16 * 3600)));
    sqlite3_bind_int(st, 2, code);
    bindText(st, 3, id);
    bindText(st, 4, name);
    bindText(st, 5, money(cents));
    // Litres at the price of 7.45: 1000 cents gives 100000/745 = 134, printed as "1.34".
    bindText(st, 6, money(cents * 100 / 745));
    bindText(st, 7, "7.45");
    // points is a whole number, so this amount always ends in ".00".
    bindText(st, 8, money(points * 100));
    bindText(st, 9, money(pick(5000000)));
    sqlite3_bind_int(st, 10, pick(100) < 97 ? 0 : 1);
    bindText(st, 11, goods[pick(5)]);
    bindText(st, 12, staff[pick(4)]);
    bindText(st, 13, money(pick(3) ? 0 : pick(2000)));
    bindText(st, 14, opers[pick(4)]);
    // Four rows in five leave the last column NULL.
    if (pick(5)) sqlite3_bind_null(st, 15);
    else bindText(st, 15, "备注");
    if (!insertRow(db, st, err)) return false;
  }
  sqlite3_finalize(st);
  return exec(db, "COMMIT", err);
}

}  // namespace gendata
