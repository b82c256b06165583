// The circle's outline: the midpoint circle, clipped to the screen.
#include <cstdint>

#include "core/raster/Clip.h"
#include "core/raster/Draw.h"
#include "core/raster/MidpointCircle.h"

namespace platform::raster {

using namespace detail;

void CircleOutline(Framebuffer& fb, int cx, int cy, int r, std::uint8_t color) {
  if (r < 0) return;
  if (r == 0) {
    Put(fb, cx, cy, color);
    return;
  }
  const i64 radius = r, pEnd = OctantEnd(radius);
  for (int k = 0; k < 8; ++k)
    SectorPoints(k, cx, cy, radius, pEnd, 0, pEnd,
                 [&](i64 X, i64 Y) { Put(fb, i64{cx} + X, i64{cy} - Y, color); });
}

}  // namespace platform::raster
