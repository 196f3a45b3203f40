// DataWindow retrieve, filter, sort and find over 10^5 and 10^6 journal rows, each shown
// beside a bare SQLite step loop over the same rows ("bare_ms" and "ratio" counters) and a
// loop that also copies them into plain memory of its own ("copy_ms", "copy_ratio").
// A retrieve is measured twice: the first fill of a new DataWindow and a list read again.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gendata/gendata.h"
#include "bench_support.h"
#include "mkdb/mkdb.h"
#include "rt/dw/buffers.h"
#include "rt/sql.h"

namespace {

using namespace rt::dw;
constexpr long kMaxRows = 1000000;
const char* kSelect =
    "SELECT lsh, user_id, user_name, tsncode, rq, petrolfse, fse, ye, jfsp, dgy, beiyong1, bz, yhje, beiyong2 "
    "FROM lsz WHERE lsh <= ?";

// The journal list's shape: 14 columns, code tables, a colour expression.
std::shared_ptr<Definition> journalDefinition() {
  auto d = std::make_shared<Definition>();
  d->name = "d_bench_lsz";
  d->style = Style::Grid;
  d->select = kSelect;
  d->arg("n", ColType::Long);
  d->column("lsh", ColType::Long).key();
  d->column("user_id", ColType::Char, 6);
  d->column("user_name", ColType::Char, 10);
  d->column("tsncode", ColType::Long);
  d->column("rq", ColType::Char, 40);
  d->column("petrolfse", ColType::Decimal, 2);
  d->column("fse", ColType::Decimal, 2);
  d->column("ye", ColType::Decimal, 2);
  d->column("jfsp", ColType::Char, 40);
  d->column("dgy", ColType::Char, 20);
  d->column("czy", ColType::Char, 40).db("lsz.beiyong1");
  d->column("bz", ColType::Long);
  d->column("yhje", ColType::Decimal, 2);
  d->column("beiyong2", ColType::Char, 40);
  int x = 9;
  for (auto& c : d->columns) {
    d->text(c.name + "_t", "header", c.name).at(x, 4, 200, 64);
    d->field(c.name).at(x, 4, 200, 64);
    x += 210;
  }
  d->findObject("tsncode")->codeTable({{"使用积分", "1"}, {"添加积分", "2"}, {"开户", "6"}});
  d->findObject("lsh")->color(0, "if(tsncode in (3,4,7), rgb(255,0,0), rgb(0,0,0))");
  return d;
}

// Steps the statement and copies every item as SQLite gives it into plain memory of its
// own, allocated anew as a first fill's is: a vector of numbers per column (a double's
// bits for a real), a byte arena with an offset a row per text column. It is told the row
// count, so only the arenas grow.
long copyAll(sqlite3_stmt* st, long n) {
  const int cols = sqlite3_column_count(st);
  std::vector<std::vector<int64_t>> num{size_t(cols)};
  std::vector<std::vector<uint32_t>> off{size_t(cols)};
  std::vector<std::string> text{size_t(cols)};
  for (size_t c = 0; c < size_t(cols); ++c) {
    num[c].reserve(size_t(n));
    off[c].reserve(size_t(n));
  }
  long rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int i = 0; i < cols; ++i) {
      const size_t c = size_t(i);
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
          num[c].push_back(sqlite3_column_int64(st, i));
          break;
        case SQLITE_FLOAT: {
          const double d = sqlite3_column_double(st, i);
          int64_t bits;
          std::memcpy(&bits, &d, sizeof bits);
          num[c].push_back(bits);
          break;
        }
        case SQLITE_TEXT: {
          const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
          off[c].push_back(uint32_t(text[c].size()));
          text[c].append(s, size_t(sqlite3_column_bytes(st, i)));
          break;
        }
        default:
          num[c].push_back(0);
          break;
      }
    }
    ++rows;
  }
  for (size_t c = 0; c < size_t(cols); ++c) {
    benchmark::DoNotOptimize(num[c].data());
    benchmark::DoNotOptimize(off[c].data());
    benchmark::DoNotOptimize(text[c].data());
  }
  return rows;
}

// The bare loop: the same statement, every row stepped and every column looked at ("bare_ms",
// the figure the ratio is taken against), or also copied into plain memory ("copy_ms").
double bareLoopMs(long n, bool copy) {
  sqlite3* db = rt::sqlca().handle();
  QElapsedTimer t;
  t.start();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
  sqlite3_bind_int64(st, 1, n);
  if (copy) copyAll(st, n);
  else bench::stepAll(st);
  sqlite3_finalize(st);
  return double(t.nsecsElapsed()) / 1e6;
}

double bareMs(long n, bool copy) {
  static std::map<std::pair<long, bool>, double> cache;
  auto it = cache.find({n, copy});
  if (it != cache.end()) return it->second;
  double best = 1e18;
  for (int i = 0; i < 3; ++i) best = std::min(best, bareLoopMs(n, copy));
  cache[{n, copy}] = best;
  return best;
}

