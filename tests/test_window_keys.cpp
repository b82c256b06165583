// The window's keys as PC key codes, and where the picture goes in the window.

#include <gtest/gtest.h>

#include <string>

#include "core/input/KeyPress.h"
#include "machines/real/window/WindowKeys.h"
#include "machines/real/window/WindowLayout.h"

using namespace platform::input;
using namespace platform::window;

namespace {

using Kind = KeyAction::Kind;

// One row of the key table: a key press and the three parts of the action expected for it; `name`
// is printed when a check fails.
struct KeyCase {
  const char* name;
  KeyPress press;
  Kind kind;
  // The code itself for Kind::Code (Enter is 13), the scan code for Kind::Scan (F1 is 59). The
  // rows of the other kinds expect 0, and the test compares that too.
  int value;
  // True where the text input that comes with the press must be thrown away, or the key would
  // count twice: Alt+Q already gives scan code 16, so its 'q' must not follow.
  bool dropText;
};

// The three flags are Shift, Ctrl and Alt, in that order. `symbol` holds the letter or digit, or
// the number of a function key as a plain value (1, not '1'); it stays 0 where the Key alone says
// enough.
KeyPress Press(Key key, char symbol = 0) { return {key, symbol, false, false, false}; }
// The symbol stays lower case under Shift: the capital comes from the text input, not from the
// press.
KeyPress Shift(Key key, char symbol = 0) { return {key, symbol, true, false, false}; }
KeyPress Ctrl(Key key, char symbol = 0) { return {key, symbol, false, true, false}; }
KeyPress Alt(Key key, char symbol = 0) { return {key, symbol, false, false, true}; }

const KeyCase KeyCases[] = {
    // Ordinary keys: one code on the key press, or none (their text input says it).
    {"Enter", Press(Key::Enter), Kind::Code, 13, false},
    {"Backspace", Press(Key::Backspace), Kind::Code, 8, false},
    {"Tab", Press(Key::Tab), Kind::Code, 9, false},
    {"Esc", Press(Key::Escape), Kind::Code, 27, false},
    {"a (its text gives the code)", Press(Key::Letter, 'a'), Kind::None, 0, false},
    {"Shift+a (its text gives 'A')", Shift(Key::Letter, 'a'), Kind::None, 0, false},
    {"7 (its text gives the code)", Press(Key::Digit, '7'), Kind::None, 0, false},
    {"a key with no code", Press(Key::Other), Kind::None, 0, false},
    {"Pause alone", Press(Key::Pause), Kind::None, 0, false},
    // Two-code keys: the scan code after a 0.
    {"F1", Press(Key::Function, 1), Kind::Scan, 59, false},
    {"F10", Press(Key::Function, 10), Kind::Scan, 68, false},
    {"F11", Press(Key::Function, 11), Kind::Scan, 133, false},
    {"F12", Press(Key::Function, 12), Kind::Scan, 134, false},
    {"Shift+F1", Shift(Key::Function, 1), Kind::Scan, 84, false},
    {"Shift+F10", Shift(Key::Function, 10), Kind::Scan, 93, false},
    {"Ctrl+F1", Ctrl(Key::Function, 1), Kind::Scan, 94, true},
    {"Ctrl+F10", Ctrl(Key::Function, 10), Kind::Scan, 103, true},
    {"Alt+F1", Alt(Key::Function, 1), Kind::Scan, 104, true},
    {"Alt+F10", Alt(Key::Function, 10), Kind::Scan, 113, true},
    {"Up", Press(Key::Up), Kind::Scan, 72, false},
    {"Down", Press(Key::Down), Kind::Scan, 80, false},
    {"Left", Press(Key::Left), Kind::Scan, 75, false},
    {"Right", Press(Key::Right), Kind::Scan, 77, false},
    {"Home", Press(Key::Home), Kind::Scan, 71, false},
    {"End", Press(Key::End), Kind::Scan, 79, false},
    {"PgUp", Press(Key::PageUp), Kind::Scan, 73, false},
    {"PgDn", Press(Key::PageDown), Kind::Scan, 81, false},
    {"Ins", Press(Key::Insert), Kind::Scan, 82, false},
    {"Del", Press(Key::Delete), Kind::Scan, 83, false},
    {"Shift+Up is Up", Shift(Key::Up), Kind::Scan, 72, false},
    {"Shift+Tab", Shift(Key::Tab), Kind::Scan, 15, false},
    {"Ctrl+Left", Ctrl(Key::Left), Kind::Scan, 115, true},
    {"Ctrl+Home", Ctrl(Key::Home), Kind::Scan, 119, true},
    // Alt+letter by keyboard row, whatever the letter's code; its text is dropped.
    {"Alt+Q", Alt(Key::Letter, 'q'), Kind::Scan, 16, true},
    {"Alt+P", Alt(Key::Letter, 'p'), Kind::Scan, 25, true},
    {"Alt+A", Alt(Key::Letter, 'a'), Kind::Scan, 30, true},
    {"Alt+L", Alt(Key::Letter, 'l'), Kind::Scan, 38, true},
    {"Alt+Z", Alt(Key::Letter, 'z'), Kind::Scan, 44, true},
    {"Alt+M", Alt(Key::Letter, 'm'), Kind::Scan, 50, true},
    {"Alt+E", Alt(Key::Letter, 'e'), Kind::Scan, 18, true},
    {"Alt+V", Alt(Key::Letter, 'v'), Kind::Scan, 47, true},
    {"Alt+1", Alt(Key::Digit, '1'), Kind::Scan, 120, true},
    {"Alt+0", Alt(Key::Digit, '0'), Kind::Scan, 129, true},
    {"Alt+Esc has no code", Alt(Key::Escape), Kind::None, 0, true},
    // Ctrl+letter: 1 .. 26, but Ctrl+C is Ctrl-Break.
    {"Ctrl+A", Ctrl(Key::Letter, 'a'), Kind::Code, 1, true},
    {"Ctrl+Z", Ctrl(Key::Letter, 'z'), Kind::Code, 26, true},
    {"Ctrl+C", Ctrl(Key::Letter, 'c'), Kind::Break, 0, true},
    {"Ctrl+Pause", Ctrl(Key::Pause), Kind::Break, 0, true},
    {"Break", Press(Key::Break), Kind::Break, 0, true},
    {"Ctrl+Enter", Ctrl(Key::Enter), Kind::Code, 10, true},
    // Alt+Enter only toggles fullscreen.
    {"Alt+Enter", Alt(Key::Enter), Kind::ToggleFullscreen, 0, true},
    {"Alt+Backspace", Alt(Key::Backspace), Kind::Scan, 14, true},
    // Ctrl with Alt: Alt wins, as on the PC (Ctrl+Alt+F10 quits) ...
    {"Ctrl+Alt+F10", {Key::Function, 10, false, true, true}, Kind::Scan, 113, true},
    {"Ctrl+Alt+Del", {Key::Delete, 0, false, true, true}, Kind::Scan, 163, true},
    // ... but on a letter it is AltGr on some systems: its text must come through.
    {"Ctrl+Alt+q", {Key::Letter, 'q', false, true, true}, Kind::None, 0, false},
};

}  // namespace

