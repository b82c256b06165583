// The pixel modes in terminals of the usual sizes: the radar screen at the end of the
// Christmas Eve show (its header, clock, date and last message standing) drawn whole
// by the kitty and the sixel encoder, read back as a terminal would show it (the image
// decoded, the characters laid on their cells): the picture as large as fits, its texts
// readable (as characters below 1:1, in the picture at 1:1), the scope's ring unbroken.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Base64.h"
#include "Inflate.h"
#include "SimSupport.h"
#include "core/raster/Rgb.h"
#include "machines/real/termdisplay/Kitty.h"
#include "machines/real/termdisplay/PictureLayout.h"
#include "machines/real/termdisplay/Sixel.h"
#include "present/Presenter.h"
#include "program/Program.h"
#include "program/RunState.h"

using namespace platform::termdisplay;

namespace {

// The program on the simulated machine until the show is over: the framebuffer then
// (and the graphics service's record of its texts).
const platform::raster::Framebuffer& ShowOver() {
  platform::sim::SimMachine& m = platform::sim::Install(At(2026, 12, 24, 18, 0, 0));
  m.FreezeClock();
  m.Type(0, "0\r");
  auto stop = [](std::uint64_t) {
    if (TrackStopped && TrackSpeed > 205) throw platform::sim::Ended{0};
  };
  m.OnPause(stop);
  m.OnPoll(stop);
  platform::sim::Run(RunProgram);
  return Fb();
}

int IndexOf(int r, int g, int b) {
  for (int i = 0; i < 16; ++i) {
    const platform::raster::Rgb c = platform::raster::RgbOf(static_cast<std::uint8_t>(i));
    if (std::abs(c.r - r) <= 2 && std::abs(c.g - g) <= 2 && std::abs(c.b - b) <= 2) return i;
  }
  return -1;
}

// What the terminal shows: the image (palette indices) and the characters on the cells.
struct Screen {
  int width = 0, height = 0;
  std::vector<int> image;
  std::map<std::pair<int, int>, std::pair<char, int>> cells;  // (row, column) → character, colour

  std::string Row(int row, int columns) const {
    std::string text(static_cast<std::size_t>(columns), ' ');
    for (const auto& [at, cell] : cells)
      if (at.first == row && at.second < columns) text[static_cast<std::size_t>(at.second)] = cell.first;
    return text;
  }
};

// The kitty commands' keys of the first chunk, and all the chunks' payload joined.
void ReadKitty(const std::vector<std::string>& commands, Screen& screen) {
  std::string payload;
  for (const std::string& body : commands) {
    const std::size_t semicolon = body.find(';');
    const std::string keys = "," + body.substr(0, semicolon) + ",";
    if (keys.find(",a=T,") != std::string::npos) {
      screen.width = std::stoi(keys.substr(keys.find(",s=") + 3));
      screen.height = std::stoi(keys.substr(keys.find(",v=") + 3));
      EXPECT_NE(keys.find(",z=-1,"), std::string::npos) << "the image under the text";
    }
    payload += body.substr(semicolon + 1);
  }
  const std::vector<std::uint8_t> rgb = Inflate(DecodeBase64(payload));
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(screen.width) * screen.height * 3);
  for (std::size_t i = 0; i < rgb.size(); i += 3) screen.image.push_back(IndexOf(rgb[i], rgb[i + 1], rgb[i + 2]));
}

