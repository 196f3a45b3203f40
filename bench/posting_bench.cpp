// One complete accrual posting of the accrual window (day total, card re-check, balance
// update, read-back, journal insert, commit) with 10^6 journal rows and 10^5 customers,
// beside a bare SQLite insert + update + commit of the same rows. Both figures and their
// ratio are printed at the end, with the commits and the statements that reach the disk
// (call fsync) that one posting of each makes. The database is built from the delivered schema and filled
// by gendata.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "rt/window.h"
#include "varnel/accrual/w_addvalue.h"
#include "varnel/app/globals.h"

namespace {

// Counts the disk syncs of every connection: a file layer over the default one.
namespace syncs {
long long count = 0;
sqlite3_vfs* base = nullptr;
sqlite3_vfs vfs;
struct File {
  sqlite3_file f;
  sqlite3_file* real;
};
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
int xClose(sqlite3_file* f) {
  const int rc = real(f)->pMethods->xClose(real(f));
  sqlite3_free(real(f));
  return rc;
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); }
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
int xSync(sqlite3_file* f, int flags) {
  ++count;
  return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
sqlite3_io_methods makeMethods() {
  sqlite3_io_methods m{};
  m.iVersion = 1;
  m.xClose = xClose;
  m.xRead = xRead;
  m.xWrite = xWrite;
  m.xTruncate = xTruncate;
  m.xSync = xSync;
  m.xFileSize = xFileSize;
  m.xLock = xLock;
  m.xUnlock = xUnlock;
  m.xCheckReservedLock = xCheckReservedLock;
  m.xFileControl = xFileControl;
  m.xSectorSize = xSectorSize;
  m.xDeviceCharacteristics = xDeviceCharacteristics;
  return m;
}
const sqlite3_io_methods methods = makeMethods();
int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
  auto* w = reinterpret_cast<File*>(f);
  w->f.pMethods = nullptr;
  w->real = static_cast<sqlite3_file*>(sqlite3_malloc(base->szOsFile));
  if (!w->real) return SQLITE_NOMEM;
  std::memset(w->real, 0, size_t(base->szOsFile));
  const int rc = base->xOpen(base, name, w->real, flags, out);
  if (rc != SQLITE_OK || !w->real->pMethods) {
    if (w->real->pMethods) w->real->pMethods->xClose(w->real);
    sqlite3_free(w->real);
    return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
  }
  w->f.pMethods = &methods;
  return SQLITE_OK;
}
void install() {
  base = sqlite3_vfs_find(nullptr);
  vfs = *base;
  vfs.iVersion = 1;
  vfs.szOsFile = int(sizeof(File));
  vfs.zName = "count-syncs";
  vfs.xOpen = xOpen;
  sqlite3_vfs_register(&vfs, 1);
}
}  // namespace syncs

// Commits and statements that synced the disk on a connection, per posting.
struct DiskWork {
  long long commits = 0, syncingStatements = 0, postings = 0;
  long long syncsAtStart = 0;
  void watch(sqlite3* db) {
    sqlite3_commit_hook(
        db,
        [](void* p) {
          ++static_cast<DiskWork*>(p)->commits;
          return 0;
        },
        this);
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE,
        [](unsigned what, void* p, void*, void*) {
          auto* w = static_cast<DiskWork*>(p);
          if (what == SQLITE_TRACE_STMT) w->syncsAtStart = syncs::count;
          else if (syncs::count != w->syncsAtStart) ++w->syncingStatements;
          return 0;
        },
        this);
  }
  void unwatch(sqlite3* db) {
    sqlite3_commit_hook(db, nullptr, nullptr);
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
  }
};
DiskWork g_windowWork, g_bareWork;

constexpr long kCustomers = 100000;
constexpr int kRepetitions = 12;
constexpr long kJournal = 1000000;
const char* const kCard = "000001";
const char* const kBareCard = "000002";  // its own card: the window's shown balance stays right
std::string g_db;
w_addvalue* g_window = nullptr;
rt::Decimal g_balance;
QDate g_day(2024, 12, 31);

// The window's posting, as the OK picture runs it: 300 yuan of 93号汽油 at 6.38.
void BM_posting_accrual_window(benchmark::State& state) {
  g_windowWork.watch(rt::sqlca().handle());  // counted over every run
  for (auto _ : state) {
    state.PauseTiming();
    g_window->sle_10->SetText("300");
    g_window->sle_9->SetText(g_balance.toString());
    // a card fills up once a day: each posting on the next day, so the day's total read
    // covers what a card's day holds, not every posting of the run
    g_day = g_day.addDays(1);
    rt::setClock(QDateTime(g_day, QTime(21, 0)));
    state.ResumeTiming();
    if (g_window->p_2_clicked() != 1) {
      state.SkipWithError("the posting was refused");
      break;
    }
    g_balance = g_balance + rt::Dec("47.02");
    ++g_windowWork.postings;
  }
  g_windowWork.unwatch(rt::sqlca().handle());
}
BENCHMARK(BM_posting_accrual_window)->Unit(benchmark::kMillisecond)->MinTime(0.25)->Repetitions(kRepetitions);

