#pragma once
// Writes a grid's cells to the terminal: the cursor moves, the colours and the
// symbols, in as few bytes as it can.

#include <cstdint>
#include <string>
#include <vector>

#include "machines/real/termdisplay/SymbolGrid.h"

namespace platform::termdisplay {

// Appends the move of the cursor to (row, column), counted from 0: the one absolute
// cursor move every terminal mode writes.
void AppendMoveTo(std::string& out, int row, int column);

// The colours the terminal draws with; -2 unknown (after a reset, say).
struct Pen {
  std::int32_t foreground = -2, background = -2;
};

// Appends the shortest cursor move from (row, column) to (r, c), all counted from 0:
// an absolute position, or steps up, down and across. Row -1: the cursor's place is
// not known; column -1: only its row is.
void AppendMove(std::string& out, int row, int column, int r, int c);

// Appends what draws the given cells (indices into the grid, in rising order) with the
// grid at the screen's top-left: cursor moves, colours, symbols (each drawn as it is or
// as its inverse, whichever needs fewer colour changes). `pen` is what the terminal
// draws with before, and is brought up to date.
void AppendCells(std::string& out, const SymbolGrid& grid, const std::vector<int>& cells, Pen& pen);

}  // namespace platform::termdisplay
