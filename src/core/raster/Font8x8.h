#pragma once
// The 8 × 8 text font: one glyph per printable character, 32 (space) to 126 (~).
//
// Each glyph is eight row bytes, top row first, the most significant bit the leftmost
// pixel. Glyphs keep the rightmost column clear, so characters set side by side are
// apart; capitals and digits also keep the bottom row clear, which only descenders
// (g j p q y) and the low punctuation use.

#include <array>
#include <cstdint>

namespace platform::raster {

constexpr int FirstGlyph = 32;
constexpr int LastGlyph = 126;

extern const std::array<std::array<std::uint8_t, 8>, 95> Font8x8;

}  // namespace platform::raster
