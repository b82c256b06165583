#pragma once
// What a key press becomes on the PC keyboard: the one rule for every key source.
// Pure: a source describes each key press in these terms and puts what comes back
// into the keyboard buffer.
//
// Printable characters arrive as text (so Shift and the keyboard layout are right)
// and become their ASCII code; every other key is decided on the key press. With
// several modifiers held, Alt wins over Ctrl and Ctrl over Shift.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::input {

enum class Key : std::uint8_t {
  Other,     // a key with no PC code of its own (or one whose text input says it all)
  Letter,    // `symbol` is 'a' .. 'z', whatever the layout labels the key
  Digit,     // the top row: `symbol` is '0' .. '9'
  Function,  // `symbol` is the number, 1 .. 12
  Enter,
  Backspace,
  Tab,
  Escape,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Pause,  // Pause/Break: with Ctrl it is Ctrl-Break
  Break,  // a key of its own that sends Break
  PrintScreen,
};

struct KeyPress {
  Key key = Key::Other;
  char symbol = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

struct KeyAction {
  enum class Kind : std::uint8_t {
    None,              // nothing (the text input, if any, decides)
    Code,              // keys::Push(value)
    Scan,              // keys::PushScan(value)
    Break,             // keys::RecordBreak()
    ToggleFullscreen,  // Alt+Enter; with TranslateWindowKey F11 too, and Esc while fullscreen
    SavePicture,       // Print Screen, with TranslateWindowKey: the picture to a file
  };
  Kind kind = Kind::None;
  std::uint8_t value = 0;
  // The text input that follows this press is not a key of its own (Alt and Ctrl
  // combinations).
  bool dropText = false;

  bool operator==(const KeyAction&) const = default;
};

KeyAction TranslateKey(const KeyPress& press);

// A key press on a display that keeps keys of its own as well: F11 toggles
// fullscreen, and Esc leaves it (`fullscreen`: it is); Print Screen saves the
// picture. The program sees none of them then; Esc not fullscreen, and F11 with a
// modifier, are its keys.
KeyAction TranslateWindowKey(const KeyPress& press, bool fullscreen);

// The key codes of a text input event (UTF-8): its printable ASCII characters; other
// characters have no code and are dropped.
std::string TextCodes(std::string_view utf8);

}  // namespace platform::input
