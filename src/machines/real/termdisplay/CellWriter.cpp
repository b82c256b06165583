#include "machines/real/termdisplay/CellWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "machines/real/termdisplay/TerminalColors.h"

namespace platform::termdisplay {
namespace {

constexpr std::uint32_t Space = 0x20;

// Each quarter-block symbol and the one that shows its other colour where it shows
// its first.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 7> Inverses{{
    {0x2580, 0x2584},  // upper half, lower half
    {0x258C, 0x2590},  // left half, right half
    {0x2598, 0x259F},  // upper left quarter, all but it
    {0x259D, 0x2599},  // upper right
    {0x2596, 0x259C},  // lower left
    {0x2597, 0x259B},  // lower right
    {0x259A, 0x259E},  // the two diagonals
}};

// Sextants: U+1FB00 on, one for each set of sixths (bit 2 × row + column) but none,
// all, the left column (a left half block) and the right column (a right half).
constexpr std::uint32_t FirstSextant = 0x1FB00, LastSextant = 0x1FB3B;
constexpr int LeftColumn = 0b010101, RightColumn = 0b101010, AllSixths = 0b111111;
constexpr std::uint32_t LeftHalf = 0x258C, RightHalf = 0x2590;

int SixthsOf(std::uint32_t sextant) {
  int bits = static_cast<int>(sextant - FirstSextant) + 1;
  if (bits >= LeftColumn) ++bits;
  if (bits >= RightColumn) ++bits;
  return bits;
}

std::uint32_t SextantOf(int sixths) {
  if (sixths == LeftColumn) return LeftHalf;
  if (sixths == RightColumn) return RightHalf;
  int index = sixths - 1;
  if (sixths > LeftColumn) --index;
  if (sixths > RightColumn) --index;
  return FirstSextant + static_cast<std::uint32_t>(index);
}

std::uint32_t Inverse(std::uint32_t symbol) {
  for (const auto& [a, b] : Inverses) {
    if (symbol == a) return b;
    if (symbol == b) return a;
  }
  if (symbol >= FirstSextant && symbol <= LastSextant) return SextantOf(AllSixths ^ SixthsOf(symbol));
  return 0;
}

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

namespace {

// A control sequence with one count, left out when it is 1.
void AppendCsi(std::string& out, int count, char final) {
  out += "\x1b[";
  if (count != 1) out += std::to_string(count);
  out += final;
}

}  // namespace

void AppendMoveTo(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row + 1);
  if (column > 0) out += ';' + std::to_string(column + 1);
  out += 'H';
}

void AppendMove(std::string& out, int row, int column, int r, int c) {
  if (row == r && column == c) return;
  std::string best;
  AppendMoveTo(best, r, c);
  if (row >= 0) {
    std::string steps;
    if (r != row) AppendCsi(steps, std::abs(r - row), r > row ? 'B' : 'A');
    if (column < 0) AppendCsi(steps, c + 1, 'G');
    else if (c != column) AppendCsi(steps, std::abs(c - column), c > column ? 'C' : 'D');
    if (steps.size() < best.size()) best = steps;
  }
  out += best;
}

