// The terminal display's picture encoders: sixels read back by another decoder
// (ImageMagick) give the very palette colours; the kitty commands' chunks, joined,
// base64-decoded and inflated, give the very pixels.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Base64.h"
#include "CaseName.h"
#include "Inflate.h"
#include "core/raster/Framebuffer.h"
#include "core/raster/Rgb.h"
#include "machines/real/termdisplay/Kitty.h"
#include "machines/real/termdisplay/Sixel.h"

using namespace platform::termdisplay;

namespace {

// A picture of every palette colour (bars two pixels wide) over single-pixel detail:
// a white staircase with one light red pixel at its head, like the target sprite. Its
// height is no multiple of six, the height of a sixel band.
struct Picture {
  static constexpr int W = 37, H = 23;
  std::array<std::uint8_t, W * H> pixels{};
  Picture() {
    for (int x = 0; x < 32; ++x)
      for (int y = 0; y < 5; ++y) pixels[y * W + x] = static_cast<std::uint8_t>(x / 2);
    for (int step = 0; step < 8; ++step) {
      pixels[(8 + step) * W + 2 * step] = 15;
      pixels[(8 + step) * W + 2 * step + 1] = 15;
    }
    pixels[16 * W + 16] = 12;
    pixels[(H - 1) * W + W - 1] = 9;  // the last pixel of the last, partial band
  }
};

// --- Sixels, through ImageMagick ---

bool ImageMagickReadsSixels() {
  return std::system("convert -list format 2>/dev/null | grep -q SIXEL") == 0;
}

struct Rgb {
  int width = 0, height = 0;
  std::vector<unsigned char> data;
};

Rgb ReadPpm(const std::string& path) {
  Rgb image;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> image.width >> image.height >> maxValue;
  in.get();
  if (magic != "P6" || maxValue != 255) return {};
  image.data.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.data.data()), static_cast<std::streamsize>(image.data.size()));
  return image;
}

// Decodes a sixel image with ImageMagick (by way of PNG: its PPM writer drops the
// colours of a sixel image).
Rgb DecodeSixel(const std::string& sixel, const std::string& name) {
  const std::string base = testing::TempDir() + "/" + name;
  std::ofstream(base + ".six", std::ios::binary) << sixel;
  const std::string command = "convert '" + base + ".six' '" + base + ".png' && convert '" + base + ".png' '" +
                              base + ".ppm'";
  if (std::system(command.c_str()) != 0) return {};
  return ReadPpm(base + ".ppm");
}

// The palette index a decoded colour stands for: the palette colour whose every
// channel is within the sixel's precision (percent: 255 / 100 / 2, rounded up).
int IndexOf(const unsigned char* rgb) {
  for (int i = 0; i < 16; ++i) {
    const platform::raster::Rgb c = platform::raster::RgbOf(static_cast<std::uint8_t>(i));
    const int channels[3] = {c.r, c.g, c.b};
    bool near = true;
    for (int k = 0; k < 3; ++k) near = near && std::abs(rgb[k] - channels[k]) <= 2;
    if (near) return i;
  }
  return -1;
}

TEST(SixelEncoder, EveryColourAndEveryPixelComeBack) {
  if (!ImageMagickReadsSixels()) GTEST_SKIP() << "ImageMagick with sixel support is not installed";
  const Picture picture;
  std::string sixel;
  ASSERT_TRUE(AppendSixel(sixel, picture.pixels.data(), Picture::W, Picture::H, Picture::W));
  ASSERT_EQ(sixel.substr(0, 2), "\x1bP");
  ASSERT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");
  const Rgb decoded = DecodeSixel(sixel, "every_colour");
  ASSERT_EQ(decoded.width, Picture::W);
  ASSERT_EQ(decoded.height, Picture::H);
  int wrong = 0;
  for (int y = 0; y < Picture::H; ++y)
    for (int x = 0; x < Picture::W; ++x) {
      const int want = picture.pixels[static_cast<std::size_t>(y * Picture::W + x)];
      const int got = IndexOf(&decoded.data[static_cast<std::size_t>(y * Picture::W + x) * 3]);
      if (got != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << ", not " << want;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(SixelEncoder, APatchOfALargerPictureAndAPatchOfOneColour) {
  if (!ImageMagickReadsSixels()) GTEST_SKIP() << "ImageMagick with sixel support is not installed";
  const Picture picture;
  // From the light red pixel to the picture's bottom, three columns: rows apart by the
  // picture's width. (ImageMagick makes an image of less than a band a band high.)
  const int x0 = 16, y0 = 16, w = 3, h = Picture::H - y0;
  std::string sixel;
  ASSERT_TRUE(AppendSixel(sixel, picture.pixels.data() + y0 * Picture::W + x0, w, h, Picture::W));
  const Rgb patch = DecodeSixel(sixel, "patch");
  ASSERT_EQ(patch.width, w);
  ASSERT_EQ(patch.height, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      EXPECT_EQ(IndexOf(&patch.data[static_cast<std::size_t>(y * w + x) * 3]),
                picture.pixels[static_cast<std::size_t>((y0 + y) * Picture::W + x0 + x)])
          << x << "," << y;

  const std::vector<std::uint8_t> blue(10 * 7, 9);
  sixel.clear();
  ASSERT_TRUE(AppendSixel(sixel, blue.data(), 10, 7, 10));
  const Rgb all = DecodeSixel(sixel, "blue");
  ASSERT_EQ(all.width * all.height, 70);
  for (int i = 0; i < 70; ++i) EXPECT_EQ(IndexOf(&all.data[static_cast<std::size_t>(i) * 3]), 9) << i;
}

// --- Kitty, through our own decoding ---

struct Command {
  std::map<std::string, std::string> keys;
  std::string payload;
};

std::vector<Command> ParseCommands(const std::string& text, std::string& outside) {
  std::vector<Command> commands;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find("\x1b_G", at);
    const std::size_t end = start == std::string::npos ? std::string::npos : text.find("\x1b\\", start);
    if (end == std::string::npos) {
      outside += text.substr(at);
      break;
    }
    outside += text.substr(at, start - at);
    const std::string body = text.substr(start + 3, end - start - 3);
    Command command;
    const std::size_t semicolon = body.find(';');
    const std::string keys = body.substr(0, semicolon);
    if (semicolon != std::string::npos) command.payload = body.substr(semicolon + 1);
    for (std::size_t k = 0; k < keys.size();) {
      const std::size_t comma = std::min(keys.find(',', k), keys.size());
      const std::string pair = keys.substr(k, comma - k);
      const std::size_t equals = pair.find('=');
      command.keys[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
      k = comma + 1;
    }
    commands.push_back(command);
    at = end + 2;
  }
  return commands;
}

// Pixels that compress badly, so the data takes several chunks.
std::vector<std::uint8_t> Noise(int width, int height) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    state = state * 1103515245u + 12345u;
    platform::raster::PutRgb(&rgb[i], static_cast<std::uint8_t>(state >> 16));
  }
  return rgb;
}

// The chunks of one transmission: m=1 on all but the last, each at most 4096 bytes;
// returns their pixels.
std::vector<std::uint8_t> Pixels(const std::vector<Command>& chunks) {
  std::string payload;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].keys.at("m"), i + 1 < chunks.size() ? "1" : "0") << "chunk " << i;
    EXPECT_LE(chunks[i].payload.size(), KittyChunk) << "chunk " << i;
    if (i + 1 < chunks.size()) {
      EXPECT_EQ(chunks[i].payload.size() % 4, 0u) << "chunk " << i;
    }
    payload += chunks[i].payload;
  }
  return Inflate(DecodeBase64(payload));
}

