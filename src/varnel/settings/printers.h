#pragma once
// The installed printers as one text: a line per printer, name, driver and port
// separated by tabs, lines separated by line feeds.
#include <QString>

namespace settings {

QString printerListText();

}  // namespace settings
