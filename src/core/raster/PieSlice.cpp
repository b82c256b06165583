// Pie slices: wedges of a disc filled row by row and outlined, kept as rows of spans
// once worked out (SliceCache.h), or worked out afresh pixel by pixel.
#include <cstdint>

#include "core/raster/Draw.h"
#include "core/raster/PieSliceParts.h"
#include "core/raster/SliceCache.h"

namespace platform::raster {

using namespace detail;

void PieSlice(Framebuffer& fb, int cx, int cy, int startDeg, int endDeg, int r,
              std::uint8_t outlineColor, bool fill, std::uint8_t fillColor) {
  if (r < 0) return;
  static SliceCache cache;
  const Wedge wedge(startDeg, endDeg);
  if (fill && fillColor == outlineColor) {
    DrawSpans(fb, cache.Get(wedge, cx, cy, r, Part::Whole), outlineColor);
    return;
  }
  if (fill) DrawSpans(fb, cache.Get(wedge, cx, cy, r, Part::Fill), fillColor);
  DrawSpans(fb, cache.Get(wedge, cx, cy, r, Part::Outline), outlineColor);
}

void PieSliceDirect(Framebuffer& fb, int cx, int cy, int startDeg, int endDeg, int r,
                    std::uint8_t outlineColor, bool fill, std::uint8_t fillColor) {
  if (r < 0) return;
  const Wedge wedge(startDeg, endDeg);
  if (fill) {
    Paint paint{fb, fillColor};
    FillWedge(paint, wedge, cx, cy, r);
  }
  Paint paint{fb, outlineColor};
  Outline(paint, wedge, cx, cy, r);
}

}  // namespace platform::raster
