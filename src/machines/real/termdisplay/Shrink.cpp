#include "machines/real/termdisplay/Shrink.h"

#include <cstring>

namespace platform::termdisplay {

std::uint8_t StrongestOf(const std::array<int, 16>& count) {
  std::uint8_t best = 0;
  int bestCount = 0;
  for (std::uint8_t c = 1; c < 16; ++c) {
    if (count[c] > 0 && count[c] >= bestCount) {
      best = c;
      bestCount = count[c];
    }
  }
  return best;
}

void ShrinkInto(const std::uint8_t* frame, int width, int height, const raster::Rect& shown,
                std::vector<std::uint8_t>& out) {
  const int w = shown.x1 - shown.x0 + 1, h = shown.y1 - shown.y0 + 1;
  out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  std::uint8_t* to = out.data();
  for (int y = shown.y0; y <= shown.y1; ++y) {
    const int top = BlockStart(y, height, raster::Height), bottom = BlockStart(y + 1, height, raster::Height);
    if (width == raster::Width && bottom == top + 1) {
      std::memcpy(to, frame + static_cast<std::size_t>(top) * raster::Width + shown.x0, static_cast<std::size_t>(w));
      to += w;
      continue;
    }
    for (int x = shown.x0; x <= shown.x1; ++x) {
      const int left = BlockStart(x, width, raster::Width), right = BlockStart(x + 1, width, raster::Width);
      std::array<int, 16> count{};
      for (int sy = top; sy < bottom; ++sy) {
        const std::uint8_t* row = frame + static_cast<std::size_t>(sy) * raster::Width;
        for (int sx = left; sx < right; ++sx) ++count[row[sx] & 15];
      }
      *to++ = StrongestOf(count);
    }
  }
}

}  // namespace platform::termdisplay