TEST(WindowKeys, KeyPressesBecomePcKeyCodes) {
  for (const KeyCase& c : KeyCases) {
    const KeyAction action = TranslateKey(c.press);
    EXPECT_EQ(action.kind, c.kind) << c.name;
    EXPECT_EQ(action.value, c.value) << c.name;
    // Checked apart from the kind, which does not settle it: Alt+Esc and Ctrl+Alt+q both give no
    // code, but the first drops its text and the second keeps it.
    EXPECT_EQ(action.dropText, c.dropText) << c.name;
  }
}

// The window's own keys: F11 toggles fullscreen, Esc leaves it; the program sees them
// only where they do not act on the window.
TEST(WindowKeys, F11AndEscActOnTheWindow) {
  struct Case {
    const char* name;
    KeyPress press;
    bool fullscreen;
    bool toggles;
  };
  const Case cases[] = {
      {"F11 in a window", Press(Key::Function, 11), false, true},
      {"F11 fullscreen", Press(Key::Function, 11), true, true},
      {"Esc fullscreen", Press(Key::Escape), true, true},
      {"Esc in a window is the program's", Press(Key::Escape), false, false},
      {"Shift+F11 is the program's", Shift(Key::Function, 11), true, false},
      {"Ctrl+Esc fullscreen is not Esc", Ctrl(Key::Escape), true, false},
      {"F12 is the program's", Press(Key::Function, 12), true, false},
  };
  // Print Screen, with or without a modifier, saves the picture; the program never
  // sees it.
  EXPECT_EQ(TranslateWindowKey(Press(Key::PrintScreen), false).kind, Kind::SavePicture);
  EXPECT_EQ(TranslateWindowKey(Shift(Key::PrintScreen), true).kind, Kind::SavePicture);
  EXPECT_EQ(TranslateKey(Press(Key::PrintScreen)).kind, Kind::None);
  for (const Case& c : cases) {
    const KeyAction action = TranslateWindowKey(c.press, c.fullscreen);
    if (c.toggles) {
      EXPECT_EQ(action.kind, Kind::ToggleFullscreen) << c.name;
    } else {
      EXPECT_EQ(action, TranslateKey(c.press)) << c.name;
      EXPECT_NE(action.kind, Kind::ToggleFullscreen) << c.name;
    }
  }
}

