/*
 * Replaces sum() and total() on a connection with window functions that add values as exact
 * decimals, and installs temporary triggers that round REAL values in NUMERIC columns to
 * kAmountScale places. Each step turns a value into a mantissa and scale, adds it to a 128-bit sum
 * kept at the largest scale seen, and also adds it to a double sum. The result is the exact sum as
 * the nearest double, or an integer for sum() over integers only. The double sum is used instead
 * when a value had no decimal form or the exact sum left its limit.
 */
#include "rt/amounts.h"

#include <sqlite3.h>

#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rt/decimal.h"

namespace rt {
namespace {
using i128 = __int128;

// 10^36 keeps the exact sum well inside the signed 128-bit range of about 1.7·10^38.
const i128 kSumLimit = [] {
  i128 r = 1;
  for (int k = 0; k < 36; ++k) r *= 10;
  return r;
}();

i128 pow10(int n) {
  i128 r = 1;
  while (n-- > 0) r *= 10;
  return r;
}
i128 abs128(i128 v) { return v < 0 ? -v : v; }

// ---- exact sums ----

// The running sum of one sum()/total(): the exact decimal part, and a plain double sum that
// stands in when a value has no decimal form or the exact part leaves its range.
struct Acc {
  long long m[2];  // the i128 exact part; SQLite's aggregate memory is only 8-byte aligned
  // Like every field, the scale starts at 0 because SQLite zeroes aggregate memory on first use.
  int s;
  long long n;       // values summed
  long long nReal;   // of them not integers
  long long nLoose;  // of them without a decimal form
  double d;
  bool big;
};

// The decimal a REAL stands for: 4-place amounts directly, anything else through its 15
// significant digits (as the connection reads a REAL back).
bool decimalOf(double x, i128& m, int& s) {
  if (std::fabs(x) < 1e11) {
    // Example: 0.30000000000000004 gives y just above 3000, within the 3·10^-11 tolerance, so m is
    // 3000 at scale 4.
    const double y = x * 1e4, r = std::nearbyint(y);
    if (std::fabs(y - r) <= 1e-14 * std::max(1.0, std::fabs(y))) {
      m = (long long)r;
      s = kAmountScale;
      return true;
    }
  }
  char buf[40];
  // Larger or finer values are read from their 15 significant digits. Text that Decimal cannot
  // parse, or that overflows, leaves the value without a decimal form.
  std::snprintf(buf, sizeof buf, "%.15g", x);
  auto d = Decimal::parse(QString::fromLatin1(buf));
  if (!d || d->overflowed()) return false;
  m = d->mantissa();
  s = d->scale();
  return true;
}

i128 exact(const Acc& a) {
  i128 m;
  std::memcpy(&m, a.m, sizeof m);
  return m;
}

void addExact(Acc& a, i128 m, int s, int sign) {
  if (a.big) return;
  i128 sum = exact(a);
  // Scales are aligned upward, and the limit is checked before multiplying. Example: 5 at scale 0
  // plus 123456 at scale 4 becomes 50000 + 123456 = 173456, which is 17.3456. Once big is set, the
  // exact part is no longer touched.
  if (s > a.s) {
    if (abs128(sum) > kSumLimit / pow10(s - a.s)) {
      a.big = true;
      return;
    }
    sum *= pow10(s - a.s);
    a.s = s;
  } else if (s < a.s) {
    m *= pow10(a.s - s);
  }
  // sign is -1 when a row leaves the window frame, which undoes its earlier step.
  sum += sign * m;
  if (abs128(sum) > kSumLimit) a.big = true;
  std::memcpy(a.m, &sum, sizeof sum);
}

void stepSum(sqlite3_context* ctx, sqlite3_value* v, int sign) {
  Acc* a = static_cast<Acc*>(sqlite3_aggregate_context(ctx, sizeof(Acc)));
  if (!a) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  const int type = sqlite3_value_numeric_type(v);
  // NULLs are not counted, so an aggregate over NULLs only ends with n at 0.
  if (type == SQLITE_NULL) return;
  a->n += sign;
  if (type == SQLITE_INTEGER) {
    const long long i = sqlite3_value_int64(v);
    a->d += sign * (double)i;
    addExact(*a, i, 0, sign);
    return;
  }
  const double x = sqlite3_value_double(v);
  a->nReal += sign;
  a->d += sign * x;
  i128 m = 0;
  int s = 0;
  if (decimalOf(x, m, s)) addExact(*a, m, s, sign);
  else a->nLoose += sign;
}

// The nearest double of m * 10^-s.
double toDouble(i128 m, int s) {
  // Writing the digits as "173456e-4" lets strtod round once to the nearest double, instead of
  // dividing by a rounded power of ten.
  char digits[64];
  int k = 0;
  i128 u = abs128(m);
  do {
    digits[k++] = char('0' + int(u % 10));
    u /= 10;
  } while (u != 0);
  std::string text = m < 0 ? "-" : "";
  for (int i = k - 1; i >= 0; --i) text += digits[i];
  text += "e-" + std::to_string(s);
  return std::strtod(text.c_str(), nullptr);
}

void resultSum(sqlite3_context* ctx, bool total) {
  Acc* a = static_cast<Acc*>(sqlite3_aggregate_context(ctx, 0));
  // With no values, total() gives 0.0 and sum() gives NULL, as SQLite's own functions do.
  if (!a || a->n == 0) {
    if (total) sqlite3_result_double(ctx, 0.0);
    else sqlite3_result_null(ctx);
    return;
  }
  // Over integers only, sum() returns an integer, or an "integer overflow" error past LLONG_MAX;
  // total() always returns a REAL.
  if (a->nReal == 0 && !total) {
    if (a->big || abs128(exact(*a)) > (i128)LLONG_MAX) sqlite3_result_error(ctx, "integer overflow", -1);
    else sqlite3_result_int64(ctx, (long long)exact(*a));
    return;
  }
  if (a->nLoose > 0 || a->big) sqlite3_result_double(ctx, a->d);
  else sqlite3_result_double(ctx, toDouble(exact(*a), a->s));
}

void registerSum(sqlite3* db, const char* name, bool total) {
  // Non-null user data marks total(). The final callback also serves as the window's value
  // callback.
  void* flag = total ? reinterpret_cast<void*>(1) : nullptr;
  sqlite3_create_window_function(
      db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, flag,
      [](sqlite3_context* c, int, sqlite3_value** v) { stepSum(c, v[0], 1); },
      [](sqlite3_context* c) { resultSum(c, sqlite3_user_data(c) != nullptr); },
      [](sqlite3_context* c) { resultSum(c, sqlite3_user_data(c) != nullptr); },
      [](sqlite3_context* c, int, sqlite3_value** v) { stepSum(c, v[0], -1); }, nullptr);
}

// ---- the rounding triggers ----

QString ident(const QString& name) { return "\"" + QString(name).replace('"', "\"\"") + "\""; }

bool run(sqlite3* db, const QString& sql, QString* error) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK) return true;
  if (error) *error = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
  sqlite3_free(err);
  return false;
}

