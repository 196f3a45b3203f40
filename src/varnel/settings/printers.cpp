#include "varnel/settings/printers.h"

#include <QPrinterInfo>
#include <QStringList>

namespace settings {

namespace {
std::optional<QString>& fixed() {
  static std::optional<QString> f;
  return f;
}
}  // namespace

QString printerListText() {
  if (fixed()) return *fixed();
  QStringList lines;
  for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
    lines << p.printerName() + "\t" + p.makeAndModel() + "\t" + p.location();
  return lines.join('\n');
}

void setPrinterListText(std::optional<QString> text) { fixed() = std::move(text); }

}  // namespace settings
