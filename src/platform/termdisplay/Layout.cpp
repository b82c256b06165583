#include "platform/termdisplay/Layout.h"

#include <algorithm>

#include "platform/raster/Framebuffer.h"

namespace platform::termdisplay {
namespace {

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

Layout Symbols(const TerminalSize& size) {
  Layout layout;
  layout.mode = Mode::Symbols;
  const int usableRows = std::max(size.rows - 1, 1);
  // 640 × 480 with cells 1 × 2: columns / (2 rows) = 4 / 3.
  layout.rows = std::max(1, std::min(usableRows, size.columns * 3 / 8));
  layout.columns = std::max(1, std::min(size.columns, (layout.rows * 8 + 1) / 3));
  layout.consoleRow = layout.rows + 1;
  return layout;
}

}  // namespace

Layout Arrange(Mode mode, const TerminalSize& size) {
  if (mode == Mode::Symbols || size.cellWidth <= 0 || size.cellHeight <= 0) return Symbols(size);
  const int usableRows = size.rows - 1;
  for (int scale = 1; scale <= MaxScale; ++scale) {
    const int width = CeilDiv(raster::Width, scale);
    const int height = CeilDiv(raster::Height, scale);
    const int columns = CeilDiv(width, size.cellWidth);
    const int rows = CeilDiv(height, size.cellHeight);
    if (columns > size.columns || rows > usableRows) continue;
    Layout layout;
    layout.mode = mode;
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

}  // namespace platform::termdisplay
