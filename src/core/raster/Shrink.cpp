#include "core/raster/Shrink.h"

#include <cstring>

namespace platform::raster {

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

void ShrinkInto(const std::uint8_t* frame, int width, int height, const Rect& shown,
                std::vector<std::uint8_t>& out) {
  const int w = shown.x1 - shown.x0 + 1, h = shown.y1 - shown.y0 + 1;
  out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  std::uint8_t* to = out.data();
  for (int y = shown.y0; y <= shown.y1; ++y) {
    const int top = BlockStart(y, height, Height), bottom = BlockStart(y + 1, height, Height);
    if (width == Width && bottom == top + 1) {
      std::memcpy(to, frame + static_cast<std::size_t>(top) * Width + shown.x0, static_cast<std::size_t>(w));
      to += w;
      continue;
    }
    for (int x = shown.x0; x <= shown.x1; ++x) {
      const int left = BlockStart(x, width, Width), right = BlockStart(x + 1, width, Width);
      std::array<int, 16> count{};
      for (int sy = top; sy < bottom; ++sy) {
        const std::uint8_t* row = frame + static_cast<std::size_t>(sy) * Width;
        for (int sx = left; sx < right; ++sx) ++count[row[sx] & 15];
      }
      *to++ = StrongestOf(count);
    }
  }
}

RowSpans ShownSpans(const RowSpans& changed, int width, int height) {
  RowSpans shown;
  const Rect box = changed.Box();
  for (int y = box.y0; y <= box.y1; ++y) {
    if (changed.Left(y) > changed.Right(y)) continue;
    shown.Add(BlockOf(changed.Left(y), width, Width), BlockOf(changed.Right(y), width, Width),
              BlockOf(y, height, Height));
  }
  return shown;
}

void ShrinkSpans(const std::uint8_t* frame, int width, int height, const RowSpans& shown, std::uint8_t* picture) {
  std::vector<std::uint8_t> row;
  const Rect box = shown.Box();
  for (int y = box.y0; y <= box.y1; ++y) {
    if (shown.Left(y) > shown.Right(y)) continue;
    ShrinkInto(frame, width, height, {shown.Left(y), y, shown.Right(y), y}, row);
    std::memcpy(picture + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + shown.Left(y), row.data(),
                row.size());
  }
}

}  // namespace platform::raster
