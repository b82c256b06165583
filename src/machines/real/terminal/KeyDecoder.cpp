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

using input::Modifier;
using input::PadKey;

// Modifiers as terminals encode them (parameter - 1): shift 1, alt 2, ctrl 4.
Modifier ModifierOf(int parameter) {
  if (parameter < 2) return Modifier::None;
  const int bits = parameter - 1;
  if (bits & 2) return Modifier::Alt;
  if (bits & 4) return Modifier::Ctrl;
  if (bits & 1) return Modifier::Shift;
  return Modifier::None;
}

bool CursorFinal(std::uint8_t final, PadKey& key) {
  switch (final) {
    case 'A': key = PadKey::Up; return true;
    case 'B': key = PadKey::Down; return true;
    case 'C': key = PadKey::Right; return true;
    case 'D': key = PadKey::Left; return true;
    case 'H': key = PadKey::Home; return true;
    case 'F': key = PadKey::End; return true;
    default: return false;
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
      if (byte >= 'A' && byte <= 'E') out.push_back(KeyEvent::Scan(input::FunctionScan(byte - 'A' + 1, Modifier::None)));
      else Ground(byte, out);
      return;
    case State::Ss3: {
      state_ = State::Ground;
      PadKey key;
      if (byte >= 'P' && byte <= 'S') out.push_back(KeyEvent::Scan(input::FunctionScan(byte - 'P' + 1, Modifier::None)));
      else if (CursorFinal(byte, key)) out.push_back(KeyEvent::Scan(input::PadScan(key, Modifier::None)));
      else if (byte == 'M') out.push_back(KeyEvent::Code(13));
      else if (byte < 0x20 || byte > 0x7E) Ground(byte, out);
      return;
    }
    case State::String:
      if (byte == 0x07) {
        state_ = State::Ground;
        out.push_back({KeyEvent::Kind::Reply, 0, sequence_ + static_cast<char>(byte)});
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
        out.push_back({KeyEvent::Kind::Reply, 0, sequence_ + "\x1b\\"});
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
      out.push_back(KeyEvent::Scan(14));  // Alt+Backspace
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
    out.push_back({KeyEvent::Kind::Reply, 0, whole});
    return;
  }
  if (body.empty() && final == '[') {
    state_ = State::LinuxFunction;
    return;
  }
  if (body.find_first_of("<$ !\"#%&'()*+,-./:") != std::string::npos) return;  // mouse and the like
  const std::vector<int> params = Parameters(body);
  const Modifier modifier = ModifierOf(params.size() > 1 ? params[1] : 0);
  PadKey key;
  if (CursorFinal(final, key)) {
    out.push_back(KeyEvent::Scan(input::PadScan(key, modifier)));
    return;
  }
  switch (final) {
    case 'P': case 'Q': case 'S':
      out.push_back(KeyEvent::Scan(input::FunctionScan(final - 'P' + 1, modifier)));
      return;
    case 'R':
      // F3 with a modifier, or the cursor position report (row;column).
      if (params.size() == 2 && params[0] == 1 && params[1] >= 2) out.push_back(KeyEvent::Scan(input::FunctionScan(3, modifier)));
      else out.push_back({KeyEvent::Kind::Reply, 0, whole});
      return;
    case 't':
      out.push_back({KeyEvent::Kind::Reply, 0, whole});
      return;
    case 'Z':
      out.push_back(KeyEvent::Scan(15));  // Shift+Tab
      return;
    case '~':
      break;
    default:
      return;  // not understood: dropped whole
  }
  switch (params.empty() ? 0 : params[0]) {
    case 1: case 7: out.push_back(KeyEvent::Scan(input::PadScan(PadKey::Home, modifier))); return;
    case 2: out.push_back(KeyEvent::Scan(input::PadScan(PadKey::Insert, modifier))); return;
    case 3: out.push_back(KeyEvent::Scan(input::PadScan(PadKey::Delete, modifier))); return;
    case 4: case 8: out.push_back(KeyEvent::Scan(input::PadScan(PadKey::End, modifier))); return;
    case 5: out.push_back(KeyEvent::Scan(input::PadScan(PadKey::PageUp, modifier))); return;
    case 6: out.push_back(KeyEvent::Scan(input::PadScan(PadKey::PageDown, modifier))); return;
    case 11: case 12: case 13: case 14: case 15:  // F1 to F5
      out.push_back(KeyEvent::Scan(input::FunctionScan(params[0] - 10, modifier)));
      return;
    case 17: case 18: case 19: case 20: case 21:  // F6 to F10
      out.push_back(KeyEvent::Scan(input::FunctionScan(params[0] - 11, modifier)));
      return;
    case 23: case 24:  // F11, F12
      out.push_back(KeyEvent::Scan(input::FunctionScan(params[0] - 12, modifier)));
      return;
    default:
      return;  // bracketed paste marks and the like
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
