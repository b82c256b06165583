#pragma once
// Reads what the framebuffer shows: text in the 8 × 8 font, by matching each cell
// against the font's glyphs, and simple pixel facts.

#include <cstdint>
#include <string>

#include "core/raster/Font8x8.h"
#include "core/raster/Framebuffer.h"

// The characters of `length` cells starting at (x, y), in colour `color`: each cell's
// pixels of that colour must match a glyph exactly; '?' where none does.
inline std::string ReadText(const platform::raster::Framebuffer& fb, int x, int y, int length, std::uint8_t color) {
  std::string text;
  for (int cell = 0; cell < length; ++cell) {
    char found = '?';
    for (int c = 32; c <= 126 && found == '?'; ++c) {
      const auto& glyph = platform::raster::Font8x8[static_cast<std::size_t>(c - 32)];
      bool same = true;
      for (int row = 0; row < 8 && same; ++row)
        for (int col = 0; col < 8 && same; ++col) {
          const int px = x + cell * 8 + col, py = y + row;
          const bool lit = platform::raster::OnScreen(px, py) && fb.At(px, py) == color;
          same = lit == (((glyph[static_cast<std::size_t>(row)] >> (7 - col)) & 1) != 0);
        }
      if (same) found = static_cast<char>(c);
    }
    text += found;
  }
  return text;
}

// How many pixels of the box (corners included) have the colour.
inline int CountColor(const platform::raster::Framebuffer& fb, int x0, int y0, int x1, int y1, std::uint8_t color) {
  int count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (platform::raster::OnScreen(x, y) && fb.At(x, y) == color) ++count;
  return count;
}
