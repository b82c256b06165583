#include "machines/real/termdisplay/Sixel.h"

#include <sixel.h>

#include <array>
#include <memory>
#include <vector>

#include "core/raster/Rgb.h"
#include "core/raster/Shrink.h"
#include "machines/real/termdisplay/CellTexts.h"
#include "machines/real/termdisplay/CellWriter.h"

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

namespace {

class SixelEncoder final : public Encoder {
 public:
  explicit SixelEncoder(const Choice& choice) : texts_(choice.colors) {}

  void Draw(std::string& out, const std::uint8_t* frame, const raster::TextLog& texts,
            const raster::RowSpans& changed, bool whole, const Layout& layout) override {
    // One image of the cells round the whole change: each sixel costs its own header
    // and palette, which the few cells of a thin wedge's rows would not repay. Below
    // 1:1 the texts go as characters, over the picture drawn under them.
    raster::Rect area = changed.Box();
    frame = texts_.Before(out, frame, texts, area, whole, layout);
    const raster::Rect patch = RoundToCells(Shown(area, layout), layout);
    if (patch.Empty()) return;
    const int column0 = patch.x0 / layout.cellWidth, row0 = patch.y0 / layout.cellHeight;
    const int w = patch.x1 - patch.x0 + 1, h = patch.y1 - patch.y0 + 1;
    const std::uint8_t* pixels = nullptr;
    int stride = raster::Width;
    if (!Shrunk(layout)) {
      pixels = frame + static_cast<std::size_t>(patch.y0) * raster::Width + patch.x0;
    } else {
      raster::ShrinkInto(frame, layout.width, layout.height, patch, shrunk_);
      pixels = shrunk_.data();
      stride = w;
    }
    AppendMoveTo(out, row0, column0);
    AppendSixel(out, pixels, w, h, stride);
    texts_.After(out, patch, layout);
  }

 private:
  CellTexts texts_;
  std::vector<std::uint8_t> shrunk_;  // the patch's shown pixels
};

}  // namespace

const TerminalMode SixelMode{
    true, TakesSixels, [](const Choice& choice) -> std::unique_ptr<Encoder> { return std::make_unique<SixelEncoder>(choice); }};

std::unique_ptr<Display> OpenSixel(bool named) { return OpenMode(SixelMode, named); }

}  // namespace platform::termdisplay
