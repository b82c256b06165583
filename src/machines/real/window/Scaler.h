#pragma once
// The picture scaled into a window's pixels, nearest neighbour: whole factors or not,
// grown or shrunk, for the changed spans only.

#include <SDL_rect.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/raster/Framebuffer.h"
#include "machines/real/window/WindowLayout.h"

namespace platform::window {

// Pixels as a window surface holds them: rows `pitch` bytes apart, 2, 3 or 4 bytes a
// pixel, little-endian.
struct Pixels {
  std::uint8_t* data = nullptr;
  int pitch = 0;
  int bytesPerPixel = 4;
};

class Scaler {
 public:
  // Draws the spans `rows` of `frame` (640 × 480 palette indices) into `pixels`, where
  // the picture fills `box`, each index as `colours` gives it in the pixels' format.
  // Every window pixel whose source pixel is in a span is drawn (rounded outwards, so
  // that a shrunk picture misses none). Sets `bands` to the window rectangles drawn: a
  // few, each the box of up to 32 rows' spans.
  void Draw(const std::uint8_t* frame, const raster::RowSpans& rows, const Box& box, const Pixels& pixels,
            const std::array<std::uint32_t, 16>& colours, std::vector<SDL_Rect>& bands);

 private:
  std::vector<int> columns_;  // for each window column, its picture column
};

}  // namespace platform::window
