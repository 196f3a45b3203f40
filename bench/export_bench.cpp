// The export of the journal list d_lsz with 65,535 rows from gendata (the sheet's 65,536 rows
// with the header) beside the bare writer writing the same cells with the same formats, the
// export with its progress window, and LibreOffice converting a CSV of the same cells to .xls
// when soffice is installed. Prints the figures side by side with their targets: the bare
// writer at most 0.25 us a cell, the export within 1.5x of it and at least 8x faster than
// LibreOffice, the program's peak memory (list retrieved, file written) under 80 MB, the
// progress window under 5%. EXPORT_BENCH_KEEP names a folder that gets the written files.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

#include "gendata/gendata.h"
#include "mkdb/mkdb.h"
#include "points/export/f_dw2excel.h"
#include "points/xls/n_xls_format.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "points/xls/n_xls_worksheet.h"
#include "rt/dw/buffers.h"
#include "rt/sql.h"
#include "bench_support.h"
#include "rt/ui.h"
#include "rt/window.h"
#include "varnel/app/globals.h"

namespace {

constexpr long kJournal = 65535;
constexpr int kRuns = 30;  // rounds: every order five times
rt::dw::DataWindow* g_dw = nullptr;
QString g_folder;

// The cells of the list as the export writes them: the header texts, then per row the
// values of the columns left to right (texts, numbers, code-table display texts).
struct Cells {
  std::vector<QString> header;
  std::vector<int> columns;   // DataWindow column (from 1) per sheet column
  std::vector<bool> display;  // code-table column: its display text is written
  std::vector<bool> numeric;
};
Cells g_cells;

void collectCells() {
  const rt::dw::Definition* d = g_dw->definition();
  std::vector<std::pair<int, const rt::dw::ObjectDef*>> fields;
  for (const rt::dw::ObjectDef& o : d->objects)
    if (o.band == "detail" && o.type == rt::dw::ObjType::Column) fields.push_back({o.getInt("x"), &o});
  std::sort(fields.begin(), fields.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [x, o] : fields) {
    const int col = d->columnIndex(o->column) + 1;
    g_cells.columns.push_back(col);
    const rt::dw::ObjectDef* t = d->findObject(o->name + "_t");
    g_cells.header.push_back(t ? t->get("text") : o->name);
    g_cells.display.push_back(o->hasCodeTable());
    const rt::dw::ColType type = d->columns[size_t(col - 1)].type;
    g_cells.numeric.push_back(type == rt::dw::ColType::Decimal || type == rt::dw::ColType::Long);
  }
}

// The bare writer: the same cells, one format per column, a row height per row.
void writeBare(const QString& path) {
  n_xls_workbook_v97 book;
  book.of_create(path);
  n_xls_worksheet* sheet = book.of_addworksheet(QStringLiteral("Sheet1"));
  const size_t cols = g_cells.columns.size();
  std::vector<n_xls_format*> formats;
  n_xls_format* head = book.of_addformat();
  head->of_set_font(QStringLiteral("宋体"));
  head->of_set_bold(true);
  for (size_t c = 0; c < cols; ++c) {
    n_xls_format* f = book.of_addformat();
    f->of_set_font(QStringLiteral("宋体"));
    f->of_set_size(9);
    formats.push_back(f);
    sheet->of_set_column_width(long(c), 10.0);
    sheet->of_write(0, long(c), g_cells.header[c], head);
  }
  const long rows = g_dw->RowCount();
  for (long r = 1; r <= rows; ++r) {
    for (size_t c = 0; c < cols; ++c) {
      const int col = g_cells.columns[c];
      if (g_cells.display[c]) sheet->of_write(r, long(c), g_dw->LookUpDisplay(col, r), formats[c]);
      else if (g_cells.numeric[c]) sheet->of_write(r, long(c), g_dw->GetItem(r, col).toDouble(), formats[c]);
      else sheet->of_write(r, long(c), g_dw->GetItem(r, col).toString(), formats[c]);
    }
    sheet->of_set_row_height(r, 13.5);
  }
  if (book.of_close() != 1) std::abort();
}

void exportList(const QString& path, bool progress) {
  auto parm = std::make_shared<n_dwr_service_parm>();
  parm->ib_show_progress = progress;
  if (uf_dw_as_excel_parm(g_dw, path, parm) != 1) std::abort();
}

double g_seconds[3] = {0, 0, 0};
double g_peak_mb = 0;

// The process's peak resident size so far, in MB, and a fresh start for it.
double peakMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
// Memory the benchmarks before freed goes back to the system first, so that it is not counted.
void resetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// LibreOffice's headless conversion of a CSV of the same cells to .xls, in seconds; negative
// when soffice is not installed or the conversion failed.
double libreOfficeSeconds(const QString& folder) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) return -1;
  const QString csv = folder + QStringLiteral("/cells.csv");
  {
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly)) return -1;
    auto quoted = [](QString v) { return '"' + v.replace('"', QStringLiteral("\"\"")) + '"'; };
    QStringList line;
    for (const QString& h : g_cells.header) line << quoted(h);
    f.write(line.join(',').toUtf8() + '\n');
    for (long r = 1; r <= g_dw->RowCount(); ++r) {
      line.clear();
      for (size_t c = 0; c < g_cells.columns.size(); ++c) {
        const int col = g_cells.columns[c];
        if (g_cells.display[c]) line << quoted(g_dw->LookUpDisplay(col, r));
        else if (g_cells.numeric[c]) line << QString::number(g_dw->GetItem(r, col).toDouble(), 'g', 17);
        else line << quoted(g_dw->GetItem(r, col).toString());
      }
      f.write(line.join(',').toUtf8() + '\n');
    }
  }
  QProcess p;
  QElapsedTimer t;
  t.start();
  p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + folder + "/lo",
                    QStringLiteral("--convert-to"), QStringLiteral("xls"), QStringLiteral("--outdir"),
                    folder + QStringLiteral("/lo-out"), csv});
  if (!p.waitForFinished(600000) || p.exitCode() != 0) return -1;
  const double seconds = double(t.nsecsElapsed()) / 1e9;
  return QFile::exists(folder + QStringLiteral("/lo-out/cells.xls")) ? seconds : -1;
}

