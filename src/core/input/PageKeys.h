#pragma once
// What the page's key events become on the PC keyboard. Pure: the page hands over a
// key press as the browser describes it (KeyboardEvent's `key` and `code` and the
// modifiers), and gets back what to push, through the same table as the window's keys.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/input/KeyPress.h"

namespace platform::input {

struct PageKeyResult {
  KeyAction action;  // a code, a two-code key, Ctrl-Break or fullscreen
  std::string text;          // key codes of the character the key types, if any
};

// `key` is KeyboardEvent.key ("a", "Enter", "F10", "ArrowUp", ...), `code` is
// KeyboardEvent.code ("KeyA", "Digit1", "Pause", ...).
PageKeyResult TranslatePageKey(std::string_view key, std::string_view code, bool shift, bool ctrl, bool alt);

}  // namespace platform::input
