#pragma once
// Shrinking the picture for a display with fewer pixels than it (a terminal's pixel
// modes, the page's canvas below one device pixel per pixel). Each shown pixel stands
// for a block of the picture's pixels, the blocks tiling the picture (one or more
// pixels each way), and takes the block's strongest colour: the most frequent one that
// is not black. So every drawn pixel leaves its mark, and a one-pixel line stays a
// line, unbroken, in its own colour. The terminal's symbols shrink by the same rule.

#include <array>
#include <cstdint>
#include <vector>

#include "core/raster/Framebuffer.h"

namespace platform::raster {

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
void ShrinkInto(const std::uint8_t* frame, int width, int height, const Rect& shown,
                std::vector<std::uint8_t>& out);

// The shown pixels of the picture shrunk to `width` × `height` that stand for a pixel
// of `changed`: what has to be shrunk again after those changed.
RowSpans ShownSpans(const RowSpans& changed, int width, int height);

// Shrinks the pixels of `shown` (spans of the shown picture) again into `picture`, the
// whole shrunk picture: `width` × `height` palette indices, row by row.
void ShrinkSpans(const std::uint8_t* frame, int width, int height, const RowSpans& shown, std::uint8_t* picture);

}  // namespace platform::raster
