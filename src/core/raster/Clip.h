#pragma once
// Inside the rasterizer: the clipped pixel writers every primitive draws through, and
// the line walker shared by lines and the radii of pie slices. Not for use outside
// core/raster.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/raster/Framebuffer.h"

namespace platform::raster::detail {

using i64 = std::int64_t;
using u64 = std::uint64_t;

// Every primitive writes through Put or the spans below. They take 64-bit coordinates
// so that callers may hand over anything an int can hold (and sums of such), and they
// keep loops to the on-screen part; the pixels themselves go through Framebuffer::Set
// and SetSpans.

inline void Put(Framebuffer& fb, i64 x, i64 y, std::uint8_t color) {
  if (OnScreen(x, y)) fb.Set(static_cast<int>(x), static_cast<int>(y), color);
}

// Row y from x0 to x1, both included, either order.
inline void HorizontalSpan(Framebuffer& fb, i64 x0, i64 x1, i64 y, std::uint8_t color) {
  if (y < 0 || y >= Height) return;
  if (x0 > x1) std::swap(x0, x1);
  x0 = std::max<i64>(x0, 0);
  x1 = std::min<i64>(x1, Width - 1);
  if (x0 > x1) return;
  const Span span{static_cast<std::int16_t>(y), static_cast<std::int16_t>(x0), static_cast<std::int16_t>(x1)};
  fb.SetSpans(&span, 1, color, Rect{span.x0, span.y, span.x1, span.y});
}

// Column x from y0 to y1, both included, either order.
inline void VerticalSpan(Framebuffer& fb, i64 x, i64 y0, i64 y1, std::uint8_t color) {
  if (x < 0 || x >= Width) return;
  if (y0 > y1) std::swap(y0, y1);
  y0 = std::max<i64>(y0, 0);
  y1 = std::min<i64>(y1, Height - 1);
  for (i64 y = y0; y <= y1; ++y) fb.Set(static_cast<int>(x), static_cast<int>(y), color);
}

// Bresenham from (x1, y1) to (x2, y2), both ends included, calling plot(x, y) for each
// pixel whose major coordinate is on screen (the minor one may still be off it).
//
// Step i along the major axis (0 ≤ i ≤ n) moves the minor coordinate by
// m(i) = floor((2·i·d + n) / (2·n)), i.e. i·d/n rounded half up; d = minor extent.
// The walk starts at the first on-screen step, with m and the error term computed in
// closed form, so a line from far off screen costs no more than one across it.
template <typename Plot>
void WalkLine(i64 x1, i64 y1, i64 x2, i64 y2, Plot plot) {
  const bool xMajor = (x2 > x1 ? x2 - x1 : x1 - x2) >= (y2 > y1 ? y2 - y1 : y1 - y2);
  i64 a1 = x1, a2 = x2, b1 = y1, b2 = y2;  // a major, b minor
  i64 extent = Width;
  if (!xMajor) {
    std::swap(a1, b1);
    std::swap(a2, b2);
    extent = Height;
  }
  const i64 sa = a2 >= a1 ? 1 : -1;
  const i64 sb = b2 >= b1 ? 1 : -1;
  const i64 n = (a2 - a1) * sa;
  const i64 d = (b2 - b1) * sb;

  // Steps whose major coordinate lies in [0, extent - 1].
  i64 first = sa > 0 ? -a1 : a1 - (extent - 1);
  i64 last = sa > 0 ? extent - 1 - a1 : a1;
  first = std::max<i64>(first, 0);
  last = std::min<i64>(last, n);
  if (first > last) return;

  auto emit = [&](i64 i, i64 m) {
    const i64 a = a1 + sa * i, b = b1 + sb * m;
    if (xMajor)
      plot(a, b);
    else
      plot(b, a);
  };
  if (n == 0) {
    emit(0, 0);
    return;
  }
  // i·d fits in 64 unsigned bits: both factors are below 2^33.
  const u64 product = static_cast<u64>(first) * static_cast<u64>(d);
  i64 m = static_cast<i64>(product / static_cast<u64>(n));
  i64 f = 2 * static_cast<i64>(product % static_cast<u64>(n)) + n;  // 2·i·d + n - 2·n·m
  if (f >= 2 * n) {
    f -= 2 * n;
    ++m;
  }
  for (i64 i = first;; ++i) {
    emit(i, m);
    if (i == last) break;
    f += 2 * d;
    if (f >= 2 * n) {
      f -= 2 * n;
      ++m;
    }
  }
}

}  // namespace platform::raster::detail