// SDL's key events in the terms every key source shares: the keypad by Num Lock, and
// the right Alt key (AltGr on many layouts) not Alt for the keys that make characters.
TEST(WindowKeys, SdlKeysAreDescribed) {
  struct Case {
    const char* name;
    SDL_Keycode sym;
    Uint16 mod;
    KeyPress press;
  };
  const Case cases[] = {
      {"a", SDLK_a, KMOD_NONE, Press(Key::Letter, 'a')},
      {"Shift+a", SDLK_a, KMOD_LSHIFT, Shift(Key::Letter, 'a')},
      {"left Alt+q", SDLK_q, KMOD_LALT, Alt(Key::Letter, 'q')},
      {"AltGr+q", SDLK_q, KMOD_RALT, Press(Key::Letter, 'q')},
      {"Ctrl+c", SDLK_c, KMOD_RCTRL, Ctrl(Key::Letter, 'c')},
      {"7", SDLK_7, KMOD_NONE, Press(Key::Digit, '7')},
      {"F10", SDLK_F10, KMOD_NONE, Press(Key::Function, 10)},
      {"right Alt+F10 is Alt", SDLK_F10, KMOD_RALT, Alt(Key::Function, 10)},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, Press(Key::Enter)},
      {"keypad 8 without Num Lock", SDLK_KP_8, KMOD_NONE, Press(Key::Up)},
      {"keypad 8 with Num Lock", SDLK_KP_8, KMOD_NUM, Press(Key::Other)},
      {"keypad . without Num Lock", SDLK_KP_PERIOD, KMOD_NONE, Press(Key::Delete)},
      {"Cancel (Ctrl+Break)", SDLK_CANCEL, KMOD_LCTRL, Ctrl(Key::Break)},
      {"Print Screen", SDLK_PRINTSCREEN, KMOD_NONE, Press(Key::PrintScreen)},
      {"a key with no description", SDLK_CAPSLOCK, KMOD_NONE, Press(Key::Other)},
  };
  for (const Case& c : cases) {
    SDL_Keysym keysym{};
    keysym.sym = c.sym;
    keysym.mod = c.mod;
    const KeyPress press = Describe(keysym);
    EXPECT_EQ(press.key, c.press.key) << c.name;
    EXPECT_EQ(press.symbol, c.press.symbol) << c.name;
    EXPECT_EQ(press.shift, c.press.shift) << c.name;
    EXPECT_EQ(press.ctrl, c.press.ctrl) << c.name;
    EXPECT_EQ(press.alt, c.press.alt) << c.name;
  }
}

