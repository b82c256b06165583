// The terminal display's choice of mode from the environment and the terminal's
// answers (the modes tried in the display table's order), and where the picture goes
// on the terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "machines/real/termdisplay/Detect.h"
#include "machines/real/termdisplay/Kitty.h"
#include "machines/real/termdisplay/PictureLayout.h"
#include "machines/real/termdisplay/Sixel.h"
#include "machines/real/termdisplay/Symbols.h"

using namespace platform::termdisplay;

namespace {

// What a terminal of 256 colours, a foot, a kitty and a Linux console say of themselves.
Environment Xterm256() { return {false, false, false, true, true}; }
Environment Foot() { return {false, false, true, false, true}; }
Environment KittyTerm() { return {true, true, false, true, true}; }
Environment Console() { return {false, false, false, false, false, false, true}; }
// The same, seen from inside tmux or GNU screen.
Environment Inside(Environment environment) {
  // The parameter is a copy, so only the flag differs from the environment passed in. Whatever
  // hints at the outer terminal stay set, and the rows built with this check that those hints
  // alone no longer select kitty or sixel.
  environment.multiplexer = true;
  return environment;
}

// The reply names image id 31. The table also holds a reply for id 310, so the id has to match as
// a whole number, not as a prefix.
const std::string KittyOk = "\x1b_Gi=31;OK\x1b\\";
// The first parameter, 63, is the terminal's class; the 4 further on is the attribute that stands
// for sixels.
const std::string VtSixels = "\x1b[?63;1;2;3;4;6;9;15;16;22;28c";  // xterm -ti vt340
// The only 4 here is a digit of the class, 64. No parameter is 4 by itself, so searching the text
// for the digit would wrongly find sixels.
const std::string VtPlain = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
// A complete device attributes answer without a 4. It counts as an answer, which is why it
// overrules kitty's name in the table.
const std::string Multiplexer = "\x1b[?1;2c";

// One row pairs what the environment says with what the terminal answered. The two results are
// checked separately: which mode is picked, and how it is configured.
struct ChoiceCase {
  const char* name;
  Environment environment;
  // In order of arrival. An empty list means that nothing answered, and the environment alone
  // decides.
  std::vector<std::string> replies;
  const char* mode;  // the display table's entry
  // Depends on the environment only, since Configure never sees the replies: Foot() expects 256
  // indexed colours whether the mode comes out as sixel or symbols.
  Choice expected;
};

// Rows are best read in pairs that differ in one input. Foot() without replies gives sixel, but
// with VtPlain gives symbols: an actual answer outweighs the name.
const ChoiceCase ChoiceCases[] = {
    {"no answer at all: symbols in true colour", Xterm256(), {}, "symbols", {Colors::True, false}},
    {"no answer, a sixel terminal by its name", Foot(), {}, "sixel", {Colors::Indexed256, false}},
    {"no answer, kitty by its name, frame edits", KittyTerm(), {}, "kitty", {Colors::True, true}},
    {"no answer, a console of 16 colours and quarters", Console(), {}, "symbols",
     {Colors::Indexed16, false, Blocks::Quarters}},
    {"attribute 4 in the device attributes: sixels", Xterm256(), {VtSixels}, "sixel", {Colors::True, false}},
    {"device attributes without 4: symbols", Xterm256(), {VtPlain}, "symbols", {Colors::True, false}},
    {"4 as the terminal's class is no sixel", Xterm256(), {"\x1b[?4;6c"}, "symbols", {Colors::True, false}},
    {"the graphics query answered OK: kitty", Xterm256(), {KittyOk, VtPlain}, "kitty", {Colors::True, false}},
    {"kitty's answer beats sixels", Xterm256(), {KittyOk, VtSixels}, "kitty", {Colors::True, false}},
    {"kitty's answer alone, DA1 too late", Xterm256(), {KittyOk}, "kitty", {Colors::True, false}},
    {"the graphics query refused", Xterm256(), {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", VtPlain},
     "symbols", {Colors::True, false}},
    {"an answer for another image id", Xterm256(), {"\x1b_Gi=310;OK\x1b\\", VtPlain},
     "symbols", {Colors::True, false}},
    {"kitty inside a multiplexer: its answers win", KittyTerm(), {Multiplexer},
     "symbols", {Colors::True, true}},
    {"no answer in a multiplexer: the outer kitty's name does not count", Inside(KittyTerm()), {},
     "symbols", {Colors::True, true}},
    {"no answer in a multiplexer: nor a sixel terminal's", Inside(Foot()), {},
     "symbols", {Colors::Indexed256, false}},
    {"a multiplexer that shows sixels says so", Inside(Xterm256()), {VtSixels}, "sixel", {Colors::True, false}},
    {"a sixel terminal's name, but it answers without 4", Foot(), {VtPlain},
     "symbols", {Colors::Indexed256, false}},
    {"xterm, its fonts without sextants: quarter blocks", [] {
       // Apart from this flag the row equals "device attributes without 4", so the quarter blocks
       // can come only from the flag.
       Environment xterm = Xterm256();
       xterm.xterm = true;
       return xterm;
     }(), {VtPlain}, "symbols", {Colors::True, false, Blocks::Quarters}},
    {"a locale that is not UTF-8: no block symbols, even in quarters' place", [] {
       // The same console gets quarters in an earlier row. Clearing utf8 takes the blocks away and
       // leaves the 16 colours as they were.
       Environment console = Console();
       console.utf8 = false;
       return console;
     }(), {VtPlain}, "symbols", {Colors::Indexed16, false, Blocks::None}},
    {"size reports among the answers change nothing", Xterm256(), {"\x1b[6;16;8t", "\x1b[4;400;640t", VtSixels},
     "sixel", {Colors::True, false}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChoiceCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ChoiceTable : public testing::TestWithParam<ChoiceCase> {};

// The display table's terminal entries, in its order.
const std::pair<const char*, const TerminalMode*> TableOrder[] = {
    {"kitty", &KittyMode}, {"sixel", &SixelMode}, {"symbols", &SymbolsMode}};

TEST_P(ChoiceTable, ChoosesTheMode) {
  const ChoiceCase& c = GetParam();
  const Answers answers = ReadAnswers(c.replies);
  std::string first = "none";
  // The first mode that accepts wins, so order matters: with both KittyOk and VtSixels among the
  // replies, kitty is asked before sixel. If no mode accepts, "none" remains and matches no row.
  for (const auto& [name, mode] : TableOrder) {
    if (mode->takes(c.environment, answers)) {
      first = name;
      break;
    }
  }
  EXPECT_EQ(first, c.mode);
  EXPECT_EQ(Configure(c.environment), c.expected);
}

// GoogleTest wants unique test names of letters, digits and underscores, while the row names hold
// spaces and punctuation; hence the name generator.
INSTANTIATE_TEST_SUITE_P(Detection, ChoiceTable, testing::ValuesIn(ChoiceCases),
                         CaseName<ChoiceCase>);

TEST(Answers, ReadTheSizeReports) {
  // Size reports give height before width: 6;17;9 is a cell 17 high and 9 wide, and 4;768;1024 a
  // window 768 high. The unequal numbers make a swap show.
  const Answers answers = ReadAnswers({"\x1b[6;17;9t", "\x1b[4;768;1024t", "\x1b[8;24;80t", VtPlain});
  EXPECT_TRUE(answers.deviceAttributes);
  EXPECT_EQ(answers.cellWidth, 9);
  EXPECT_EQ(answers.cellHeight, 17);
  EXPECT_EQ(answers.windowWidth, 1024);
  EXPECT_EQ(answers.windowHeight, 768);
}

// The final letter is not enough to tell the replies apart: secondary attributes end in c too, but
// open with > instead of ?.
TEST(Answers, OnlyTheDeviceAttributesEndTheWait) {
  EXPECT_TRUE(IsDeviceAttributes(VtSixels));
  EXPECT_TRUE(IsDeviceAttributes(Multiplexer));
  EXPECT_FALSE(IsDeviceAttributes(KittyOk));
  EXPECT_FALSE(IsDeviceAttributes("\x1b[6;16;8t"));
  EXPECT_FALSE(IsDeviceAttributes("\x1b[>41;379;0c"));  // secondary attributes
}

// The graphics query reaches neither a multiplexer (tmux took it as the pane's title)
// nor the Linux console (which showed it).
TEST(Environment, WhereTheGraphicsQueryMayGo) {
  EXPECT_TRUE(MayAskGraphics(Xterm256()));
  EXPECT_TRUE(MayAskGraphics(KittyTerm()));
  EXPECT_FALSE(MayAskGraphics(Inside(Xterm256())));
  Environment console = Console();
  console.linuxConsole = true;
  EXPECT_FALSE(MayAskGraphics(console));
  // "screen.xterm-256color" counts although it contains xterm, so a multiplexer's name has to be
  // recognised before the outer terminal's. The list after it shows that an empty name is no
  // multiplexer.
  for (const char* term : {"screen", "screen-256color", "screen.xterm-256color", "tmux", "tmux-256color"})
    EXPECT_TRUE(MultiplexerTerm(term)) << term;
  for (const char* term : {"xterm-256color", "xterm-kitty", "foot", "linux", "rxvt-unicode", ""})
    EXPECT_FALSE(MultiplexerTerm(term)) << term;
}

struct LayoutCase {
  const char* name;
  // What is asked for, not what results: a pixel request falls back to symbols if the cell size is
  // unknown or even the quarter-size picture does not fit.
  bool pixels;
  // Columns, rows, then cell width and height in pixels; zeros mean the cell size is unknown.
  TerminalSize size;
  // Pixels: 30 rows of 16 leave 29 for the picture, 464 pixels; 640 * 464 / 480 gives 618 wide,
  // and 618 / 8 rounds up to 78 columns. Symbols: a cell counts as twice as high as wide, so 49
  // rows take 49 * 8 / 3, rounded to 131 columns. The console row follows the picture's last row.
  Layout expected;
};

// {pixels, width, height, cellWidth, cellHeight, columns, rows, consoleRow}
const LayoutCase LayoutCases[] = {
    {"xterm 120x45 of 6x13 cells: whole picture", true, {120, 45, 6, 13}, {true, 640, 480, 6, 13, 107, 37, 38}},
    {"picture exactly above the last row", true, {80, 31, 8, 16}, {true, 640, 480, 8, 16, 80, 30, 31}},
    {"one row short: shrunk to the rows there are", true, {80, 30, 8, 16}, {true, 618, 464, 8, 16, 78, 29, 30}},
    {"shrunk to the columns there are", true, {40, 20, 6, 12}, {true, 240, 180, 6, 12, 40, 15, 16}},
    {"a quarter each way at the least", true, {20, 10, 8, 16}, {true, 160, 120, 8, 16, 20, 8, 9}},
    {"too small even for that: symbols", true, {19, 10, 8, 16}, {false, 0, 0, 0, 0, 19, 7, 8}},
    {"cell size unknown: symbols", true, {80, 25, 0, 0}, {false, 0, 0, 0, 0, 64, 24, 25}},
    {"cells of a huge size", true, {65535, 65535, 65535, 65535}, {true, 640, 480, 65535, 65535, 1, 1, 2}},
    {"symbols in 80x25", false, {80, 25, 8, 16}, {false, 0, 0, 0, 0, 64, 24, 25}},
    {"symbols in 160x50", false, {160, 50, 0, 0}, {false, 0, 0, 0, 0, 131, 49, 50}},
    {"symbols in a wide, low terminal", false, {200, 20, 0, 0}, {false, 0, 0, 0, 0, 51, 19, 20}},
    {"symbols in a narrow, tall terminal", false, {40, 60, 0, 0}, {false, 0, 0, 0, 0, 40, 15, 16}},
    // One pixel a symbol's part (two across a cell) at the most: 320 columns.
    {"symbols in 330x130: as many cells as pixels", false, {330, 130, 0, 0}, {false, 0, 0, 0, 0, 320, 120, 121}},
    {"symbols in a terminal that claims 20000x20000", false, {20000, 20000, 0, 0},
     {false, 0, 0, 0, 0, 320, 120, 121}},
    {"a pixel mode in 65535x65535 of unknown cells", true, {65535, 65535, 0, 0}, {false, 0, 0, 0, 0, 320, 120, 121}},
    {"symbols in 65535 columns of two rows", false, {65535, 2, 0, 0}, {false, 0, 0, 0, 0, 3, 1, 2}},
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, Arranges) {
  const LayoutCase& c = GetParam();
  // The strict row check below keeps a line free for the console, so a terminal of two rows, the
  // lowest in the table, gets a picture of one.
  const Layout got = Arrange(c.pixels, c.size);
  EXPECT_EQ(got, c.expected) << (got.pixels ? "pixels" : "symbols") << " " << got.width
                             << "x" << got.height << " in " << got.columns << "x" << got.rows << ", console row "
                             << got.consoleRow;
  // Never on the last row, never wider than the terminal.
  EXPECT_LT(got.rows, c.size.rows);
  EXPECT_LE(got.columns, c.size.columns);
}

INSTANTIATE_TEST_SUITE_P(Placement, LayoutTable, testing::ValuesIn(LayoutCases),
                         CaseName<LayoutCase>);

}  // namespace
