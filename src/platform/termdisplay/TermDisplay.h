#pragma once
// The terminal itself as the display, for when there is no graphical one (over SSH, in
// a container, on a console): the picture at the top-left of the screen, the console's
// row below it. It shows the picture in the best way the terminal has: the kitty
// graphics protocol, sixels, or Unicode block symbols in colour (Detect.h), and sends
// only what changed since the frame before, each frame in one write wrapped in
// synchronized output.

#include <memory>

#include "platform/Display.h"

namespace platform::termdisplay {

// Called by graphics start (the terminal entry of the display table, after the
// window). nullptr unless standard output is a terminal and TERM is set and not
// "dumb". Asks the terminal what it can do, waiting 100 ms at most.
std::unique_ptr<Display> Open();

}  // namespace platform::termdisplay
