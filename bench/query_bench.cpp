// The query window's and the statistics windows' queries with 10^6 journal rows and 10^5
// customers, each beside the bare SQLite work that gives the same rows ("bare_ms" and
// "ratio" counters, measured in the same run, and a table of them at the end). The database
// is built from the delivered schema and filled by gendata.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gendata/gendata.h"
#include "bench_support.h"
#include "rt/controls.h"
#include "rt/dw/view.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "rt/window.h"
#include "varnel/app/globals.h"
#include "varnel/query/w_query.h"
#include "varnel/stats/points_clearing.h"
#include "varnel/stats/w_tjdgy.h"

namespace {

// These are the sizes passed to bench::journalDb; the header printed in Finalize names the same
// sizes, so the two change together.
constexpr long kCustomers = 100000;
constexpr long kJournal = 1000000;
w_query* g_query = nullptr;
w_tjdgy* g_tjdgy = nullptr;
QString g_card;  // the card with the most rows in 2024

// Converts nanoseconds to fractional milliseconds, e.g. 2,500,000 ns gives 2.5 ms.
double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Runs on the windows' own connection, so bare and window work read the same database; its result
// is the count sideBySide compares with the window's RowCount.
long bare(const QString& sql, std::initializer_list<QString> params = {}) {
  return bench::bare(rt::sqlca().handle(), sql, params);
}

// Runs the window's work and, in the same run, the bare work; both best of their runs.
// With `again` given, it is timed too: the list's own retrieve repeated after the click
// ("retrieve_ms", "retrieve_ratio"), without the window's steps around it.
void sideBySide(benchmark::State& state, const std::function<long()>& window, const std::function<long()>& bareWork,
                const std::function<long()>& again = {}) {
  // Each best starts at 10^18, so the first run's time always replaces it; the counters report
  // minimums, not means.
  double best = 1e18, bestBare = 1e18, bestAgain = 1e18;
  long rows = 0, bareRows = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    rows = window();
    const double ms = msSince(t);
    // With UseManualTime only this figure is reported, so just the window call is timed;
    // SetIterationTime takes seconds, hence ms / 1e3.
    state.SetIterationTime(ms / 1e3);
    best = std::min(best, ms);
    // The retrieve again and the bare work run after the click in the same iteration, outside the
    // reported time.
    state.PauseTiming();
    if (again) {
      t.restart();
      // The repeated retrieve must give the click's row count, or the benchmark is marked with an
      // error.
      if (again() != rows) state.SkipWithError("the retrieve again gave other rows");
      bestAgain = std::min(bestAgain, msSince(t));
    }
    t.restart();
    bareRows = bareWork();
    bestBare = std::min(bestBare, msSince(t));
    state.ResumeTiming();
  }
  state.counters["best_ms"] = best;
  state.counters["bare_ms"] = bestBare;
  // ratio divides the best window time by the best bare time, e.g. 12 ms over 8 ms gives 1.5.
  state.counters["ratio"] = best / bestBare;
  // When no again is given the retrieve counters are absent, and SideBySide prints a blank
  // retrieve column.
  if (again) {
    state.counters["retrieve_ms"] = bestAgain;
    state.counters["retrieve_ratio"] = bestAgain / bestBare;
  }
  state.counters["rows"] = double(rows);
  // Only the last iteration's counts are compared; a mismatch errors the benchmark with both
  // counts in the message.
  if (rows != bareRows) state.SkipWithError(qPrintable(QString("rows %1, bare %2").arg(rows).arg(bareRows)));
}

// Repeats dw_1's Retrieve alone, without the click's steps, and returns what Retrieve returns.
long retrieveAgain() { return g_query->dw_1->Retrieve(); }

// Ends in WHERE so each caller appends its own condition and ordering.
const char* kJournalColumns =
    "SELECT lsh, user_id, user_name, tsncode, rq, fse, ye, bz, jfsp, dgy, beiyong1, petrolfse, beiyong2, yhje "
    "FROM lsz WHERE ";

// ---- the query window ----

long findClick(rt::RadioButton* option, const QString& field, const QString& from, const QString& to) {
  w_query* q = g_query;
  // The option is clicked before the fields are filled; the typed field goes to sle_1 only for
  // rb_1 and to sle_2 only for rb_2.
  option->click();
  if (option == q->rb_1) q->sle_1->SetText(field);
  if (option == q->rb_2) q->sle_2->SetText(field);
  q->sle_3->SetText(from);
  q->sle_4->SetText(to);
  // The list is set to the same item on every call, so a run does not depend on what an earlier
  // benchmark left selected in the shared window.
  q->ddlb_1->SelectItem("全部交易", 0);
  q->p_2_clicked();
  return q->dw_1->RowCount();
}

