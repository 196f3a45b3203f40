/*
 * Builds small in-memory DataWindow definitions for the export tests and reads written
 * spreadsheets back by running Python under /usr/bin/python3 and parsing the JSON it prints.
 * readXls and readGnumeric run script files from the source tree, while readXlsAnyVersion passes
 * its script inline. Each reader records a non-fatal test failure and returns an empty object when
 * the process fails. sheet, cell and merged then pick values out of the JSON from readXls, and
 * excelWidth and excelHeight give the stored values that tests compare against.
 */
#include "export/export_test_util.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "support/start_folder.h"

namespace exporttest {

// The definition is only named and styled. It has no columns or bands until the caller adds them.
std::shared_ptr<rt::dw::Definition> newDefinition(rt::dw::Style style) {
  auto d = std::make_shared<rt::dw::Definition>();
  d->name = "d_export_test";
  d->style = style;
  return d;
}

// The header band has height 0 and the detail band has height 40, so the one field, 300 wide and
// 40 high at the origin, fills each detail row.
std::shared_ptr<rt::dw::Definition> oneRowRecords() {
  auto d = newDefinition(rt::dw::Style::Freeform);
  d->column("name", rt::dw::ColType::Char, 10);
  d->band("header", 0);
  d->band("detail", 40);
  d->field("name").at(0, 0, 300, 40);
  return d;
}

QJsonObject readXls(const QString& path) {
  QProcess p;
  // The script path is resolved against the source folder, so the test does not depend on its
  // working directory.
  p.start("/usr/bin/python3", {testsupport::sourceDir() + "/tests/xls/check_xls.py", path, "100000"});
  // A run longer than two minutes or a nonzero exit code adds a gtest failure without stopping the
  // test. Callers then get an empty object, and lookups in it return empty values.
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    ADD_FAILURE() << "xlrd could not read " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
    return {};
  }
  // Output that is not a JSON object gives a null document, and object() on it is empty.
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject readGnumeric(const QString& path) {
  // The scratch folder passed to the script lasts until this function returns, after the process
  // has finished, and is removed with it.
  QTemporaryDir work;
  QProcess p;
  p.start("/usr/bin/python3", {testsupport::sourceDir() + "/tests/export/gnumeric_cells.py", path, work.path()});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    ADD_FAILURE() << "Gnumeric could not read " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject readXlsAnyVersion(const QString& path) {
  // Lists the OLE streams of the file, then dumps the BIFF version and every cell value of sheet 0
  // row by row. ensure_ascii=False keeps non-ASCII text as it is in the JSON.
  static const char* script = R"(
import json, sys, olefile, xlrd
ole = olefile.OleFileIO(sys.argv[1])
streams = ["/".join(s) for s in ole.listdir()]
ole.close()
book = xlrd.open_workbook(sys.argv[1])
sh = book.sheet_by_index(0)
rows = [[sh.cell_value(r, c) for c in range(sh.ncols)] for r in range(sh.nrows)]
json.dump({"streams": streams, "biff": book.biff_version, "rows": rows}, sys.stdout, ensure_ascii=False)
)";
  QProcess p;
  // With -c, the script runs from the argument list, and the file path becomes sys.argv[1].
  p.start("/usr/bin/python3", {"-c", script, path});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    ADD_FAILURE() << "xlrd could not read " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A missing "sheets" key gives an empty array, and at(0) on it yields an undefined value, so the
// result is an empty object.
QJsonObject sheet(const QJsonObject& book) { return book.value("sheets").toArray().at(0).toObject(); }

QJsonObject cell(const QJsonObject& sh, int row, int col) {
  // Linear scan that returns the first cell with matching "r" and "c". An absent cell gives an
  // empty object, whose "type" reads as 0.
  for (const QJsonValue& v : sh.value("cells").toArray()) {
    QJsonObject c = v.toObject();
    if (c.value("r").toInt() == row && c.value("c").toInt() == col) return c;
  }
  return {};
}

QStringList merged(const QJsonObject& sh) {
  QStringList out;
  for (const QJsonValue& v : sh.value("merged").toArray()) {
    QJsonArray m = v.toArray();  // rlo, rhi, clo, chi (exclusive ends)
    // The exclusive ends are turned into last indices, e.g. [2, 4, 0, 3] becomes "2-3,0-2".
    out << QString("%1-%2,%3-%4")
               .arg(m.at(0).toInt())
               .arg(m.at(1).toInt() - 1)
               .arg(m.at(2).toInt())
               .arg(m.at(3).toInt() - 1);
  }
  // Sorting makes the result independent of the order in which the file lists its ranges.
  out.sort();
  return out;
}

// Example: 10 characters gives (10 + 0.72) * 256 = 2744.32, truncated to 2744.
int excelWidth(double chars) { return int(std::trunc((chars + 0.72) * 256)); }
// A quarter point is 5 twips. Example: 12.1 points gives 48.4 quarters, rounded to 48, times 5 =
// 240.
int excelHeight(double points) { return int(std::lround(points * 4) * 5); }

}  // namespace exporttest
