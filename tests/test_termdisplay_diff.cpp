// The terminal display sends only what changed: one step of the beam (a 1-degree pie
// slice) redraws only the cells it touches, and what is sent, played on a model
// terminal over the first frame, shows what a whole redraw of the new frame shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "core/raster/Draw.h"
#include "core/raster/Framebuffer.h"
#include "core/raster/Shrink.h"
#include "machines/real/termdisplay/CellWriter.h"
#include "machines/real/termdisplay/PictureLayout.h"
#include "machines/real/termdisplay/SymbolGrid.h"

namespace platform::termdisplay {

// A colour mode as a failing test names it.
void PrintTo(Colors colors, std::ostream* os) {
  *os << (colors == Colors::True ? "true colour" : colors == Colors::Indexed256 ? "256 colours" : "16 colours");
}

}  // namespace platform::termdisplay

using namespace platform::termdisplay;

namespace {

// The radar screen's still parts: the scope ring, the date box, some text.
void DrawScope(platform::raster::Framebuffer& fb) {
  platform::raster::Text(fb, 1, 1, "                   Alpha J-2952  Authorization Code @617*340", 15);
  platform::raster::RectangleOutline(fb, 440, 360, 550, 420, 12);
  platform::raster::Text(fb, 450, 380, "   Date:", 9);
  platform::raster::Text(fb, 450, 400, "12/24/2026", 9);
  platform::raster::CircleOutline(fb, 300, 240, 180, 9);
}

// Which parts of a cell a block symbol fills, on a grid of 2 × 6 that both the
// quarters (rows of 3) and the sextants (rows of 2) fall on: bit 2 × row + column.
int FineMask(std::uint32_t symbol) {
  // Each quarter spreads over three rows of the fine grid. For 0b1000 only the top-left bit is
  // set, so rows 0 to 2 of column 0 are filled: bits 0, 2 and 4, a mask of 21.
  auto fromQuarters = [](int q) {  // bits top-left, top-right, bottom-left, bottom-right
    int mask = 0;
    for (int row = 0; row < 6; ++row)
      for (int column = 0; column < 2; ++column)
        if (q >> (3 - ((row / 3) * 2 + column)) & 1) mask |= 1 << (row * 2 + column);
    return mask;
  };
  if (symbol >= 0x1FB00 && symbol <= 0x1FB3B) {
    int sixths = static_cast<int>(symbol - 0x1FB00) + 1;  // none, all and the two halves have no sextant
    // The block has 60 code points for the 62 partial patterns, so the numbering jumps over 21
    // (left half) and 42 (right half). 0x1FB13 gives 20, but 0x1FB14 gives 21 and moves on to 22.
    // The second test must see the already shifted value: 0x1FB28 goes 41, 42, 43.
    if (sixths >= 21) ++sixths;
    if (sixths >= 42) ++sixths;
    int mask = 0;
    // Here the bits count from the lowest up, top-left first, the reverse of the quarters' order,
    // and each sixth fills two fine rows.
    for (int row = 0; row < 6; ++row)
      for (int column = 0; column < 2; ++column)
        if (sixths >> ((row / 2) * 2 + column) & 1) mask |= 1 << (row * 2 + column);
    return mask;
  }
  switch (symbol) {
    // The blank counts as a block symbol with nothing filled, which is why Printable leaves 0x20
    // out.
    case 0x20: return fromQuarters(0b0000);
    case 0x2588: return fromQuarters(0b1111);
    case 0x2580: return fromQuarters(0b1100);
    case 0x2584: return fromQuarters(0b0011);
    case 0x258C: return fromQuarters(0b1010);
    case 0x2590: return fromQuarters(0b0101);
    case 0x2598: return fromQuarters(0b1000);
    case 0x259D: return fromQuarters(0b0100);
    case 0x2596: return fromQuarters(0b0010);
    case 0x2597: return fromQuarters(0b0001);
    case 0x259A: return fromQuarters(0b1001);
    case 0x259E: return fromQuarters(0b0110);
    case 0x2599: return fromQuarters(0b1011);
    case 0x259B: return fromQuarters(0b1110);
    case 0x259C: return fromQuarters(0b1101);
    case 0x259F: return fromQuarters(0b0111);
    // A negative mask means "no block symbol"; zero could not serve, as it is the blank's mask.
    default: return -1;
  }
}

bool Printable(std::uint32_t c) { return c > 0x20 && c < 0x7F; }

// What a cell shows: the colours (0xRRGGBB) of its parts, or a character in a colour
// on a background.
struct Look {
  // Indexed by FineMask's bit number, 2 × row + column. -1 stands for the terminal's own colour,
  // which no 0xRRGGBB value can equal.
  std::array<std::int64_t, 12> part{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::uint32_t character = 0;
  std::int64_t characterColor = -1;
  // Comparing looks rather than symbols lets two ways of drawing the same cell pass as equal: an
  // upper half in red on blue equals a lower half in blue on red.
  bool operator==(const Look&) const = default;
};

// Takes an index of 16 to 255, since the first 16 have no entry in either formula. From 232 it is
// a grey, 8 up to 238; below that a 6 × 6 × 6 cube. Index 63 leaves 47, that is levels 1, 1 and 5,
// or 0x5F5FFF.
std::int64_t Rgb256(int n) {
  if (n >= 232) {
    const int v = 8 + 10 * (n - 232);
    return v << 16 | v << 8 | v;
  }
  static const int levels[] = {0, 95, 135, 175, 215, 255};
  n -= 16;
  return levels[n / 36] << 16 | levels[n / 6 % 6] << 8 | levels[n % 6];
}

// Both the model terminal and Intended build their looks here, so what was sent and what was meant
// are compared in the same form.
Look LookOf(std::uint32_t symbol, std::int64_t fg, std::int64_t bg) {
  Look look;
  if (Printable(symbol)) {
    look.part.fill(bg);
    look.character = symbol;
    look.characterColor = fg;
    return look;
  }
  const int mask = FineMask(symbol);
  if (mask < 0) return look;
  // A blank takes the background in all twelve parts, so its foreground has no influence on the
  // comparison.
  for (int p = 0; p < 12; ++p) look.part[static_cast<std::size_t>(p)] = (mask >> p) & 1 ? fg : bg;
  return look;
}

// A terminal that understands what the symbols mode sends: cursor position and steps,
// colours (true and 256), UTF-8 block symbols and printable ASCII. Anything else is a
// failure.
class ModelTerminal {
 public:
  ModelTerminal(int columns, int rows)
      : columns_(columns), rows_(rows), screen_(static_cast<std::size_t>(columns * rows)) {}

