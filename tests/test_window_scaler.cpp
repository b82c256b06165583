// The picture scaled into a window's pixels: every window pixel shows its nearest
// picture pixel, at whole factors and between them, grown and shrunk, in each pixel
// size; only the changed spans are drawn, and the rectangles handed over cover them.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machines/real/window/Scaler.h"

using namespace platform;
using namespace platform::window;

namespace {

// A picture whose every pixel differs from its neighbours.
std::vector<std::uint8_t> Picture() {
  std::vector<std::uint8_t> frame(platform::raster::Width * platform::raster::Height);
  for (int y = 0; y < platform::raster::Height; ++y)
    for (int x = 0; x < platform::raster::Width; ++x) frame[static_cast<std::size_t>(y * platform::raster::Width + x)] = (x * 3 + y * 5) % 16;
  return frame;
}

// Each palette index's value in the window's format: distinct, and not the fill.
std::array<std::uint32_t, 16> Colours() {
  std::array<std::uint32_t, 16> colours{};
  for (std::uint32_t i = 0; i < 16; ++i) colours[i] = 0x10203 * (i + 1);
  return colours;
}

constexpr std::uint32_t Untouched = 0xEEEEEE;

std::uint32_t PixelAt(const std::vector<std::uint8_t>& pixels, int pitch, int bytes, int x, int y) {
  std::uint32_t value = 0;
  std::memcpy(&value, pixels.data() + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * bytes, bytes);
  return value;
}

bool InBands(const std::vector<SDL_Rect>& bands, int x, int y) {
  for (const SDL_Rect& r : bands)
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  return false;
}

}  // namespace

TEST(WindowScaler, EveryWindowPixelShowsItsNearestPicturePixel) {
  struct Case {
    const char* name;
    int surfaceWidth, surfaceHeight;
    Box box;
    int bytes;
  };
  const Case cases[] = {
      {"1x", 640, 480, {0, 0, 640, 480}, 4},
      {"2x", 1280, 960, {0, 0, 1280, 960}, 4},
      {"3x with bars", 1930, 1450, {5, 5, 1920, 1440}, 4},
      {"between 1x and 2x", 1001, 601, {100, 0, 801, 601}, 4},
      {"shrunk", 400, 300, {0, 0, 400, 300}, 4},
      {"2x, three bytes a pixel", 1280, 960, {0, 0, 1280, 960}, 3},
      {"between, two bytes a pixel", 800, 600, {0, 0, 800, 600}, 2},
  };
  const std::vector<std::uint8_t> frame = Picture();
  const std::array<std::uint32_t, 16> colours = Colours();
  // The whole picture, and a few spans: a row's middle, a single pixel, the last column.
  platform::raster::RowSpans some;
  some.Add(100, 300, 50);
  some.Add(0, 0, 0);
  some.Add(639, 479);
  some.Add(platform::raster::Rect{200, 200, 210, 260});
  for (const platform::raster::RowSpans& spans : {platform::raster::RowSpans::Screen(), some}) {
    for (const Case& c : cases) {
      const int pitch = c.surfaceWidth * c.bytes + 4;
      std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * c.surfaceHeight);
      for (int y = 0; y < c.surfaceHeight; ++y)
        for (int x = 0; x < c.surfaceWidth; ++x)
          std::memcpy(pixels.data() + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * c.bytes,
                      &Untouched, c.bytes);
      Scaler scaler;
      std::vector<SDL_Rect> bands;
      scaler.Draw(frame.data(), spans, c.box, {pixels.data(), pitch, c.bytes}, colours, bands);
      const std::uint32_t mask = c.bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * c.bytes)) - 1;
      int wrong = 0, missed = 0, outside = 0;
      for (int y = 0; y < c.surfaceHeight; ++y) {
        for (int x = 0; x < c.surfaceWidth; ++x) {
          const std::uint32_t got = PixelAt(pixels, pitch, c.bytes, x, y);
          const bool inBox = x >= c.box.x && x < c.box.x + c.box.width && y >= c.box.y && y < c.box.y + c.box.height;
          if (!inBox) {
            outside += got != (Untouched & mask);
            continue;
          }
          const int sx = (x - c.box.x) * platform::raster::Width / c.box.width;
          const int sy = (y - c.box.y) * platform::raster::Height / c.box.height;
          const bool changed = spans.Left(sy) <= sx && sx <= spans.Right(sy);
          if (!changed) continue;  // may be drawn (a span rounded outwards), need not be
          wrong += got != (colours[frame[static_cast<std::size_t>(sy * platform::raster::Width + sx)]] & mask);
          missed += !InBands(bands, x, y);
        }
      }
      EXPECT_EQ(wrong, 0) << c.name;
      EXPECT_EQ(missed, 0) << c.name << ": drawn pixels outside the rectangles handed over";
      EXPECT_EQ(outside, 0) << c.name << ": pixels drawn outside the picture's box";
    }
  }
}