using Keys = std::map<std::string, std::string>;

struct KittyCase {
  const char* name;
  bool edit;  // a frame edit; else the first frame, transmitted and shown
  std::uint32_t id;
  int x, y, width, height;
  Keys first;            // keys the first chunk carries (among others)
  const char* absent;    // one-letter keys it must not carry
  Keys following;        // what each following chunk carries besides m; none when empty
};

void PrintTo(const KittyCase& c, std::ostream* os) { *os << c.name; }

const KittyCase KittyCases[] = {
    {"the first frame: shown at the cursor at its own size, the cursor staying",
     false, 77, 0, 0, 200, 150,
     {{"a", "T"}, {"i", "77"}, {"f", "24"}, {"s", "200"}, {"v", "150"}, {"o", "z"}, {"q", "2"}, {"C", "1"}},
     "cr",
     // kitty answers by the last chunk's q
     {{"q", "2"}}},
    {"a frame edit: the shown frame's rectangle replaced, no blending",
     true, 77, 300, 41, 23, 17,
     {{"a", "f"}, {"i", "77"}, {"r", "1"}, {"x", "300"}, {"y", "41"}, {"s", "23"}, {"v", "17"}, {"f", "24"},
      {"o", "z"}, {"X", "1"}, {"q", "2"}},
     "",
     {}},
    {"a frame edit in chunks: kitty finds the image and the frame by each chunk's own keys",
     true, 5, 0, 0, 120, 90,
     {{"a", "f"}, {"i", "5"}, {"r", "1"}, {"q", "2"}},
     "",
     {{"a", "f"}, {"i", "5"}, {"r", "1"}, {"q", "2"}}},
};

class KittyWriter : public testing::TestWithParam<KittyCase> {};

TEST_P(KittyWriter, TheCommandsCarryTheirKeysAndTheVeryPixels) {
  const KittyCase& c = GetParam();
  const std::vector<std::uint8_t> rgb = Noise(c.width, c.height);
  std::string out, outside;
  if (c.edit) AppendKittyFrameEdit(out, c.id, c.x, c.y, rgb.data(), c.width, c.height);
  else AppendKittyTransmit(out, c.id, rgb.data(), c.width, c.height);
  const std::vector<Command> commands = ParseCommands(out, outside);
  EXPECT_EQ(outside, "");
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.size() > 1, !c.following.empty()) << commands.size() << " chunks";
  const Keys& first = commands[0].keys;
  for (const auto& [key, value] : c.first) EXPECT_EQ(first.count(key) ? first.at(key) : "(none)", value) << key;
  for (const char* key = c.absent; *key; ++key) EXPECT_EQ(first.count(std::string(1, *key)), 0u) << *key;
  for (std::size_t i = 1; i < commands.size(); ++i) {
    Keys keys = commands[i].keys;
    keys.erase("m");
    EXPECT_EQ(keys, c.following) << "chunk " << i;
  }
  EXPECT_EQ(Pixels(commands), rgb);
}

INSTANTIATE_TEST_SUITE_P(Commands, KittyWriter, testing::ValuesIn(KittyCases), CaseName<KittyCase>);

}  // namespace