  // Cursor, colours and screen outlive the call, so a second Play draws over the first one's
  // result. An ASSERT that fails in here ends only this function; the calling test goes on.
  void Play(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte == 0x1b) {
        ASSERT_LT(i + 1, text.size());
        ASSERT_EQ(text[i + 1], '[') << "only CSI sequences expected";
        // Parameters run up to the first byte from 0x40 to 0x7e, which names the command; Csi
        // receives the two separately.
        std::size_t end = i + 2;
        while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7e)) ++end;
        ASSERT_LT(end, text.size());
        Csi(text.substr(i + 2, end - i - 2), text[end]);
        i = end + 1;
        continue;
      }
      std::uint32_t c = byte;
      int extra = 0;
      // The lead byte gives the length and the top bits, longest form tested first; each following
      // byte adds six bits. E2 96 80 goes 2, 0x96, 0x2580, the upper half block.
      if (byte >= 0xF0) c = byte & 7, extra = 3;
      else if (byte >= 0xE0) c = byte & 15, extra = 2;
      else if (byte >= 0xC0) c = byte & 31, extra = 1;
      for (int k = 1; k <= extra; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 63);
      i += static_cast<std::size_t>(extra) + 1;
      ASSERT_TRUE(FineMask(c) >= 0 || Printable(c)) << "not a block symbol nor a character: " << c;
      // Nothing wraps here: after the last column is written column_ equals columns_, and another
      // symbol without a move in between fails.
      ASSERT_LT(column_, columns_) << "written past the grid";
      screen_[static_cast<std::size_t>(row_ * columns_ + column_)] = LookOf(c, fg_, bg_);
      ++column_;
    }
  }

  const Look& At(int index) const { return screen_[static_cast<std::size_t>(index)]; }
  int Row() const { return row_; }
  int Column() const { return column_; }

 private:
  void Csi(const std::string& parameters, char final) {
    std::vector<int> p;
    std::size_t start = 0;
    // Running to start == size gives even an empty string one parameter, so p[0] exists and a bare
    // "m" reads as 0, the reset. "12;40" gives 12 and 40; an omitted number gives 0.
    while (start <= parameters.size()) {
      const std::size_t semi = std::min(parameters.find(';', start), parameters.size());
      p.push_back(semi > start ? std::stoi(parameters.substr(start, semi - start)) : 0);
      start = semi + 1;
    }
    // For the moves a missing or zero count means one step.
    const int count = std::max(1, p[0]);
    // After writing in the last column the cursor stays on it.
    const int column = std::min(column_, columns_ - 1);
    switch (final) {
      case 'H':
        // Positions are sent counting from 1 and kept counting from 0.
        row_ = p[0] - 1;
        column_ = p.size() > 1 ? p[1] - 1 : 0;
        return;
      // Up and down leave column_ alone, even when it stands past the last column; only the
      // sideways moves start from the clamped value. On 12 columns, after writing the last one, a
      // step of 3 to the left goes from 11 to 8.
      case 'A': row_ = std::max(0, row_ - count); return;
      case 'B': row_ = std::min(rows_ - 1, row_ + count); return;
      case 'C': column_ = std::min(columns_ - 1, column + count); return;
      case 'D': column_ = std::max(0, column - count); return;
      case 'G': column_ = std::min(columns_, count) - 1; return;
      case 'm':
        for (std::size_t k = 0; k < p.size(); ++k) {
          if (p[k] == 0) {
            // Consumes five numbers, such as 38;2;255;85;85: k skips four and the loop the fifth.
            // The length checks keep a cut-off sequence from reading past p; it ends up as an
            // unexpected colour instead.
            fg_ = bg_ = -1;
          } else if ((p[k] == 38 || p[k] == 48) && k + 1 < p.size() && p[k + 1] == 2 && k + 4 < p.size()) {
            (p[k] == 38 ? fg_ : bg_) = p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
            k += 4;
          } else if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5) {
            (p[k] == 38 ? fg_ : bg_) = Rgb256(p[k + 2]);
            k += 2;
          } else {
            ADD_FAILURE() << "unexpected colour " << p[k];
          }
        }
        return;
      default:
        ADD_FAILURE() << "unexpected sequence ending in " << final;
    }
  }

  int columns_, rows_;
  int row_ = 0, column_ = 0;
  // -1 until a colour is set and again after a reset, the same value Intended gives an unset
  // colour.
  std::int64_t fg_ = -1, bg_ = -1;
  std::vector<Look> screen_;
};

