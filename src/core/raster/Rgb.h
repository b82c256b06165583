#pragma once
// A palette colour as its red, green and blue bytes, for the displays and pictures
// that take RGB.

#include <cstdint>

#include "core/raster/Framebuffer.h"

namespace platform::raster {

struct Rgb {
  std::uint8_t r, g, b;
};

// Palette colour `color` (its low four bits).
inline Rgb RgbOf(std::uint8_t color) {
  const std::uint32_t c = Palette[color & 15];
  return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
}

// Writes the colour's three bytes at `out`; returns the place after them.
inline std::uint8_t* PutRgb(std::uint8_t* out, std::uint8_t color) {
  const Rgb rgb = RgbOf(color);
  out[0] = rgb.r;
  out[1] = rgb.g;
  out[2] = rgb.b;
  return out + 3;
}

}  // namespace platform::raster
