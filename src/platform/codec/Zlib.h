#pragma once
// A small zlib compressor (RFC 1950 around RFC 1951): LZ77 matches written with the
// fixed Huffman codes. Made for pictures of few colours, whose runs and repeated rows
// shrink to a few bytes; it needs no library. Pure.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::codec {

// Compresses `size` bytes into a zlib stream. `rowBytes` (0: none) is the length of a
// picture row, where a match with the row above is tried first.
std::vector<std::uint8_t> ZlibCompress(const std::uint8_t* data, std::size_t size, std::size_t rowBytes = 0);

}  // namespace platform::codec