// Bytes outside the printable range vanish without a substitute, and what stands around them keeps
// its order.
TEST(WindowKeys, TextKeepsPrintableAsciiOnly) {
  struct Case {
    const char* text;
    std::string codes;
  };
  // A hex escape in a literal runs on through every hex digit, so the letter after the euro sign's
  // last byte must not be one of a to f; 'y' ends it.
  const Case cases[] = {
      {"a", "a"},
      {"A", "A"},
      {"~ !", "~ !"},
      {"\xC3\xA9", ""},          // é
      {"x\xE2\x82\xACy", "xy"},  // x€y: the euro sign has no code
      {"\x7F", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TextCodes(c.text), c.codes) << c.text;
}

TEST(WindowLayout, InitialWindowIsTheLargestWholeScaleThatFits) {
  // The width would take 3 (1920 / 640), the height only 2 (1050 / 480): the smaller factor
  // counts.
  EXPECT_EQ(InitialScale(1920, 1050), 2);
  EXPECT_EQ(InitialScale(2560, 1440), 3);
  EXPECT_EQ(InitialScale(1280, 959), 1);  // one row short of 2×
  // 400 rows hold no whole 480, so the factor would be 0; it is raised to 1 though the window is
  // then taller than the space.
  EXPECT_EQ(InitialScale(800, 400), 1);   // 1× at least
  // With the frame: a 1280 × 1024 screen takes 2× only without one.
  EXPECT_EQ(InitialScale(1280, 1024, 0, 0), 2);
  // The frame's 2 columns leave 1278, short of 1280, though the 1000 rows left would still take
  // 2×.
  EXPECT_EQ(InitialScale(1280, 1024, 2, 24), 1);
  // An exact fit counts: 1920 + 4 = 1924 and 1440 + 24 = 1464. The frame's sizes are totals, not
  // per side; one more row of frame brings the factor down to 2.
  EXPECT_EQ(InitialScale(1924, 1464, 4, 24), 3);
  EXPECT_EQ(InitialScale(1924, 1464, 4, 25), 2);
}

TEST(WindowLayout, PictureIsScaledWholeAndCentred) {
  struct Case {
    const char* name;
    int width, height;
    Box box;
  };
  // Margins are halved and rounded down: at 1919 × 1439 the factor is 2, and (1919 - 1280) / 2 =
  // 319.5 gives 319. In the aspect fit the bound side fills the window: height 601 gives width 601
  // * 4 / 3 = 801. A minimised window must give an empty box.
  const Case cases[] = {
      {"exact 1x", 640, 480, {0, 0, 640, 480}},
      {"exact 2x", 1280, 960, {0, 0, 1280, 960}},
      {"just short of 3x", 1919, 1439, {319, 239, 1280, 960}},
      {"odd sizes between 1x and 2x: the aspect fit", 1001, 601, {100, 0, 801, 601}},
      {"tall", 700, 1200, {0, 337, 700, 525}},
      {"smaller than 1x, width-bound", 320, 400, {0, 80, 320, 240}},
      {"smaller than 1x, height-bound", 600, 300, {100, 0, 400, 300}},
      {"minimised", 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Box box = PictureBox(c.width, c.height);
    EXPECT_EQ(box, c.box) << c.name << ": got " << box.x << "," << box.y << " " << box.width << "x"
                          << box.height;
  }
}

// Fullscreen on the screens people have: whole factors where 2 or more fit, else the
// largest picture of the same aspect.
TEST(WindowLayout, FullscreenFillsTheScreen) {
  struct Case {
    int width, height;
    Box box;
  };
  // The switch comes at 1280 × 960: 900 rows are too few for 2×, so the picture is fitted to 1200
  // × 900, while 1024 rows take 2× with 32 left above and below.
  const Case screens[] = {
      {1280, 900, {40, 0, 1200, 900}},      // whole factor 1: the aspect fit
      {1440, 900, {120, 0, 1200, 900}},
      {1366, 768, {171, 0, 1024, 768}},
      {1280, 800, {107, 0, 1066, 800}},
      {1024, 768, {0, 0, 1024, 768}},
      {800, 600, {0, 0, 800, 600}},
      {1280, 1024, {0, 32, 1280, 960}},     // 2×
      {1920, 1080, {320, 60, 1280, 960}},
      {1920, 1200, {320, 120, 1280, 960}},
      {2560, 1440, {320, 0, 1920, 1440}},   // 3×
      {3840, 2160, {640, 120, 2560, 1920}},  // 4×
  };
  for (const Case& c : screens) {
    const Box box = PictureBox(c.width, c.height);
    EXPECT_EQ(box, c.box) << c.width << "x" << c.height << ": got " << box.x << "," << box.y << " "
                          << box.width << "x" << box.height;
  }
}
