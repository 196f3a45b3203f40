// Birthday work table and yearly recompute over 10^5 customers, 30% of them with
// lunar birthdays. The database is built here from the delivered schema.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "gendata/gendata.h"
#include "mkdb/mkdb.h"
#include "rt/sql.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/calendar/birthday.h"
#include "varnel/calendar/lunar.h"
#include "varnel/calendar/w_start.h"

namespace {

// Builds a fresh database from the delivered schema in a temporary folder and fixes the clock at
// kToday. It then connects sqlca and fills the customers before any benchmark runs. The benchmarks
// time ins_shengritmp(7), w_start::recompute after an untimed reset of every changshengri, and the
// lunar table conversions alone. All three share the one connection and the rows fillCustomers
// left, so main must build, set the clock, connect and fill in that order.
constexpr int kCustomers = 100000;
const QDate kToday(2026, 12, 12);

// Runs one statement on sqlca; on failure prints the statement with SQLErrText and returns false.
bool exec(const char* sql) {
  if (rt::sqlca().Exec(QString::fromUtf8(sql)) == 0) return true;
  std::fprintf(stderr, "%s: %s\n", sql, qPrintable(rt::sqlca().SQLErrText));
  return false;
}

// Customers from the generator (30% lunar birthdays, some "no date"), each with this
// year's solar birthday in changshengri as the recompute leaves it.
bool fillCustomers() {
  rt::Transaction& t = rt::sqlca();
  std::string err;
  if (!gendata::fill(t.handle(), kCustomers, 0, 42, err)) {
    std::fprintf(stderr, "gendata: %s\n", err.c_str());
    return false;
  }
  // All 10^5 updates below commit together at the end; an early false return skips the commit.
  rt::Unit unit(t);
  QStringList ids;
  QList<QDate> births;
  // Every id and birthday is read and the cursor closed before any update runs, so no update
  // happens while the cursor is open.
  rt::Cursor c(t, "select id, shengri from sell_user");
  c.Open();
  QString id;
  rt::Date birth;
  while (c.Fetch({id, birth}) == 0) {
    ids << id;
    births << birth;
  }
  c.Close();
  // Each customer's changshengri becomes birthday_in_year of its stored shengri for kToday's year,
  // 2026.
  for (int i = 0; i < ids.size(); ++i)
    if (t.Exec("update sell_user set changshengri = ? where id = ?",
               {rt::dbText(birthday_in_year(births[i], kToday.year())), ids[i]}) != 0)
      return false;
  return unit.commit() == 0;
}

void BM_ins_shengritmp(benchmark::State& state) {
  for (auto _ : state) ins_shengritmp(7);
  long long listed = 0;
  rt::sqlca().SelectInto("select count(*) from shengri_tmp", {}, {listed});
  state.counters["customers"] = kCustomers;
  state.counters["listed"] = double(listed);
  // An iteration-invariant rate, inverted, is time per customer: a 50 ms iteration over 100000
  // customers shows 0.5 us.
  state.counters["per_customer"] =
      benchmark::Counter(kCustomers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ins_shengritmp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_yearly_recompute(benchmark::State& state) {
  w_start w;
  for (auto _ : state) {
    // Only recompute is timed; the reset below runs while the timer is paused.
    state.PauseTiming();
    // last year's dates, so that every lunar customer is converted again
    {
      rt::Unit unit;
      exec("update sell_user set changshengri = '2025-06-01 00:00:00'");
      unit.commit();
    }
    state.ResumeTiming();
    w.recompute();
  }
  long long lunar = 0;
  rt::sqlca().SelectInto("select count(*) from sell_user where srlx = '农历'", {}, {lunar});
  state.counters["customers"] = kCustomers;
  state.counters["lunar"] = double(lunar);
  state.counters["per_customer"] =
      benchmark::Counter(kCustomers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_yearly_recompute)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both conversions on the 15th of every month of 1901..2049, each counting from the table.
void BM_lunar_conversions(benchmark::State& state) {
  for (auto _ : state) {
    qsizetype n = 0;
    for (int y = 1901; y <= 2049; ++y)
      for (int m = 1; m <= 12; ++m)
        n += of_day_to_solar(rt::Date(y, m, 15)).size() + of_day_to_lunar(rt::Date(y, m, 15)).size();
    benchmark::DoNotOptimize(n);
  }
  // 149 years × 12 months × 2 directions = 3576 conversions an iteration.
  state.counters["conversions"] = 2 * 149 * 12;
}
BENCHMARK(BM_lunar_conversions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const std::string db = (dir.path() + "/points").toStdString();
  std::string err;
  if (!mkdb::build(POINTS_SOURCE_DIR "/resources/schema", db, err)) {
    std::fprintf(stderr, "calendar_bench: %s\n", err.c_str());
    return 1;
  }
  // Set before fillCustomers, so that kToday's year and "now" stay the same on every run.
  rt::setClock(QDateTime(kToday, QTime(10, 30)));
  rt::sqlca().DBParm = "ConnectString='DBQ=" + QString::fromStdString(db) + "'";
  if (rt::sqlca().Connect() != 0 || !fillCustomers()) {
    std::fprintf(stderr, "calendar_bench: %s\n", qPrintable(rt::sqlca().SQLErrText));
    return 1;
  }
  g_srtx = "7";
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rt::sqlca().Disconnect();
  return 0;
}