void cardSearch(benchmark::State& state, const QString& typed) {
  sideBySide(
      state, [&] { return findClick(g_query->rb_1, typed, "", ""); },
      [&] {
        // The bare side runs a count over the same condition and then the listed columns; ?1 binds
        // the one typed value to all three comparisons, and only the second statement's result is
        // returned.
        bare("SELECT count(*) FROM sell_user WHERE id = ?1 OR name = ?1 OR shouji = ?1", {typed});
        return bare(
            "SELECT id, name, xb, nl, zz, cphm, gddh, shouji, shengri, yxyg, jfcs, scye, ye, khrq, scfsrq, "
            "valid, bz, zjlx, zjhm, srlx, jyklx, khlx, khjg FROM sell_user "
            "WHERE id = ?1 OR name = ?1 OR shouji = ?1",
            {typed});
      },
      retrieveAgain);
}
void BM_query_card_search_by_number(benchmark::State& state) { cardSearch(state, "054321"); }
BENCHMARK(BM_query_card_search_by_number)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
void BM_query_card_search_by_name(benchmark::State& state) { cardSearch(state, "王伟"); }
BENCHMARK(BM_query_card_search_by_name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_query_one_card_one_year(benchmark::State& state) {
  sideBySide(
      state, [] { return findClick(g_query->rb_2, g_card, "2024-01-01", "2024-12-31"); },
      [] {
        // The bare end is the day after the typed end with <, so a stamp such as 2024-12-31
        // 21:00:00 still falls in the range, being below '2025-01-01' as text; the bare queries
        // below shift their ends the same way.
        return bare((QString(kJournalColumns) + "user_id = ? AND rq >= ? AND rq < ? ORDER BY lsh"),
                    {g_card, "2024-01-01", "2025-01-01"});
      },
      retrieveAgain);
}
BENCHMARK(BM_query_one_card_one_year)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_query_all_cards_one_month(benchmark::State& state) {
  // Neither rb_1 nor rb_2 is passed, so no card field is typed and only the date range is set.
  sideBySide(
      state, [] { return findClick(g_query->cbx_1, "", "2024-11-01", "2024-11-30"); },
      [] {
        return bare((QString(kJournalColumns) + "rq >= ? AND rq < ? ORDER BY lsh"), {"2024-11-01", "2024-12-01"});
      },
      retrieveAgain);
}
BENCHMARK(BM_query_all_cards_one_month)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The per-card statistic: the work table made again and filled, then listed by points.
long bareStatistic(const QString& from, const QString& to) {
  rt::Transaction& t = rt::sqlca();
  // The work table is rebuilt and filled in one unit that is committed before the list is read.
  rt::Unit unit(t);
  // Dropping and recreating the table makes every iteration start empty; the unique index then
  // rejects a duplicate user_id.
  t.Exec("DROP TABLE IF EXISTS tjcardmsg_tmp");
  t.Exec(
      "CREATE TABLE tjcardmsg_tmp (user_id TEXT COLLATE NOCASE CHECK(length(user_id) <= 6) NOT NULL, "
      "user_name TEXT COLLATE NOCASE CHECK(length(user_name) <= 10) NOT NULL, user_gddh TEXT COLLATE NOCASE "
      "CHECK(length(user_gddh) <= 20), user_shouji TEXT COLLATE NOCASE CHECK(length(user_shouji) <= 20), "
      "user_jfcs INTEGER, user_ljjf NUMERIC, user_jfye NUMERIC, user_khrq TEXT, user_bz INTEGER)");
  t.Exec("CREATE UNIQUE INDEX idx_tjcardmsg ON tjcardmsg_tmp (user_id)");
  // Per customer, n is the count of tsncode 2 rows minus tsncode 4 rows in the period, s the fse
  // sum of both kinds, and ye the ye of the latest row by rq then lsh; e.g. three 2-rows and one
  // 4-row give n = 2. The LEFT JOIN with ifnull gives zeros to customers without rows.
  t.Exec(
      "INSERT INTO tjcardmsg_tmp SELECT u.id, ifnull(u.name, ''), u.gddh, substr(u.shouji, 1, 20), "
      "ifnull(f.n, 0), ifnull(f.s, 0), ifnull(f.ye, 0), u.khrq, u.bz FROM sell_user u LEFT JOIN "
      "(SELECT user_id, sum(tsncode = 2) - sum(tsncode = 4) AS n, sum(CASE WHEN tsncode IN (2, 4) THEN fse END) AS s, "
      "(SELECT ye FROM lsz l2 WHERE l2.user_id = l.user_id AND rq >= ?1 AND rq < ?2 ORDER BY rq DESC, lsh DESC "
      "LIMIT 1) AS ye FROM lsz l WHERE rq >= ?1 AND rq < ?2 GROUP BY user_id) f ON f.user_id = u.id",
      {from, to});
  unit.commit();
  // The count returned is one row per sell_user row, since every customer is inserted.
  return bare(
      "SELECT user_id, user_name, user_gddh, user_shouji, user_jfcs, user_ljjf, user_jfye, user_khrq, user_bz "
      "FROM tjcardmsg_tmp ORDER BY user_ljjf DESC");
}

void BM_query_per_card_statistic_one_month(benchmark::State& state) {
  // No again is passed, so this benchmark has no retrieve counters.
  sideBySide(
      state, [] { return findClick(g_query->rb_4, "", "2024-11-01", "2024-11-30"); },
      [] { return bareStatistic("2024-11-01", "2024-12-01"); });
}
BENCHMARK(BM_query_per_card_statistic_one_month)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- the salesperson statistic ----

long tjdgyClick(bool whole, const QString& from, const QString& to) {
  // Exactly one of rb_2 and rb_4 is left checked: rb_2 for the whole journal, rb_4 for the dates
  // in sle_7 and sle_8.
  w_tjdgy* w = g_tjdgy;
  (whole ? w->rb_2 : w->rb_4)->setChecked(true);
  (whole ? w->rb_4 : w->rb_2)->setChecked(false);
  w->sle_7->SetText(from);
  w->sle_8->SetText(to);
  w->cb_1_clicked();
  return w->dw_1->RowCount();
}

long bareTjdgy(bool whole, const QString& from, const QString& to) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  // dgtj is emptied and refilled in one committed unit, so every run starts from an empty table.
  t.Exec("DELETE FROM dgtj");
  // For the whole journal the period is empty and no arguments are bound; otherwise ?1 and ?2
  // bound the range.
  const QString period = whole ? QString() : QString(" AND rq >= ?1 AND rq < ?2");
  // n holds each salesperson in the journal other than '' and '无', over all dates. s, limited to
  // the period, counts khs as tsncode 6 rows, ff as 2 minus 4 and sy as 1 minus 3, with fse sums.
  // A salesperson with no rows in the period still gets a line of zeros.
  t.Exec(
      "INSERT INTO dgtj (dgy, khs, ffjfcs, ffjfe, syjfcs, syjfe) SELECT n.dgy, ifnull(s.khs, 0), ifnull(s.ff, 0), "
      "ifnull(s.ffe, 0), ifnull(s.sy, 0), ifnull(s.sye, 0) FROM (SELECT dgy FROM lsz WHERE dgy <> '' AND "
      "dgy <> '无' GROUP BY dgy) n LEFT JOIN (SELECT dgy, sum(tsncode = 6) AS khs, sum(tsncode = 2) - "
      "sum(tsncode = 4) AS ff, sum(CASE WHEN tsncode IN (2, 4) THEN fse END) AS ffe, sum(tsncode = 1) - "
      "sum(tsncode = 3) AS sy, sum(CASE WHEN tsncode IN (1, 3) THEN fse END) AS sye FROM lsz WHERE tsncode IN "
      "(1, 2, 3, 4, 6)" +
          period + " GROUP BY dgy) s ON s.dgy = n.dgy",
      whole ? rt::Args{} : rt::Args{from, to});
  unit.commit();
  // Returns the dgtj row count, one per salesperson found by n.
  return bare("SELECT dgy, khs, ffjfcs, ffjfe, syjfcs, syjfe FROM dgtj");
}

