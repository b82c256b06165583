#pragma once
// Where the picture goes on the terminal: at the top-left, above the last row (a sixel
// that reaches the last row scrolls the screen), with the console's row below it. Pure.

#include <cstdint>
#include <string>
#include <vector>

#include "core/raster/Framebuffer.h"
#include "core/raster/TextLog.h"

namespace platform::termdisplay {

// The terminal's size in cells, and a cell's size in pixels (0 when unknown).
struct TerminalSize {
  int columns = 0, rows = 0;
  int cellWidth = 0, cellHeight = 0;
};

struct Layout {
  bool pixels = false;  // in the terminal's pixels; else one symbol a cell
  // Pixel modes: the 640 × 480 picture is shown as width × height of the terminal's
  // pixels, shrunk (core/raster/Shrink.h) where that is less.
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

// The smallest a pixel mode shrinks the picture to before it gives way to symbols: a
// quarter of its size each way.
constexpr int MinShownWidth = raster::Width / 4, MinShownHeight = raster::Height / 4;

// Lays the picture out: in pixels (`pixels`), as large as fits above the last row up
// to 1:1, keeping its shape (or in symbols when that would be less than the smallest,
// or the cell size is unknown); in symbols as large as fits in columns × (rows - 1), a
// cell taken as twice as high as wide, and never more than 640 / SymbolPartsAcross
// columns: one pixel a symbol's part.
Layout Arrange(bool pixels, const TerminalSize& size);

// Pixel modes: whether the picture is shown below 1:1, its texts then as characters.
inline bool Shrunk(const Layout& layout) { return layout.pixels && layout.width < raster::Width; }

// Pixel modes: the shown pixels that stand for pixels of `changed`; empty when none
// does.
raster::Rect Shown(const raster::Rect& changed, const Layout& layout);

// Pixel modes: the picture's pixels that the shown pixels of `shown` stand for.
raster::Rect Source(const raster::Rect& shown, const Layout& layout);

// Pixel modes: `shown` rounded out to whole cells (a sixel starts at a cell's corner),
// clipped to the shown picture.
raster::Rect RoundToCells(const raster::Rect& shown, const Layout& layout);

// A text on the symbols' cells: its first character's cell (0-based) and the
// characters, one a cell; '\0' where the symbol shows.
struct PlacedText {
  int column = 0, row = 0;
  std::uint8_t color = 15;
  std::string text;
  int box = -1;  // the index of its box among those PlaceTexts was given; -1 for none
  bool operator==(const PlacedText&) const = default;
};

// The cells the texts go on: the `columns` × `rows` that the picture covers, its 640 ×
// 480 pixels spread over width / cellWidth of the columns and height / cellHeight of
// the rows (the symbols: width = columns, one unit a cell; the pixel modes: in the
// terminal's pixels).
struct TextCells {
  int columns = 0, rows = 0;
  int width = 0, height = 0;
  int cellWidth = 1, cellHeight = 1;
};

// The cells the texts of a picture laid out as `layout` go on.
TextCells TextCellsOf(const Layout& layout);

// Lays the texts on the cells, blanks (and characters that no longer stand) at either
// end left off: each text's first character in the column whose left edge is nearest
// its own, on the row that holds its middle. A text that would share a row with one
// above it that it overlaps or touches goes to the next free row below, so that lines
// keep their order; one wider than the picture's columns is cut at its right edge; one
// with no room left is left out. In the order of the texts' rows.
//
// `boxes`, where given, holds for each text the outline drawn round it in the picture
// (the rectangle of its lines, in the picture's pixels), or an empty rectangle. A boxed
// text goes on cells wholly inside the shown pixels between the outline's lines where
// they hold it, the texts of one box on rows of their own in their order, each as near
// its place as that allows; one wider than the picture's columns moves left rather than
// being cut. Where the box is too small it keeps its nearest cells (BoxHolding then
// says how far the outline must move out).
std::vector<PlacedText> PlaceTexts(const std::vector<raster::TextRun>& texts, const TextCells& cells,
                                   const std::vector<raster::Rect>& boxes = {});

// The outline `box` (the index `index` of PlaceTexts' boxes) moved out, a line at a
// time, just far enough that its shown lines lie outside the cells of every text
// `placed` in it, in the picture's pixels; a line that would go past the picture's edge
// lies outside it. `box` itself where it holds them already.
raster::Rect BoxHolding(const raster::Rect& box, int index, const std::vector<PlacedText>& placed,
                        const TextCells& cells);

// The same on the `columns` × `rows` cells of the symbols, which show the whole
// picture.
inline std::vector<PlacedText> PlaceTexts(const std::vector<raster::TextRun>& texts, int columns, int rows) {
  return PlaceTexts(texts, TextCells{columns, rows, columns, rows});
}

}  // namespace platform::termdisplay
