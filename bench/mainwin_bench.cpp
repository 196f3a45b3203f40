// The main window's refresh after one posting with 10^6 journal rows and 10^5 customers:
// the list of "本日交易", the totals and the birthday refill, beside a bare SQLite query
// of the same rows. The database is built from the delivered schema and filled by gendata.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "gendata/gendata.h"
#include "bench_support.h"
#include "rt/dw/view.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "rt/window.h"
#include "varnel/app/globals.h"
#include "varnel/calendar/birthday_watch.h"
#include "varnel/mainwin/functions.h"
#include "varnel/mainwin/main.h"

namespace {

constexpr long kCustomers = 100000;
constexpr long kJournal = 1000000;
QDate g_today;
std::string g_db;
class main* g_main = nullptr;

// One posting: an accrual stamped now, committed as the accrual window does.
void post() {
  static int n = 0;
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  t.Exec(
      "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, beiyong1) "
      "VALUES (?, 2, '000001', '王伟', 10, 100, 0, '管理员')",
      {rt::dbText(rt::Now().addSecs(++n % 3600))});
  t.Exec("UPDATE sell_user SET ye = ye + 10 WHERE id = '000001'");
  unit.commit();
}

QString todayText() { return rt::String(g_today, "yyyy-mm-dd"); }

// One bare statement on the program's connection; its rows.
long run(const char* sql, std::initializer_list<QString> params = {}) {
  return bench::bare(rt::sqlca().handle(), QString::fromUtf8(sql), params);
}

// The bare statements that give the figures of one refresh: the list of today, the open
// cards' count and balance, the scroll row's count and the birthday counts.
long bareRefresh() {
  const QString a = todayText(), b = day_after(g_today);
  long shown =
      run("SELECT lsh, user_id, user_name, tsncode, rq, fse, ye, bz, jfsp, dgy, beiyong1, petrolfse, "
          "beiyong2, yhje FROM lsz WHERE rq >= ? AND rq < ? ORDER BY lsh",
          {a, b});
  run("SELECT count(*), sum(ye) FROM sell_user WHERE bz <> 3");
  run("SELECT count(*) FROM (SELECT 1 FROM lsz WHERE bz = 0 LIMIT ?)", {QString::number(shown)});
  run("SELECT count(*) FROM shengri_tmp");
  run("SELECT count(*) FROM shengri_tmp WHERE syts = 0");
  return shown;
}

// The work of one refresh, without the emphasis pause, beside the bare statements.
void BM_refresh_after_posting(benchmark::State& state) {
  double best = 1e18, bestBare = 1e18;
  for (auto _ : state) {
    state.PauseTiming();
    post();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    g_main->apply_filter(todayText(), day_after(g_today), lsz_period::all_operators);
    if (const auto ljrc = get_ljrc(g_main->dw_1->RowCount())) g_main->dw_1->ScrollToRow(*ljrc);
    g_main->set_totals();
    g_main->birthday_refill();
    best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    state.PauseTiming();
    t.restart();
    bareRefresh();
    bestBare = std::min(bestBare, double(t.nsecsElapsed()) / 1e6);
    state.ResumeTiming();
  }
  state.counters["rows_shown"] = double(g_main->dw_1->RowCount());
  state.counters["best_ms"] = best;
  state.counters["bare_ms"] = bestBare;
  state.counters["ratio"] = best / bestBare;
}
BENCHMARK(BM_refresh_after_posting)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A new day: the birthday table refilled in full, as every refresh did before.
void BM_birthday_full_refill(benchmark::State& state) {
  for (auto _ : state) {
    forget_shengritmp();
    g_main->birthday_refill();
  }
}
BENCHMARK(BM_birthday_full_refill)->Unit(benchmark::kMillisecond);

// The parts of it.
void BM_list_today(benchmark::State& state) {
  for (auto _ : state) g_main->apply_filter(todayText(), day_after(g_today), lsz_period::all_operators);
  state.counters["rows_shown"] = double(g_main->dw_1->RowCount());
}
BENCHMARK(BM_list_today)->Unit(benchmark::kMillisecond);

void BM_list_month(benchmark::State& state) {
  QString start = period_start(lsz_period::month, g_today);
  for (auto _ : state) g_main->apply_filter(start, day_after(g_today), lsz_period::all_operators);
  state.counters["rows_shown"] = double(g_main->dw_1->RowCount());
}
BENCHMARK(BM_list_month)->Unit(benchmark::kMillisecond);

void BM_totals_and_scroll_row(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(get_ljrc(g_main->dw_1->RowCount()));
    g_main->set_totals();
  }
}
BENCHMARK(BM_totals_and_scroll_row)->Unit(benchmark::kMillisecond);

// The whole count, as the scroll would need it without a bound.
void BM_get_ljrc_whole_journal(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(get_ljrc());
}
BENCHMARK(BM_get_ljrc_whole_journal)->Unit(benchmark::kMillisecond);

void BM_birthday_refill(benchmark::State& state) {
  for (auto _ : state) g_main->birthday_refill();
}
BENCHMARK(BM_birthday_refill)->Unit(benchmark::kMillisecond);