namespace {

// A cell as it goes out: its symbol and the colours it needs (-1: none).
struct Stroke {
  std::uint32_t symbol;
  std::int32_t foreground, background;
};

// The cell as the grid rendered it (a space takes no foreground), or inverted:
// whichever needs fewer colour changes from what the terminal draws with.
Stroke StrokeOf(const Cell& cell, const Pen& pen) {
  Stroke stroke{cell.symbol == 0 ? Space : cell.symbol, cell.foreground, cell.background};
  auto cost = [&pen](std::int32_t f, std::int32_t b) {
    return (f >= 0 && f != pen.foreground ? 1 : 0) + (b >= 0 && b != pen.background ? 1 : 0);
  };
  const std::uint32_t inverse = stroke.symbol == Space ? 0 : Inverse(stroke.symbol);
  if (inverse != 0 && cost(stroke.background, stroke.foreground) < cost(stroke.foreground, stroke.background)) {
    stroke.symbol = inverse;
    std::swap(stroke.foreground, stroke.background);
  }
  return stroke;
}

bool NeedsNoColours(const Stroke& stroke, const Pen& pen) {
  return (stroke.foreground < 0 || stroke.foreground == pen.foreground) &&
         (stroke.background < 0 || stroke.background == pen.background);
}

// The most cells passed over by writing them again rather than stepping over them.
constexpr int MaxRewritten = 3;

// The cells in the order they go out: a cursor move costs less than a change of
// colour, so the cells go in runs that each need no colour change, in screen order
// within a run. Each run takes the colours that draw the most of the cells left (a
// symbol's two either way round, as it or its inverse; a blank needs only its
// background), starting from the terminal's.
std::vector<int> InPenOrder(const SymbolGrid& grid, const std::vector<int>& cells, Pen pen) {
  std::vector<int> ordered, left(cells);
  ordered.reserve(cells.size());
  std::vector<Pen> candidates;
  while (!left.empty()) {
    candidates.assign(1, pen);
    for (int index : left) {
      const Stroke stroke = StrokeOf(grid.At(index), pen);
      if (stroke.foreground < 0) {
        candidates.push_back({pen.foreground, stroke.background});
        continue;
      }
      candidates.push_back({stroke.foreground, stroke.background});
      if (Inverse(stroke.symbol) != 0) candidates.push_back({stroke.background, stroke.foreground});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Pen& a, const Pen& b) {
      return std::pair(a.foreground, a.background) < std::pair(b.foreground, b.background);
    });
    candidates.erase(std::unique(candidates.begin(), candidates.end(),
                                 [](const Pen& a, const Pen& b) {
                                   return a.foreground == b.foreground && a.background == b.background;
                                 }),
                     candidates.end());
    std::size_t best = 0, bestCount = 0;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      std::size_t count = 0;
      for (int index : left) count += NeedsNoColours(StrokeOf(grid.At(index), candidates[k]), candidates[k]) ? 1 : 0;
      // A tie goes to the colours the terminal has.
      const bool same = candidates[k].foreground == pen.foreground && candidates[k].background == pen.background;
      if (count > bestCount || (count == bestCount && count > 0 && same)) best = k, bestCount = count;
    }
    if (bestCount == 0) {
      // Nothing the candidates draw as they are: the rest in screen order.
      ordered.insert(ordered.end(), left.begin(), left.end());
      break;
    }
    pen = candidates[best];
    std::size_t kept = 0;
    for (int index : left) {
      if (NeedsNoColours(StrokeOf(grid.At(index), pen), pen)) ordered.push_back(index);
      else left[kept++] = index;
    }
    left.resize(kept);
  }
  return ordered;
}

}  // namespace

void AppendCells(std::string& out, const SymbolGrid& grid, const std::vector<int>& cells, Pen& pen) {
  const Colors colors = grid.ColorMode();
  int row = -1, column = -1;
  std::string move, over;
  for (int index : InPenOrder(grid, cells, pen)) {
    const int r = index / grid.Columns(), c = index % grid.Columns();
    move.clear();
    AppendMove(move, row, column, r, c);
    // A few cells along the row that need no other colours go out again in place of
    // the step over them, where that is shorter (a blank is one byte, a step three).
    bool rewrite = r == row && column >= 0 && c > column && c - column <= MaxRewritten;
    over.clear();
    for (int k = column; rewrite && k < c; ++k) {
      const Stroke passed = StrokeOf(grid.At(r * grid.Columns() + k), pen);
      rewrite = NeedsNoColours(passed, pen);
      AppendUtf8(over, passed.symbol);
    }
    out += rewrite && over.size() < move.size() ? over : move;

    const Stroke stroke = StrokeOf(grid.At(index), pen);
    std::string sgr;
    if (stroke.foreground >= 0 && stroke.foreground != pen.foreground) {
      sgr = ColorCode(colors, false, stroke.foreground);
      pen.foreground = stroke.foreground;
    }
    if (stroke.background >= 0 && stroke.background != pen.background) {
      if (!sgr.empty()) sgr += ';';
      sgr += ColorCode(colors, true, stroke.background);
      pen.background = stroke.background;
    }
    if (!sgr.empty()) out += "\x1b[" + sgr + 'm';
    AppendUtf8(out, stroke.symbol);
    row = r;
    // Past the grid's last column the terminal may hold the cursor on that column.
    column = c + 1 < grid.Columns() ? c + 1 : -1;
  }
}

}  // namespace platform::termdisplay
