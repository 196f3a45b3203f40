/*
 * select accepts only names in `list`, points the printer at the next numbered PDF in the job
 * folder (job-1.pdf, job-2.pdf, ...) and remembers the name for that printer object. handOver ends
 * the painting, forgets that name, and either records the job or removes its file.
 */
#include "support/fake_printers.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>

namespace testsupport {

bool FakePrinters::select(QPrinter& printer, const QString& name) {
  bool known = false;
  for (const rt::PrinterEntry& p : list) known = known || p.name == name;
  if (!known) return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  // The number counts accepted selections across all printers and never goes back.
  printer.setOutputFileName(QString("%1/job-%2.pdf").arg(folder_).arg(next_++));
  selected_[&printer] = name;
  return true;
}

bool FakePrinters::handOver(QPainter& painter, QPrinter& printer) {
  const bool ended = painter.end();
  const QString name = selected_[&printer];
  selected_.erase(&printer);
  // A failed end or a refused hand-over leaves no PDF behind and no entry in `handed`.
  if (!ended || refuseHandOver) {
    QFile::remove(printer.outputFileName());
    return false;
  }
  handed.push_back({name, printer.outputFileName()});
  return true;
}

FakePrinters* installFakePrinters(const QString& jobFolder) {
  auto p = std::make_unique<FakePrinters>(jobFolder);
  FakePrinters* raw = p.get();
  rt::setPrinters(std::move(p));
  return raw;
}

}  // namespace testsupport