// The look the grid means a cell to have.
Look Intended(const SymbolGrid& grid, int index, Colors colors) {
  const Cell& cell = grid.At(index);
  // In true colour the grid's number is already 0xRRGGBB; in any other mode it is read as an index
  // of the 256-colour table. A negative one means no colour.
  auto rgb = [&](std::int32_t c) -> std::int64_t {
    if (c < 0) return -1;
    return colors == Colors::True ? c : Rgb256(c);
  };
  return LookOf(cell.symbol, rgb(cell.foreground), rgb(cell.background));
}

bool Differs(const platform::raster::Framebuffer& a, const platform::raster::Framebuffer& b, const platform::raster::Rect& box) {
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x)
      if (a.At(x, y) != b.At(x, y)) return true;
  return false;
}

class BeamStep : public testing::TestWithParam<std::tuple<Colors, Blocks>> {
 protected:
  static constexpr int Columns = 64, Rows = 24;  // an 80 × 25 terminal

  void SetUp() override {
    DrawScope(before_);
    after_ = before_;
    after_.ForgetChanges();
    platform::raster::PieSlice(after_, 300, 240, 40, 41, 178, 9, true, 9);
  }

  platform::raster::Framebuffer before_, after_;
};

TEST_P(BeamStep, RedrawsOnlyTheCellsItTouches) {
  SymbolGrid grid(Columns, Rows, std::get<0>(GetParam()), std::get<1>(GetParam()));
  std::vector<int> cells;
  grid.Update(before_.Pixels(), platform::raster::Rect::Screen(), cells);
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(Columns * Rows)) << "the first frame draws every cell";

  cells.clear();
  grid.Update(after_.Pixels(), after_.Dirty(), cells);
  ASSERT_FALSE(cells.empty());
  for (int index : cells) {
    const platform::raster::Rect source = grid.Source(index % Columns, index / Columns);
    EXPECT_TRUE(Differs(before_, after_, source)) << "cell " << index % Columns << "," << index / Columns
                                                  << " shows no changed pixel";
  }
  // The slice's middle, near the centre, half way and at its end.
  for (int radius : {40, 100, 170}) {
    const double angle = 40.5 * std::acos(-1.0) / 180;
    const int x = 300 + static_cast<int>(std::lround(radius * std::cos(angle)));
    const int y = 240 - static_cast<int>(std::lround(radius * std::sin(angle)));
    int index = -1;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c) {
        const platform::raster::Rect s = grid.Source(c, r);
        if (x >= s.x0 && x <= s.x1 && y >= s.y0 && y <= s.y1) index = r * Columns + c;
      }
    EXPECT_NE(std::find(cells.begin(), cells.end(), index), cells.end()) << "radius " << radius;
  }
}

