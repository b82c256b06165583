#include "core/raster/Draw.h"

#include <algorithm>
#include <cstdint>

#include "core/raster/Clip.h"
#include "core/raster/Font8x8.h"

namespace platform::raster {

using detail::HorizontalSpan;
using detail::i64;
using detail::Put;
using detail::VerticalSpan;

void Line(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t color) {
  detail::WalkLine(x1, y1, x2, y2, [&](i64 x, i64 y) { Put(fb, x, y, color); });
}

void RectangleOutline(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t color) {
  const i64 left = std::min(x1, x2), right = std::max(x1, x2);
  const i64 top = std::min(y1, y2), bottom = std::max(y1, y2);
  HorizontalSpan(fb, left, right, top, color);
  if (bottom != top) HorizontalSpan(fb, left, right, bottom, color);
  if (bottom - top > 1) {
    VerticalSpan(fb, left, top + 1, bottom - 1, color);
    if (right != left) VerticalSpan(fb, right, top + 1, bottom - 1, color);
  }
}

void FilledBar(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t color) {
  const i64 top = std::max<i64>(std::min(y1, y2), 0);
  const i64 bottom = std::min<i64>(std::max(y1, y2), Height - 1);
  for (i64 y = top; y <= bottom; ++y) HorizontalSpan(fb, x1, x2, y, color);
}

void Text(Framebuffer& fb, int x, int y, std::string_view text, std::uint8_t color) {
  i64 cellX = x;
  for (const char ch : text) {
    const unsigned code = static_cast<unsigned char>(ch);
    if (cellX >= Width) break;
    if (code >= 32 && code <= 126 && cellX + 8 > 0) {
      const auto& glyph = Font8x8[code - 32];
      for (int row = 0; row < 8; ++row) {
        const unsigned bits = glyph[row];
        if (bits == 0) continue;
        for (int col = 0; col < 8; ++col)
          if (bits & (0x80u >> col)) Put(fb, cellX + col, i64{y} + row, color);
      }
    }
    cellX += 8;
  }
}

// Image buffer layout: width and height as two little-endian 16-bit words, then the
// pixels row by row, one palette index per byte.
namespace {

constexpr i64 ImageHeader = 4;

struct ImageBox {
  i64 left, top, width, height;
};

ImageBox BoxOf(int x1, int y1, int x2, int y2) {
  const i64 left = std::min(x1, x2), top = std::min(y1, y2);
  return {left, top, i64{std::max(x1, x2)} - left + 1, i64{std::max(y1, y2)} - top + 1};
}

i64 BytesOf(const ImageBox& box) {
  if (box.width > 0xFFFF || box.height > 0xFFFF) return 0;
  const i64 bytes = ImageHeader + box.width * box.height;
  return bytes > 0xFFFF ? 0 : bytes;
}

}  // namespace

std::uint16_t ImageBytes(int x1, int y1, int x2, int y2) {
  return static_cast<std::uint16_t>(BytesOf(BoxOf(x1, y1, x2, y2)));
}

void Capture(const Framebuffer& fb, int x1, int y1, int x2, int y2, void* buffer) {
  if (buffer == nullptr) return;
  const ImageBox box = BoxOf(x1, y1, x2, y2);
  if (BytesOf(box) == 0) return;
  auto* out = static_cast<std::uint8_t*>(buffer);
  out[0] = static_cast<std::uint8_t>(box.width & 0xFF);
  out[1] = static_cast<std::uint8_t>(box.width >> 8);
  out[2] = static_cast<std::uint8_t>(box.height & 0xFF);
  out[3] = static_cast<std::uint8_t>(box.height >> 8);
  out += ImageHeader;
  for (i64 row = 0; row < box.height; ++row)
    for (i64 col = 0; col < box.width; ++col) {
      const i64 x = box.left + col, y = box.top + row;
      *out++ = OnScreen(x, y) ? fb.At(static_cast<int>(x), static_cast<int>(y)) : 0;
    }
}

void Stamp(Framebuffer& fb, int x, int y, const void* buffer) {
  if (buffer == nullptr) return;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  const i64 width = in[0] | (in[1] << 8);
  const i64 height = in[2] | (in[3] << 8);
  const std::uint8_t* pixels = in + ImageHeader;
  const i64 rowFrom = std::max<i64>(0, -i64{y}), rowTo = std::min<i64>(height, Height - i64{y});
  const i64 colFrom = std::max<i64>(0, -i64{x}), colTo = std::min<i64>(width, Width - i64{x});
  for (i64 row = rowFrom; row < rowTo; ++row)
    for (i64 col = colFrom; col < colTo; ++col)
      fb.Set(static_cast<int>(x + col), static_cast<int>(y + row), pixels[row * width + col]);
}

}  // namespace platform::raster
