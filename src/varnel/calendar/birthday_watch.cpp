#include "varnel/calendar/birthday_watch.h"

#include <sqlite3.h>

#include "rt/sql.h"
#include "rt/values.h"
#include "varnel/app/varnel.h"
#include "varnel/calendar/birthday.h"

namespace {

// What the last full refill was made for.
struct Fill {
  bool valid = false;
  sqlite3* db = nullptr;
  rt::Date day;
  int btDay = 0;
  long long dataVersion = -1;
  long long rows = 0;  // rows it left in shengri_tmp
};
Fill g_fill;

// The customers changed since the last refill, kept by temporary triggers of this
// connection: their rowids, or -1 when who is listed can have changed.
const char* kWatch[] = {
    "CREATE TEMP TABLE IF NOT EXISTS shengri_watch (rid INTEGER PRIMARY KEY)",
    "CREATE TEMP TRIGGER IF NOT EXISTS shengri_watch_i AFTER INSERT ON main.sell_user "
    "BEGIN INSERT OR IGNORE INTO shengri_watch VALUES (-1); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS shengri_watch_d AFTER DELETE ON main.sell_user "
    "BEGIN INSERT OR IGNORE INTO shengri_watch VALUES (-1); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS shengri_watch_u AFTER UPDATE ON main.sell_user "
    "BEGIN INSERT OR IGNORE INTO shengri_watch VALUES (CASE WHEN old.rowid = new.rowid "
    "AND old.id IS new.id COLLATE BINARY AND old.shengri IS new.shengri COLLATE BINARY "
    "AND old.changshengri IS new.changshengri COLLATE BINARY AND old.bz IS new.bz "
    "THEN new.rowid ELSE -1 END); END",
};

long long scalar(sqlite3* db, const char* sql, bool* ok) {
  sqlite3_stmt* st = nullptr;
  long long v = 0;
  *ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
  if (*ok) v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

bool watching(sqlite3* db) {
  bool ok = false;
  long long n = scalar(db,
                       "SELECT count(*) FROM temp.sqlite_master WHERE type = 'trigger' AND name IN "
                       "('shengri_watch_i', 'shengri_watch_d', 'shengri_watch_u')",
                       &ok);
  return ok && n == 3;
}

bool startWatching(rt::Transaction& t) {
  for (const char* s : kWatch)
    if (sqlite3_exec(t.handle(), s, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  return true;
}

bool fullRefill(rt::Transaction& t, int bt_day, const rt::Date& today) {
  g_fill.valid = false;
  if (!startWatching(t)) {
    ins_shengritmp(bt_day);  // refilled, but changes cannot be followed: refill next time too
    return true;
  }
  if (!t.ensureTransaction()) return true;
  sqlite3_exec(t.handle(), "DELETE FROM temp.shengri_watch", nullptr, nullptr, nullptr);
  ins_shengritmp(bt_day);  // commits, with the emptied watch
  sqlite3* db = t.handle();
  bool ok1 = false, ok2 = false, ok3 = false;
  const long long pending = scalar(db, "SELECT count(*) FROM temp.shengri_watch", &ok1);
  const long long rows = scalar(db, "SELECT count(*) FROM shengri_tmp", &ok2);
  const long long version = scalar(db, "PRAGMA data_version", &ok3);
  if (ok1 && ok2 && ok3 && pending == 0 && !t.inTransaction()) g_fill = {true, db, today, bt_day, version, rows};
  return true;
}

}  // namespace

void forget_shengritmp() { g_fill.valid = false; }

bool refresh_shengritmp(int bt_day) {
  rt::Transaction& t = rt::sqlca();
  sqlite3* db = t.handle();
  const rt::Date today = rt::Today();
  if (!db) {
    ins_shengritmp(bt_day);
    return true;
  }
  bool ok = false;
  if (!g_fill.valid || g_fill.db != db || g_fill.day != today || g_fill.btDay != bt_day || !watching(db))
    return fullRefill(t, bt_day, today);
  const long long version = scalar(db, "PRAGMA data_version", &ok);
  if (!ok || version != g_fill.dataVersion) return fullRefill(t, bt_day, today);
  const long long rows = scalar(db, "SELECT count(*) FROM shengri_tmp", &ok);
  if (!ok || rows != g_fill.rows) return fullRefill(t, bt_day, today);
  const long long listing = scalar(db, "SELECT count(*) FROM temp.shengri_watch WHERE rid = -1", &ok);
  if (!ok || listing > 0) return fullRefill(t, bt_day, today);

  // Only listed values changed: copy them again for the customers concerned. A card number
  // held by more than one customer is left to the full refill.
  std::vector<long long> changed;
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rid FROM temp.shengri_watch", -1, &st, nullptr) != SQLITE_OK)
      return fullRefill(t, bt_day, today);
    while (sqlite3_step(st) == SQLITE_ROW) changed.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
  }
  if (changed.empty()) {
    // the read ends here, as after a refill
    if (t.inTransaction() && t.Commit() != 0) {
      sql_error();
      t.Rollback();
    }
    return false;
  }
  // other work still open in the transaction is not undone with a failed copy
  if (t.Savepoint("shengri_refresh") != 0) return fullRefill(t, bt_day, today);
  sqlite3_stmt* dup = nullptr;
  sqlite3_stmt* upd = nullptr;
  bool good = sqlite3_prepare_v2(db,
                                 "SELECT count(*) FROM sell_user WHERE id = (SELECT id FROM sell_user WHERE rowid = ?)",
                                 -1, &dup, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db,
                                 "UPDATE shengri_tmp SET (name, xb, gddh, shouji, scye, ye, srlx) = "
                                 "(SELECT name, xb, gddh, shouji, scye, ye, srlx FROM sell_user WHERE rowid = ?1) "
                                 "WHERE id = (SELECT id FROM sell_user WHERE rowid = ?1)",
                                 -1, &upd, nullptr) == SQLITE_OK;
  for (size_t i = 0; good && i < changed.size(); ++i) {
    sqlite3_bind_int64(dup, 1, changed[i]);
    good = sqlite3_step(dup) == SQLITE_ROW && sqlite3_column_int64(dup, 0) <= 1;
    sqlite3_reset(dup);
    if (!good) break;
    sqlite3_bind_int64(upd, 1, changed[i]);
    good = sqlite3_step(upd) == SQLITE_DONE;
    sqlite3_reset(upd);
  }
  sqlite3_finalize(dup);
  sqlite3_finalize(upd);
  good = good && sqlite3_exec(db, "DELETE FROM temp.shengri_watch", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!good) {
    t.RollbackToSavepoint("shengri_refresh");
    return fullRefill(t, bt_day, today);
  }
  t.ReleaseSavepoint("shengri_refresh");
  if (t.Commit() != 0) {
    sql_error();
    t.Rollback();
    g_fill.valid = false;
    return false;
  }
  g_fill.dataVersion = scalar(db, "PRAGMA data_version", &ok);
  return false;
}