// Every move lands where it was asked to: from a known place, from the last column
// just written (only the row known), and from nowhere known.
TEST(CursorMove, LandsOnTheCellAskedFor) {
  // Small on purpose for the loops: 6 × 13 starting states times 60 targets are 4680 moves.
  constexpr int Columns = 12, Rows = 5;
  for (int fromRow = -1; fromRow < Rows; ++fromRow)
    for (int fromColumn = -1; fromColumn < Columns; ++fromColumn)
      for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
          ModelTerminal terminal(Columns, Rows);
          std::string sent;
          if (fromRow >= 0 && fromColumn >= 0) {
            sent = "\x1b[" + std::to_string(fromRow + 1) + ";" + std::to_string(fromColumn + 1) + "H";
          } else if (fromRow >= 0) {
            // The blank written in the last column leaves the model's column_ at 12, one past the
            // end, so a relative move that counted from there would land wrong.
            sent = "\x1b[" + std::to_string(fromRow + 1) + ";" + std::to_string(Columns) + "H ";
          } else {
            sent = "\x1b[3;7H";  // somewhere AppendMove does not know of
          }
          // With the row unknown the column is passed as unknown too, whatever fromColumn holds.
          AppendMove(sent, fromRow, fromRow >= 0 ? fromColumn : -1, r, c);
          terminal.Play(sent);
          ASSERT_EQ(std::pair(terminal.Row(), terminal.Column()), std::pair(r, c))
              << "from " << fromRow << "," << fromColumn << ": " << sent.substr(1);
        }
}

TEST_P(BeamStep, WhatIsSentShowsTheNewFrame) {
  const auto [colors, blocks] = GetParam();
  SymbolGrid grid(Columns, Rows, colors, blocks);
  ModelTerminal terminal(Columns, Rows);
  Pen pen;
  std::vector<int> cells;
  std::string sent;
  grid.Update(before_.Pixels(), platform::raster::Rect::Screen(), cells);
  AppendCells(sent, grid, cells, pen);
  terminal.Play(sent);
  cells.clear();
  sent.clear();
  grid.Update(after_.Pixels(), after_.Dirty(), cells);
  AppendCells(sent, grid, cells, pen);
  terminal.Play(sent);
  EXPECT_LT(sent.size(), 2000u) << "one step sends a few cells";

  SymbolGrid whole(Columns, Rows, colors, blocks);
  cells.clear();
  whole.Update(after_.Pixels(), platform::raster::Rect::Screen(), cells);
  int wrong = 0;
  for (int index = 0; index < Columns * Rows; ++index) {
    if (terminal.At(index) == Intended(whole, index, colors)) continue;
    if (++wrong <= 5) ADD_FAILURE() << "cell " << index % Columns << "," << index / Columns;
  }
  EXPECT_EQ(wrong, 0);
}

class ScopeInSymbols : public testing::TestWithParam<Blocks> {};

