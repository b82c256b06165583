#pragma once
// The page's canvas as a display: the picture in the 16 colours, on as many backing
// pixels as the canvas covers device pixels where that is fewer than 640 × 480 (shrunk
// by the strongest colour of each block, so that no line of it is lost to the browser's
// scaling), else on 640 × 480.

#include <memory>

#include "devices/Display.h"

namespace platform::web {

// Switches the page's monitor area from the console to the canvas. The page always
// has it, named or not.
std::unique_ptr<Display> OpenPageDisplay(bool named);

// The canvas now covers `width` × `height` device pixels (the page's layout says so
// whenever that changes): the picture is shown at that size from now on, shrunk, where
// it is less than 640 × 480, and shown again at once if the screen is open.
void ShowAt(int width, int height);

}  // namespace platform::web
