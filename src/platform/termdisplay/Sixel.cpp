#include "platform/termdisplay/Sixel.h"

#include <sixel.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/raster/Rgb.h"

namespace platform::termdisplay {
namespace {

int Collect(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return size;
}

struct OutputDeleter {
  void operator()(sixel_output_t* output) const { sixel_output_unref(output); }
};
struct DitherDeleter {
  void operator()(sixel_dither_t* dither) const { sixel_dither_unref(dither); }
};

}  // namespace

bool AppendSixel(std::string& out, const std::uint8_t* pixels, int width, int height, int stride) {
  if (width <= 0 || height <= 0) return true;
  // The colours used, numbered in order of first use.
  std::array<int, 16> slot;
  slot.fill(-1);
  std::vector<std::uint8_t> compact(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::vector<unsigned char> palette;
  std::size_t at = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t color = row[x] & 15;
      if (slot[color] < 0) {
        slot[color] = static_cast<int>(palette.size() / 3);
        const raster::Rgb rgb = raster::RgbOf(color);
        palette.insert(palette.end(), {rgb.r, rgb.g, rgb.b});
      }
      compact[at++] = static_cast<std::uint8_t>(slot[color]);
    }
  }
  std::string encoded;
  sixel_output_t* rawOutput = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&rawOutput, Collect, &encoded, nullptr))) return false;
  const std::unique_ptr<sixel_output_t, OutputDeleter> output(rawOutput);
  sixel_dither_t* rawDither = nullptr;
  const int colors = static_cast<int>(palette.size() / 3);
  if (SIXEL_FAILED(sixel_dither_new(&rawDither, colors, nullptr))) return false;
  const std::unique_ptr<sixel_dither_t, DitherDeleter> dither(rawDither);
  sixel_dither_set_palette(dither.get(), palette.data());
  sixel_dither_set_pixelformat(dither.get(), SIXEL_PIXELFORMAT_PAL8);
  sixel_dither_set_diffusion_type(dither.get(), SIXEL_DIFFUSE_NONE);
  if (SIXEL_FAILED(sixel_encode(compact.data(), width, height, 8, dither.get(), output.get()))) return false;
  out += encoded;
  return true;
}

}  // namespace platform::termdisplay
