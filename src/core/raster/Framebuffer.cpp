#include "core/raster/Framebuffer.h"

#include <cstring>

namespace raster {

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
// writing them.
void FillRow(std::uint8_t* at, int length, std::uint8_t value) {
  if (length > 16) {
    std::memset(at, value, static_cast<std::size_t>(length));
    return;
  }
  for (int i = 0; i < length; ++i) at[i] = value;
}

}  // namespace

void Framebuffer::SetSpans(const Span* spans, std::size_t count, std::uint8_t color) {
  for (std::size_t i = 0; i < count; ++i) {
    const Span& s = spans[i];
    FillRow(&pixels_[Index(s.x0, s.y)], s.x1 - s.x0 + 1, color);
    dirty_.Add(s.x0, s.x1, s.y);
  }
}

}  // namespace raster
