#pragma once
// The text of an FTP client library's return code; a null string for a code it does not know.
#include <QString>
#include <optional>

QString check_return_code(std::optional<short> local_lnrc);
