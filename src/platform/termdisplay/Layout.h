#pragma once
// Where the picture goes on the terminal: at the top-left, above the last row (a sixel
// that reaches the last row scrolls the screen), with the console's row below it. Pure.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/raster/Framebuffer.h"

namespace platform::termdisplay {

// The terminal's size in cells, and a cell's size in pixels (0 when unknown).
struct TerminalSize {
  int columns = 0, rows = 0;
  int cellWidth = 0, cellHeight = 0;
};

struct Layout {
  bool pixels = false;  // in the terminal's pixels; else one symbol a cell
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

// The parts a symbol shows across a cell (quarters and sextants alike): the finest
// detail across.
constexpr int SymbolPartsAcross = 2;

// The largest whole factor a pixel mode shrinks the picture by before it gives way to
// symbols.
constexpr int MaxScale = 4;

// Lays the picture out: in pixels (`pixels`) at the smallest whole factor that fits
// (or in symbols when none does, or the cell size is unknown); in symbols as large as
// fits in columns × (rows - 1), a cell taken as twice as high as wide, and never more
// than 640 / SymbolPartsAcross columns: one pixel a symbol's part.
Layout Arrange(bool pixels, const TerminalSize& size);

// Pixel modes: the shown pixels (every scale-th of the picture's) that stand for
// pixels of `changed`; empty when none does.
raster::Rect Shown(const raster::Rect& changed, const Layout& layout);

// Pixel modes: `shown` rounded out to whole cells (a sixel starts at a cell's corner),
// clipped to the shown picture.
raster::Rect RoundToCells(const raster::Rect& shown, const Layout& layout);

// A text that stands in the picture: (x, y) is the top-left corner of its first 8 × 8
// cell; a character that no longer stands there is '\0'.
struct PictureText {
  int x = 0, y = 0;
  std::uint8_t color = 15;
  std::string text;
  bool operator==(const PictureText&) const = default;
};

// A text on the symbols' cells: its first character's cell (0-based) and the
// characters, one a cell; '\0' where the symbol shows.
struct PlacedText {
  int column = 0, row = 0;
  std::uint8_t color = 15;
  std::string text;
  bool operator==(const PlacedText&) const = default;
};

// Lays the texts on the `columns` × `rows` cells that show the whole picture, blanks
// (and characters that no longer stand) at either end left off: each text's first
// character in the column whose left edge is nearest its own, on the row that holds
// its middle. A text that would share a row with one above it that it overlaps or
// touches goes to the next free row below, so that lines keep their order; one wider
// than the picture's columns is cut at its right edge; one with no room left is left
// out. In the order of the texts' rows.
std::vector<PlacedText> PlaceTexts(const std::vector<PictureText>& texts, int columns, int rows);

}  // namespace platform::termdisplay
