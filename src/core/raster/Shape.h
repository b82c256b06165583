#pragma once
// A drawing primitive as the graphics service was asked for it, with its colours:
// enough to compare it with the next one and to draw it again elsewhere. Text and
// image stamps are not kept as shapes (kind Other): nothing is drawn for them here.

#include <cstdint>

#include "core/raster/Framebuffer.h"

namespace platform::raster {

struct Shape {
  enum class Kind : std::uint8_t { Other, Pixel, Rectangle, Bar, Circle, PieSlice };

  Kind kind = Kind::Other;
  int x = 0, y = 0;                          // a corner, a centre, the pixel
  int x2 = 0, y2 = 0;                        // the other corner (Rectangle, Bar)
  int startDeg = 0, endDeg = 0, radius = 0;  // Circle (radius), PieSlice
  std::uint8_t color = 0;                    // outline, or the pixel's colour
  std::uint8_t fill = 0;                     // Bar, PieSlice

  // Same primitive at the same place and size, whatever the colours.
  bool SameOutline(const Shape& other) const {
    return kind == other.kind && x == other.x && y == other.y && x2 == other.x2 && y2 == other.y2 &&
           startDeg == other.startDeg && endDeg == other.endDeg && radius == other.radius;
  }
  // Every colour it draws in is black.
  bool Black() const { return color == 0 && fill == 0; }
};

// Draws the shape as the graphics service does; kind Other draws nothing.
void Draw(Framebuffer& fb, const Shape& shape);

}  // namespace platform::raster
