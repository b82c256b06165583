#include "machines/real/terminal/KeyDecoder.h"

#include "core/input/PcKeys.h"

#include <cstdlib>
#include <string_view>

namespace platform::terminal {
namespace {

constexpr std::uint8_t Esc = 0x1B;
// The longest control sequence kept whole; a longer one is dropped, and so is its rest.
constexpr std::size_t MaxSequence = 64;
// The most bytes a sequence (a control sequence with its dropped rest, or a string)
// runs to: past it the decoder takes the bytes as keys again.
constexpr std::size_t MaxString = 4096;

using input::Key;
using input::KeyPress;

// A key as terminals encode its modifiers (parameter - 1: shift 1, alt 2, ctrl 4);
// `symbol` as in KeyPress.
KeyPress Press(Key key, char symbol = 0, int parameter = 0) {
  const int bits = parameter >= 2 ? parameter - 1 : 0;
  return {key, symbol, (bits & 1) != 0, (bits & 4) != 0, (bits & 2) != 0};
}

// The key's codes, by the rule every key source shares.
void Put(const KeyPress& press, std::vector<KeyEvent>& out) {
  const input::KeyAction action = input::TranslateKey(press);
  if (action.kind != input::KeyAction::Kind::None)
    out.push_back({KeyEvent::Kind::Key, {action.kind, action.value}, {}});
}

bool CursorFinal(std::uint8_t final, Key& key) {
  switch (final) {
    case 'A': key = Key::Up; return true;
    case 'B': key = Key::Down; return true;
    case 'C': key = Key::Right; return true;
    case 'D': key = Key::Left; return true;
    case 'H': key = Key::Home; return true;
    case 'F': key = Key::End; return true;
    default: return false;
  }
}

// The key of "ESC [ n ~", or Other.
Key TildeKey(int number, char& symbol) {
  switch (number) {
    case 1: case 7: return Key::Home;  // 7 and 8: rxvt's Home and End
    case 2: return Key::Insert;
    case 3: return Key::Delete;
    case 4: case 8: return Key::End;
    case 5: return Key::PageUp;
    case 6: return Key::PageDown;
    case 11: case 12: case 13: case 14: case 15:  // F1 .. F5
      symbol = static_cast<char>(number - 10);
      return Key::Function;
    case 17: case 18: case 19: case 20: case 21:  // F6 .. F10
      symbol = static_cast<char>(number - 11);
      return Key::Function;
    case 23: case 24:  // F11, F12
      symbol = static_cast<char>(number - 12);
      return Key::Function;
    default: return Key::Other;  // bracketed paste marks and the like
  }
}

}  // namespace

std::vector<int> Parameters(std::string_view text) {
  std::vector<int> values;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find(';', start);
    const std::string_view part = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') break;
      if (value < 100000) value = value * 10 + (c - '0');
    }
    values.push_back(value);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return values;
}

void KeyDecoder::Feed(std::uint8_t byte, std::vector<KeyEvent>& out) {
  switch (state_) {
    case State::Ground:
      Ground(byte, out);
      return;
    case State::Escape:
      AfterEscape(byte, out);
      return;
    case State::Csi:
      if (byte >= 0x20 && byte <= 0x3F) {
        sequence_ += static_cast<char>(byte);
        if (sequence_.size() > MaxSequence) {
          state_ = State::CsiIgnore;
          ignored_ = sequence_.size();
          sequence_.clear();
        }
        return;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::Ground;
        FinishCsi(byte, out);
        return;
      }
      // Not part of any sequence: drop what came so far, and take the byte afresh.
      state_ = State::Ground;
      Ground(byte, out);
      return;
    case State::CsiIgnore:
      if (byte >= 0x40 && byte <= 0x7E) state_ = State::Ground;
      else if (byte < 0x20 || byte > 0x7E) {
        state_ = State::Ground;
        Ground(byte, out);
      } else if (++ignored_ > MaxString) {
        state_ = State::Ground;  // never ended: what follows is keys again
        Ground(byte, out);
      }
      return;
    case State::LinuxFunction:
      state_ = State::Ground;
      if (byte >= 'A' && byte <= 'E') Put(Press(Key::Function, static_cast<char>(byte - 'A' + 1)), out);
      else Ground(byte, out);
      return;
    case State::Ss3: {
      state_ = State::Ground;
      Key key;
      if (byte >= 'P' && byte <= 'S') Put(Press(Key::Function, static_cast<char>(byte - 'P' + 1)), out);
      else if (CursorFinal(byte, key)) Put(Press(key), out);
      else if (byte == 'M') out.push_back(KeyEvent::Code(13));
      else if (byte < 0x20 || byte > 0x7E) Ground(byte, out);
      return;
    }
    case State::String:
      if (byte == 0x07) {
        state_ = State::Ground;
        out.push_back(KeyEvent::Reply(sequence_ + static_cast<char>(byte)));
        sequence_.clear();
      } else if (byte == Esc) {
        state_ = State::StringEscape;
      } else if (sequence_.size() < MaxString) {
        sequence_ += static_cast<char>(byte);
      } else {
        // Never ended: what follows is keys again.
        state_ = State::Ground;
        sequence_.clear();
        Ground(byte, out);
      }
      return;
    case State::StringEscape:
      if (byte == '\\') {
        state_ = State::Ground;
        out.push_back(KeyEvent::Reply(sequence_ + "\x1b\\"));
        sequence_.clear();
        return;
      }
      // An Esc that does not end the string starts something new; the string's own
      // Esc is never the Esc key, even before a control byte or another Esc.
      state_ = State::Escape;
      sequence_ = "\x1b";
      if (byte == Esc) return;
      if (byte < 0x20) {
        state_ = State::Ground;
        sequence_.clear();
        Ground(byte, out);
        return;
      }
      AfterEscape(byte, out);
      return;
  }
}

