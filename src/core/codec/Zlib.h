#pragma once
// zlib streams (RFC 1950) through the system's zlib, for the PNG pictures and the
// kitty graphics protocol's frames.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::codec {

// Compresses `size` bytes into a zlib stream at zlib's default level (pictures of few
// colours, whose runs and repeated rows shrink to a few bytes). Empty when zlib had
// no memory for it.
std::vector<std::uint8_t> ZlibCompress(const std::uint8_t* data, std::size_t size);

}  // namespace platform::codec
