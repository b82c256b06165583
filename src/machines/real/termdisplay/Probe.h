#pragma once
// Gathers the facts the terminal display is chosen by: the environment (TERM,
// COLORTERM, libchafa's terminal database), the terminal's answers
// to our queries, and its size.

#include "machines/real/termdisplay/Detect.h"
#include "machines/real/termdisplay/PictureLayout.h"

namespace platform::termdisplay {

// True when standard output is a terminal with TERM set and not "dumb".
bool TerminalUsable();

Environment ReadEnvironment();

// Asks the terminal: the kitty graphics query (when `askGraphics`, see
// MayAskGraphics), the cell and window sizes in pixels (when `askSizes`), then the
// primary device attributes, which every terminal answers; waits for that last answer
// 100 ms at most. Keys typed meanwhile go into the keyboard buffer. Asks nothing when
// standard input is not the terminal (its answers would be echoed there and never read).
Answers Ask(bool askGraphics, bool askSizes);

// The terminal's size in cells and a cell's in pixels: from the terminal driver, else
// from the answers (the cell size, or the window's divided by the cells).
TerminalSize ReadSize(const Answers& answers);

// True when the terminal driver knows the window's size in pixels.
bool DriverKnowsPixels();

}  // namespace platform::termdisplay
