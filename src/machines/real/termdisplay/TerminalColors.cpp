#include "machines/real/termdisplay/TerminalColors.h"

#include <array>

#include "core/raster/Framebuffer.h"
#include "core/raster/Rgb.h"

namespace platform::termdisplay {
namespace {

// The PC colours as the terminal's own 16 (ANSI order: red before blue).
constexpr std::array<std::uint8_t, 16> AnsiOf{0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The nearest of the 240 colours of the 256-colour palette that do not depend on the
// terminal's settings: the 6 × 6 × 6 cube (16 to 231) and the grey ramp (232 to 255).
std::int32_t Nearest240(raster::Rgb rgb) {
  static constexpr std::array<int, 6> levels{0, 95, 135, 175, 215, 255};
  const int r = rgb.r, g = rgb.g, b = rgb.b;
  int best = 16, bestDistance = 1 << 30;
  auto consider = [&](int index, int cr, int cg, int cb) {
    const int d = (r - cr) * (r - cr) + (g - cg) * (g - cg) + (b - cb) * (b - cb);
    if (d < bestDistance) {
      bestDistance = d;
      best = index;
    }
  };
  for (std::size_t i = 0; i < 216; ++i) consider(16 + static_cast<int>(i), levels[i / 36], levels[i / 6 % 6], levels[i % 6]);
  for (int i = 0; i < 24; ++i) consider(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
  return best;
}

}  // namespace

std::int32_t TerminalColor(Colors colors, std::uint8_t index) {
  return colors == Colors::True         ? static_cast<std::int32_t>(raster::Palette[index & 15])
         : colors == Colors::Indexed256 ? Nearest240(raster::RgbOf(index))
                                        : AnsiOf[index & 15];
}

std::string ColorCode(Colors colors, bool background, std::int32_t color) {
  switch (colors) {
    case Colors::True:
      return (background ? "48;2;" : "38;2;") + std::to_string(color >> 16 & 255) + ';' +
             std::to_string(color >> 8 & 255) + ';' + std::to_string(color & 255);
    case Colors::Indexed256:
      return (background ? "48;5;" : "38;5;") + std::to_string(color);
    case Colors::Indexed16:
      return std::to_string((color < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + color % 8);
  }
  return {};
}

}  // namespace platform::termdisplay
