#pragma once
// Width of the screen in pixels, from the runtime's environment; tests can set it.
#include <optional>

int screen_width();
// A fixed width (tests); nullopt reads the real screen again.
void set_screen_width(std::optional<int> width);
