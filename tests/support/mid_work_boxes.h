#pragma once
// The boxes a window shows in the middle of its work, with that work still open: the only
// boxes allowed while a transaction is open on the run's connection.
#include <vector>

namespace testsupport {

struct MidWorkBox {
  const char* window;  // the window that shows it
  const char* text;    // the box's text
  const char* step;    // the step of the window's work that shows it
};

const std::vector<MidWorkBox>& midWorkBoxes();

}  // namespace testsupport
