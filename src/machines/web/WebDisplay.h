#pragma once
// The page's canvas as a display: 640 × 480 backing pixels in the 16 colours.

#include <memory>

#include "devices/Display.h"

namespace platform::web {

// Switches the page's monitor area from the console to the canvas. The page always
// has it, named or not.
std::unique_ptr<Display> OpenPageDisplay(bool named);

}  // namespace platform::web