void BM_tjdgy_whole_journal(benchmark::State& state) {
  sideBySide(
      state, [] { return tjdgyClick(true, "", ""); }, [] { return bareTjdgy(true, "", ""); });
}
BENCHMARK(BM_tjdgy_whole_journal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_tjdgy_one_month(benchmark::State& state) {
  sideBySide(
      state, [] { return tjdgyClick(false, "2024-11-01", "2024-11-30"); },
      [] { return bareTjdgy(false, "2024-11-01", "2024-12-01"); });
}
BENCHMARK(BM_tjdgy_one_month)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- the clearing selection ----

void clearingSelection(benchmark::State& state, int mode, const QString& a, const QString& b, const char* bareSql,
                       std::initializer_list<QString> bareParams) {
  // Each run builds a fresh stats::Clearing; by the bare SQL paired with it, mode 1 selects by
  // open date, 2 by card range and 3 by no transaction since a date.
  sideBySide(
      state,
      [&] {
        stats::Clearing c;
        c.mode = mode;
        c.from = a;
        c.to = b;
        std::vector<stats::Card> cards;
        // cards_to_clear fills the vector, and its size is the count compared.
        stats::cards_to_clear(rt::sqlca(), c, cards);
        return long(cards.size());
      },
      [&] { return bare(bareSql, bareParams); });
}

void BM_clearing_by_open_date(benchmark::State& state) {
  clearingSelection(state, 1, "2024-11-01", "2024-11-30",
                    "SELECT id, ye, name, cphm FROM sell_user WHERE khrq >= ? AND khrq < ? AND ye > 0.00",
                    {"2024-11-01", "2024-12-01"});
}
BENCHMARK(BM_clearing_by_open_date)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_clearing_by_card_range(benchmark::State& state) {
  // Card numbers compare as text, and both ends are inclusive in the bare query.
  clearingSelection(state, 2, "010000", "010999",
                    "SELECT id, ye, name, cphm FROM sell_user WHERE id >= ? AND id <= ? AND ye > 0.00 ORDER BY id",
                    {"010000", "010999"});
}
BENCHMARK(BM_clearing_by_card_range)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_clearing_no_transaction_since(benchmark::State& state) {
  // Mode 3 gets only a start date; the bare query uses scfsrq < '2015-02-02', so a card last used
  // at any time on 2015-02-01 is counted, while an empty scfsrq is excluded.
  clearingSelection(state, 3, "2015-02-01", "",
                    "SELECT id, ye, name, cphm FROM sell_user WHERE scfsrq < ? AND scfsrq <> '' AND ye > 0.00",
                    {"2015-02-02"});
}
BENCHMARK(BM_clearing_no_transaction_since)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The console output, then every query's best time beside its bare work, one line each.
class SideBySide : public benchmark::ConsoleReporter {
 public:
  // Only runs with a bare_ms counter become table lines; a missing counter reads as -1.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto at = [&](const char* k) {
        auto it = r.counters.find(k);
        return it == r.counters.end() ? -1.0 : double(it->second);
      };
      if (at("bare_ms") >= 0)
        lines_.push_back(
            {r.benchmark_name(), at("best_ms"), at("bare_ms"), at("ratio"), at("retrieve_ratio"), at("rows")});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-58s %12s %12s %7s %9s %8s\n", "query (10^6 journal rows, 10^5 customers)", "window ms", "bare ms",
                "ratio", "retrieve", "rows");
    for (const Line& l : lines_) {
      // The name is cut at its first '/', dropping suffixes such as '/iterations:20/manual_time'.
      const std::string name = l.name.substr(0, l.name.find('/'));
      // A retrieve of -1 means the counter is absent and prints as blank.
      std::printf("%-58s %12.3f %12.3f %7.2f %9s %8.0f\n", name.c_str(), l.best, l.bare, l.ratio,
                  l.retrieve < 0 ? "" : QString::number(l.retrieve, 'f', 2).toUtf8().constData(), l.rows);
    }
    // Flushed so the table follows the console output at once.
    std::fflush(stdout);
  }

 private:
  // Holds a run's counters; -1 marks one the run did not set.
  struct Line {
    std::string name;
    double best, bare, ratio, retrieve, rows;
  };
  std::vector<Line> lines_;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  rt::setUi(std::make_unique<bench::PrintUi>());
  QTemporaryDir dir;
  // An empty path means the database could not be built, and the run stops.
  const std::string db = bench::journalDb(dir.path(), kCustomers, kJournal);
  if (db.empty()) return 1;
  // A fixed clock keeps whatever the windows take from the current time the same in every run.
  rt::setClock(QDateTime(QDate(2024, 12, 27), QTime(21, 0)));
  g_name = "管理员";
  g_lev = "9";
  if (!bench::enterStartFolder(dir.path(), db, "query_bench")) return 1;
  // g_card is the card with the most 2024 rows; on a tie the lowest user_id wins.
  rt::sqlca().SelectInto(
      "SELECT user_id FROM lsz WHERE rq >= '2024-01-01' AND rq < '2025-01-01' "
      "GROUP BY user_id ORDER BY count(*) DESC, user_id LIMIT 1",
      {}, {g_card});
  // Both windows live on main's stack and the globals point at them, so they must stay alive until
  // RunSpecifiedBenchmarks returns.
  w_query q;
  q.onOpen();
  q.Timer(0);
  g_query = &q;
  w_tjdgy tj;
  tj.onOpen();
  g_tjdgy = &tj;

  benchmark::Initialize(&argc, argv);
  SideBySide reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  rt::sqlca().Disconnect();
  return 0;
}
