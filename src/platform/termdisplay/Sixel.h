#pragma once
// Sixel images of parts of the picture, through libsixel: palette pixels in the exact
// 16 colours (no dithering, no quantising), each image defining only the colours it
// uses. The colours go as percentages, as sixels have them.

#include <cstdint>
#include <string>

namespace platform::termdisplay {

// Appends one sixel image of `width` × `height` palette indices (0 to 15), read from
// `pixels` with `stride` bytes between rows. False when libsixel failed (nothing is
// appended then).
bool AppendSixel(std::string& out, const std::uint8_t* pixels, int width, int height, int stride);

}  // namespace platform::termdisplay
