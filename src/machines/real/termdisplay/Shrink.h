#pragma once
// Shrinking the picture for a terminal with fewer pixels than it. Each shown pixel
// stands for a block of the picture's pixels, the blocks tiling the picture (one or
// more pixels each way), and takes the block's strongest colour: the most frequent one
// that is not black. So every drawn pixel leaves its mark, and a one-pixel line stays
// a line, unbroken, in its own colour. The symbols display shrinks by the same rule.
// Pure.

#include <array>
#include <cstdint>
#include <vector>

#include "core/raster/Framebuffer.h"

namespace platform::termdisplay {

// Of the colours counted (how many pixels of each palette index): the most frequent
// one that is not black, the higher index on a tie; black only where nothing else is.
std::uint8_t StrongestOf(const std::array<int, 16>& count);

// Along one axis, `shown` pixels (1 to `full`) standing for `full` ones: the first of
// the full pixels that shown pixel `d` stands for (d = shown gives `full`).
constexpr int BlockStart(int d, int shown, int full) { return d * full / shown; }

// The shown pixel that stands for full pixel `p`.
constexpr int BlockOf(int p, int shown, int full) { return ((p + 1) * shown - 1) / full; }

// The pixels of `shown`, a rectangle of the 640 × 480 `frame` shrunk to `width` ×
// `height`, into `out` row by row (palette indices).
void ShrinkInto(const std::uint8_t* frame, int width, int height, const raster::Rect& shown,
                std::vector<std::uint8_t>& out);

}  // namespace platform::termdisplay
