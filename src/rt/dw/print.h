#pragma once
// Printing of DataWindows into print jobs: a printer by name or a PDF file.
//
//   long job = rt::dw::PrintOpen("交易清单打印");  // -1: no printer
//   if (job > 0) { rt::dw::PrintDataWindow(job, *dw_1); rt::dw::PrintClose(job); }
#include <QString>

namespace rt::dw {

class DataWindow;

// The run's printer: the one of jobs that name none ("" = the default printer). A named
// printer that is not installed changes nothing.
void setCurrentPrinter(const QString& name);
QString currentPrinter();
// Tests and headless runs: print jobs go to this PDF file instead of a printer ("" = off).
// Returns the file set before.
QString setPrintToPdf(const QString& path);
// A print job: job number > 0, or -1 when no printer can be opened. Each print names its
// printer here: `printer` when given (one that is not installed fails the job, and one that
// opens becomes the run's printer), else the run's printer.
long PrintOpen(const QString& jobName = QString(), const QString& printer = QString());
long PrintDataWindow(long job, DataWindow& dw);  // 1 ok, -1 failed
long PrintClose(long job);
long PrintCancel(long job);
// Prints a DataWindow alone (its own job); to a PDF file when path is given.
long Print(DataWindow& dw, const QString& pdfPath = QString());

}  // namespace rt::dw
