#include "platform/termdisplay/Layout.h"

#include <algorithm>
#include <cstdint>

#include "platform/raster/Framebuffer.h"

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
  const int usableRows = size.rows - 1;
  for (int scale = 1; scale <= MaxScale; ++scale) {
    const int width = CeilDiv(raster::Width, scale);
    const int height = CeilDiv(raster::Height, scale);
    const int columns = CeilDiv(width, size.cellWidth);
    const int rows = CeilDiv(height, size.cellHeight);
    if (columns > size.columns || rows > usableRows) continue;
    Layout layout;
    layout.pixels = true;
    layout.scale = scale;
    layout.width = width;
    layout.height = height;
    layout.cellWidth = size.cellWidth;
    layout.cellHeight = size.cellHeight;
    layout.columns = columns;
    layout.rows = rows;
    layout.consoleRow = rows + 1;
    return layout;
  }
  return Symbols(size);
}

raster::Rect Shown(const raster::Rect& changed, const Layout& layout) {
  if (changed.Empty()) return {};
  const int s = layout.scale;
  raster::Rect shown{(changed.x0 + s - 1) / s, (changed.y0 + s - 1) / s, changed.x1 / s, changed.y1 / s};
  shown.x1 = std::min(shown.x1, layout.width - 1);
  shown.y1 = std::min(shown.y1, layout.height - 1);
  return shown;
}

raster::Rect RoundToCells(const raster::Rect& shown, const Layout& layout) {
  if (shown.Empty()) return {};
  const int w = layout.cellWidth, h = layout.cellHeight;
  return {shown.x0 / w * w, shown.y0 / h * h, std::min((shown.x1 / w + 1) * w, layout.width) - 1,
          std::min((shown.y1 / h + 1) * h, layout.height) - 1};
}

std::vector<PlacedText> PlaceTexts(const std::vector<PictureText>& texts, int columns, int rows) {
  struct Candidate {
    int x, y;
    const PictureText* text;
    std::size_t first, length;
  };
  std::vector<Candidate> candidates;
  for (const PictureText& text : texts) {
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
    const std::int64_t column = (2 * std::int64_t{c.x} * columns + raster::Width) / (2 * raster::Width);
    if (c.x < 0 || column >= columns) continue;
    const std::int64_t middle = std::int64_t{c.y} + 4;
    const int wanted = static_cast<int>(std::clamp<std::int64_t>(middle * rows / raster::Height, 0, rows - 1));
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
