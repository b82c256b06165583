#include "core/input/NumberReader.h"

namespace platform::input {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Text input over lines: each line is followed by its line end, a carriage return.
class LineInput {
 public:
  explicit LineInput(const LineSource& source) : source_(source) {}

  // The next character, taking a new line when the current one is used up; -1 at the
  // end of input.
  int Peek() {
    while (pos_ >= line_.size()) {
      if (ended_) return -1;
      std::optional<std::string> next = source_();
      if (!next) {
        ended_ = true;
        return -1;
      }
      line_ = std::move(*next);
      line_ += '\r';
      pos_ = 0;
    }
    return static_cast<unsigned char>(line_[pos_]);
  }
  void Next() { ++pos_; }
  // Drops what is left of the current line, its line end included.
  void DiscardLine() { pos_ = line_.size(); }

 private:
  const LineSource& source_;
  std::string line_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace

std::optional<std::int32_t> ParseNumberRun(std::string_view run) {
  std::size_t i = 0;
  bool negative = false;
  if (i < run.size() && (run[i] == '+' || run[i] == '-')) {
    negative = run[i] == '-';
    ++i;
  }
  const bool hex = i < run.size() && run[i] == '$';
  if (hex) ++i;
  if (i == run.size()) return std::nullopt;
  std::uint64_t magnitude = 0;
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : 0x7FFFFFFFull;
  for (; i < run.size(); ++i) {
    const int digit = hex ? HexDigit(run[i]) : (run[i] >= '0' && run[i] <= '9' ? run[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) return std::nullopt;
  }
  // Hexadecimal values take all 32 bits: $FFFFFFFF is -1.
  auto value = static_cast<std::uint32_t>(magnitude);
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int16_t> ReadLnInteger(const LineSource& nextLine) {
  LineInput input(nextLine);
  int c = input.Peek();
  while (c >= 0 && c <= 32) {
    input.Next();
    c = input.Peek();
  }
  std::string run;
  while (run.size() < MaxNumberRun && c > 32) {
    run += static_cast<char>(c);
    input.Next();
    c = input.Peek();
  }
  std::optional<std::int32_t> value = ParseNumberRun(run);
  if (!value) return std::nullopt;
  input.DiscardLine();
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value)));
}

}  // namespace platform::input
