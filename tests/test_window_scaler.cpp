// The picture scaled into a window's pixels: grown, every window pixel shows its
// nearest picture pixel, at whole factors and between them; shrunk, the strongest
// colour of the block it stands for, so that lines and letters keep every stroke; in
// each pixel size; only the changed spans are drawn, and the rectangles handed over
// cover them.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/raster/Draw.h"
#include "core/raster/Shrink.h"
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

// A surface of `width` × `height` pixels, `bytes` a pixel, rows `pitch` bytes apart,
// every pixel Untouched.
std::vector<std::uint8_t> Blank(int width, int height, int bytes, int pitch) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      std::memcpy(pixels.data() + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * bytes,
                  &Untouched, bytes);
  return pixels;
}

// A window's surface, and where the picture goes in it.
struct Case {
  const char* name;
  int surfaceWidth, surfaceHeight;
  Box box;
  int bytes;  // a pixel
};

bool InBands(const std::vector<SDL_Rect>& bands, int x, int y) {
  for (const SDL_Rect& r : bands)
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  return false;
}

}  // namespace

TEST(WindowScaler, EveryWindowPixelShowsItsNearestPicturePixel) {
  const Case cases[] = {
      {"1x", 640, 480, {0, 0, 640, 480}, 4},
      {"2x", 1280, 960, {0, 0, 1280, 960}, 4},
      {"2x from an odd row", 1282, 963, {1, 1, 1280, 960}, 4},
      {"3x with bars", 1930, 1450, {5, 5, 1920, 1440}, 4},
      {"between 1x and 2x", 1001, 601, {100, 0, 801, 601}, 4},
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
      std::vector<std::uint8_t> pixels = Blank(c.surfaceWidth, c.surfaceHeight, c.bytes, pitch);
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

// Smaller than the picture (a window dragged down, a screensaver's preview), each
// window pixel takes the strongest colour of the block of picture pixels it stands
// for, as the terminal's pixel modes and the page shrink it: a one-pixel box outline
// keeps all four sides unbroken and every stroke of a row of letters stays. A draw of
// the spans that changed leaves what a whole draw of the new picture leaves.
TEST(WindowScaler, ShrunkEveryDrawnPixelLeavesItsMark) {
  namespace raster = platform::raster;
  const Case cases[] = {
      {"400 × 300, a screensaver's preview", 400, 300, {0, 0, 400, 300}, 4},
      {"320 × 240, the smallest window", 320, 240, {0, 0, 320, 240}, 4},
      {"400 × 300 with bars, three bytes a pixel", 420, 310, {10, 5, 400, 300}, 3},
      {"639 × 479, two bytes a pixel", 639, 479, {0, 0, 639, 479}, 2},
  };
  constexpr std::uint8_t Outline = 10, Letters = 14;
  raster::Framebuffer before;
  raster::RectangleOutline(before, 101, 51, 538, 428, Outline);
  raster::Text(before, 283, 237, "1/2/2027", Letters);
  // The next picture: the date written again, one of its digits changed.
  raster::Framebuffer after = before;
  after.ForgetChanges();
  raster::FilledBar(after, 283, 237, 283 + 8 * 8 - 1, 244, 0);
  raster::Text(after, 283, 237, "1/3/2027", Letters);
  const std::array<std::uint32_t, 16> colours = Colours();
  for (const Case& c : cases) {
    const int pitch = c.surfaceWidth * c.bytes + 4;
    const std::uint32_t mask = c.bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * c.bytes)) - 1;
    const auto shown = [&](const std::vector<std::uint8_t>& pixels, int x, int y) {
      return PixelAt(pixels, pitch, c.bytes, c.box.x + x, c.box.y + y);
    };
    Scaler scaler;
    std::vector<SDL_Rect> bands;
    std::vector<std::uint8_t> whole = Blank(c.surfaceWidth, c.surfaceHeight, c.bytes, pitch);
    scaler.Draw(before.Pixels(), raster::RowSpans::Screen(), c.box, {whole.data(), pitch, c.bytes}, colours,
                bands);

    // Every picture pixel drawn shows in its colour at the window pixel standing for it
    // (the outline and the letters are far apart: no block holds both).
    int lost = 0;
    for (int y = 0; y < raster::Height; ++y)
      for (int x = 0; x < raster::Width; ++x)
        if (const std::uint8_t colour = before.At(x, y); colour != 0)
          lost += shown(whole, raster::BlockOf(x, c.box.width, raster::Width),
                        raster::BlockOf(y, c.box.height, raster::Height)) != (colours[colour] & mask);
    EXPECT_EQ(lost, 0) << c.name << ": picture pixels that left no mark";

    // Each window pixel as the shrinking rule gives it; nothing drawn outside the box.
    std::vector<std::uint8_t> rule;
    raster::ShrinkInto(before.Pixels(), c.box.width, c.box.height, {0, 0, c.box.width - 1, c.box.height - 1},
                       rule);
    int wrong = 0, outside = 0;
    for (int y = 0; y < c.surfaceHeight; ++y) {
      for (int x = 0; x < c.surfaceWidth; ++x) {
        const int bx = x - c.box.x, by = y - c.box.y;
        const std::uint32_t got = PixelAt(whole, pitch, c.bytes, x, y);
        if (bx < 0 || bx >= c.box.width || by < 0 || by >= c.box.height) outside += got != (Untouched & mask);
        else wrong += got != (colours[rule[static_cast<std::size_t>(by * c.box.width + bx)]] & mask);
      }
    }
    EXPECT_EQ(wrong, 0) << c.name << ": window pixels not as the shrinking rule gives them";
    EXPECT_EQ(outside, 0) << c.name << ": pixels drawn outside the picture's box";

    // The changed spans drawn over the first picture, against the second drawn whole.
    std::vector<std::uint8_t> changed = whole;
    scaler.Draw(after.Pixels(), after.DirtyRows(), c.box, {changed.data(), pitch, c.bytes}, colours, bands);
    const std::vector<SDL_Rect> changedBands = bands;
    std::vector<std::uint8_t> again = Blank(c.surfaceWidth, c.surfaceHeight, c.bytes, pitch);
    scaler.Draw(after.Pixels(), raster::RowSpans::Screen(), c.box, {again.data(), pitch, c.bytes}, colours,
                bands);
    int differ = 0, missed = 0, redrawn = 0;
    for (int y = 0; y < c.surfaceHeight; ++y) {
      for (int x = 0; x < c.surfaceWidth; ++x) {
        const std::uint32_t got = PixelAt(changed, pitch, c.bytes, x, y);
        differ += got != PixelAt(again, pitch, c.bytes, x, y);
        if (got != PixelAt(whole, pitch, c.bytes, x, y)) {
          ++redrawn;
          missed += !InBands(changedBands, x, y);
        }
      }
    }
    EXPECT_GT(redrawn, 0) << c.name << ": the changed digit was not drawn";
    EXPECT_EQ(differ, 0) << c.name << ": the changed spans drawn differ from the whole picture drawn";
    EXPECT_EQ(missed, 0) << c.name << ": drawn pixels outside the rectangles handed over";
  }
}
