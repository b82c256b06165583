// zlib streams for the programs the web build runs at build time under node (the
// icon maker): node's own zlib, in place of the system's the native build links.

#include <emscripten.h>

#include "core/codec/Zlib.h"

namespace platform::codec {
namespace {

// clang-format off
EM_JS(int, JsDeflate, (const std::uint8_t* data, int size, std::uint8_t* out, int room), {
  const stream = require('zlib').deflateSync(HEAPU8.subarray(data, data + size));
  if (stream.length > room) return -1;
  HEAPU8.set(stream, out);
  return stream.length;
});
// clang-format on

}  // namespace

std::vector<std::uint8_t> ZlibCompress(const std::uint8_t* data, std::size_t size) {
  // At worst zlib stores the data: a few bytes a block of it more.
  std::vector<std::uint8_t> out(size + size / 8 + 64);
  const int length = JsDeflate(data, static_cast<int>(size), out.data(), static_cast<int>(out.size()));
  if (length < 0) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace platform::codec
