#pragma once
// The printers the station can print on, behind one seam: the program asks the machine's
// printer system; tests install a list of their own whose jobs never leave the process.
#include <QList>
#include <QString>
#include <memory>

class QPainter;
class QPrinter;

namespace rt {

struct PrinterEntry {
  QString name;
  QString makeAndModel;
  QString location;
};

class Printers {
 public:
  virtual ~Printers() = default;
  // The installed printers, in the printer system's order.
  virtual QList<PrinterEntry> installed() const = 0;
  // The default printer's name; "" when there is none.
  virtual QString defaultPrinter() const = 0;
  // Directs `printer` at the installed printer `name`; false when it cannot take a job.
  virtual bool select(QPrinter& printer, const QString& name) = 0;
  // Ends the job painted through `painter` and hands it to the printer system; false when
  // it was not taken.
  virtual bool handOver(QPainter& painter, QPrinter& printer) = 0;
};

Printers& printers();
// Installs another printer list (tests); nullptr puts the machine's back. Returns the previous.
std::unique_ptr<Printers> setPrinters(std::unique_ptr<Printers> next);
// True when `name` is one of the installed printers.
bool isInstalledPrinter(const QString& name);

}  // namespace rt
