#pragma once
// Breaks a text into pieces at a separator.
#include <QString>
#include <optional>
#include <vector>

// Writes the pieces of as_string into as_array from element 1 on (as_array[0] is unused)
// and returns how many it wrote; elements beyond them keep their contents. A null text
// or separator writes nothing and returns 0.
int split(const std::optional<QString>& as_string, const std::optional<QString>& as_separator,
          std::vector<QString>& as_array);
