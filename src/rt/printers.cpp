/*
 * Holds one process-wide Printers, the machine list read through QPrinterInfo, and lets tests swap
 * it. printers() returns whatever is installed now. setPrinters hands back the previous list, and
 * a null replacement installs a new machine list, so the holder is not left empty.
 * isInstalledPrinter compares names exactly against installed() and is false for an empty name.
 */
#include "rt/printers.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace rt {
namespace {

// The machine's printers, as the printer system (CUPS) lists them.
class MachinePrinters : public Printers {
 public:
  QList<PrinterEntry> installed() const override {
    QList<PrinterEntry> out;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
      out.push_back({p.printerName(), p.makeAndModel(), p.location()});
    return out;
  }
  QString defaultPrinter() const override { return QPrinterInfo::defaultPrinter().printerName(); }
  bool select(QPrinter& printer, const QString& name) override {
    QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return false;
    printer.setPrinterName(info.printerName());
    // Setting the name is not enough: the printer must come out valid and carry the name that was
    // asked for.
    return printer.isValid() && printer.printerName() == info.printerName();
  }
  // Ending the painter finishes the job, and its result is the outcome.
  bool handOver(QPainter& painter, QPrinter&) override { return painter.end(); }
};

std::unique_ptr<Printers>& current() {
  static std::unique_ptr<Printers> p = std::make_unique<MachinePrinters>();
  return p;
}

}  // namespace

Printers& printers() { return *current(); }

std::unique_ptr<Printers> setPrinters(std::unique_ptr<Printers> next) {
  std::unique_ptr<Printers> prev = std::move(current());
  current() = next ? std::move(next) : std::make_unique<MachinePrinters>();
  return prev;
}

bool isInstalledPrinter(const QString& name) {
  if (name.isEmpty()) return false;
  for (const PrinterEntry& p : printers().installed())
    if (p.name == name) return true;
  return false;
}

}  // namespace rt
