// Graphics start's choice from the display table: a display the user names comes
// first, then the table's order; a name that is not in the table, or a display that
// cannot be had here, leaves the usual order.

#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "machine/Display.h"

using platform::Display;
using platform::DisplayDriver;

namespace {

// Which fake displays can be had, and what each open was asked.
bool windowHere = false;
std::string opened;

class Fake final : public Display {
 public:
  void Show(const std::uint8_t*, const raster::RowSpans&, const raster::TextLog&) override {}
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

}  // namespace
