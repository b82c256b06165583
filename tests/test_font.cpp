// The 8 × 8 font: every printable character has a glyph of its own that keeps clear of
// the next character and, for capitals and digits, of the next line.

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>

#include "core/raster/Font8x8.h"

namespace {

using Glyph = std::array<std::uint8_t, 8>;

const Glyph& GlyphOf(int ch) { return platform::raster::Font8x8[ch - platform::raster::FirstGlyph]; }

// The glyph as eight rows of '.' and '#', for failure messages.
std::string Picture(int ch) {
  std::string out = std::string("'") + char(ch) + "':\n";
  for (const std::uint8_t row : GlyphOf(ch)) {
    for (int col = 0; col < 8; ++col) out += (row & (0x80u >> col)) ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST(Font8x8, EveryPrintableCharacterButSpaceHasPixels) {
  for (int ch = platform::raster::FirstGlyph; ch <= platform::raster::LastGlyph; ++ch) {
    int pixels = 0;
    for (const std::uint8_t row : GlyphOf(ch)) pixels += std::popcount(row);
    if (ch == ' ') {
      EXPECT_EQ(pixels, 0) << Picture(ch);
    } else {
      EXPECT_GT(pixels, 0) << Picture(ch);
    }
  }
}

// Capitals, digits and letters without descenders leave the bottom row to the line
// below. (That the rightmost column stays clear, so neighbours never touch, the glyph
// table itself checks when it is compiled.)
TEST(Font8x8, GlyphsKeepClearOfTheNextLine) {
  const std::string descenders = "gjpqy";
  for (int ch = platform::raster::FirstGlyph; ch <= platform::raster::LastGlyph; ++ch) {
    const Glyph& glyph = GlyphOf(ch);
    if (std::isalnum(ch) && descenders.find(char(ch)) == std::string::npos) {
      EXPECT_EQ(glyph[7], 0) << Picture(ch);
    }
  }
}

TEST(Font8x8, NoTwoCharactersLookAlike) {
  std::map<Glyph, int> seen;
  for (int ch = platform::raster::FirstGlyph; ch <= platform::raster::LastGlyph; ++ch) {
    const auto [it, fresh] = seen.emplace(GlyphOf(ch), ch);
    EXPECT_TRUE(fresh) << "same glyph as '" << char(it->second) << "'\n" << Picture(ch);
  }
}

}  // namespace
