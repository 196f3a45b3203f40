#include "varnel/calendar/birthday_watch.h"

#include <vector>

#include "rt/sql.h"
#include "rt/values.h"
#include "varnel/app/varnel.h"
#include "varnel/calendar/birthday.h"

namespace {

// What the last full refill was made for.
struct Fill {
  bool valid = false;
  unsigned long long connection = 0;
  rt::Date day;
  int btDay = 0;
  long long dataVersion = -1;
  long long rows = 0;  // rows it left in shengri_tmp
};
Fill g_fill;

// The last refill that shengri_tmp holds whole: the connection and the day it was made on.
struct Made {
  unsigned long long connection = 0;
  rt::Date day;
};
Made g_made;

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

// One count of the connection; false when it cannot be read.
bool count(rt::Transaction& t, const QString& sql, long long& n) { return t.SelectInto(sql, {}, {n}) == 0; }

bool watching(rt::Transaction& t) {
  long long n = 0;
  return count(t,
               "SELECT count(*) FROM temp.sqlite_master WHERE type = 'trigger' AND name IN "
               "('shengri_watch_i', 'shengri_watch_d', 'shengri_watch_u')",
               n) &&
         n == 3;
}

bool startWatching(rt::Transaction& t) {
  for (const char* s : kWatch)
    if (t.Exec(s) != 0) return false;
  return true;
}

bool fullRefill(rt::Transaction& t, int bt_day, const rt::Date& today) {
  g_fill.valid = false;
  bool watched = false, counted = false;
  long long pending = -1, rows = 0;
  // the refill and the emptied watch are one unit, ended before a failure is shown
  const Outcome o = [&] {
    rt::Unit unit(t);
    if (!unit.open()) return Outcome::fail(t);
    watched = startWatching(t) && t.Exec("DELETE FROM temp.shengri_watch") == 0;
    const Outcome filled = fill_shengritmp(bt_day);
    if (!filled.posted()) return filled;
    counted = count(t, "SELECT count(*) FROM temp.shengri_watch", pending) &&
              count(t, "SELECT count(*) FROM shengri_tmp", rows);
    if (unit.commit() != 0) return Outcome::fail(t);
    return Outcome::post();
  }();
  if (!o.posted()) {
    // when another station holds the database the list keeps what it held, without a box
    if (!o.busy) show_failure(o);
    return true;
  }
  g_made = {t.connectionId(), today};
  // refilled, but changes cannot be followed: refill next time too
  const long long version = rt::dataVersion(t);
  if (watched && counted && version >= 0 && pending == 0)
    g_fill = {true, t.connectionId(), today, bt_day, version, rows};
  return true;
}

// Whether the last refill still holds but for listed values of some customers, whose rowids go
// into `changed`; false when a full refill is due. Its reads agree with each other and end with it.
bool onlyValuesChanged(rt::Transaction& t, int bt_day, const rt::Date& today, std::vector<long long>& changed) {
  if (!g_fill.valid || g_fill.connection != t.connectionId() || g_fill.day != today || g_fill.btDay != bt_day)
    return false;
  rt::ReadUnit reads(t);
  const long long version = rt::dataVersion(t);
  if (version < 0 || version != g_fill.dataVersion || !watching(t)) return false;
  long long rows = 0, listing = 0;
  if (!count(t, "SELECT count(*) FROM shengri_tmp", rows) || rows != g_fill.rows) return false;
  if (!count(t, "SELECT count(*) FROM temp.shengri_watch WHERE rid = -1", listing) || listing > 0) return false;
  rt::Cursor c(t, "SELECT rid FROM temp.shengri_watch");
  long long rid = 0;
  if (c.Open() != 0) return false;
  while (c.Fetch({rid}) == 0) changed.push_back(rid);
  return t.SQLCode == 100;
}

// Copies the listed values of the changed customers again, in a unit of its own (inside other
// open work, a savepoint: a failed copy undoes only it). A card number held by more than one
// customer, or another station's change since the reads, is left to a full refill: false.
bool copyChanged(rt::Transaction& t, const std::vector<long long>& changed) {
  rt::Unit unit(t);
  if (!unit.open()) {
    if (!t.busy()) sql_error();
    return true;
  }
  if (rt::dataVersion(t) != g_fill.dataVersion) return false;
  bool good = true;
  {
    rt::Statement dup(t, "SELECT count(*) FROM sell_user WHERE id = (SELECT id FROM sell_user WHERE rowid = ?)");
    rt::Statement upd(t,
                      "UPDATE shengri_tmp SET (name, xb, gddh, shouji, scye, ye, srlx) = "
                      "(SELECT name, xb, gddh, shouji, scye, ye, srlx FROM sell_user WHERE rowid = ?1) "
                      "WHERE id = (SELECT id FROM sell_user WHERE rowid = ?1)");
    for (size_t i = 0; good && i < changed.size(); ++i) {
      long long holders = 0;
      good = dup.SelectInto({changed[i]}, {holders}) == 0 && holders <= 1 && upd.Exec({changed[i]}) == 0;
    }
  }
  if (!good || t.Exec("DELETE FROM temp.shengri_watch") != 0) return false;
  if (unit.commit() != 0) {
    if (!t.busy()) sql_error();
    g_fill.valid = false;
    return true;
  }
  g_fill.dataVersion = rt::dataVersion(t);
  return true;
}

}  // namespace

void forget_shengritmp() {
  g_fill.valid = false;
  g_made = {};
}

bool shengritmp_made_today() {
  return g_made.day.isValid() && g_made.day == rt::Today() && g_made.connection == rt::sqlca().connectionId();
}

bool refresh_shengritmp(int bt_day) {
  rt::Transaction& t = rt::sqlca();
  const rt::Date today = rt::Today();
  if (!t.isConnected()) {
    ins_shengritmp(bt_day);
    return true;
  }
  std::vector<long long> changed;
  if (!onlyValuesChanged(t, bt_day, today, changed)) return fullRefill(t, bt_day, today);
  if (changed.empty()) return false;
  if (!copyChanged(t, changed)) return fullRefill(t, bt_day, today);
  return false;
}