// A sixel image's pixels (its raster attributes give the size; colours in percent).
void ReadSixel(const std::string& body, Screen& screen) {
  std::size_t at = body.find('q') + 1;
  std::map<int, int> colors;
  int color = 0, x = 0, band = 0;
  auto number = [&]() {
    int n = 0;
    while (at < body.size() && std::isdigit(static_cast<unsigned char>(body[at]))) n = n * 10 + (body[at++] - '0');
    return n;
  };
  auto numbers = [&]() {
    std::vector<int> list{number()};
    while (at < body.size() && body[at] == ';') ++at, list.push_back(number());
    return list;
  };
  while (at < body.size()) {
    const char c = body[at++];
    if (c == '"') {
      const std::vector<int> raster = numbers();
      ASSERT_EQ(raster.size(), 4u);
      screen.width = raster[2];
      screen.height = raster[3];
      screen.image.assign(static_cast<std::size_t>(screen.width) * screen.height, 0);
    } else if (c == '#') {
      const std::vector<int> p = numbers();
      color = p[0];
      if (p.size() == 5)
        colors[color] = IndexOf((p[2] * 255 + 50) / 100, (p[3] * 255 + 50) / 100, (p[4] * 255 + 50) / 100);
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      band += 6;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int repeat = 1;
      char sixel = c;
      if (c == '!') {
        repeat = number();
        sixel = body[at++];
      }
      for (int k = 0; k < repeat; ++k, ++x)
        for (int bit = 0; bit < 6; ++bit)
          if ((sixel - '?') >> bit & 1 && x < screen.width && band + bit < screen.height)
            screen.image[static_cast<std::size_t>((band + bit) * screen.width + x)] = colors[color];
    }
  }
}

// Plays what an encoder wrote on a terminal: cursor moves, colours, characters; the
// images' data aside.
Screen Play(const std::string& out) {
  Screen screen;
  std::vector<std::string> kitty;
  int row = 0, column = 0, color = -1;
  for (std::size_t at = 0; at < out.size();) {
    if (out.compare(at, 2, "\x1b_") == 0 || out.compare(at, 2, "\x1bP") == 0) {
      const std::size_t end = out.find("\x1b\\", at);
      const std::string body = out.substr(at + 2, end - at - 2);
      if (body[0] == 'G') kitty.push_back(body.substr(1));
      else ReadSixel(body, screen);
      at = end + 2;
    } else if (out.compare(at, 2, "\x1b[") == 0) {
      std::size_t end = at + 2;
      while (end < out.size() && !std::isalpha(static_cast<unsigned char>(out[end]))) ++end;
      const std::string parameters = out.substr(at + 2, end - at - 2);
      std::vector<int> p;
      for (std::size_t k = 0; k <= parameters.size();) {
        const std::size_t semicolon = std::min(parameters.find(';', k), parameters.size());
        p.push_back(semicolon > k && parameters[k] != '?' ? std::stoi(parameters.substr(k, semicolon - k)) : 0);
        k = semicolon + 1;
      }
      switch (out[end]) {
        case 'H':
          row = std::max(p[0], 1) - 1;
          column = p.size() > 1 ? std::max(p[1], 1) - 1 : 0;
          break;
        case 'C': column += std::max(p[0], 1); break;
        case 'm':
          for (std::size_t k = 0; k < p.size(); ++k) {
            if (p[k] == 38 && k + 4 < p.size()) color = IndexOf(p[k + 2], p[k + 3], p[k + 4]), k += 4;
            else if (p[k] == 48) k += 4;
          }
          break;
      }
      at = end + 1;
    } else {
      const char c = out[at++];
      if (c >= ' ' && c < 0x7F) screen.cells[{row, column++}] = {c, color};
    }
  }
  if (!kitty.empty()) ReadKitty(kitty, screen);
  return screen;
}

// Whether a fill from (x, y), one step at a time across or down through what is not
// `wall`, never reaches the image's edge.
bool Encloses(const Screen& screen, int x0, int y0, int wall) {
  std::vector<bool> seen(screen.image.size());
  std::vector<std::pair<int, int>> todo{{x0, y0}};
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return false;
    const std::size_t i = static_cast<std::size_t>(y * screen.width + x);
    if (seen[i] || screen.image[i] == wall) continue;
    seen[i] = true;
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  return true;
}

