#include "machines/real/window/Scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/raster/Shrink.h"

namespace platform::window {
namespace {

// The most window rows handed to the system as one rectangle.
constexpr int BandRows = 32;

// The window rows drawn, gathered into the rectangles handed to the system: each the
// box of the spans of up to BandRows rows, counted from the window row `top`.
class Bands {
 public:
  Bands(std::vector<SDL_Rect>& bands, int top) : bands_(bands), top_(top) { bands_.clear(); }

  // Window row `y` (rows in order, each once) drawn from column `left` to before `right`.
  void Add(int y, int left, int right) {
    if (band_.w > 0 && (y - top_) / BandRows != (band_.y - top_) / BandRows) Flush();
    if (band_.w == 0) {
      band_ = {left, y, right - left, 1};
      return;
    }
    const int bandRight = std::max(band_.x + band_.w, right);
    band_.x = std::min(band_.x, left);
    band_.w = bandRight - band_.x;
    band_.h = y - band_.y + 1;
  }

  // Hands over the last rectangle: after the last row.
  void Flush() {
    if (band_.w > 0) bands_.push_back(band_);
    band_ = {0, 0, 0, 0};
  }

 private:
  std::vector<SDL_Rect>& bands_;
  const int top_;
  SDL_Rect band_{0, 0, 0, 0};
};

// Stores `colour` as window pixel `x` of `row`, `bytes` bytes a pixel (little-endian).
void Put(std::uint8_t* row, int x, std::uint32_t colour, std::size_t bytes) {
  std::memcpy(row + static_cast<std::size_t>(x) * bytes, &colour, bytes);
}

}  // namespace

void Scaler::Draw(const std::uint8_t* frame, const raster::RowSpans& rows, const Box& box, const Pixels& pixels,
                  const std::array<std::uint32_t, 16>& colours, std::vector<SDL_Rect>& bands) {
  bands.clear();
  if (frame == nullptr || box.width <= 0 || box.height <= 0 || rows.Empty()) return;
  if (box.width <= raster::Width && box.height <= raster::Height &&
      (box.width < raster::Width || box.height < raster::Height)) {
    DrawShrunk(frame, rows, box, pixels, colours, bands);
    return;
  }
  std::array<std::uint64_t, 16> pairs{};  // each colour twice, for two words side by side
  for (std::size_t i = 0; i < colours.size(); ++i) pairs[i] = (std::uint64_t{colours[i]} << 32) | colours[i];
  const auto bytes = static_cast<std::size_t>(pixels.bytesPerPixel);
  // Where each window column takes its pixel from (nearest neighbour, at a whole
  // factor or between), worked out once for the picture's width.
  // In the usual format at a whole factor, they go without the table.
  const int factor = bytes == 4 && box.width % raster::Width == 0 ? box.width / raster::Width : 0;
  if (factor == 0) {
    columns_.resize(static_cast<std::size_t>(box.width));
    for (int x = 0; x < box.width; ++x) columns_[static_cast<std::size_t>(x)] = x * raster::Width / box.width;
  }
  // The window rows that show the changed rows; in each, the window pixels that show
  // its span, rounded outwards.
  const raster::Rect& area = rows.Box();
  const int top = box.y + area.y0 * box.height / raster::Height;
  const int bottom = box.y + ((area.y1 + 1) * box.height + raster::Height - 1) / raster::Height;
  Bands drawn(bands, top);
  int previousSourceRow = -1;
  const std::uint8_t* previousRow = nullptr;
  for (int y = top; y < bottom; ++y) {
    const int sourceRow = (y - box.y) * raster::Height / box.height;
    if (rows.Left(sourceRow) > rows.Right(sourceRow)) continue;
    const int left = box.x + rows.Left(sourceRow) * box.width / raster::Width;
    const int right = box.x + ((rows.Right(sourceRow) + 1) * box.width + raster::Width - 1) / raster::Width;
    auto* row = pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.pitch;
    const auto from = static_cast<std::size_t>(left) * bytes;
    const auto length = static_cast<std::size_t>(right - left) * bytes;
    if (sourceRow == previousSourceRow) {
      // A scaled-up row repeats the one above it.
      std::memcpy(row + from, previousRow + from, length);
    } else {
      const std::uint8_t* source = frame + static_cast<std::size_t>(sourceRow) * raster::Width;
      if (factor == 2) {
        // Each frame pixel as one store of its two words.
        std::uint8_t* pixel = row + from;
        const int last = rows.Right(sourceRow);
        for (int x = rows.Left(sourceRow); x <= last; ++x, pixel += 8) std::memcpy(pixel, &pairs[source[x] & 15], 8);
      } else if (factor > 0) {
        // Each frame pixel spread over `factor` words.
        auto* pixel = reinterpret_cast<std::uint32_t*>(row) + left;
        const int last = rows.Right(sourceRow);
        for (int x = rows.Left(sourceRow); x <= last; ++x) {
          const std::uint32_t colour = colours[source[x] & 15];
          for (int k = 0; k < factor; ++k) *pixel++ = colour;
        }
      } else if (bytes == 4) {
        // The usual format, one word a pixel.
        const int* column = columns_.data() - box.x;
        auto* pixel = reinterpret_cast<std::uint32_t*>(row);
        for (int x = left; x < right; ++x) pixel[x] = colours[source[column[x]] & 15];
      } else {
        const int* column = columns_.data() - box.x;
        for (int x = left; x < right; ++x) Put(row, x, colours[source[column[x]] & 15], bytes);
      }
      previousSourceRow = sourceRow;
      previousRow = row;
    }
    drawn.Add(y, left, right);
  }
  drawn.Flush();
}

void Scaler::DrawShrunk(const std::uint8_t* frame, const raster::RowSpans& rows, const Box& box,
                        const Pixels& pixels, const std::array<std::uint32_t, 16>& colours,
                        std::vector<SDL_Rect>& bands) {
  // The box's pixels that stand for a changed pixel, each worked out again from the
  // whole block of the picture it stands for.
  const raster::RowSpans shown = raster::ShownSpans(rows, box.width, box.height);
  const raster::Rect& area = shown.Box();
  const auto bytes = static_cast<std::size_t>(pixels.bytesPerPixel);
  Bands drawn(bands, box.y + area.y0);
  for (int y = area.y0; y <= area.y1; ++y) {
    const int left = shown.Left(y), right = shown.Right(y);
    if (left > right) continue;
    raster::ShrinkInto(frame, box.width, box.height, {left, y, right, y}, shrunk_);
    auto* row = pixels.data + static_cast<std::ptrdiff_t>(box.y + y) * pixels.pitch;
    int x = box.x + left;
    for (const std::uint8_t index : shrunk_) Put(row, x++, colours[index & 15], bytes);
    drawn.Add(box.y + y, box.x + left, box.x + right + 1);
  }
  drawn.Flush();
}

}  // namespace platform::window