// The same rows written by hand (on another card): one journal insert, one balance update,
// one commit.
void BM_posting_bare_sqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(g_db.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt *ins = nullptr, *upd = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO lsz (rq, user_id, tsncode, user_name, user_cphm, petrolfse, petrolliters, "
                     "petrolPrice, fse, ye, bz, jfsp, dgy, yhje, beiyong1, beiyong2) "
                     "VALUES (?, ?, '2', '王伟', '浙A12345', 300, 47.0219, 6.38, 47.02, 0, 0, '93号汽油', '无', 0, "
                     "'管理员', '')",
                     -1, &ins, nullptr);
  sqlite3_prepare_v2(db,
                     "UPDATE sell_user SET scye = scye + 47.02, ye = ye + 47.02, jfcs = jfcs + 1, scfsrq = ? "
                     "WHERE id = ?",
                     -1, &upd, nullptr);
  const std::string stamp = "2024-12-31 21:00:00";
  g_bareWork.watch(db);
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    gendata::bindText(ins, 1, stamp);
    gendata::bindText(ins, 2, kBareCard);
    bool ok = sqlite3_step(ins) == SQLITE_DONE;
    sqlite3_reset(ins);
    gendata::bindText(upd, 1, stamp);
    gendata::bindText(upd, 2, kBareCard);
    ok = ok && sqlite3_step(upd) == SQLITE_DONE;
    sqlite3_reset(upd);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    ++g_bareWork.postings;
  }
  g_bareWork.unwatch(db);
  sqlite3_finalize(ins);
  sqlite3_finalize(upd);
  sqlite3_close(db);
}
BENCHMARK(BM_posting_bare_sqlite)->Unit(benchmark::kMillisecond)->MinTime(0.25)->Repetitions(kRepetitions);

// Keeps the time per posting of every run; a figure is the median of its runs. The runs of
// the two take turns (random interleaving), so that a slow spell of the disk or the machine
// falls on both alike.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        ms[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
  }
  double median(const std::string& name) {
    std::vector<double> v = ms[name];
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  std::map<std::string, std::vector<double>> ms;
};

bool prepare(const QString& folder) {
  // the card posted to: a petrol card in use that never expires, with its product
  g_db = bench::journalDb(
      folder, kCustomers, kJournal,
      {"UPDATE sell_user SET bz = 0, valid = '1900-01-01 00:00:00', jyklx = '汽油卡', ye = 1000, scye = 1000 "
       "WHERE id = '000001'",
       "INSERT INTO jfsp (id, jfsp, petrolprice) VALUES (2, '93号汽油', 6.38)",
       "INSERT INTO card_class (id, card_class) VALUES (1, '汽油卡')"});
  return !g_db.empty();
}

}  // namespace

int main(int argc, char** argv) {
  syncs::install();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  rt::setUi(std::make_unique<bench::PrintUi>(false));
  QTemporaryDir dir;
  if (!prepare(dir.path())) return 1;
  rt::setClock(QDateTime(QDate(2024, 12, 31), QTime(21, 0)));
  if (!bench::enterStartFolder(dir.path(), g_db, "posting_bench")) return 1;
  g_oprid = "9999";
  g_name = "管理员";
  g_lev = "9";
  g_hkbz = "0";
  g_limt_qiyou = rt::Dec("5000");  // a day's limit, so the day's total is read and checked
  vg_cardno = kCard;
  g_window = new w_addvalue;
  g_window->onOpen();
  g_window->Timer(0);
  if (g_window->sle_1->text() != kCard || g_window->ddlb_2->count() == 0) {
    std::fprintf(stderr, "posting_bench: the card did not load\n");
    return 1;
  }
  g_balance = rt::Dec(g_window->sle_9->text());

  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int nargs = int(args.size());
  benchmark::Initialize(&nargs, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double window = reporter.median("BM_posting_accrual_window");
  const double bare = reporter.median("BM_posting_bare_sqlite");
  if (window > 0 && bare > 0)
    std::printf("complete posting %.3f ms, bare insert+update+commit %.3f ms, ratio %.2f (target within 1.5)\n", window,
                bare, window / bare);
  auto per = [](const DiskWork& w, long long n) { return w.postings > 0 ? double(n) / double(w.postings) : 0.0; };
  std::printf("per posting: window %.2f commits, %.2f statements that sync the disk; bare %.2f commits, %.2f\n",
              per(g_windowWork, g_windowWork.commits), per(g_windowWork, g_windowWork.syncingStatements),
              per(g_bareWork, g_bareWork.commits), per(g_bareWork, g_bareWork.syncingStatements));
  delete g_window;
  rt::sqlca().Disconnect();
  return 0;
}
