#include "core/input/KeyPress.h"

#include "core/input/PcKeys.h"

namespace platform::input {
namespace {

using Kind = KeyAction::Kind;

KeyAction Code(std::uint8_t code) { return {Kind::Code, code, false}; }
KeyAction Scan(std::uint8_t scan) { return {Kind::Scan, scan, false}; }
KeyAction BreakKey() { return {Kind::Break, 0, true}; }

using input::Modifier;

// The cursor and editing block's keys, or false for any other.
bool PadKeyOf(Key key, input::PadKey& pad) {
  switch (key) {
    case Key::Up: pad = input::PadKey::Up; return true;
    case Key::Down: pad = input::PadKey::Down; return true;
    case Key::Left: pad = input::PadKey::Left; return true;
    case Key::Right: pad = input::PadKey::Right; return true;
    case Key::Home: pad = input::PadKey::Home; return true;
    case Key::End: pad = input::PadKey::End; return true;
    case Key::PageUp: pad = input::PadKey::PageUp; return true;
    case Key::PageDown: pad = input::PadKey::PageDown; return true;
    case Key::Insert: pad = input::PadKey::Insert; return true;
    case Key::Delete: pad = input::PadKey::Delete; return true;
    default: return false;
  }
}

// A function or cursor-block key with the modifier, or nothing.
KeyAction TwoCodeKey(const KeyPress& press, Modifier modifier) {
  input::PadKey pad;
  if (press.key == Key::Function && press.symbol >= 1 && press.symbol <= 12)
    return Scan(input::FunctionScan(press.symbol, modifier));
  if (PadKeyOf(press.key, pad)) return Scan(input::PadScan(pad, modifier));
  return {};
}

bool ValidLetter(char letter) { return letter >= 'a' && letter <= 'z'; }

KeyAction Plain(const KeyPress& press) {
  switch (press.key) {
    case Key::Enter: return Code(13);
    case Key::Backspace: return Code(8);
    case Key::Tab: return Code(9);
    case Key::Escape: return Code(27);
    default: return TwoCodeKey(press, Modifier::None);
  }
}

KeyAction Shifted(const KeyPress& press) {
  if (press.key == Key::Function) return TwoCodeKey(press, Modifier::Shift);
  if (press.key == Key::Tab) return Scan(15);
  return Plain(press);
}

KeyAction WithCtrl(const KeyPress& press) {
  KeyAction action;
  switch (press.key) {
    case Key::Letter:
      if (press.symbol == 'c') return BreakKey();
      if (ValidLetter(press.symbol))
        action = Code(static_cast<std::uint8_t>(press.symbol - 'a' + 1));
      break;
    case Key::Enter: action = Code(10); break;
    case Key::Backspace: action = Code(127); break;
    case Key::Escape: action = Code(27); break;
    default: action = TwoCodeKey(press, Modifier::Ctrl); break;
  }
  action.dropText = true;
  return action;
}

KeyAction WithAlt(const KeyPress& press) {
  KeyAction action;
  switch (press.key) {
    case Key::Enter: action.kind = Kind::ToggleFullscreen; break;
    case Key::Backspace: action = Scan(14); break;
    case Key::Letter:
      if (ValidLetter(press.symbol)) action = Scan(static_cast<std::uint8_t>(input::AltScan(press.symbol)));
      break;
    case Key::Digit: {
      const int scan = input::AltScan(press.symbol);
      if (scan >= 0) action = Scan(static_cast<std::uint8_t>(scan));
      break;
    }
    default: action = TwoCodeKey(press, Modifier::Alt); break;
  }
  action.dropText = true;
  return action;
}

}  // namespace

KeyAction TranslateKey(const KeyPress& press) {
  if (press.key == Key::Break) return BreakKey();
  if (press.key == Key::Pause) return press.ctrl ? BreakKey() : KeyAction{};
  // With several modifiers held Alt wins, then Ctrl, as on the PC; but Ctrl and Alt
  // on a letter or digit are AltGr on some systems, so the text they make goes through.
  if (press.ctrl && press.alt && (press.key == Key::Letter || press.key == Key::Digit)) return {};
  if (press.alt) return WithAlt(press);
  if (press.ctrl) return WithCtrl(press);
  if (press.shift) return Shifted(press);
  return Plain(press);
}

KeyAction TranslateWindowKey(const KeyPress& press, bool fullscreen) {
  const bool plain = !press.shift && !press.ctrl && !press.alt;
  if (plain && press.key == Key::Function && press.symbol == 11) return {KeyAction::Kind::ToggleFullscreen};
  if (plain && press.key == Key::Escape && fullscreen) return {KeyAction::Kind::ToggleFullscreen};
  if (press.key == Key::PrintScreen) return {KeyAction::Kind::SavePicture};
  return TranslateKey(press);
}

std::string TextCodes(std::string_view utf8) {
  std::string codes;
  for (const char c : utf8) {
    // Every byte of a multi-byte UTF-8 character is 0x80 or above.
    if (c >= 0x20 && c <= 0x7E) codes.push_back(c);
  }
  return codes;
}

}  // namespace platform::input
