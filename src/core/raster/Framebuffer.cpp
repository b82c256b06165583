#include "core/raster/Framebuffer.h"

#include <cstring>

namespace platform::raster {

const std::array<std::uint32_t, 16> Palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void Framebuffer::Clear() {
  pixels_.fill(0);
  dirty_ = RowSpans::Screen();
}

namespace {

// Most spans of a pie slice are a few pixels long: a call to memset costs more than
// writing them, and writing them byte by byte more than a few overlapping words.
void FillRow(std::uint8_t* at, int length, std::uint8_t value) {
  const auto n = static_cast<std::size_t>(length);
  if (n > 32) {
    std::memset(at, value, n);
  } else if (n >= 8) {
    const std::uint64_t word = 0x0101010101010101ULL * value;
    for (std::size_t i = 0; i + 8 < n; i += 8) std::memcpy(at + i, &word, 8);
    std::memcpy(at + n - 8, &word, 8);
  } else if (n >= 4) {
    const std::uint32_t word = 0x01010101U * value;
    std::memcpy(at, &word, 4);
    std::memcpy(at + n - 4, &word, 4);
  } else {
    // 1 to 3 bytes: the first, the middle and the last cover them.
    at[0] = value;
    at[n / 2] = value;
    at[n - 1] = value;
  }
}

}  // namespace

void Framebuffer::SetSpans(const Span* spans, std::size_t count, std::uint8_t color, const Rect& box) {
  std::uint8_t* const pixels = pixels_.data();
  for (std::size_t i = 0; i < count; ++i) {
    const Span& s = spans[i];
    FillRow(pixels + Index(s.x0, s.y), s.x1 - s.x0 + 1, color);
    dirty_.Widen(s.x0, s.x1, s.y);
  }
  dirty_.AddBox(box);
}

}  // namespace platform::raster
