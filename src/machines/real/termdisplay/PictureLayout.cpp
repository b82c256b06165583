#include "machines/real/termdisplay/PictureLayout.h"

#include <algorithm>
#include <cstdint>

#include "core/raster/Framebuffer.h"
#include "core/raster/Shrink.h"

namespace platform::termdisplay {
namespace {

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

bool Same(const raster::Rect& a, const raster::Rect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// The cells (columns x0 to x1, rows y0 to y1) wholly inside the shown pixels between
// the lines of the outline `box`; empty either way where none is.
raster::Rect CellsInside(const raster::Rect& box, const TextCells& cells) {
  const int left = raster::BlockOf(box.x0, cells.width, raster::Width) + 1;
  const int right = raster::BlockOf(box.x1, cells.width, raster::Width) - 1;
  const int top = raster::BlockOf(box.y0, cells.height, raster::Height) + 1;
  const int bottom = raster::BlockOf(box.y1, cells.height, raster::Height) - 1;
  return {CeilDiv(left, cells.cellWidth), CeilDiv(top, cells.cellHeight), (right + 1) / cells.cellWidth - 1,
          (bottom + 1) / cells.cellHeight - 1};
}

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
  return {raster::BlockOf(clipped.x0, layout.width, raster::Width),
          raster::BlockOf(clipped.y0, layout.height, raster::Height),
          raster::BlockOf(clipped.x1, layout.width, raster::Width),
          raster::BlockOf(clipped.y1, layout.height, raster::Height)};
}

raster::Rect Source(const raster::Rect& shown, const Layout& layout) {
  if (shown.Empty()) return {};
  const raster::Rect clipped{std::max(shown.x0, 0), std::max(shown.y0, 0), std::min(shown.x1, layout.width - 1),
                             std::min(shown.y1, layout.height - 1)};
  if (clipped.Empty()) return {};
  return {raster::BlockStart(clipped.x0, layout.width, raster::Width),
          raster::BlockStart(clipped.y0, layout.height, raster::Height),
          raster::BlockStart(clipped.x1 + 1, layout.width, raster::Width) - 1,
          raster::BlockStart(clipped.y1 + 1, layout.height, raster::Height) - 1};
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

std::vector<PlacedText> PlaceTexts(const std::vector<raster::TextRun>& texts, const TextCells& cells,
                                   const std::vector<raster::Rect>& boxes) {
  const int columns = cells.columns, rows = cells.rows;
  struct Candidate {
    int x, y;
    const raster::TextRun* text;
    std::size_t first, length;
    int box;
    int column = 0, row = 0;  // where it wants to go
  };
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const raster::TextRun& text = texts[i];
    auto blank = [](char c) { return c == ' ' || c == '\0'; };
    const std::string& t = text.text;
    std::size_t first = 0, end = t.size();
    while (first < end && blank(t[first])) ++first;
    while (end > first && blank(t[end - 1])) --end;
    if (first == end) continue;
    // One box, however many texts it holds: the index of the first of them.
    int box = -1;
    if (i < boxes.size() && !boxes[i].Empty())
      for (std::size_t j = 0; j <= i && box < 0; ++j)
        if (Same(boxes[j], boxes[i])) box = static_cast<int>(j);
    candidates.push_back({text.x + 8 * static_cast<int>(first), text.y, &text, first, end - first, box});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });

