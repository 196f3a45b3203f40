#pragma once
// The installed printers as one text: a line per printer, name, driver and port
// separated by tabs, lines separated by line feeds.
#include <QString>
#include <optional>

namespace settings {

QString printerListText();
// A fixed list (tests); nullopt asks the system again.
void setPrinterListText(std::optional<QString> text);

}  // namespace settings
