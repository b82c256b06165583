#pragma once
// Base64 (the standard alphabet, with padding), for the kitty graphics protocol's
// payloads. Pure.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::termdisplay {

// Appends the encoding of `size` bytes to `out`.
void AppendBase64(const std::uint8_t* data, std::size_t size, std::string& out);

}  // namespace platform::termdisplay
