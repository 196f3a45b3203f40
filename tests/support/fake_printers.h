#pragma once
// A printer list of the test's own: jobs handed to one of its printers become PDF files in a
// folder of the test and never reach a printer of the machine.
#include <QList>
#include <QString>
#include <map>
#include <vector>

#include "rt/printers.h"

namespace testsupport {

class FakePrinters : public rt::Printers {
 public:
  explicit FakePrinters(QString jobFolder) : folder_(std::move(jobFolder)) {}

  void add(const QString& name, const QString& makeAndModel = QString(), const QString& location = QString()) {
    list.push_back({name, makeAndModel, location});
  }
  QList<rt::PrinterEntry> list;
  QString defaultName;          // "" none
  bool refuseHandOver = false;  // the printer system does not take the next jobs

  struct Job {
    QString printer, pdf;
  };
  std::vector<Job> handed;  // the jobs the printer system took, in order

  QList<rt::PrinterEntry> installed() const override { return list; }
  QString defaultPrinter() const override { return defaultName; }
  bool select(QPrinter& printer, const QString& name) override;
  bool handOver(QPainter& painter, QPrinter& printer) override;

 private:
  QString folder_;
  std::map<const QPrinter*, QString> selected_;
  int next_ = 1;
};

// Installs a fresh fake list (no printers) whose jobs go to `jobFolder`; rt owns it.
FakePrinters* installFakePrinters(const QString& jobFolder);

}  // namespace testsupport
