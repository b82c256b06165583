#pragma once
// The terminal display's sixel mode: exact pixels as sixel images of the parts of the
// picture that changed, each rounded out to whole cells (a sixel starts at a cell's
// corner). The images go through libsixel: palette pixels in the exact 16 colours (no
// dithering, no quantising), each image defining only the colours it uses. The
// colours go as percentages, as sixels have them. Below 1:1 the picture is shrunk
// (core/raster/Shrink.h) and its texts are characters over it (CellTexts.h), written
// again after each image that covers their cells, which the terminal gives to the image.
//
// Why libsixel beside libchafa, which draws the symbols and can write sixels too:
// libchafa (1.12) makes its own palette for a sixel image and cannot be given ours.
// Asked for a picture of exactly the 16 colours, undithered, it answers with a palette
// of over a hundred entries, many of them blends that are none of the 16 (66;0;27,
// 100;33;77 in percent). libsixel takes the palette as we give it.

#include <cstdint>
#include <memory>
#include <string>

#include "machines/real/termdisplay/TermDisplay.h"

namespace platform::termdisplay {

// The mode, and its entry in the display table.
extern const TerminalMode SixelMode;
std::unique_ptr<Display> OpenSixel(bool named);

// Appends one sixel image of `width` × `height` palette indices (0 to 15), read from
// `pixels` with `stride` bytes between rows. False when libsixel failed (nothing is
// appended then).
bool AppendSixel(std::string& out, const std::uint8_t* pixels, int width, int height, int stride);

}  // namespace platform::termdisplay
