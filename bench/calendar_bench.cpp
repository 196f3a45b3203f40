// Birthday work table and yearly recompute over 10^5 customers, 30% of them with
// lunar birthdays. The database is built here from the delivered schema.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

#include "../tools/mkdb/mkdb.h"
#include "rt/sql.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/calendar/birthday.h"
#include "varnel/calendar/w_start.h"

namespace {

constexpr int kCustomers = 100000;
const QDate kToday(2026, 12, 12);

bool exec(const char* sql) {
  if (rt::sqlca().Exec(QString::fromUtf8(sql)) == 0) return true;
  std::fprintf(stderr, "%s: %s\n", sql, qPrintable(rt::sqlca().SQLErrText));
  return false;
}

// Customers with birth dates from 1950 to 2005; every fourth card or so frozen, lost
// or closed; changshengri this year's solar birthday (last year's for the recompute).
bool fillCustomers() {
  rt::Transaction& t = rt::sqlca();
  t.ensureTransaction();
  sqlite3_stmt* st = t.prepare(
      "insert into sell_user (id, name, xb, gddh, shouji, shengri, scye, ye, bz, srlx, changshengri, valid) "
      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!st) return false;
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> day(0, 365 * 55), pct(0, 99), bz(0, 3);
  for (int i = 1; i <= kCustomers; ++i) {
    QDate birth = QDate(1950, 1, 1).addDays(day(rng));
    bool lunar = pct(rng) < 30;
    QDate thisYear = birthday_in_year(birth, kToday.year());
    QString err;
    rt::Transaction::bind(st,
                          {QString("%1").arg(i, 6, 10, QChar('0')), QString("客户%1").arg(i), "男", "0571-88000000",
                           "13900000000", rt::dbText(birth), rt::Decimal(i % 5000), rt::Decimal(i % 700),
                           pct(rng) < 75 ? 0 : bz(rng), lunar ? "农历" : "公历", rt::dbText(thisYear),
                           rt::dbText(kToday.addDays(i % 400))},
                          &err);
    if (sqlite3_step(st) != SQLITE_DONE) {
      std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(t.handle()));
      sqlite3_finalize(st);
      return false;
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  return t.Commit() == 0;
}

void BM_ins_shengritmp(benchmark::State& state) {
  for (auto _ : state) ins_shengritmp(7);
  long long listed = 0;
  rt::sqlca().SelectInto("select count(*) from shengri_tmp", {}, {listed});
  rt::sqlca().Commit();
  state.counters["customers"] = kCustomers;
  state.counters["listed"] = double(listed);
  state.counters["per_customer"] =
      benchmark::Counter(kCustomers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ins_shengritmp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_yearly_recompute(benchmark::State& state) {
  w_start w;
  for (auto _ : state) {
    state.PauseTiming();
    // last year's dates, so that every lunar customer is converted again
    exec("update sell_user set changshengri = '2025-06-01 00:00:00'");
    rt::sqlca().Commit();
    state.ResumeTiming();
    w.recompute();
  }
  long long lunar = 0;
  rt::sqlca().SelectInto("select count(*) from sell_user where srlx = '农历'", {}, {lunar});
  rt::sqlca().Commit();
  state.counters["customers"] = kCustomers;
  state.counters["lunar"] = double(lunar);
  state.counters["per_customer"] =
      benchmark::Counter(kCustomers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_yearly_recompute)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
