// Graphics start's choice from the display table: a display the user names comes
// first, then the table's order; a name that is not in the table, or a display that
// cannot be had here, leaves the usual order.

#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "devices/Display.h"
#include "devices/SpeakerDriver.h"

using platform::Display;
using platform::DisplayDriver;

namespace {

// Which fake displays can be had, and what each open was asked.
bool windowHere = false;
std::string opened;

class Fake final : public Display {
 public:
  void Show(const std::uint8_t*, const platform::raster::RowSpans&, const platform::raster::TextLog&) override {}
  int FramesPerSecond() const override { return 60; }
};

// The window opens only where there is one; a terminal mode, unless named, only where
// the terminal reported it (here: sixels are reported, kitty is not).
template <bool Reported>
std::unique_ptr<Display> OpenMode(bool named, const char* name) {
  opened += std::string(name) + (named ? "(named) " : " ");
  if (!named && !Reported) return nullptr;
  return std::make_unique<Fake>();
}

std::unique_ptr<Display> OpenWindow(bool named) {
  opened += named ? "window(named) " : "window ";
  return windowHere ? std::make_unique<Fake>() : nullptr;
}

const DisplayDriver Drivers[] = {
    {"window", OpenWindow},
    {"kitty", [](bool named) { return OpenMode<false>(named, "kitty"); }},
    {"sixel", [](bool named) { return OpenMode<true>(named, "sixel"); }},
    {"symbols", [](bool named) { return OpenMode<true>(named, "symbols"); }},
};

struct Case {
  const char* name;
  const char* wanted;
  bool window;
  const char* tried;  // the opens, in order; the last one is the display
};

const Case Cases[] = {
    {"nothing named: the window first", "", true, "window "},
    {"nothing named, no window: the first mode the terminal takes", "", false, "window kitty sixel "},
    {"a named terminal mode wins over the window", "symbols", true, "symbols(named) "},
    {"a named mode the terminal did not report", "kitty", true, "kitty(named) "},
    {"the window named where there is none: the usual order", "window", false,
     "window(named) kitty sixel "},
    {"an unknown name: the usual order", "ascii", true, "window "},
    {"names are exact", "Kitty", false, "window kitty sixel "},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DisplayTable : public testing::TestWithParam<Case> {};

TEST_P(DisplayTable, OpensTheNamedOneOrTheFirstThatCanBeHad) {
  const Case& c = GetParam();
  windowHere = c.window;
  opened.clear();
  EXPECT_NE(platform::OpenDisplay(Drivers, c.wanted), nullptr);
  EXPECT_EQ(opened, c.tried);
}

INSTANTIATE_TEST_SUITE_P(ByName, DisplayTable, testing::ValuesIn(Cases),
                         CaseName<Case>);

TEST(DisplayTable, NoneToBeHad) {
  const DisplayDriver none[] = {{"window", [](bool) -> std::unique_ptr<Display> { return nullptr; }}};
  EXPECT_EQ(platform::OpenDisplay(none, "window"), nullptr);
}

// The speaker table: the first that opens in the usual order, passing over the rows
// only a name opens; a named one alone, and nothing when it cannot open.
std::string speakerOpens;
bool cardHere = false;

template <const char* Name, bool* Here>
bool Open() {
  speakerOpens += std::string(Name) + " ";
  return Here == nullptr || *Here;
}

constexpr char Sdl[] = "sdl", Wav[] = "wav", Silent[] = "silent";
constexpr auto Quiet = [](std::uint16_t) {};
constexpr auto Nothing = [] {};
constexpr platform::SpeakerDriver Speakers[] = {
    {Sdl, Open<Sdl, &cardHere>, Quiet, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing},
    {Wav, Open<Wav, nullptr>, Quiet, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, true},
    {Silent, Open<Silent, nullptr>, Quiet, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing},
};

TEST(SpeakerTable, OpensTheNamedOneOrTheFirstThatCanBeHad) {
  struct SpeakerCase {
    const char* name;
    const char* wanted;
    bool card;
    const char* tried;
    const char* opened;  // nullptr: none
  };
  const SpeakerCase cases[] = {
      {"nothing named: the card", "", true, "sdl ", "sdl"},
      {"nothing named, no card: past the named-only row to silence", "", false, "sdl silent ", "silent"},
      {"a named-only row by its name", "wav", true, "wav ", "wav"},
      {"silence by name, where the card could open", "silent", true, "silent ", "silent"},
      {"the card named where there is none: nothing", "sdl", false, "sdl ", nullptr},
  };
  for (const SpeakerCase& c : cases) {
    cardHere = c.card;
    speakerOpens.clear();
    const platform::SpeakerDriver* chosen = platform::OpenSpeaker(Speakers, c.wanted);
    EXPECT_EQ(speakerOpens, c.tried) << c.name;
    if (c.opened == nullptr) {
      EXPECT_EQ(chosen, nullptr) << c.name;
    } else {
      ASSERT_NE(chosen, nullptr) << c.name;
      EXPECT_STREQ(chosen->name, c.opened) << c.name;
    }
  }
}

}  // namespace