// The ring, as shown: a fill from the scope's centre through what is not light blue
// never reaches the image's edge.
bool RingCloses(const Screen& screen) {
  return Encloses(screen, screen.width * 300 / 640, screen.height * 240 / 480, 9);
}

struct SizeCase {
  const char* name;
  TerminalSize size;
  int width, height;  // the picture as shown
};

const SizeCase SizeCases[] = {
    {"80x24 of 8x16", {80, 24, 8, 16}, 490, 368},
    {"71x20 of 9x20", {71, 20, 9, 20}, 506, 380},
    {"100x40 of 6x13", {100, 40, 6, 13}, 600, 450},
    {"120x42 of 6x13", {120, 42, 6, 13}, 640, 480},
};

struct ModeCase {
  const char* name;
  const TerminalMode* mode;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

const ModeCase ModeCases[] = {{"kitty", &KittyMode}, {"sixel", &SixelMode}};

// The texts standing at the end of the show, and their colours.
const std::pair<const char*, int> Texts[] = {
    {"Alpha J-2952  Authorization Code @617*340", 15},
    {"North American Radar Defense Array", 15},
    {"Canadian/Alaskan Air Sector Defense Screen", 15},
    {"Command directs to", 12},
    {"continue tracking", 12},
    {"do not intercept", 12},
    {"Time:", 9},
    {"18:00:00", 9},
    {"Date:", 9},
    {"12/24/2026", 9},
};

class ShrunkPicture : public testing::TestWithParam<std::tuple<SizeCase, ModeCase>> {};

TEST_P(ShrunkPicture, TextsReadableAndTheRingWhole) {
  const auto& [size, mode] = GetParam();
  const platform::raster::Framebuffer& fb = ShowOver();
  const Layout layout = Arrange(mode.mode->pixels, size.size);
  ASSERT_TRUE(layout.pixels);
  EXPECT_EQ(layout.width, size.width);
  EXPECT_EQ(layout.height, size.height);

  const std::unique_ptr<Encoder> encoder = mode.mode->encoder(Choice{Colors::True, true});
  std::string out;
  encoder->Draw(out, fb.Pixels(), platform::presenter::Texts(), platform::raster::RowSpans::Screen(), true, layout);
  const Screen screen = Play(out);
  ASSERT_EQ(screen.width, layout.width);
  ASSERT_EQ(screen.height, layout.height);
  EXPECT_TRUE(RingCloses(screen)) << "the ring is broken";

  if (layout.width == platform::raster::Width) {
    // 1:1: the very pixels, texts and all; no characters.
    int differ = 0;
    for (int y = 0; y < platform::raster::Height; ++y)
      for (int x = 0; x < platform::raster::Width; ++x) differ += screen.image[static_cast<std::size_t>(y * 640 + x)] != fb.At(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(screen.cells.empty());
    return;
  }
  // Shrunk: each text whole on one row of the picture's cells, in its colour; its
  // glyphs out of the picture (white is the texts' alone then).
  for (const auto& [text, color] : Texts) {
    int found = 0;
    for (int row = 0; row < layout.rows; ++row) {
      const std::size_t at = screen.Row(row, layout.columns).find(text);
      if (at == std::string::npos) continue;
      ++found;
      for (std::size_t i = 0; text[i]; ++i)
        if (text[i] != ' ') {
          EXPECT_EQ(screen.cells.at({row, static_cast<int>(at + i)}).second, color) << text;
        }
    }
    EXPECT_EQ(found, 1) << text;
  }
  for (const auto& [at, cell] : screen.cells) EXPECT_LT(at.first, layout.rows) << "below the picture";
  EXPECT_EQ(std::count(screen.image.begin(), screen.image.end(), 15), 0) << "white glyphs left in the picture";
}

struct BoxCase {
  TerminalSize size;
  bool closed;  // whether the boxes close round their texts: all but the smallest
};

// Kitty's own window (640 × 400 pixels, cells of 9 × 20), the usual sizes and small
// ones, down to the smallest a pixel mode keeps (160 × 120), whose last two rows are
// the boxes' texts, with no room below them for the boxes' lines.
const BoxCase BoxCases[] = {{{71, 20, 9, 20}, true},  {{80, 24, 8, 16}, true}, {{100, 40, 6, 13}, true},
                            {{64, 22, 10, 22}, true}, {{60, 20, 7, 14}, true}, {{40, 12, 8, 16}, true},
                            {{30, 9, 7, 15}, false}};

void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << c.size.columns << "x" << c.size.rows << " of " << c.size.cellWidth << "x" << c.size.cellHeight;
}

class BoxedTexts : public testing::TestWithParam<std::tuple<BoxCase, ModeCase>> {};

// The clock's and the date's texts as characters, each inside its box: no pixel of the
// boxes' light red under the cells of any text (no line of a box through the letters),
// and a light red outline closed round the boxes' texts.
TEST_P(BoxedTexts, InsideTheirBoxes) {
  const auto& [box, mode] = GetParam();
  const platform::raster::Framebuffer& fb = ShowOver();
  const Layout layout = Arrange(true, box.size);
  ASSERT_TRUE(Shrunk(layout));
  ASSERT_TRUE(layout.pixels);
  const std::unique_ptr<Encoder> encoder = mode.mode->encoder(Choice{Colors::True, true});
  std::string out;
  encoder->Draw(out, fb.Pixels(), platform::presenter::Texts(), platform::raster::RowSpans::Screen(), true, layout);
  const Screen screen = Play(out);
  ASSERT_EQ(screen.width, layout.width);
  for (const auto& [at, cell] : screen.cells)
    for (int y = at.first * layout.cellHeight;
         y < std::min((at.first + 1) * layout.cellHeight, screen.height); ++y)
      for (int x = at.second * layout.cellWidth;
           x < std::min((at.second + 1) * layout.cellWidth, screen.width); ++x)
        ASSERT_NE(screen.image[static_cast<std::size_t>(y * screen.width + x)], 12)
            << "'" << cell.first << "' at row " << at.first << ", column " << at.second;
  for (const std::string text : {"Time:", "18:00:00", "Date:", "12/24/2026"}) {
    SCOPED_TRACE(text);
    int row = -1;
    std::size_t at = std::string::npos;
    for (int r = 0; r < layout.rows && at == std::string::npos; ++r)
      if ((at = screen.Row(r, layout.columns).find(text)) != std::string::npos) row = r;
    ASSERT_NE(row, -1) << "not shown whole";
    EXPECT_LE(static_cast<int>(at + text.size()) * layout.cellWidth, screen.width)
        << "past the picture's edge";
    if (box.closed) {
      EXPECT_TRUE(Encloses(screen, static_cast<int>(at) * layout.cellWidth, row * layout.cellHeight, 12))
          << "no box round it";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, BoxedTexts,
                         testing::Combine(testing::ValuesIn(BoxCases), testing::ValuesIn(ModeCases)),
                         [](const testing::TestParamInfo<std::tuple<BoxCase, ModeCase>>& param) {
                           const TerminalSize& s = std::get<0>(param.param).size;
                           return std::string(std::get<1>(param.param).name) + "_" +
                                  std::to_string(s.columns) + "x" + std::to_string(s.rows) + "_of_" +
                                  std::to_string(s.cellWidth) + "x" + std::to_string(s.cellHeight);
                         });

INSTANTIATE_TEST_SUITE_P(Terminals, ShrunkPicture, testing::Combine(testing::ValuesIn(SizeCases), testing::ValuesIn(ModeCases)),
                         [](const testing::TestParamInfo<std::tuple<SizeCase, ModeCase>>& param) {
                           std::string name = std::string(std::get<1>(param.param).name) + "_";
                           for (const char* p = std::get<0>(param.param).name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace
