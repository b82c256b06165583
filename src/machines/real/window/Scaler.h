#pragma once
// The picture scaled into a window's pixels, for the changed spans only: grown
// nearest neighbour (at a whole factor or between), shrunk by the rule of the
// terminal's pixel modes and the page (core/raster/Shrink.h), so that every line keeps
// showing.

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
  // A box smaller than the picture (narrower, lower or both, and larger neither way)
  // shows each window pixel as the strongest colour of the block of picture pixels it
  // stands for (raster::ShrinkInto); every window pixel whose block holds a pixel of a
  // span is drawn again from its whole block. Any other box (PictureBox's keep the
  // picture's shape: one as large as it or larger) shows each window pixel's nearest
  // picture pixel; every window pixel whose picture pixel is in a span is drawn
  // (rounded outwards). Sets `bands` to the window rectangles drawn: a few, each the
  // box of up to 32 rows' spans.
  void Draw(const std::uint8_t* frame, const raster::RowSpans& rows, const Box& box, const Pixels& pixels,
            const std::array<std::uint32_t, 16>& colours, std::vector<SDL_Rect>& bands);

 private:
  void DrawShrunk(const std::uint8_t* frame, const raster::RowSpans& rows, const Box& box,
                  const Pixels& pixels, const std::array<std::uint32_t, 16>& colours,
                  std::vector<SDL_Rect>& bands);

  std::vector<int> columns_;          // for each window column, its picture column
  std::vector<std::uint8_t> shrunk_;  // a row of the shrunk picture's palette indices
};

}  // namespace platform::window
