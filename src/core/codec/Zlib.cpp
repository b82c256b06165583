#include "core/codec/Zlib.h"

#include <zlib.h>

namespace platform::codec {

std::vector<std::uint8_t> ZlibCompress(const std::uint8_t* data, std::size_t size) {
  uLongf length = compressBound(static_cast<uLong>(size));
  std::vector<std::uint8_t> out(length);
  if (compress2(out.data(), &length, data, static_cast<uLong>(size), Z_DEFAULT_COMPRESSION) != Z_OK) return {};
  out.resize(length);
  return out;
}

}  // namespace platform::codec
