// Writing an export-shaped sheet: rows x 20 columns, half of them text with many distinct
// strings, a height for every row, a format copy per row and a merged range every 50 rows.
// Reports rows per second, microseconds per row and the peak memory the writing takes.
#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "points/xls/n_xls_format.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "points/xls/n_xls_worksheet.h"

namespace {

// The second field of /proc/self/statm is the resident page count, scaled here to bytes. An
// unreadable file leaves it 0, so the result is 0.
long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Samples the resident size while it lives and keeps the largest value seen.
class PeakSampler {
 public:
  // peak_ starts at the current size before the thread runs. Members are built in declaration
  // order, so stop_ and peak_ exist before thread_ starts sampling.
  PeakSampler()
      : peak_(residentBytes()), thread_([this] {
          // Samples about once a millisecond, so a peak shorter than that can be missed.
          while (!stop_) {
            long now = residentBytes();
            if (now > peak_) peak_ = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~PeakSampler() { finish(); }
  long finish() {
    // exchange makes only the first call join. The destructor calling finish again after
    // BM_WriteExport did is therefore harmless, and both return the same peak.
    if (!stop_.exchange(true)) thread_.join();
    return peak_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> peak_;
  std::thread thread_;
};

void writeExport(const QString& path, int rows) {
  constexpr int cols = 20;
  n_xls_workbook_v97 book;
  book.of_create(path);
  // Each row gets its own new format copied from base, so the format table grows by one per row.
  n_xls_worksheet* sheet = book.of_addworksheet(QStringLiteral("流水"));
  n_xls_format* base = book.of_addformat();
  base->of_set_font(QStringLiteral("宋体"));
  base->of_set_border(1);
  base->of_set_align(QStringLiteral("left"));
  for (int c = 0; c < cols; ++c) sheet->of_set_column_width(c, 8.43 + c % 5);
  for (int r = 0; r < rows; ++r) {
    sheet->of_set_row_height(r, 14.25);
    n_xls_format* rowFormat = book.of_addformat();
    rowFormat->of_copy(base);
    // The background index cycles through 9 to 15; row 10, for example, gets 9 + 3 = 12.
    rowFormat->of_set_bg_color(long(9 + r % 7));
    // Rows 49, 99, 149 and so on write one merged text over columns 0 to 3 and skip the 20 normal
    // cells.
    if (r % 50 == 49) {
      sheet->of_merge_write(r, 0, r, 3, QStringLiteral("小计 %1").arg(r), rowFormat);
      continue;
    }
    for (int c = 0; c < cols; ++c) {
      // Odd columns get a distinct text per cell. Even columns get a number, for example row 2,
      // column 4 gives 2 * 1.25 + 4 = 6.5.
      if (c % 2) sheet->of_write(r, c, QStringLiteral("客户%1-%2").arg(r).arg(c), rowFormat);
      else sheet->of_write(r, c, r * 1.25 + c, rowFormat);
    }
  }
  // A close result other than 1 aborts the whole run, so a failed write is never timed as a
  // success.
  if (book.of_close() != 1) std::abort();
}

void BM_WriteExport(benchmark::State& state) {
  const int rows = int(state.range(0));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bench.xls"));
  long peak = 0;
  double seconds = 0;
  for (auto _ : state) {
    const long before = residentBytes();
    PeakSampler sampler;
    const auto start = std::chrono::steady_clock::now();
    writeExport(path, rows);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The peak counts only growth above the size measured just before the sampler started, and the
    // largest growth over the iterations is kept.
    peak = std::max(peak, sampler.finish() - before);
  }
  // Throughput uses the steady_clock time summed around writeExport alone, without the sampler's
  // start and stop.
  const double written = double(rows) * double(state.iterations());
  state.counters["rows_per_s"] = written / seconds;
  state.counters["us_per_row"] = seconds * 1e6 / written;
  state.counters["peak_mb"] = double(peak) / (1024.0 * 1024.0);
}

}  // namespace

// Four sheet sizes, 8192 to 65536 rows, each written once.
BENCHMARK(BM_WriteExport)
    ->Arg(8 * 1024)
    ->Arg(16 * 1024)
    ->Arg(32 * 1024)
    ->Arg(64 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
