#include "core/input/PageKeys.h"

#include <array>
#include <utility>

namespace platform::input {
namespace {


// The keys named by KeyboardEvent.key that have a PC code of their own.
constexpr std::array<std::pair<std::string_view, Key>, 17> namedKeys{{
    {"Enter", Key::Enter},
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"Escape", Key::Escape},
    {"ArrowUp", Key::Up},
    {"ArrowDown", Key::Down},
    {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right},
    {"Home", Key::Home},
    {"End", Key::End},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    {"Insert", Key::Insert},
    {"Delete", Key::Delete},
    {"Pause", Key::Pause},
    // Ctrl+Pause is reported as the key "Cancel".
    {"Cancel", Key::Break},
    {"Break", Key::Break},
}};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The key the event names, whatever character it types.
KeyPress Describe(std::string_view key, std::string_view code) {
  KeyPress press;
  for (const auto& [name, kind] : namedKeys) {
    if (key == name) {
      press.key = kind;
      return press;
    }
  }
  if (code == "Pause") {
    press.key = Key::Pause;
    return press;
  }
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
    int number = key[1] - '0';
    if (key.size() == 3) number = key[2] >= '0' && key[2] <= '9' ? number * 10 + (key[2] - '0') : 0;
    if (number >= 1 && number <= 12) {
      press.key = Key::Function;
      press.symbol = static_cast<char>(number);
    }
    return press;
  }
  // A letter as the layout labels it, else as the key's place on the keyboard (Alt
  // and Ctrl may make the layout report some other character).
  if (key.size() == 1 && Lower(key[0]) >= 'a' && Lower(key[0]) <= 'z') {
    press.key = Key::Letter;
    press.symbol = Lower(key[0]);
  } else if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    press.key = Key::Letter;
    press.symbol = Lower(code[3]);
  } else if (code.size() == 6 && code.substr(0, 5) == "Digit") {
    press.key = Key::Digit;
    press.symbol = code[5];
  }
  return press;
}

// A key whose `key` is one character (one UTF-8 sequence) types that character.
bool TypesCharacter(std::string_view key) {
  if (key.empty()) return false;
  const auto lead = static_cast<unsigned char>(key[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  return length == key.size();
}

}  // namespace

PageKeyResult TranslatePageKey(std::string_view key, std::string_view code, bool shift, bool ctrl, bool alt) {
  KeyPress press = Describe(key, code);
  press.shift = shift;
  press.ctrl = ctrl;
  press.alt = alt;
  PageKeyResult result;
  result.action = TranslateKey(press);
  if (result.action.kind == KeyAction::Kind::None && !result.action.dropText && TypesCharacter(key))
    result.text = TextCodes(key);
  return result;
}

}  // namespace platform::input
