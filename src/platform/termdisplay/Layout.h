#pragma once
// Where the picture goes on the terminal: at the top-left, above the last row (a sixel
// that reaches the last row scrolls the screen), with the console's row below it. Pure.

#include "platform/raster/Framebuffer.h"
#include "platform/termdisplay/Detect.h"

namespace platform::termdisplay {

// The terminal's size in cells, and a cell's size in pixels (0 when unknown).
struct TerminalSize {
  int columns = 0, rows = 0;
  int cellWidth = 0, cellHeight = 0;
};

struct Layout {
  Mode mode = Mode::Symbols;
  // Pixel modes: every scale-th pixel of the 640 × 480 picture is shown, at the
  // terminal's own pixel size; width × height is what is shown.
  int scale = 1;
  int width = 0, height = 0;
  int cellWidth = 0, cellHeight = 0;
  // The cells the picture covers (symbols: one symbol a cell).
  int columns = 0, rows = 0;
  // The 1-based row below the picture, where the console writes.
  int consoleRow = 1;
  bool operator==(const Layout&) const = default;
};

// The largest whole factor a pixel mode shrinks the picture by before it gives way to
// symbols.
constexpr int MaxScale = 4;

// Lays the picture out in `mode`: a pixel mode at the smallest whole factor that fits
// (or symbols when none does, or the cell size is unknown); symbols as large as fits
// in columns × (rows - 1), a cell taken as twice as high as wide.
Layout Arrange(Mode mode, const TerminalSize& size);

// Pixel modes: the shown pixels (every scale-th of the picture's) that stand for
// pixels of `changed`; empty when none does.
raster::Rect Shown(const raster::Rect& changed, const Layout& layout);

// Pixel modes: `shown` rounded out to whole cells (a sixel starts at a cell's corner),
// clipped to the shown picture.
raster::Rect RoundToCells(const raster::Rect& shown, const Layout& layout);

}  // namespace platform::termdisplay
