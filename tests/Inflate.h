#pragma once
// Reads a zlib stream back for the tests, through zlib's inflater, which checks the
// stream's Adler-32.

#include <zlib.h>

#include <cstdint>
#include <vector>

// The bytes the stream holds; empty when it is not one whole, valid zlib stream.
inline std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& z) {
  std::vector<std::uint8_t> out;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {};
  stream.next_in = const_cast<Bytef*>(z.data());
  stream.avail_in = static_cast<uInt>(z.size());
  std::uint8_t chunk[1 << 16];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
  }
  const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  return whole ? out : std::vector<std::uint8_t>{};
}
