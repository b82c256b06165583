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

// The display table's terminal entries, one for each mode. nullptr unless standard
// output is a terminal and TERM is set and not "dumb", and (unless `named`) the
// terminal takes the mode. The first one tried asks the terminal what it can do,
// waiting 100 ms at most; the others go by the same answers.
std::unique_ptr<Display> OpenKitty(bool named);
std::unique_ptr<Display> OpenSixel(bool named);
std::unique_ptr<Display> OpenSymbols(bool named);
// Symbols in quarter blocks wherever the terminal is: after symbols in the table, so
// only when named.
std::unique_ptr<Display> OpenQuarters(bool named);

}  // namespace platform::termdisplay
