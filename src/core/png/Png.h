#pragma once
// A small PNG writer for pictures of the framebuffer, for people to look at: test
// failures, font specimens, screenshots from benchmarks, the program's icons. The
// pixels go through zlib.

#include <cstdint>
#include <string>

namespace platform::raster {

// Writes width × height palette indices (row by row, through raster::Palette) as an
// RGB PNG at path, each pixel drawn as a scale × scale square. Returns false when the
// arguments make no picture (null pixels, a size or scale below 1, a picture over
// 2^28 pixels), zlib has no memory for it, or the file cannot be written.
bool WritePng(const std::string& path, const std::uint8_t* indices, int width, int height,
              int scale = 1);

// Writes width × height pixels of 4 bytes each (red, green, blue, alpha), row by row
// from the top, as an RGBA PNG at path. False as above.
bool WritePngRgba(const std::string& path, const std::uint8_t* rgba, int width, int height);

}  // namespace platform::raster
