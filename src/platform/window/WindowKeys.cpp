#include "platform/window/WindowKeys.h"

#include <array>

namespace platform::window {
namespace {

using Kind = KeyAction::Kind;

KeyAction Code(std::uint8_t code) { return {Kind::Code, code, false}; }
KeyAction Scan(std::uint8_t scan) { return {Kind::Scan, scan, false}; }
KeyAction BreakKey() { return {Kind::Break, 0, true}; }

// Alt+letter: the scan code of the letter's key on the PC keyboard, by row
// (Q 16 .. P 25, A 30 .. L 38, Z 44 .. M 50).
constexpr std::array<std::uint8_t, 26> AltLetter = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a .. m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n .. z
};

// F1..F10 from `base`, then F11 and F12 from `high`.
std::uint8_t FunctionScan(char number, std::uint8_t base, std::uint8_t high) {
  if (number >= 1 && number <= 10) return static_cast<std::uint8_t>(base + number - 1);
  return static_cast<std::uint8_t>(high + (number == 12 ? 1 : 0));
}

bool ValidFunction(char number) { return number >= 1 && number <= 12; }
bool ValidLetter(char letter) { return letter >= 'a' && letter <= 'z'; }

KeyAction Plain(const KeyPress& press) {
  switch (press.key) {
    case Key::Enter: return Code(13);
    case Key::Backspace: return Code(8);
    case Key::Tab: return Code(9);
    case Key::Escape: return Code(27);
    case Key::Function:
      return ValidFunction(press.symbol) ? Scan(FunctionScan(press.symbol, 59, 133)) : KeyAction{};
    case Key::Up: return Scan(72);
    case Key::Down: return Scan(80);
    case Key::Left: return Scan(75);
    case Key::Right: return Scan(77);
    case Key::Home: return Scan(71);
    case Key::End: return Scan(79);
    case Key::PageUp: return Scan(73);
    case Key::PageDown: return Scan(81);
    case Key::Insert: return Scan(82);
    case Key::Delete: return Scan(83);
    default: return {};
  }
}

KeyAction Shifted(const KeyPress& press) {
  switch (press.key) {
    case Key::Function:
      return ValidFunction(press.symbol) ? Scan(FunctionScan(press.symbol, 84, 135)) : KeyAction{};
    case Key::Tab: return Scan(15);
    default: return Plain(press);
  }
}

KeyAction WithCtrl(const KeyPress& press) {
  KeyAction action;
  switch (press.key) {
    case Key::Letter:
      if (press.symbol == 'c') return BreakKey();
      if (ValidLetter(press.symbol))
        action = Code(static_cast<std::uint8_t>(press.symbol - 'a' + 1));
      break;
    case Key::Function:
      if (ValidFunction(press.symbol)) action = Scan(FunctionScan(press.symbol, 94, 137));
      break;
    case Key::Enter: action = Code(10); break;
    case Key::Backspace: action = Code(127); break;
    case Key::Escape: action = Code(27); break;
    case Key::Left: action = Scan(115); break;
    case Key::Right: action = Scan(116); break;
    case Key::End: action = Scan(117); break;
    case Key::PageDown: action = Scan(118); break;
    case Key::Home: action = Scan(119); break;
    case Key::PageUp: action = Scan(132); break;
    case Key::Up: action = Scan(141); break;
    case Key::Down: action = Scan(145); break;
    case Key::Insert: action = Scan(146); break;
    case Key::Delete: action = Scan(147); break;
    default: break;
  }
  action.dropText = true;
  return action;
}

KeyAction WithAlt(const KeyPress& press) {
  KeyAction action;
  switch (press.key) {
    case Key::Enter: action.kind = Kind::ToggleFullscreen; break;
    case Key::Letter:
      if (ValidLetter(press.symbol))
        action = Scan(AltLetter[static_cast<std::size_t>(press.symbol - 'a')]);
      break;
    case Key::Digit:  // Alt+1 .. Alt+9, Alt+0: 120 .. 129
      if (press.symbol >= '1' && press.symbol <= '9')
        action = Scan(static_cast<std::uint8_t>(120 + press.symbol - '1'));
      if (press.symbol == '0') action = Scan(129);
      break;
    case Key::Function:
      if (ValidFunction(press.symbol)) action = Scan(FunctionScan(press.symbol, 104, 139));
      break;
    default: break;
  }
  action.dropText = true;
  return action;
}

}  // namespace

KeyAction TranslateKey(const KeyPress& press) {
  if (press.key == Key::Break) return BreakKey();
  if (press.key == Key::Pause) return press.ctrl ? BreakKey() : KeyAction{};
  // Ctrl and Alt together have no PC code; on some systems they are AltGr, so the
  // text they make goes through.
  if (press.ctrl && press.alt) return {};
  if (press.alt) return WithAlt(press);
  if (press.ctrl) return WithCtrl(press);
  if (press.shift) return Shifted(press);
  return Plain(press);
}

std::string TextCodes(std::string_view utf8) {
  std::string codes;
  for (const char c : utf8) {
    // Every byte of a multi-byte UTF-8 character is 0x80 or above.
    if (c >= 0x20 && c <= 0x7E) codes.push_back(c);
  }
  return codes;
}

}  // namespace platform::window
