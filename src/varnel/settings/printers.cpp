/*
 * Builds one tab-separated line per installed printer, with name, make and model, and location,
 * joined by line feeds.
 */
#include "varnel/settings/printers.h"

#include <QStringList>

#include "rt/printers.h"

namespace settings {

QString printerListText() {
  QStringList lines;
  for (const rt::PrinterEntry& p : rt::printers().installed())
    lines << p.name + "\t" + p.makeAndModel + "\t" + p.location;
  return lines.join('\n');
}

}  // namespace settings
