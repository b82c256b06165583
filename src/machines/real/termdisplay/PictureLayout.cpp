#include "machines/real/termdisplay/PictureLayout.h"

#include <algorithm>
#include <cstdint>

#include "core/raster/Framebuffer.h"
#include "machines/real/termdisplay/Shrink.h"

namespace platform::termdisplay {
namespace {

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

Layout Symbols(const TerminalSize& size) {
  Layout layout;
  const int usableRows = std::max(size.rows - 1, 1);
  // Never more cells than the picture has pixels to show, however large the terminal
  // says it is: one pixel a symbol's part, two parts across a cell. The rows follow
  // (120 at the most, 240 or 360 parts down: fewer than the 480 pixels).
  const int columns = std::min(size.columns, raster::Width / SymbolPartsAcross);
  // 640 × 480 with cells 1 × 2: columns / (2 rows) = 4 / 3.
  layout.rows = std::max(1, std::min(usableRows, columns * 3 / 8));
  layout.columns = std::max(1, std::min(columns, (layout.rows * 8 + 1) / 3));
  layout.consoleRow = layout.rows + 1;
  return layout;
}

}  // namespace

Layout Arrange(bool pixels, const TerminalSize& size) {
  if (!pixels || size.cellWidth <= 0 || size.cellHeight <= 0) return Symbols(size);
  // The room above the last row, no more than the picture's own size.
  const auto room = [](int cells, int cellSize, int most) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{cells} * cellSize, 0, most));
  };
  const int roomWidth = room(size.columns, size.cellWidth, raster::Width);
  const int roomHeight = room(size.rows - 1, size.cellHeight, raster::Height);
  Layout layout;
  // The picture's shape, 4 : 3, at the largest size either way allows.
  if (roomWidth * raster::Height >= roomHeight * raster::Width) {
    layout.height = roomHeight;
    layout.width = roomHeight * raster::Width / raster::Height;
  } else {
    layout.width = roomWidth;
    layout.height = roomWidth * raster::Height / raster::Width;
  }
  if (layout.width < MinShownWidth || layout.height < MinShownHeight) return Symbols(size);
  layout.pixels = true;
  layout.cellWidth = size.cellWidth;
  layout.cellHeight = size.cellHeight;
  layout.columns = CeilDiv(layout.width, size.cellWidth);
  layout.rows = CeilDiv(layout.height, size.cellHeight);
  layout.consoleRow = layout.rows + 1;
  return layout;
}

raster::Rect Shown(const raster::Rect& changed, const Layout& layout) {
  if (changed.Empty()) return {};
  const raster::Rect clipped{std::max(changed.x0, 0), std::max(changed.y0, 0), std::min(changed.x1, raster::Width - 1),
                             std::min(changed.y1, raster::Height - 1)};
  if (clipped.Empty()) return {};
  return {BlockOf(clipped.x0, layout.width, raster::Width), BlockOf(clipped.y0, layout.height, raster::Height),
          BlockOf(clipped.x1, layout.width, raster::Width), BlockOf(clipped.y1, layout.height, raster::Height)};
}

raster::Rect Source(const raster::Rect& shown, const Layout& layout) {
  if (shown.Empty()) return {};
  const raster::Rect clipped{std::max(shown.x0, 0), std::max(shown.y0, 0), std::min(shown.x1, layout.width - 1),
                             std::min(shown.y1, layout.height - 1)};
  if (clipped.Empty()) return {};
  return {BlockStart(clipped.x0, layout.width, raster::Width), BlockStart(clipped.y0, layout.height, raster::Height),
          BlockStart(clipped.x1 + 1, layout.width, raster::Width) - 1,
          BlockStart(clipped.y1 + 1, layout.height, raster::Height) - 1};
}

raster::Rect RoundToCells(const raster::Rect& shown, const Layout& layout) {
  if (shown.Empty()) return {};
  const int w = layout.cellWidth, h = layout.cellHeight;
  return {shown.x0 / w * w, shown.y0 / h * h, std::min((shown.x1 / w + 1) * w, layout.width) - 1,
          std::min((shown.y1 / h + 1) * h, layout.height) - 1};
}

TextCells TextCellsOf(const Layout& layout) {
  if (!layout.pixels) return {layout.columns, layout.rows, layout.columns, layout.rows};
  return {layout.columns, layout.rows, layout.width, layout.height, layout.cellWidth, layout.cellHeight};
}

std::vector<PlacedText> PlaceTexts(const std::vector<raster::TextRun>& texts, const TextCells& cells) {
  const int columns = cells.columns, rows = cells.rows;
  struct Candidate {
    int x, y;
    const raster::TextRun* text;
    std::size_t first, length;
  };
  std::vector<Candidate> candidates;
  for (const raster::TextRun& text : texts) {
    auto blank = [](char c) { return c == ' ' || c == '\0'; };
    const std::string& t = text.text;
    std::size_t first = 0, end = t.size();
    while (first < end && blank(t[first])) ++first;
    while (end > first && blank(t[end - 1])) --end;
    if (first == end) continue;
    candidates.push_back({text.x + 8 * static_cast<int>(first), text.y, &text, first, end - first});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });

  std::vector<PlacedText> placed;
  std::vector<int> placedY;
  for (const Candidate& c : candidates) {
    // The column edge nearest x, the row holding the middle of the 8 pixel rows.
    const std::int64_t across = std::int64_t{raster::Width} * cells.cellWidth;
    const std::int64_t column = (2 * std::int64_t{c.x} * cells.width + across) / (2 * across);
    if (c.x < 0 || column >= columns) continue;
    const std::int64_t middle = std::int64_t{c.y} + 4;
    const std::int64_t down = std::int64_t{raster::Height} * cells.cellHeight;
    const int wanted = static_cast<int>(std::clamp<std::int64_t>(middle * cells.height / down, 0, rows - 1));
    const int first = static_cast<int>(column);
    const int length = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(c.length), columns - column));
    auto near = [&](const PlacedText& p) {
      return first <= p.column + static_cast<int>(p.text.size()) && p.column <= first + length;
    };
    int row = wanted;
    for (std::size_t i = 0; i < placed.size(); ++i)
      if (near(placed[i]) && placedY[i] < c.y) row = std::max(row, placed[i].row + 1);
    for (bool taken = true; taken && row < rows;) {
      taken = std::any_of(placed.begin(), placed.end(), [&](const PlacedText& p) { return p.row == row && near(p); });
      if (taken) ++row;
    }
    if (row >= rows) continue;
    placed.push_back({first, row, c.text->color, c.text->text.substr(c.first, static_cast<std::size_t>(length))});
    placedY.push_back(c.y);
  }
  std::stable_sort(placed.begin(), placed.end(), [](const PlacedText& a, const PlacedText& b) { return a.row < b.row; });
  return placed;
}

}  // namespace platform::termdisplay
