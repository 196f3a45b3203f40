#pragma once
// The runtime's environment information: the screen's size in pixels; tests can fix it.
#include <optional>

namespace rt {

int ScreenWidth();
// A fixed width (tests); nullopt reads the real screen again. Returns the one fixed before.
std::optional<int> setScreenWidth(std::optional<int> width);

}  // namespace rt