// The period statistics of the list's period (the figures of w_jytongji), beside the bare
// statements that give the same figures and the window's retrieve of them.
long bareStatistics(const QString& from, const QString& to) {
  rt::Unit unit;
  run("DELETE FROM tongji_tmp");
  run("SELECT sum(CASE WHEN tsncode = 2 THEN fse END), sum(CASE WHEN tsncode = 2 THEN petrolfse END), "
      "sum(tsncode = 2), sum(CASE WHEN tsncode = 2 THEN yhje END), sum(CASE WHEN tsncode = 4 THEN fse END), "
      "sum(CASE WHEN tsncode = 4 THEN petrolfse END), sum(tsncode = 4), sum(CASE WHEN tsncode = 4 THEN yhje END), "
      "sum(CASE WHEN tsncode = 1 THEN fse END), sum(tsncode = 1), sum(CASE WHEN tsncode = 3 THEN fse END), "
      "sum(tsncode = 3), sum(tsncode = 6), sum(CASE WHEN tsncode IN (5, 7) THEN fse END), sum(tsncode = 5) "
      "FROM lsz WHERE rq >= ? AND rq < ?",
      {from, to});
  run("SELECT count(*), sum(scye), sum(ye) FROM sell_user WHERE bz <> 3");
  run("SELECT count(*) FROM sell_user WHERE bz = 3");
  run("SELECT tsncode, count(*) FROM lsz WHERE tsncode IN (1, 2, 3, 4) GROUP BY tsncode");
  run("SELECT sum(fse) FROM lsz WHERE tsncode = 5 OR tsncode = 7");
  run("INSERT INTO tongji_tmp (start_date, end_date) VALUES (?, ?)", {from, to});
  long rows = run("SELECT * FROM tongji_tmp");
  unit.commit();
  return rows;
}

void periodStatistics(benchmark::State& state, const QString& period) {
  g_main->ddlb_1->blockSignals(true);
  g_main->ddlb_1->SelectItem(period, 0);
  g_main->ddlb_1->blockSignals(false);
  const QString from = period_start(period, g_today), to = day_after(g_today);
  double best = 1e18, bestBare = 1e18;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    g_main->phl_3_clicked();
    best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    state.PauseTiming();
    if (rt::Window* w = rt::findWindow("w_jytongji")) w->Close();
    t.restart();
    bareStatistics(from, to);
    bestBare = std::min(bestBare, double(t.nsecsElapsed()) / 1e6);
    state.ResumeTiming();
  }
  state.counters["best_ms"] = best;
  state.counters["bare_ms"] = bestBare;
  state.counters["ratio"] = best / bestBare;
  g_main->ddlb_1->blockSignals(true);
  g_main->ddlb_1->SelectItem(lsz_period::today, 0);
  g_main->ddlb_1->blockSignals(false);
}

void BM_period_statistics_today(benchmark::State& state) { periodStatistics(state, lsz_period::today); }
BENCHMARK(BM_period_statistics_today)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_period_statistics_month(benchmark::State& state) { periodStatistics(state, lsz_period::month); }
BENCHMARK(BM_period_statistics_month)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole timer tick on "sell_ok", the emphasis pause included.
void BM_timer_tick_after_posting(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    post();
    g_message = "sell_ok";
    state.ResumeTiming();
    g_main->onTimer();
  }
  state.counters["pause_ms"] = myyield_ms(30000);
}
BENCHMARK(BM_timer_tick_after_posting)->Unit(benchmark::kMillisecond)->Iterations(10);

// A bare SQLite query of the same rows as the list of today.
void BM_bare_sqlite_today(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(g_db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT lsh, user_id, user_name, tsncode, rq, fse, ye, bz, jfsp, dgy, beiyong1, petrolfse, "
                     "beiyong2, yhje FROM lsz WHERE rq >= ? AND rq < ? ORDER BY lsh",
                     -1, &st, nullptr);
  std::string a = todayText().toStdString(), b = day_after(g_today).toStdString();
  long rows = 0;
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, a.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, b.c_str(), -1, SQLITE_TRANSIENT);
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < 14; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
      ++rows;
    }
    sqlite3_reset(st);
  }
  state.counters["rows"] = double(rows);
  sqlite3_finalize(st);
  sqlite3_close(db);
}
BENCHMARK(BM_bare_sqlite_today)->Unit(benchmark::kMillisecond);

bool prepare(const QString& folder) {
  // this year's birthdays of the last journal year
  g_db = bench::journalDb(folder, kCustomers, kJournal,
                          {"UPDATE sell_user SET changshengri = '2024' || substr(shengri, 5)"});
  return !g_db.empty();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  rt::setUi(std::make_unique<bench::PrintUi>());
  QTemporaryDir dir;
  if (!prepare(dir.path())) return 1;
  // the last day of the generated journal
  g_today = QDate::fromString(QString::fromStdString(gendata::stamp(3649, 0)).left(10), "yyyy-MM-dd");
  rt::setClock(QDateTime(g_today, QTime(21, 0)));
  if (!bench::enterStartFolder(dir.path(), g_db, "mainwin_bench")) return 1;
  {
    rt::Unit unit;
    rt::sqlca().Exec("UPDATE xtcs SET jdbz = '7'");
    unit.commit();
  }
  rt::SetProfileString(ini_file, "SHOW", "LsCycle", "1");
  g_name = "管理员";
  g_lev = "9";
  if (rt::Open("main") != 1) return 1;
  g_main = qobject_cast<class main*>(rt::findWindow("main"));
  g_main->Timer(0);
  std::fprintf(stderr, "today %s: %ld rows in the list of 本日交易\n", qPrintable(todayText()),
               g_main->dw_1->RowCount());

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_main->Close();
  rt::sqlca().Disconnect();
  return 0;
}
