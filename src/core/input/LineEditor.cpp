#include "core/input/LineEditor.h"

#include "core/Utf8.h"

namespace platform::input {
namespace {

using utf8::IsContinuation;

constexpr std::uint8_t Enter = 13;
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Escape = 27;

// The length of the UTF-8 sequence a lead byte opens; 0 for a byte that opens none.
std::size_t SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` may come next in the character begun in `pending`. The byte after the
// lead is narrower for some leads: no overlong forms (E0, F0), no surrogates (ED),
// nothing above U+10FFFF (F4).
bool Continues(const std::string& pending, std::uint8_t byte) {
  if (!IsContinuation(byte)) return false;
  if (pending.size() != 1) return true;
  switch (static_cast<std::uint8_t>(pending[0])) {
    case 0xE0: return byte >= 0xA0;
    case 0xED: return byte <= 0x9F;
    case 0xF0: return byte >= 0x90;
    case 0xF4: return byte <= 0x8F;
    default: return true;
  }
}

}  // namespace

int LineEditor::EraseLastCharacter() {
  if (line_.empty()) return 0;
  std::size_t end = line_.size();
  while (end > 0 && IsContinuation(static_cast<std::uint8_t>(line_[end - 1]))) --end;
  line_.resize(end > 0 ? end - 1 : 0);
  --characters_;
  return 1;
}

void LineEditor::Take(const std::string& character, Echo& echo) {
  if (characters_ >= MaxLength) return;
  line_ += character;
  ++characters_;
  echo.text = character;
}

LineEditor::Echo LineEditor::Feed(std::uint8_t code) {
  Echo echo;
  if (done_) return echo;
  if (afterZero_) {
    afterZero_ = false;
    return echo;
  }
  if (!pending_.empty()) {
    if (Continues(pending_, code)) {
      pending_ += static_cast<char>(code);
      if (pending_.size() == pendingNeed_) {
        Take(pending_, echo);
        pending_.clear();
      }
      return echo;
    }
    pending_.clear();  // a broken character is dropped whole
  }
  switch (code) {
    case 0:
      afterZero_ = true;
      return echo;
    case Enter:
      done_ = true;
      return echo;
    case Backspace:
      echo.erase = EraseLastCharacter();
      return echo;
    case Escape:
      while (EraseLastCharacter() != 0) ++echo.erase;
      return echo;
    default:
      break;
  }
  if (code < 32 || code == 127) return echo;
  const std::size_t length = SequenceLength(code);
  if (length == 0) return echo;
  if (length == 1) {
    Take(std::string(1, static_cast<char>(code)), echo);
    return echo;
  }
  pending_ = std::string(1, static_cast<char>(code));
  pendingNeed_ = length;
  return echo;
}

}  // namespace platform::input