// With copy, the plain-memory loop's figure is shown too (for the retrieves).
void report(benchmark::State& state, double totalMs, long n, bool copy = false) {
  double avg = totalMs / double(state.iterations());
  double bare = bareMs(n, false);
  state.counters["bare_ms"] = bare;
  state.counters["ratio"] = avg / bare;
  if (copy) {
    state.counters["copy_ms"] = bareMs(n, true);
    state.counters["copy_ratio"] = avg / bareMs(n, true);
  }
  state.counters["rows"] = double(n);
}

DataWindow& retrieved(long n) {
  static std::map<long, std::unique_ptr<DataWindow>> dws;
  auto& p = dws[n];
  if (!p) {
    p = std::make_unique<DataWindow>();
    p->setDefinition(journalDefinition());
    p->SetTransObject(rt::sqlca());
    p->Retrieve(n);
  }
  return *p;
}

void BM_BareStepLoop(benchmark::State& state) {
  long n = state.range(0);
  double total = 0;
  for (auto _ : state) total += bareLoopMs(n, false);
  report(state, total, n, true);
}

// The first fill: a new DataWindow each time, its store empty.
void BM_RetrieveFirst(benchmark::State& state) {
  long n = state.range(0);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dw = std::make_unique<DataWindow>();
    dw->setDefinition(journalDefinition());
    dw->SetTransObject(rt::sqlca());
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    long rows = dw->Retrieve(n);
    total += double(t.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    if (rows != n) state.SkipWithError("retrieve gave the wrong row count");
    dw.reset();
    state.ResumeTiming();
  }
  report(state, total, n, true);
}

// A list read again: the store has its room from the retrieve before.
void BM_RetrieveAgain(benchmark::State& state) {
  long n = state.range(0);
  DataWindow dw;
  dw.setDefinition(journalDefinition());
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve(n);
  double total = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    long rows = dw.Retrieve(n);
    total += double(t.nsecsElapsed()) / 1e6;
    if (rows != n) state.SkipWithError("retrieve gave the wrong row count");
  }
  report(state, total, n, true);
}

void BM_FilterPeriod(benchmark::State& state) {
  long n = state.range(0);
  DataWindow& dw = retrieved(n);
  double total = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    // a year of the journal, and an operator, as the period list builds them
    dw.SetFilter(flip ? " rq >= '2019-01-01' and rq <= '2020-01-01' and czy = " + Quote("张收银")
                      : " rq >= '2015-01-01' and rq <= '2030-01-01'");
    QElapsedTimer t;
    t.start();
    dw.Filter();
    total += double(t.nsecsElapsed()) / 1e6;
  }
  dw.SetFilter("");
  dw.Filter();
  report(state, total, n);
}

void BM_SortByName(benchmark::State& state) {
  long n = state.range(0);
  DataWindow& dw = retrieved(n);
  double total = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    dw.SetSort(flip ? "user_name A" : "#1 D");
    QElapsedTimer t;
    t.start();
    dw.Sort();
    total += double(t.nsecsElapsed()) / 1e6;
  }
  report(state, total, n);
}

void BM_FindLast(benchmark::State& state) {
  long n = state.range(0);
  DataWindow& dw = retrieved(n);
  dw.SetSort("lsh A");
  dw.Sort();
  QString key = dw.GetItemString(n, "lsh");
  double total = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    long r = dw.Find("lsh = " + key + " and user_id <> ''", 1, dw.RowCount());
    total += double(t.nsecsElapsed()) / 1e6;
    if (r != n) state.SkipWithError("find missed the row");
  }
  report(state, total, n);
}

}  // namespace

BENCHMARK(BM_BareStepLoop)->Arg(100000)->Arg(kMaxRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetrieveFirst)->Arg(100000)->Arg(kMaxRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetrieveAgain)->Arg(100000)->Arg(kMaxRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterPeriod)->Arg(100000)->Arg(kMaxRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName)->Arg(100000)->Arg(kMaxRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLast)->Arg(100000)->Arg(kMaxRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir dir;
  std::string db = (dir.path() + "/points").toStdString();
  std::string err;
  if (!mkdb::build(std::string(POINTS_SOURCE_DIR) + "/resources/schema", db, err)) {
    std::fprintf(stderr, "mkdb: %s\n", err.c_str());
    return 1;
  }
  {
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    bool ok = gendata::fill(h, 100000, kMaxRows, 7, err);
    sqlite3_close(h);
    if (!ok) {
      std::fprintf(stderr, "gendata: %s\n", err.c_str());
      return 1;
    }
  }
  rt::sqlca().DBParm = "ConnectString='DBQ=" + QString::fromStdString(db) + "'";
  if (rt::sqlca().Connect() != 0) {
    std::fprintf(stderr, "connect: %s\n", qPrintable(rt::sqlca().SQLErrText));
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