void KeyDecoder::Ground(std::uint8_t byte, std::vector<KeyEvent>& out) {
  const bool afterCarriageReturn = lastWasCarriageReturn_;
  lastWasCarriageReturn_ = byte == '\r';
  switch (byte) {
    case Esc:
      state_ = State::Escape;
      sequence_ = "\x1b";
      return;
    case 0x7F:
      out.push_back(KeyEvent::Code(8));
      return;
    case 0x00:
      out.push_back(KeyEvent::Scan(3));  // Ctrl+2 / Ctrl+Space
      return;
    case '\n':
      if (!lineFeedIsEnter_) out.push_back(KeyEvent::Code(10));
      else if (!afterCarriageReturn) out.push_back(KeyEvent::Code(13));
      return;
    default:
      out.push_back(KeyEvent::Code(byte));
      return;
  }
}

void KeyDecoder::AfterEscape(std::uint8_t byte, std::vector<KeyEvent>& out) {
  sequence_ += static_cast<char>(byte);
  switch (byte) {
    case '[':
      state_ = State::Csi;
      return;
    case 'O':
      state_ = State::Ss3;
      return;
    case 'P':  // device control string
    case '_':  // application program command
    case ']':  // operating system command
    case '^':  // privacy message
    case 'X':  // start of string
      state_ = State::String;
      return;
    case Esc:
      out.push_back(KeyEvent::Code(27));  // Esc pressed twice: the first is a key
      sequence_ = "\x1b";
      return;
    case 0x7F:
      state_ = State::Ground;
      Put(Press(Key::Backspace, 0, 3), out);  // Alt+Backspace
      return;
    default:
      break;
  }
  state_ = State::Ground;
  if (byte < 0x20) {
    out.push_back(KeyEvent::Code(27));
    Ground(byte, out);
    return;
  }
  const int scan = input::AltScan(static_cast<char>(byte));
  if (scan >= 0) out.push_back(KeyEvent::Scan(static_cast<std::uint8_t>(scan)));
  // Any other Alt combination has no PC code: dropped.
}

void KeyDecoder::FinishCsi(std::uint8_t final, std::vector<KeyEvent>& out) {
  const std::string body = sequence_.substr(2);  // after ESC [
  const std::string whole = sequence_ + static_cast<char>(final);
  sequence_.clear();
  if (!body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '=')) {
    out.push_back(KeyEvent::Reply(whole));
    return;
  }
  if (body.empty() && final == '[') {
    state_ = State::LinuxFunction;
    return;
  }
  if (body.find_first_of("<$ !\"#%&'()*+,-./:") != std::string::npos) return;  // mouse and the like
  const std::vector<int> params = Parameters(body);
  const int modifiers = params.size() > 1 ? params[1] : 0;
  Key key;
  if (CursorFinal(final, key)) {
    Put(Press(key, 0, modifiers), out);
    return;
  }
  switch (final) {
    case 'P': case 'Q': case 'S':
      Put(Press(Key::Function, static_cast<char>(final - 'P' + 1), modifiers), out);
      return;
    case 'R':
      // F3 with a modifier, or the cursor position report (row;column).
      if (params.size() == 2 && params[0] == 1 && params[1] >= 2)
        Put(Press(Key::Function, 3, modifiers), out);
      else out.push_back(KeyEvent::Reply(whole));
      return;
    case 't':
      out.push_back(KeyEvent::Reply(whole));
      return;
    case 'Z':
      Put(Press(Key::Tab, 0, 2), out);  // Shift+Tab
      return;
    case '~': {
      char symbol = 0;
      key = TildeKey(params.empty() ? 0 : params[0], symbol);
      if (key != Key::Other) Put(Press(key, symbol, modifiers), out);
      return;
    }
    default:
      return;  // not understood: dropped whole
  }
}

bool KeyDecoder::Pending() const {
  switch (state_) {
    case State::Escape:
    case State::LinuxFunction:
    case State::Ss3:
      return true;
    case State::String:
      return sequence_.size() == 2;  // the opener alone may be Alt and its letter
    default:
      return false;
  }
}

bool KeyDecoder::InSequence() const { return state_ != State::Ground && !Pending(); }

void KeyDecoder::Flush(std::vector<KeyEvent>& out) {
  // A control sequence or a string that has begun goes on to its end, however late.
  if (!Pending()) return;
  if (state_ == State::Escape) out.push_back(KeyEvent::Code(27));
  // A string opener with nothing after it was Alt and that letter.
  if (state_ == State::String && sequence_.size() == 2) {
    const int scan = input::AltScan(sequence_[1]);
    if (scan >= 0) out.push_back(KeyEvent::Scan(static_cast<std::uint8_t>(scan)));
  }
  state_ = State::Ground;
  sequence_.clear();
}

}  // namespace platform::terminal
