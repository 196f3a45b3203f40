// The database check at start with 10^6 journal rows and 10^5 customers: SQLite's quick
// check (what the start runs), the full integrity check beside it, and a bare connect for
// scale. The database is built from the delivered schema and filled by gendata; the file
// is read once before timing, so the numbers are those of a warm start.
// Measured on a busy 8-core machine: 229 MB file, quick check about 1.2 s, full integrity
// check about 7 s, bare connect 3 ms. A station starts once a shift, so the start runs the
// quick check every time; the full check stays with restores.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "gendata/gendata.h"
#include "mkdb/mkdb.h"
#include "rt/sql.h"
#include "varnel/app/dbcheck.h"

namespace {

constexpr long kCustomers = 100000;
constexpr long kJournal = 1000000;
std::string g_db;

sqlite3* openDb() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(g_db.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  return db;
}

void BM_connect_only(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = openDb();
    sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_connect_only)->Unit(benchmark::kMillisecond);

void BM_start_check_quick(benchmark::State& state) {
  for (auto _ : state) {
    rt::Transaction t;
    t.DBParm = "ConnectString='DBQ=" + QString::fromStdString(g_db) + "'";
    if (t.Connect() != 0 || databaseFault(t, true) != DbFault::None) state.SkipWithError("the check failed");
  }
}
BENCHMARK(BM_start_check_quick)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_start_check_full_integrity(benchmark::State& state) {
  for (auto _ : state) {
    rt::Transaction t;
    t.DBParm = "ConnectString='DBQ=" + QString::fromStdString(g_db) + "'";
    if (t.Connect() != 0 || databaseFault(t, false) != DbFault::None) state.SkipWithError("the check failed");
  }
}
BENCHMARK(BM_start_check_full_integrity)->Unit(benchmark::kMillisecond)->Iterations(3);

bool prepare(const QString& folder) {
  std::string err;
  g_db = (folder + "/points").toStdString();
  if (!mkdb::build(POINTS_SOURCE_DIR "/resources/schema", g_db, err)) {
    std::fprintf(stderr, "startcheck_bench: %s\n", err.c_str());
    return false;
  }
  sqlite3* db = openDb();
  bool ok = gendata::fill(db, kCustomers, kJournal, 7, err);
  sqlite3_close(db);
  if (!ok) std::fprintf(stderr, "startcheck_bench: %s\n", err.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir;
  if (!prepare(dir.path())) return 1;
  std::fprintf(stderr, "database file: %.1f MB\n", double(QFileInfo(QString::fromStdString(g_db)).size()) / 1e6);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