TEST_P(ScopeInSymbols, KeepsItsLinesInTheirExactColours) {
  platform::raster::Framebuffer fb;
  DrawScope(fb);
  const Blocks blocks = GetParam();
  SymbolGrid grid(64, 24, Colors::True, blocks);
  std::vector<int> cells;
  grid.Update(fb.Pixels(), platform::raster::Rect::Screen(), cells);
  auto shows = [](const Look& look, std::int64_t color) {
    return std::find(look.part.begin(), look.part.end(), color) != look.part.end();
  };
  // A cell's parts: 2 across, and 2 or 3 down, each as many picture pixels as the
  // picture divides into.
  const int down = blocks == Blocks::Sextants ? 3 : 2;
  int ringCells = 0, boxCells = 0, exactCells = 0;
  for (int index = 0; index < 64 * 24; ++index) {
    const int column = index % 64, row = index / 64;
    const Look look = Intended(grid, index, Colors::True);
    for (std::int64_t c : look.part)
      EXPECT_TRUE(c == -1 || c == 0 || c == 0x5555FF || c == 0xFF5555 || c == 0xFFFFFF) << std::hex << c;
    // What the cell's pixels hold: the ring, the box's red line, text.
    const platform::raster::Rect s = grid.Source(column, row);
    bool ring = false, box = false, text = false;
    for (int y = s.y0; y <= s.y1; ++y)
      for (int x = s.x0; x <= s.x1; ++x) {
        const std::uint8_t c = fb.At(x, y);
        if (c == 12) box = true;
        if (c == 15) text = true;
        if (c == 9) (std::abs(std::hypot(x - 300, y - 240) - 180) < 1 ? ring : text) = true;
      }
    if (ring) {
      ++ringCells;
      EXPECT_TRUE(shows(look, 0x5555FF)) << "ring cell " << column << "," << row;
    }
    if (box && !text) {
      ++boxCells;
      EXPECT_TRUE(shows(look, 0xFF5555)) << "box cell " << column << "," << row;
    }
    if (ring && !box && !text) {
      // The ring alone: blue in exactly the parts it crosses.
      ++exactCells;
      for (int p = 0; p < 2 * down; ++p) {
        const int px = column * 2 + p % 2, py = row * down + p / 2;
        bool crossed = false;
        for (int y = py * 480 / (24 * down); y < (py + 1) * 480 / (24 * down); ++y)
          for (int x = px * 640 / 128; x < (px + 1) * 640 / 128; ++x) crossed = crossed || fb.At(x, y) == 9;
        const int rowsEach = 6 / down;
        for (int fine = (p / 2) * rowsEach; fine < (p / 2 + 1) * rowsEach; ++fine)
          EXPECT_EQ(look.part[static_cast<std::size_t>(fine * 2 + p % 2)], crossed ? 0x5555FF : 0)
              << "cell " << column << "," << row << " part " << p;
      }
    }
  }
  EXPECT_GT(ringCells, 100);  // about 2π · 180 px through cells of 10 × 20 px
  EXPECT_GT(boxCells, 10);
  EXPECT_GT(exactCells, 80);
}

TEST(TextsOverSymbols, ShowInTheirColoursAndGiveTheSymbolsBackWhenGone) {
  platform::raster::Framebuffer fb;
  DrawScope(fb);
  SymbolGrid grid(64, 24, Colors::True, Blocks::Sextants);
  ModelTerminal terminal(64, 24);
  Pen pen;
  std::vector<int> cells;
  std::string sent;
  grid.Update(fb.Pixels(), platform::raster::Rect::Screen(), cells);
  const std::vector<Look> symbols = [&] {
    std::vector<Look> looks;
    for (int index = 0; index < 64 * 24; ++index) looks.push_back(Intended(grid, index, Colors::True));
    return looks;
  }();
  // Over the ring's left edge (row 12, column 12, x 120): a character that no longer
  // stands leaves the ring's symbol.
  grid.SetTexts({{11, 12, 12, std::string("T\0 q", 4)}}, cells);
  AppendCells(sent, grid, cells, pen);
  terminal.Play(sent);
  auto character = [](std::uint32_t c, std::int64_t color) {
    Look look;
    look.part.fill(0);
    if (c != ' ') {
      look.character = c;
      look.characterColor = color;
    }
    return look;
  };
  EXPECT_EQ(terminal.At(12 * 64 + 11), character('T', 0xFF5555));
  EXPECT_EQ(terminal.At(12 * 64 + 12), symbols[12 * 64 + 12]);
  EXPECT_EQ(terminal.At(12 * 64 + 13), character(' ', 0));
  EXPECT_EQ(terminal.At(12 * 64 + 14), character('q', 0xFF5555));
  EXPECT_NE(symbols[12 * 64 + 12], character(' ', 0)) << "the ring is there";

  cells.clear();
  sent.clear();
  grid.SetTexts({}, cells);
  // The blank lay over an empty cell: that one looks as it did.
  EXPECT_EQ(cells, (std::vector<int>{12 * 64 + 11, 12 * 64 + 14}));
  AppendCells(sent, grid, cells, pen);
  terminal.Play(sent);
  for (int index = 0; index < 64 * 24; ++index) EXPECT_EQ(terminal.At(index), symbols[static_cast<std::size_t>(index)]) << index;
}