// The three run side by side in rounds, each round in another order. On a shared machine a
// run of a quarter of a second is slowed by whatever else runs, never sped up, and slow spells
// last longer than a round: a time is the fastest of its runs, and a ratio is the median of
// the rounds' own ratios, so that both sides of each ratio ran under the same conditions.
std::vector<double> g_runs[3];
double fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
// The rounds' ratios of slot a to slot b.
double pairedRatio(int a, int b) {
  std::vector<double> r;
  for (size_t i = 0; i < g_runs[a].size() && i < g_runs[b].size(); ++i)
    if (g_runs[b][i] > 0) r.push_back(g_runs[a][i] / g_runs[b][i]);
  return median(r);
}
double g_export_ratio = 0, g_progress_ratio = 0;

double timedRun(int slot) {
  const QString path = g_folder + QString("/out%1.xls").arg(slot);
  if (slot == 1) resetPeak();
  const auto start = std::chrono::steady_clock::now();
  if (slot == 0) writeBare(path);
  else exportList(path, slot == 2);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (slot == 1) g_peak_mb = std::max(g_peak_mb, peakMb());
  return seconds;
}

// Bare writer, export, export with its progress window: one round each iteration.
void BM_SideBySide(benchmark::State& state) {
  long round = 0;
  for (auto _ : state) {
    // every order of the three in turn: no one runs after the same other more often
    static constexpr int kOrders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    double took[3];
    for (int slot : kOrders[round % 6]) took[slot] = timedRun(slot);
    for (int slot = 0; slot < 3; ++slot) g_runs[slot].push_back(took[slot]);
    ++round;
  }
  for (int slot = 0; slot < 3; ++slot) g_seconds[slot] = fastest(g_runs[slot]);
  g_export_ratio = pairedRatio(1, 0);
  g_progress_ratio = pairedRatio(2, 1);
  const double cells = double(g_dw->RowCount() + 1) * double(g_cells.columns.size());
  state.counters["bare_us_per_cell"] = g_seconds[0] * 1e6 / cells;
  state.counters["x_bare_writer"] = g_export_ratio;
  state.counters["progress_cost_pct"] = (g_progress_ratio - 1.0) * 100.0;
  state.counters["peak_mb"] = g_peak_mb;
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseRealTime();

bool prepare(const QString& folder) {
  std::string err;
  const std::string db = (folder + "/points").toStdString();
  if (!mkdb::build(POINTS_SOURCE_DIR "/resources/schema", db, err)) {
    std::fprintf(stderr, "export_bench: %s\n", err.c_str());
    return false;
  }
  sqlite3* h = nullptr;
  sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
  const bool ok = gendata::fill(h, 1000, kJournal, 7, err);
  sqlite3_close(h);
  if (!ok) {
    std::fprintf(stderr, "export_bench: %s\n", err.c_str());
    return false;
  }
  rt::sqlca().DBParm = "ConnectString='DBQ=" + QString::fromStdString(db) + "'";
  return rt::sqlca().Connect() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  rt::setUi(std::make_unique<bench::PrintUi>());
  QTemporaryDir dir;
  g_folder = dir.path();
  if (!prepare(dir.path())) return 1;
  current_dir = dir.path();
  rt::dw::DataWindow dw;
  dw.setDefinition(rt::dw::createDefinition("d_lsz"));
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve();
  g_dw = &dw;
  collectCells();
  std::fprintf(stderr, "d_lsz: %ld rows x %zu columns\n", dw.RowCount(), g_cells.columns.size());

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double cells = double(dw.RowCount() + 1) * double(g_cells.columns.size());
  const double perCell = g_seconds[0] * 1e6 / cells;
  const double ratio = g_export_ratio;
  // a figure whose benchmark was filtered out meets nothing
  const bool ran = g_seconds[0] > 0 && g_seconds[1] > 0;
  auto verdict = [ran](bool met) { return !ran ? "not measured" : met ? "met" : "NOT MET"; };
  std::printf("\nside by side (%ld rows x %zu columns, %.0f cells):\n", dw.RowCount(), g_cells.columns.size(), cells);
  std::printf("  bare writer      %6.2f s  %.3f us a cell   target <= 0.25 us: %s\n", g_seconds[0], perCell,
              verdict(perCell <= 0.25));
  std::printf("  export           %6.2f s  %.2fx the writer  target <= 1.5x: %s\n", g_seconds[1], ratio,
              verdict(ratio <= 1.5));
  std::printf("  with progress    %6.2f s  %+.1f%%           target < 5%%: %s\n", g_seconds[2],
              (g_progress_ratio - 1.0) * 100.0, verdict(g_progress_ratio < 1.05));
  std::printf("  peak memory      %6.1f MB (list retrieved, file written)  target < 80 MB: %s\n", g_peak_mb,
              verdict(g_peak_mb < 80));
  // no comparison without the export's own figure
  const double lo = g_seconds[1] > 0 ? libreOfficeSeconds(dir.path()) : -1;
  if (g_seconds[1] <= 0) std::printf("  LibreOffice      skipped: the export was not run\n");
  else if (lo < 0) std::printf("  LibreOffice      skipped: soffice is not installed (or its conversion failed)\n");
  else
    std::printf("  LibreOffice      %6.2f s  CSV -> xls, %.1fx the export  target >= 8x: %s\n", lo, lo / g_seconds[1],
                verdict(lo / g_seconds[1] >= 8));
  // the written files, kept for a comparison between builds
  if (const QString keep = qEnvironmentVariable("EXPORT_BENCH_KEEP"); !keep.isEmpty())
    for (int slot = 0; slot < 3; ++slot) {
      const QString name = QString("/out%1.xls").arg(slot);
      QFile::remove(keep + name);
      QFile::copy(g_folder + name, keep + name);
    }
  rt::sqlca().Disconnect();
  return 0;
}
