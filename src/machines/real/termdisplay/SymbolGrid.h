#pragma once
// The picture as a grid of terminal cells, each a Unicode block symbol in two colours
// rendered by libchafa. A cell is split into 2 × 2 quarters, or 2 × 3 sixths where the
// terminal draws the sextant symbols; without symbols (a locale that is not UTF-8) a
// cell is a blank in the strongest colour of its quarters. Each part first takes the
// strongest colour of its part of the picture (the most frequent one that is not
// black), so that the scope's one-pixel lines survive the shrinking in their exact
// colours; then chafa picks the cell's symbol and its two colours. A cell's look
// depends on its parts alone, so chafa's answer for each set of parts is kept and
// asked for once; a cell of one colour is a space on that background. Texts laid over
// the grid show as characters. Only the cells under changed pixels are looked at
// again, and Update and SetTexts report those whose look changed.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/raster/Framebuffer.h"
#include "machines/real/termdisplay/Detect.h"
#include "machines/real/termdisplay/PictureLayout.h"

namespace platform::termdisplay {

struct Cell {
  // Unicode code point, a block symbol or a text's character; 0 before the cell is
  // first rendered.
  std::uint32_t symbol = 0;
  // 0xRRGGBB in true colour, else a palette index (16 to 255, or 0 to 15); -1 unused.
  std::int32_t foreground = -1, background = -1;
  bool operator==(const Cell&) const = default;
};

class SymbolGrid {
 public:
  SymbolGrid(int columns, int rows, Colors colors, Blocks blocks);
  ~SymbolGrid();
  SymbolGrid(const SymbolGrid&) = delete;
  SymbolGrid& operator=(const SymbolGrid&) = delete;

  // Renders the cells that show any pixel of `changed` from `frame` (640 × 480
  // palette indices) and appends to `changedCells`, in rising order, the index
  // (row × columns + column) of each cell whose symbol or colours differ from before.
  // Cells under a text show the text instead.
  void Update(const std::uint8_t* frame, const raster::RowSpans& changed, std::vector<int>& changedCells);
  void Update(const std::uint8_t* frame, const raster::Rect& changed, std::vector<int>& changedCells);

  // Lays `texts` over the symbols, each character in its colour on black in its cell
  // (a '\0' leaves the symbol), in place of those laid before; appends the index of
  // each cell whose look changed. The symbols under texts that go are those of the
  // last Update.
  void SetTexts(const std::vector<PlacedText>& texts, std::vector<int>& changedCells);

  // Forgets what the cells show and the texts laid over them: the next Update reports
  // every cell it renders, the next SetTexts every text cell.
  void Forget();

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  Colors ColorMode() const { return colors_; }
  const Cell& At(int index) const { return cells_[static_cast<std::size_t>(index)]; }

  // The picture's pixels that a cell shows.
  raster::Rect Source(int column, int row) const;

 private:
  struct Chafa;

  std::uint8_t Strongest(const std::uint8_t* frame, int px, int py) const;
  static std::uint8_t StrongestPart(std::uint32_t parts, int count);
  Cell Render(std::uint32_t parts);
  std::int32_t Color(std::uint8_t index) const;

  int columns_, rows_;
  Colors colors_;
  int down_;                            // parts a cell, top to bottom: 2 or 3
  bool blanks_;                         // no symbols: each cell a blank in one colour
  std::vector<Cell> cells_;             // what each cell shows
  std::vector<Cell> symbols_;           // the symbol each cell last rendered to
  std::vector<Cell> texts_;             // a text's character over the cell, or symbol 0
  std::vector<int> sourceX_, sourceY_;  // part → its first picture pixel; one more at the end
  std::unique_ptr<Chafa> chafa_;
  std::unordered_map<std::uint32_t, Cell> looks_;  // by the parts' colours, 4 bits each
};

}  // namespace platform::termdisplay