std::string BlocksName(Blocks blocks) { return blocks == Blocks::Sextants ? "Sextants" : "Quarters"; }

INSTANTIATE_TEST_SUITE_P(Blocks, ScopeInSymbols, testing::Values(Blocks::Quarters, Blocks::Sextants),
                         [](const testing::TestParamInfo<Blocks>& param) { return BlocksName(param.param); });

// Gives names such as TrueColourSextants. Every mode but True is called Colours256, so adding
// another to the list below needs a name of its own, as GoogleTest wants them unique.
std::string StepName(const testing::TestParamInfo<std::tuple<Colors, Blocks>>& param) {
  return (std::get<0>(param.param) == Colors::True ? "TrueColour" : "Colours256") + BlocksName(std::get<1>(param.param));
}

// Runs each BeamStep test in four combinations. The model terminal understands only the 38 and 48
// colour forms, so a mode that sends others would fail in Csi.
INSTANTIATE_TEST_SUITE_P(Colours, BeamStep,
                         testing::Combine(testing::Values(Colors::True, Colors::Indexed256),
                                          testing::Values(Blocks::Quarters, Blocks::Sextants)),
                         StepName);

struct PatchCase {
  const char* name;
  TerminalSize size;
};

// Without this GoogleTest would print the raw bytes of the case in a failure message.
void PrintTo(const PatchCase& c, std::ostream* os) { *os << c.name; }

// Follows one beam step in picture pixels: the dirty rectangle is mapped into the layout by Shown,
// widened by RoundToCells, then held against bounds worked out pixel by pixel.
class PixelPatch : public testing::TestWithParam<PatchCase> {};

TEST_P(PixelPatch, CoversTheStepInWholeCellsAndNoMore) {
  platform::raster::Framebuffer fb;
  DrawScope(fb);
  fb.ForgetChanges();
  platform::raster::PieSlice(fb, 300, 240, 40, 41, 178, 9, true, 9);
  const Layout layout = Arrange(true, GetParam().size);
  ASSERT_TRUE(layout.pixels);
  const platform::raster::Rect changed = fb.Dirty();
  const platform::raster::Rect patch = RoundToCells(Shown(changed, layout), layout);
  ASSERT_FALSE(patch.Empty());
  EXPECT_EQ(patch.x0 % layout.cellWidth, 0);
  EXPECT_EQ(patch.y0 % layout.cellHeight, 0);
  EXPECT_TRUE((patch.x1 + 1) % layout.cellWidth == 0 || patch.x1 == layout.width - 1);
  EXPECT_TRUE((patch.y1 + 1) % layout.cellHeight == 0 || patch.y1 == layout.height - 1);
  // Every shown pixel that stands for a changed one is in it; it reaches less than a
  // cell beyond them.
  platform::raster::Rect shownChanged;
  for (int y = changed.y0; y <= changed.y1; ++y)
    for (int x = changed.x0; x <= changed.x1; ++x)
      if (fb.At(x, y) == 9 && std::hypot(x - 300, y - 240) < 179)
        shownChanged.Add(platform::raster::BlockOf(x, layout.width, platform::raster::Width),
                         platform::raster::BlockOf(y, layout.height, platform::raster::Height));
  ASSERT_FALSE(shownChanged.Empty());
  EXPECT_LE(patch.x0, shownChanged.x0);
  EXPECT_LE(patch.y0, shownChanged.y0);
  EXPECT_GE(patch.x1, shownChanged.x1);
  EXPECT_GE(patch.y1, shownChanged.y1);
  EXPECT_GT(patch.x0, shownChanged.x0 - layout.cellWidth);
  EXPECT_GT(patch.y0, shownChanged.y0 - layout.cellHeight);
  EXPECT_LT(patch.x1, shownChanged.x1 + layout.cellWidth);
  EXPECT_LT(patch.y1, shownChanged.y1 + layout.cellHeight);
}

const PatchCase PatchCases[] = {
    {"WholePicture", {120, 45, 6, 13}},
    {"Shrunk", {80, 24, 8, 16}},
};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
std::string PatchName(const testing::TestParamInfo<PatchCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Sixels, PixelPatch, testing::ValuesIn(PatchCases),
                         PatchName);

}  // namespace
