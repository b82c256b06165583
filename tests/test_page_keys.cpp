// The web page's key events (KeyboardEvent key and code) as PC key codes.

#include <gtest/gtest.h>

#include <vector>

#include "core/input/PageKeys.h"

namespace {

using platform::input::KeyAction;

constexpr int Break = -1;
constexpr int Fullscreen = -2;

// What reaches the keyboard buffer: codes in order (a two-code key as 0 and its
// scan code), Break for Ctrl-Break, Fullscreen for the fullscreen key.
std::vector<int> Pushed(const platform::input::PageKeyResult& result) {
  std::vector<int> codes;
  switch (result.action.kind) {
    case KeyAction::Kind::Code: codes.push_back(result.action.value); break;
    case KeyAction::Kind::Scan: codes = {0, result.action.value}; break;
    case KeyAction::Kind::Break: codes.push_back(Break); break;
    case KeyAction::Kind::ToggleFullscreen: codes.push_back(Fullscreen); break;
    case KeyAction::Kind::SavePicture:
    case KeyAction::Kind::None: break;
  }
  for (const char c : result.text) codes.push_back(static_cast<unsigned char>(c));
  return codes;
}

struct PageKeyCase {
  const char* key;
  const char* code;
  bool shift, ctrl, alt;
  std::vector<int> pushed;
};

const PageKeyCase Cases[] = {
    {"q", "KeyQ", false, false, false, {'q'}},
    {"Q", "KeyQ", true, false, false, {'Q'}},
    {"1", "Digit1", false, false, false, {'1'}},
    {"$", "Digit4", true, false, false, {'$'}},
    {" ", "Space", false, false, false, {' '}},
    {"Enter", "Enter", false, false, false, {13}},
    {"Backspace", "Backspace", false, false, false, {8}},
    {"Escape", "Escape", false, false, false, {27}},
    {"Tab", "Tab", true, false, false, {0, 15}},
    {"F1", "F1", false, false, false, {0, 59}},
    {"F10", "F10", false, false, false, {0, 68}},
    {"F12", "F12", false, false, false, {0, 134}},
    // Alt+F10: its second code is the "q" that quits.
    {"F10", "F10", false, false, true, {0, 113}},
    {"F10", "F10", false, true, true, {0, 113}},  // Ctrl+Alt+F10: Alt wins
    {"ArrowUp", "ArrowUp", false, false, false, {0, 72}},
    {"Delete", "Delete", false, true, false, {0, 147}},
    {"q", "KeyQ", false, false, true, {0, 16}},
    // A layout that types some other character with Alt: the key's place decides.
    {"œ", "KeyQ", false, false, true, {0, 16}},
    {"c", "KeyC", false, true, false, {Break}},
    {"C", "KeyC", true, true, false, {Break}},
    {"Cancel", "Pause", false, true, false, {Break}},
    {"Pause", "Pause", false, false, false, {}},
    {"a", "KeyA", false, true, false, {1}},
    {"Enter", "Enter", false, false, true, {Fullscreen}},
    // AltGr (Ctrl and Alt together) types its character.
    {"@", "KeyQ", false, true, true, {'@'}},
    // No PC code: non-ASCII characters, modifiers on their own, unknown keys.
    {"é", "Quote", false, false, false, {}},
    {"Shift", "ShiftLeft", true, false, false, {}},
    {"Unidentified", "", false, false, false, {}},
    {"F13", "F13", false, false, false, {}},
};

TEST(PageKeys, KeyEventsBecomePcCodes) {
  for (const PageKeyCase& c : Cases) {
    EXPECT_EQ(Pushed(platform::input::TranslatePageKey(c.key, c.code, c.shift, c.ctrl, c.alt)), c.pushed)
        << "key \"" << c.key << "\" code \"" << c.code << "\" shift " << c.shift << " ctrl " << c.ctrl << " alt "
        << c.alt;
  }
}

}  // namespace
