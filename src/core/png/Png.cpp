#include "core/png/Png.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <string_view>
#include <vector>

#include "core/codec/Zlib.h"
#include "core/raster/Framebuffer.h"
#include "core/raster/Rgb.h"

namespace platform::raster {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBig32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Length, type, data, CRC over type and data.
void PutChunk(Bytes& out, std::string_view type, const Bytes& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

constexpr long long MaxPixels = 1LL << 28;

// The file: `raw` holds the scan lines, each a filter byte (0, none) and then
// `channels` bytes a pixel (3: RGB, 4: RGBA).
bool WriteFile(const std::string& path, const Bytes& raw, long long width, long long height, int channels) {
  Bytes header;
  PutBig32(header, static_cast<std::uint32_t>(width));
  PutBig32(header, static_cast<std::uint32_t>(height));
  const std::uint8_t colourType = channels == 4 ? 6 : 2;
  header.insert(header.end(), {8, colourType, 0, 0, 0});  // 8 bits, deflate, no filter, no interlace

  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  const Bytes packed = platform::codec::ZlibCompress(raw.data(), raw.size());
  if (packed.empty()) return false;
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(file);
}

}  // namespace

bool WritePng(const std::string& path, const std::uint8_t* indices, int width, int height,
              int scale) {
  if (indices == nullptr || width < 1 || height < 1 || scale < 1) return false;
  const long long outWidth = static_cast<long long>(width) * scale;
  const long long outHeight = static_cast<long long>(height) * scale;
  if (outWidth * outHeight > MaxPixels) return false;

  // Scan lines, each with filter type 0 (none) and then RGB triples.
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(outHeight * (1 + 3 * outWidth)));
  for (int y = 0; y < height; ++y) {
    Bytes line{0};
    for (int x = 0; x < width; ++x) {
      const Rgb rgb = RgbOf(indices[static_cast<std::size_t>(y) * width + x]);
      for (int i = 0; i < scale; ++i) line.insert(line.end(), {rgb.r, rgb.g, rgb.b});
    }
    for (int i = 0; i < scale; ++i) raw.insert(raw.end(), line.begin(), line.end());
  }

  return WriteFile(path, raw, outWidth, outHeight, 3);
}

bool WritePngRgba(const std::string& path, const std::uint8_t* rgba, int width, int height) {
  if (rgba == nullptr || width < 1 || height < 1) return false;
  if (static_cast<long long>(width) * height > MaxPixels) return false;
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + rowBytes));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * rowBytes;
    raw.insert(raw.end(), row, row + rowBytes);
  }
  return WriteFile(path, raw, width, height, 4);
}

}  // namespace platform::raster
