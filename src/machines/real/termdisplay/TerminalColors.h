#pragma once
// The palette's colours as a terminal takes them: in true colour, as the nearest of
// the 256-colour palette's fixed 240, or as the terminal's own 16. Pure.

#include <cstdint>
#include <string>

#include "machines/real/termdisplay/Detect.h"

namespace platform::termdisplay {

// Palette colour `index` (0 to 15) in `colors`: 0xRRGGBB in true colour, else the
// palette index (16 to 255, or 0 to 15).
std::int32_t TerminalColor(Colors colors, std::uint8_t index);

// The SGR parameters that make `color` (as TerminalColor gives it) the foreground or
// the background.
std::string ColorCode(Colors colors, bool background, std::int32_t color);

}  // namespace platform::termdisplay