  for (Candidate& c : candidates) {
    // The column edge nearest x, the row holding the middle of the 8 pixel rows.
    const std::int64_t across = std::int64_t{raster::Width} * cells.cellWidth;
    c.column = static_cast<int>((2 * std::int64_t{c.x} * cells.width + across) / (2 * across));
    const std::int64_t middle = std::int64_t{c.y} + 4;
    const std::int64_t down = std::int64_t{raster::Height} * cells.cellHeight;
    c.row = static_cast<int>(std::clamp<std::int64_t>(middle * cells.height / down, 0, rows - 1));
    if (c.box < 0) continue;
    // Boxed: on the cells inside, where they hold it; never cut at the right edge.
    const raster::Rect inside = CellsInside(boxes[static_cast<std::size_t>(c.box)], cells);
    const int length = static_cast<int>(std::min<std::size_t>(c.length, static_cast<std::size_t>(columns)));
    if (length <= inside.x1 - inside.x0 + 1)
      c.column = std::clamp(c.column, inside.x0, inside.x1 - length + 1);
    // Never past the picture's right edge, with room for the box's line there.
    c.column = std::max(0, std::min(c.column, (cells.width - 1) / cells.cellWidth - length));
    if (!inside.Empty()) c.row = std::clamp(c.row, inside.y0, inside.y1);
  }
  auto near = [](int column, int length, const PlacedText& p) {
    return column <= p.column + static_cast<int>(p.text.size()) && p.column <= column + length;
  };
  auto nearCandidates = [](const Candidate& a, const Candidate& b) {
    return a.column <= b.column + static_cast<int>(b.length) &&
           b.column <= a.column + static_cast<int>(a.length);
  };
  // The texts of one box in its rows, in their order: pushed down below those above,
  // then, where that took them past the box's last row, pulled up as far as its first.
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    Candidate& c = candidates[i];
    if (c.box < 0 || std::any_of(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(i),
                                 [&](const Candidate& d) { return d.box == c.box; }))
      continue;
    const raster::Rect inside = CellsInside(boxes[static_cast<std::size_t>(c.box)], cells);
    std::vector<Candidate*> group;
    for (std::size_t j = i; j < candidates.size(); ++j)
      if (candidates[j].box == c.box) group.push_back(&candidates[j]);
    std::vector<int> down(group.size());
    for (std::size_t j = 0; j < group.size(); ++j) {
      down[j] = group[j]->row;
      for (std::size_t k = 0; k < j; ++k)
        if (nearCandidates(*group[j], *group[k]) && group[k]->y < group[j]->y)
          down[j] = std::max(down[j], down[k] + 1);
    }
    std::vector<int> up = down;
    bool fits = !inside.Empty();
    for (std::size_t j = group.size(); j-- > 0 && fits;) {
      up[j] = std::min(up[j], inside.y1);
      for (std::size_t k = j + 1; k < group.size(); ++k)
        if (nearCandidates(*group[j], *group[k]) && group[k]->y > group[j]->y)
          up[j] = std::min(up[j], up[k] - 1);
      fits = up[j] >= inside.y0;
    }
    for (std::size_t j = 0; j < group.size(); ++j) group[j]->row = fits ? up[j] : down[j];
  }

  std::vector<PlacedText> placed;
  std::vector<int> placedY;
  for (const Candidate& c : candidates) {
    if (c.x < 0 || c.column < 0 || c.column >= columns) continue;
    const int first = c.column;
    const int length =
        static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(c.length), columns - first));
    int row = c.row;
    for (std::size_t i = 0; i < placed.size(); ++i)
      if (near(first, length, placed[i]) && placedY[i] < c.y) row = std::max(row, placed[i].row + 1);
    for (bool taken = true; taken && row < rows;) {
      taken = std::any_of(placed.begin(), placed.end(),
                          [&](const PlacedText& p) { return p.row == row && near(first, length, p); });
      if (taken) ++row;
    }
    if (row >= rows) continue;
    placed.push_back(
        {first, row, c.text->color, c.text->text.substr(c.first, static_cast<std::size_t>(length)), c.box});
    placedY.push_back(c.y);
  }
  std::stable_sort(placed.begin(), placed.end(), [](const PlacedText& a, const PlacedText& b) { return a.row < b.row; });
  return placed;
}

raster::Rect BoxHolding(const raster::Rect& box, int index, const std::vector<PlacedText>& placed,
                        const TextCells& cells) {
  // The lines as shown, moved out past each text's cells.
  int left = raster::BlockOf(box.x0, cells.width, raster::Width),
      right = raster::BlockOf(box.x1, cells.width, raster::Width);
  int top = raster::BlockOf(box.y0, cells.height, raster::Height),
      bottom = raster::BlockOf(box.y1, cells.height, raster::Height);
  const int shownLeft = left, shownRight = right, shownTop = top, shownBottom = bottom;
  for (const PlacedText& p : placed) {
    if (p.box != index) continue;
    const int x0 = p.column * cells.cellWidth,
              x1 = (p.column + static_cast<int>(p.text.size())) * cells.cellWidth - 1;
    const int y0 = p.row * cells.cellHeight, y1 = (p.row + 1) * cells.cellHeight - 1;
    left = std::min(left, x0 - 1);
    right = std::max(right, x1 + 1);
    top = std::min(top, y0 - 1);
    bottom = std::max(bottom, y1 + 1);
  }
  // A moved line goes to the first of the pixels its shown pixel stands for.
  return {left == shownLeft ? box.x0 : raster::BlockStart(left, cells.width, raster::Width),
          top == shownTop ? box.y0 : raster::BlockStart(top, cells.height, raster::Height),
          right == shownRight ? box.x1 : raster::BlockStart(right, cells.width, raster::Width),
          bottom == shownBottom ? box.y1 : raster::BlockStart(bottom, cells.height, raster::Height)};
}

}  // namespace platform::termdisplay