QStringList strings(sqlite3* db, const QString& sql, int column, int typeColumn = -1) {
  QStringList out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) return out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (typeColumn >= 0) {
      const char* type = (const char*)sqlite3_column_text(st, typeColumn);
      // Only columns whose declared type starts with NUMERIC, after trimming and upper-casing,
      // pass: "numeric(12,4)" does, "DECIMAL" does not.
      if (!type || !QByteArray(type).trimmed().toUpper().startsWith("NUMERIC")) continue;
    }
    out << QString::fromUtf8((const char*)sqlite3_column_text(st, column));
  }
  sqlite3_finalize(st);
  return out;
}
}  // namespace

void registerExactSums(sqlite3* db) {
  registerSum(db, "sum", false);
  registerSum(db, "total", true);
}

bool installAmountScale(sqlite3* db, const QString& table, QString* error) {
  // With no table given, every table of main is used except SQLite's own "sqlite_" tables; the
  // escape makes the underscore literal.
  const QStringList tables = table.isEmpty() ? strings(db,
                                                       "SELECT name FROM main.sqlite_master WHERE type = 'table' "
                                                       "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                                                       0)
                                             : QStringList{table};
  for (const QString& t : tables) {
    const QString ins = ident("amount_scale_ins_" + t), upd = ident("amount_scale_upd_" + t);
    // Dropping first lets a second call replace the triggers, and a table without NUMERIC columns
    // ends with none.
    if (!run(db, "DROP TRIGGER IF EXISTS temp." + ins + "; DROP TRIGGER IF EXISTS temp." + upd, error)) return false;
    const QStringList cols = strings(db, "PRAGMA main.table_info(" + ident(t) + ")", 1, 2);
    if (cols.isEmpty()) continue;
    // a REAL that is not the nearest one of a 4-place decimal; integers and texts stay as they are
    const QString place = QString::number(kAmountScale);
    QStringList when, set, names;
    for (const QString& c : cols) {
      const QString q = ident(c);
      // After the inner UPDATE each such column equals its rounding, so the condition is false if
      // the update trigger fires again. Example: 0.30000000000000004 differs from round(…, 4) =
      // 0.3, so it fires the trigger.
      when << QString("(typeof(NEW.%1) = 'real' AND abs(NEW.%1) < 1e15 AND NEW.%1 <> round(NEW.%1, %2))").arg(q, place);
      set << QString("%1 = CASE WHEN typeof(%1) = 'real' AND abs(%1) < 1e15 THEN round(%1, %2) ELSE %1 END")
                 .arg(q, place);
      names << q;
    }
    const QString body = " FOR EACH ROW WHEN " + when.join(" OR ") + " BEGIN UPDATE " + ident(t) + " SET " +
                         set.join(", ") + " WHERE rowid = NEW.rowid; END";
    // A failure returns at once, and the triggers already made for earlier tables stay.
    if (!run(db, "CREATE TEMP TRIGGER " + ins + " AFTER INSERT ON main." + ident(t) + body, error) ||
        !run(db, "CREATE TEMP TRIGGER " + upd + " AFTER UPDATE OF " + names.join(", ") + " ON main." + ident(t) + body,
             error))
      return false;
  }
  return true;
}

}  // namespace rt
